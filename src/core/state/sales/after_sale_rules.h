#pragma once

// The small decisions behind what can be done to a recorded sale afterwards: its number, how a void gives the
// money back, whether a return refunds tax on top of the amounts, which refund method a return starts from,
// whether a tax id passes its check digit, and how a transfer proof is opened. Plain functions of the sale.

#include "core/models/sale.h"

#include <QString>

#include <optional>

namespace ovra {

// The number a person reads: the local code when there is one, else the server's code.
[[nodiscard]] QString saleNumberOf(const Sale &sale);

// The methods the customer paid with, each once, in the order of first payment; appointment deposits left out
// (they were paid before the sale and are not given back by it).
[[nodiscard]] std::vector<PayMethod> paidMethodsOf(const Sale &sale);

// How a void gives the money back: the one method the sale was paid with; cash for a sale without payments;
// none for a sale paid in several ways, so the server refunds each payment the way it was made and the drawer
// only gives back what came into it.
[[nodiscard]] std::optional<PayMethod> voidRefundMethod(const Sale &sale);

// The method a return starts from: the one method the sale was paid with, else cash.
[[nodiscard]] PayMethod returnDefaultMethod(const Sale &sale);

// Whether the sale's own figures say its tax was added on top of the line amounts (true) or included in them
// (false): the lines less the ticket discount make the total (included) or the total less the tax (added).
// None when they cannot tell (no tax, or figures that fit neither).
[[nodiscard]] std::optional<bool> saleTaxAddedOnTop(const Sale &sale);
// Whether a return refunds tax on top: what the sale's figures say, else the opposite of the register's
// "prices include tax" setting (`pricesIncludeTax`).
[[nodiscard]] bool returnAddsTax(const Sale &sale, bool pricesIncludeTax);

// A Dominican tax id with a sound check digit: an RNC of 9 digits or a cédula of 11, dashes and spaces ignored.
[[nodiscard]] bool taxIdCheckDigitOk(const QString &taxId);

// How "View" opens a transfer proof.
enum class ProofRoute {
    localFile,    // the file kept on this register
    serverLink,   // ask the server for the link
    unavailable,  // neither: the payment has no id to ask about and its file is gone
};
// `localFileExists`: a file is at the payment's "proof_local" path, inside the proofs folder (proofPathInFolder).
[[nodiscard]] ProofRoute proofRouteFor(const SalePayment &payment, bool localFileExists);

// The local file a proof address names, when it is a file:// address inside `proofsFolder`; none otherwise (a
// file elsewhere on the register is never opened for a server's answer).
[[nodiscard]] std::optional<QString> proofFileInFolder(const QString &url, const QString &proofsFolder);
// The real path of the regular file at the absolute `localPath`, when it is there, inside `proofsFolder` (links
// followed); none otherwise. A proof kept on the register is only ever opened from that folder.
[[nodiscard]] std::optional<QString> proofPathInFolder(const QString &localPath, const QString &proofsFolder);

}  // namespace ovra
