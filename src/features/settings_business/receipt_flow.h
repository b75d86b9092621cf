#pragma once

// The receipt form without drawing: the header and footer as typed (at most 200 characters as the user sees
// them), the logo and automatic printing switches, only the changed keys in a save, and the sample receipt the
// page shows, made by the same layout the printer gets.

#include "core/hardware/printer/receipt_data.h"
#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace ovra {

class Scope;

inline constexpr int kReceiptTextMax = 200;

struct ReceiptFormState {
    PosSettingsSnapshot baseline{};
    QString header{};
    QString footer{};
    bool showLogo = true;
    bool autoPrint = true;
    bool busy = false;

    // "receipt_header", "receipt_footer" (trimmed; blank is null), "show_logo_on_receipt", "auto_print": only
    // those that differ from the baseline.
    [[nodiscard]] PosSettingsChanges changes() const;
    [[nodiscard]] bool dirty() const { return !changes().empty(); }
    [[nodiscard]] bool canSave() const { return !busy && dirty(); }
    bool operator==(const ReceiptFormState &) const = default;
};

[[nodiscard]] ReceiptFormState openReceiptForm(const PosSettingsSnapshot &baseline);

// The sample sale (one product of RD$250.00 in the business's currency, taxed as the business taxes) printed
// with the form's header and footer, as the receipt layout lays it out for `paperMm` paper.
[[nodiscard]] std::vector<ReceiptItem> receiptPreviewItems(const BusinessInfo &business, bool pricesIncludeTax,
                                                           const ReceiptFormState &form, const ReceiptLabels &labels,
                                                           const QString &sampleName, const QDateTime &now,
                                                           int paperMm);

class ReceiptFlow final : public Notifier<ReceiptFormState> {
public:
    void open(const PosSettingsSnapshot &baseline);
    // Past 200 characters the text is cut there.
    void setHeader(const QString &text);
    void setFooter(const QString &text);
    void setShowLogo(bool on);
    void setAutoPrint(bool on);
    // The reply becomes the baseline; a failure keeps every edit and reaches the caller.
    QCoro::Task<> save(Scope &scope);

private:
    void change_(const std::function<void(ReceiptFormState &)> &edit);
};

extern const Family<int, NotifierCell<ReceiptFlow>> receiptFlowProvider;

}  // namespace ovra
