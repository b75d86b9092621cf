#pragma once

// "/reports", the Summary section: the Sales and (with services) Professionals tabs, the period pills and the range
// calendar, and for the chosen period either the sales figures with the chart, the best sellers, the payment
// methods and the cashiers, or the professionals' pay report.
//
// The page keeps no state of its own: it renders from the report range, the reports, the tab and the session.

#include "core/state/reports/report_range.h"
#include "features/reports/reports_flow.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ovra {

class AppText;
class AsyncSectionView;
class PageFrame;
class ScreenWatcher;
template <typename T>
class PosSegmented;
template <typename T>
class PosPillRow;

// The Professionals tab's body: it follows staffReportProvider for as long as it exists.
class StaffReportView final : public QWidget {
    Q_OBJECT
public:
    StaffReportView(ScreenContext context, QString currency, QWidget *parent = nullptr);

private:
    void render_();

    ScreenContext context_;
    QString currency_;
    AsyncSectionView *section_;  // the loading, error and empty faces, and the report
    QVBoxLayout *body_;          // the report's column in the section
    ScreenWatcher *screen_;
};

class ReportsPage final : public QWidget {
    Q_OBJECT
public:
    explicit ReportsPage(ScreenContext context, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render_();
    void pickDates_();
    void buildSales_();

    ScreenContext context_;
    PageFrame *frame_;
    AppText *title_;
    AppText *subtitle_;
    PosSegmented<ReportsTab> *tabs_;
    PosPillRow<ReportPreset> *pills_;
    AppText *rangeText_;
    AsyncSectionView *section_;  // the loading, error and empty faces, and the tab's body
    QVBoxLayout *body_;          // the tab's body in the section
    ScreenWatcher *screen_;

    // What the body shows, so that it is built again only when that changes.
    struct Shown {
        bool staff = false;
        int phase = 0;  // 0 loading, 1 error, 2 empty, 3 data
        std::optional<TodayReport> report{};
        std::optional<ReportRange> range{};
        QString currency{};
        bool credit = false;
        QString language{};
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> shown_;
};

}  // namespace ovra
