#pragma once

// What the sales screens change, each straight to the server (never through the outbox), and the state their
// sheets and pages keep while open: the refused-sale sheet (retry, discard with a reason), the void sheet, the
// return page, the tax-credit invoice page and the correction of a line's professional; and how a transfer
// proof is found. A change invalidates the sale's detail and the sales list.
//
// A void, a return and a tax-credit invoice are keyed writes (`KeyedWrite`, core/state/checkout/keyed_write.h):
// the key is made once per opening (a void's or a return's refund id), a lost answer is asked again at once under
// it, "ALREADY_EXISTS" is the server's record, and an outcome still unknown locks the inputs (`unknown` in the
// state) and reloads the sale, so the page says the change may already be recorded and a page opened afterwards
// offers only what the server still allows.

#include "core/models/catalog.h"
#include "core/models/requests.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ovra {

// ---- The refused-sale sheet ----
struct FailedSaleState {
    bool discardMode = false;
    QString reason;  // as typed
    bool busy = false;
    bool operator==(const FailedSaleState &) const = default;
};

class FailedSaleFlow final : public Notifier<FailedSaleState> {
public:
    void setDiscardMode(bool on);
    void setReason(const QString &reason);
    void setBusy(bool busy);
    [[nodiscard]] bool canDiscard() const { return !state().busy && !state().reason.trimmed().isEmpty(); }
    // Puts the refused outbox item back to send; then the list reloads.
    QCoro::Task<> retry(QString saleId);
    // Gives the refused sale up with the trimmed reason: its outbox item is done and its local copy marked.
    QCoro::Task<> discard(QString saleId);
};
// One per sale id; lives while its sheet does.
extern const Family<QString, NotifierCell<FailedSaleFlow>> failedSaleFlowProvider;

// ---- A reason picked from presets or typed ----
struct ReasonChoice {
    std::optional<QString> picked;
    bool custom = false;
    QString typed;

    // The typed text trimmed while "Another reason" is chosen, else the preset; none without either.
    [[nodiscard]] std::optional<QString> chosen() const;
    // At least three characters.
    [[nodiscard]] bool enough() const;
    bool operator==(const ReasonChoice &) const = default;
};

// ---- Void ----
struct VoidState {
    ReasonChoice reason;
    bool submitting = false;
    bool unknown = false;  // the answer was lost: the void may be recorded; the reason is locked
    bool operator==(const VoidState &) const = default;
};

class VoidFlow final : public Notifier<VoidState> {
public:
    [[nodiscard]] const QString &refundId() const { return write_.key(); }
    void pick(const QString &preset);
    void pickOther();
    void type(const QString &text);
    void setSubmitting(bool on);
    [[nodiscard]] bool canSubmit() const { return !state().submitting && state().reason.enough(); }
    // Sends the void. A refusal reaches the caller; "already voided" (another register did it) reloads the sale
    // first, so the detail shows the truth behind the message. An unknown outcome fails "WRITE_OUTCOME_UNKNOWN".
    QCoro::Task<> submit(Sale sale, std::optional<QString> approvalToken);

private:
    KeyedWrite<Sale> write_;
};
// One per sale id; lives while the void sheet does.
extern const Family<QString, NotifierCell<VoidFlow>> voidFlowProvider;

// ---- Return ----
struct ReturnState {
    std::vector<std::pair<std::int64_t, std::int64_t>> quantities;  // line index -> units, in first-set order
    bool restock = true;
    std::optional<PayMethod> method;  // none: the sale's default method
    ReasonChoice reason;
    bool submitting = false;
    std::optional<QString> approvalToken;
    // The answer was lost: the return may be recorded. The inputs are locked and the refund sent is kept (the
    // reloaded sale may already count it).
    std::optional<std::int64_t> unknownRefundMinor;

    [[nodiscard]] bool unknown() const { return unknownRefundMinor.has_value(); }
    [[nodiscard]] std::int64_t quantityOf(std::int64_t index) const;
    [[nodiscard]] std::int64_t itemCount() const;
    [[nodiscard]] std::map<std::int64_t, std::int64_t> quantityMap() const;
    bool operator==(const ReturnState &) const = default;
};

// What the return asks a supervisor: none when the sheet was dismissed, else the token (none when approved
// without one).
using AskReturnApproval = std::function<QCoro::Task<std::optional<std::optional<QString>>>(std::int64_t refundMinor)>;

