#pragma once

#include "l10n/app_localizations.h"
#include "widgets/kit/kit_paint.h"

#include <QWidget>

#include <cstdint>
#include <optional>

namespace ovra {

// A bank's logo picture on a rounded tile, or its monogram on a tile tinted with the bank's tone.
class BankLogo final : public QWidget {
    Q_OBJECT
public:
    BankLogo(const std::optional<QString> &bankName, double size, QWidget *parent = nullptr);
    // The bank's tone in the category palette, the same for a name on every device.
    [[nodiscard]] static QColor toneOf(const std::optional<QString> &bankName);
    [[nodiscard]] bool showsPicture() const { return !picture_.isNull(); }
    [[nodiscard]] QString monogram() const { return monogram_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> bankName_;
    double size_;
    QString monogram_;
    QImage picture_;
};

struct BankTransferInfo {
    QString bankName = {};
    QString kind = {};  // "checking" or "savings"
    QString accountNumber = {};
    QString holderName = {};
    std::optional<QString> holderTaxId = std::nullopt;
    std::optional<std::int64_t> amountMinor = std::nullopt;
    QString currency = QStringLiteral("DOP");
    double scale = 1;  // 1 on the customer display, 0.6 in the settings preview
};

// Everything a customer needs to make a transfer: bank, account kind, number, holder, tax ID and amount.
// Narrower than 420 px it draws at 0.72 of its scale.
class BankTransferCard final : public QWidget {
    Q_OBJECT
public:
    BankTransferCard(const AppLocalizations &l10n, const BankTransferInfo &info, QWidget *parent = nullptr);
    [[nodiscard]] double effectiveScale() const { return effective_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build_(double s);

    const AppLocalizations &l10n_;
    BankTransferInfo info_;
    double effective_ = 0;
};

}  // namespace ovra
