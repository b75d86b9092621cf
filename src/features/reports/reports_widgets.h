#pragma once

// The display pieces of the reports and staff-pay screens: the stat grid and its cards, the pending pill, the
// overlap notice, and the sales chart with its two painted canvases.
//
//   ┌ chart-readout ─────────────────────────────┐
//   │ BEST DAY                          RD$12.4k  │
//   │ Sat 11 May · 23 sales                        │
//   ├ chart-bars ─────────────────────────────────┤
//   │  ▂ ▅ ▇ ▃ ▁ █ ▂                               │  the marked bar in accent
//   │ ───────────────────────────────             │  base line 22 above the foot
//   │  1  2  3  4  5  6  7                         │  labels 4 under it
//   └─────────────────────────────────────────────┘

#include "core/models/pos_models.h"
#include "core/models/staff_report.h"
#include "core/state/reports/report_range.h"
#include "widgets/cards/cards.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <array>
#include <map>
#include <optional>
#include <vector>

class QGridLayout;

namespace ovra {

class AppLocalizations;
class AppText;
class ScreenWatcher;

// The gap between stat cards, across and down (the card width rule in reports_rules counts with it).
inline constexpr int kStatGap = 10;

struct StatCardSpec {
    QString icon;
    QString label;
    QString value;
    ColorRole colour = nullptr;  // the icon's and value's colour; accent and ink when none
    QString key{};
};

// Cards in rows of 4 from 640 wide, else rows of 2.
class StatGrid final : public QWidget {
    Q_OBJECT
public:
    explicit StatGrid(std::vector<StatCardSpec> cards, QWidget *parent = nullptr);
    [[nodiscard]] int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place_(int columns);
    std::vector<QWidget *> cards_;
    QGridLayout *grid_;
    int columns_ = 0;
};

[[nodiscard]] StatusPill *makePendingPill(const AppLocalizations &l10n, std::int64_t pendingMinor,
                                          const QString &currency);
[[nodiscard]] QWidget *makeOverlapNotice(const AppLocalizations &l10n, const std::vector<StaffPayout> &payouts,
                                         const QString &currency);
// A card on the sunken surface with a warning-coloured icon and one line of text.
[[nodiscard]] QWidget *makeSunkenNote(const QString &icon, const QString &text, const QString &key);

// The hour bars: 24 slots, the marked hour in accent, labels at 0, 6, 12 and 18.
class HourBarsCanvas final : public QWidget {
    Q_OBJECT
public:
    HourBarsCanvas(std::array<std::int64_t, 24> values, int markedHour, QWidget *parent = nullptr);
    [[nodiscard]] int markedHour() const { return marked_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<std::int64_t, 24> values_;
    int marked_;
};

// The day or week bars; a click selects the bar under it, the arrows move the selection.
class DayBarsCanvas final : public QWidget {
    Q_OBJECT
public:
    DayBarsCanvas(std::vector<std::int64_t> totals, std::map<int, QString> labels, int marked,
                  QWidget *parent = nullptr);
    void setMarked(int marked);
    [[nodiscard]] int marked() const { return marked_; }
    [[nodiscard]] int count() const { return static_cast<int>(totals_.size()); }

signals:
    void barTapped(int index);
    void stepped(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::vector<std::int64_t> totals_;
    std::map<int, QString> labels_;
    int marked_;
};

// The chart of the sales body, for one report and range. Its tapped bar lives in salesChartProvider.
class SalesChart final : public QWidget {
    Q_OBJECT
public:
    SalesChart(ScreenContext context, TodayReport report, ReportRange range, QString currency,
               QWidget *parent = nullptr);

private:
    void render_();

    ScreenContext context_;
    TodayReport report_;
    ReportRange range_;
    QString currency_;
    std::vector<RangeBar> bars_;
    DayBarsCanvas *days_ = nullptr;
    AppText *caption_ = nullptr;
    AppText *title_ = nullptr;
    AppText *amount_ = nullptr;
    ScreenWatcher *screen_ = nullptr;
};

}  // namespace ovra
