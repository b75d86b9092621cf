#pragma once

// "/shift/count": the cashier counts the drawer note by note and closes the shift with that count (the Z close).
// The counted total is set against the expected cash of the shift's summary: exact, over or short; a difference
// of more than 100.00 needs a note. Closing needs a connection; offline the page says so and keeps the counts for
// when it returns. After the close the Z report prints, the staff session ends and the roster shows.

#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QGridLayout;
class QVariantAnimation;

namespace ovra {

struct ActionFailure;
class AppButton;
class AppIcon;
class AppText;
class BillNote;
class CountCashFlow;
class EmptyState;
class PosTextField;
class ScreenWatcher;
class ShareBar;

class CountCashPage final : public QWidget {
    Q_OBJECT
public:
    explicit CountCashPage(ScreenContext context, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render_();
    void buildTiles_(const std::vector<std::int64_t> &denominations, int columns);
    void askCount_(std::int64_t valueMinor);
    void close_();
    void closeFailed_(const std::shared_ptr<CountCashFlow> &flow, const ActionFailure &failure);
    [[nodiscard]] std::shared_ptr<CountCashFlow> flow_() const;

    ScreenContext context_;
    ScreenWatcher *screen_;
    AppText *title_;
    EmptyState *offline_;
    QWidget *online_;
    AppText *countedCaption_;
    AppText *counted_;
    AppText *expected_;
    ShareBar *progress_;
    QWidget *differenceRow_;
    AppIcon *differenceIcon_;
    AppText *difference_;
    QWidget *tilesHolder_;
    QGridLayout *grid_;
    std::vector<BillNote *> tiles_;
    QWidget *noteHolder_;
    PosTextField *note_ = nullptr;
    QString noteLabel_;
    AppButton *closeButton_;

    QVariantAnimation *countedMotion_;
    std::int64_t countedTarget_ = 0;
    std::int64_t countedShown_ = 0;
    QString currency_;
    std::vector<std::int64_t> shownDenominations_;
    int shownColumns_ = 0;
    QString shownLanguage_;
};

}  // namespace ovra
