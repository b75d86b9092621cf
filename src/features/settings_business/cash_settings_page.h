#pragma once

// "/settings/cash": the bills and coins the register counts and offers when taking cash. Each piece is switched
// on or off (one always stays on), a value of one's own can be added, and the preview shows the pieces on.

#include "features/settings/settings_scaffold.h"
#include "features/settings_business/cash_flow.h"
#include "core/state/settings/business_setup.h"

#include <QAbstractButton>

#include <memory>

namespace ovra {

class AmountPadField;
class AppButton;
class AppText;
class SettingsCard;

[[nodiscard]] QWidget *makeCashSettingsPage(const ScreenContext &context);

// Fixed-size children in rows, wrapping onto as many rows as the width needs.
class PieceWrap final : public QWidget {
    Q_OBJECT
public:
    explicit PieceWrap(int gap, QWidget *parent = nullptr);
    // Takes the widgets; the previous ones are deleted.
    void setPieces(const QList<QWidget *> &pieces);
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place_(int width, bool apply) const;

    int gap_;
    QList<QWidget *> pieces_;
};

// One selectable piece: its chip, its value and whether it is on.
class PieceTile final : public QAbstractButton {
    Q_OBJECT
public:
    PieceTile(std::int64_t valueMinor, bool on, QWidget *parent = nullptr);
    [[nodiscard]] bool isOn() const { return on_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int64_t value_;
    bool on_;
};

class CashSettingsForm final : public SettingsScreen {
    Q_OBJECT
public:
    CashSettingsForm(ScreenContext context, const BusinessSetupSnapshot<std::vector<std::int64_t>> &snapshot,
                     QWidget *parent = nullptr);

    [[nodiscard]] std::shared_ptr<CashFlow> flow() const;
    [[nodiscard]] AmountPadField *addField() const { return add_; }
    void save();

private:
    void render_();

    PageFlow<CashFlow> opening_;
    SettingsCard *billsCard_;
    PieceWrap *bills_;
    SettingsCard *coinsCard_;
    PieceWrap *coins_;
    QString tilesKey_;
    SettingsCard *addCard_;
    AmountPadField *add_;
    AppText *duplicate_;
    AppButton *addButton_;
    AppText *previewLabel_;
    PieceWrap *chips_;
    QString chipsKey_;
    AppText *count_;
    AppText *keepOne_;
    ScreenWatcher *watcher_ = nullptr;
};

}  // namespace ovra
