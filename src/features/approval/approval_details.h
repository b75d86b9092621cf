#pragma once

// How each concrete case reads on the supervisor sheet: one function per case, so the same case always gives the
// same action, sentence and amount wherever it is asked for.
//
//   const auto info = ApprovalDetails::price(l10n, u"DOP"_s, line.unitPriceMinor, line.name, typedMinor);
//   co_await requestSupervisorApproval(this, context_, {.info = info});

#include "core/money/pos_totals.h"
#include "features/approval/approval.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ovra {

class AppLocalizations;

namespace ApprovalDetails {

// Void, return or tax-credit invoice of a sale; `code` is its local code when it has one, else the server's.
[[nodiscard]] ApprovalContext sale(const AppLocalizations &l10n, ApprovalAction action, const QString &currencyCode,
                                   const QString &code, std::optional<std::int64_t> totalMinor = std::nullopt);
// A changed unit price; the current-price sentence when there is no new price or it equals the current one.
[[nodiscard]] ApprovalContext price(const AppLocalizations &l10n, const QString &currencyCode,
                                    std::int64_t currentMinor, const QString &itemName,
                                    std::optional<std::int64_t> newMinor = std::nullopt);
// A discount on `baseMinor`; the percent is the typed one. A discount its base cannot take gives no detail.
[[nodiscard]] ApprovalContext discount(const AppLocalizations &l10n, std::int64_t baseMinor,
                                       const QString &currencyCode, const Discount &discount,
                                       const std::optional<QString> &subject = std::nullopt);
// Every discount of a ticket together, against its gross.
[[nodiscard]] ApprovalContext discountTotal(const AppLocalizations &l10n, const QString &currencyCode,
                                            std::int64_t discountMinor, std::int64_t grossMinor);
[[nodiscard]] ApprovalContext creditOverLimit(const AppLocalizations &l10n, std::int64_t availableMinor,
                                              std::int64_t creditMinor, const QString &currencyCode, bool overdue);
[[nodiscard]] ApprovalContext creditAccount(const AppLocalizations &l10n, const QString &customerName,
                                            const QString &currencyCode, std::int64_t limitMinor);
[[nodiscard]] ApprovalContext creditBlock(const AppLocalizations &l10n, bool block, const QString &customerName);

// A percentage rounded half away from zero to one decimal: "10", "12.5" (a point in both languages).
[[nodiscard]] QString percentText(double value);

}  // namespace ApprovalDetails
}  // namespace ovra
