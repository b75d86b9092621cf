#pragma once

// The receipt form without drawing: the header and footer as typed (at most 200 characters as the user sees
// them), the logo and automatic printing switches, only the changed keys in a save, and the sample receipt the
// page shows, made by the same layout the printer gets.

#include "core/hardware/printer/receipt_data.h"
#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"
#include "core/state/form_state.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace ovra {

class Scope;

inline constexpr int kReceiptTextMax = 200;

// The form, beside the settings it was filled from (the same in the saved value and the draft).
struct ReceiptForm {
    PosSettingsSnapshot baseline{};
    QString header{};
    QString footer{};
    bool showLogo = true;
    bool autoPrint = true;

    // "receipt_header", "receipt_footer" (trimmed; blank is null), "show_logo_on_receipt", "auto_print": only
    // those that differ from the baseline.
    [[nodiscard]] PosSettingsChanges changes() const;
    // Something to send.
    [[nodiscard]] bool differs() const { return !changes().empty(); }
    // Nothing to send from either against the same settings (a space after the footer).
    [[nodiscard]] bool sameValue(const ReceiptForm &other) const {
        return baseline == other.baseline && !differs() && !other.differs();
    }
    bool operator==(const ReceiptForm &) const = default;
};

[[nodiscard]] ReceiptForm openReceiptForm(const PosSettingsSnapshot &baseline);

// The sample sale (one product of RD$250.00 in the business's currency, taxed as the business taxes) printed
// with the form's header and footer, as the receipt layout lays it out for `paperMm` paper.
[[nodiscard]] std::vector<ReceiptItem> receiptPreviewItems(const BusinessInfo &business, bool pricesIncludeTax,
                                                           const ReceiptForm &form, const ReceiptLabels &labels,
                                                           const QString &sampleName, const QDateTime &now,
                                                           int paperMm);

class ReceiptFlow final : public FormNotifier<ReceiptForm> {
public:
    // The scope the save goes through and the register settings as the form opens on them.
    void open(Scope &scope, const PosSettingsSnapshot &baseline);
    // Past 200 characters the text is cut there.
    void setHeader(const QString &text);
    void setFooter(const QString &text);
    void setShowLogo(bool on);
    void setAutoPrint(bool on);
    // The reply becomes the saved value; a failure keeps every edit and reaches the caller.
    QCoro::Task<> save();

private:
    Scope *scope_ = nullptr;
};

extern const Family<int, NotifierCell<ReceiptFlow>> receiptFlowProvider;

}  // namespace ovra