class ReturnFlow final : public Notifier<ReturnState> {
public:
    [[nodiscard]] const QString &refundId() const { return write_.key(); }
    // Once, when the page opens: the token the detail screen obtained.
    void start(std::optional<QString> approvalToken);
    // Clamped to 0..what is left of the line.
    void setQuantity(const SaleLine &line, std::int64_t index, std::int64_t quantity);
    void setRestock(bool on);
    void setMethod(PayMethod method);
    void pick(const QString &preset);
    void pickOther();
    void type(const QString &text);
    void setSubmitting(bool on);

    [[nodiscard]] PayMethod effectiveMethod(const Sale &sale) const;
    // The refund for the chosen units; 0 when a quantity is more than the line has left.
    [[nodiscard]] std::int64_t refundMinor(const Sale &sale, bool addTax) const;
    [[nodiscard]] bool canSubmit(const Sale &sale, bool addTax) const;
    [[nodiscard]] SaleReturnRequest request(const Sale &sale) const;

    // Sends the return through KeyedWrite::run; on "APPROVAL_REQUIRED" asks for a supervisor and sends again with
    // the new token under the same refund id. None when the supervisor sheet was dismissed. Other refusals reach the
    // caller; an unknown outcome fails "WRITE_OUTCOME_UNKNOWN" and a later submit sends the very same return again. On
    // success the refund receipt is printed (not awaited) and the sale and the list reload.
    QCoro::Task<std::optional<Sale>> submit(Sale sale, bool addTax, AskReturnApproval ask);

private:
    KeyedWrite<Sale> write_;
    std::optional<SaleReturnRequest> sent_;  // what went under the key while its outcome is unknown
    bool started_ = false;
};
extern const Family<QString, NotifierCell<ReturnFlow>> returnFlowProvider;

// ---- Tax-credit invoice ----
struct InvoiceState {
    std::optional<PosCustomer> customer;
    bool submitting = false;
    bool unknown = false;  // the answer was lost and the sale holds no B01 yet: the customer is locked
    bool operator==(const InvoiceState &) const = default;
};

class InvoiceFlow final : public Notifier<InvoiceState> {
public:
    void setCustomer(PosCustomer customer);
    void setSubmitting(bool on);
    // A chosen customer with a tax id that passes its check digit.
    [[nodiscard]] bool canSubmit() const;
    // Issues the B01 under the opening's key. After a lost answer or a refusal the sale is read again: a B01 it
    // holds is the invoice issued (the sale is given), else the failure reaches the caller. The issued sale.
    QCoro::Task<Sale> submit(QString saleId, std::optional<QString> approvalToken);

private:
    KeyedWrite<Sale> write_;
};
extern const Family<QString, NotifierCell<InvoiceFlow>> invoiceFlowProvider;

// ---- Correction of a line's professional ----
struct CorrectionState {
    std::optional<QString> staffId;
    QString reason;
    bool saving = false;
    bool operator==(const CorrectionState &) const = default;
};

class CorrectionFlow final : public Notifier<CorrectionState> {
public:
    // Once, when the form opens: the professional the line has now.
    void start(std::optional<QString> current);
    void choose(std::optional<QString> staffId);
    void setReason(const QString &reason);
    void setSaving(bool on);
    [[nodiscard]] bool canSave(const std::optional<QString> &lineStaffId) const;
    // Gives the warnings of the answer ("PERIOD_ALREADY_PAID").
    QCoro::Task<std::vector<QString>> save(QString saleId, QString lineId);

private:
    bool started_ = false;
};
// Keyed by sale id + "/" + line id.
extern const Family<QString, NotifierCell<CorrectionFlow>> correctionFlowProvider;

// ---- Transfer proofs ----
struct ProofView {
    QString location;  // a file path or an address
    bool localFile = false;
    bool pdf = false;
    bool operator==(const ProofView &) const = default;
};

// Where a payment's proof is: its file on this register while the payment is known only here, else the server's
// link. Fails with ProofUnavailable when there is nothing to open (no id to ask about and the file gone; a file
// address outside the proofs folder) and with the ApiException of the link request.
struct ProofUnavailable final : std::exception {
    [[nodiscard]] const char *what() const noexcept override { return "The proof is not available."; }
};
QCoro::Task<ProofView> findProof(Scope &scope, QString saleId, SalePayment payment);
// The folder proof files are kept in; tests may point it elsewhere.
extern const Cell<QString> proofsFolderProvider;

}  // namespace ovra

namespace ovra {
// Opens an address or a file in the desktop's own application (a PDF proof); false when it could not. Tests give
// their own.
extern const Cell<std::function<bool(const QUrl &)>> proofLauncherProvider;
}  // namespace ovra
