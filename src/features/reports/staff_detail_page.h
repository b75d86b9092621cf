#pragma once

// "/reports/staff/:id": one professional's pay for the report period — a summary on receipt paper, the sale lines
// attributed to them (paged with "See more"), their totals by service, tips and payouts — with "Mark as paid",
// voiding a payout, the change history and the PDF.

#include "core/models/staff_report.h"
#include "core/state/session_context.h"
#include "core/ticket/staff_assignment.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ovra {

class AppButton;
class AsyncSectionView;
class ScreenWatcher;

class StaffDetailPage final : public QWidget {
    Q_OBJECT
public:
    StaffDetailPage(ScreenContext context, QString staffId, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render_();
    void build_(const StaffReportDetail &detail);
    [[nodiscard]] QWidget *receipt_(const StaffReportDetail &detail);
    [[nodiscard]] QWidget *sections_(const StaffReportDetail &detail);
    void loadMore_();
    void pay_();
    void void_(const StaffPayout &payout);
    void sharePdf_();
    [[nodiscard]] std::optional<StaffReportDetail> shownDetail_() const;

    ScreenContext context_;
    QString staffId_;
    AppButton *history_;
    AppButton *share_;
    AppButton *pinnedPay_;
    QWidget *pinned_;
    QVBoxLayout *body_;
    AsyncSectionView *section_;
    ScreenWatcher *screen_;

    struct Shown {
        int phase = 0;  // 0 loading, 1 error, 2 data
        std::optional<StaffReportDetail> detail{};
        bool wide = false;
        bool canManage = false;
        bool loadingMore = false;
        QString currency{};
        QString rangeText{};
        QString language{};
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> shown_;
    bool wide_ = false;
};

// The page's own pay rules: may the signed-in person record or void this professional's pay?
[[nodiscard]] bool staffPayIsOwn(const std::optional<PosContext> &context, const StaffDefaults &defaults,
                                 const QString &staffId);

}  // namespace ovra
