/*
 * Shows one month at a time on a fixed set of day buttons that are refilled whenever the month or
 * the selection changes. A tap does not alter the calendar's own selection: it emits a proposal,
 * and the owner stores it and hands it back through setSelection, which redraws the days. The two
 * sheet bodies at the end are such owners: each keeps the selection, passes it down in its
 * refresh_ and brings its apply button into step, and emits the result only when that button is
 * clicked.
 */
#include "widgets/kit/range_calendar.h"
#include "widgets/kit/kit_texts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "widgets/base/interaction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovra {

namespace {

constexpr int kCellHeight = 48;
constexpr double kCircle = 40;
constexpr int kArrowTarget = 48;
constexpr double kChevron = 28;
constexpr int kWarningGap = 12;
// The worst case is a 31-day month starting in the last column: 6 blanks and 31 days make 37
// cells, which need 6 rows.
constexpr int kMaxRows = 6;

// The sheets' filled confirm button.
class ApplyButton final : public QAbstractButton {
public:
    explicit ApplyButton(QWidget *parent) : QAbstractButton(parent) {
        setMinimumHeight(60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        trackInteraction(this);
    }
    [[nodiscard]] QSize sizeHint() const override { return {320, 60}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Disabled, the button keeps its label but changes both fill and text colour, since the
        // label then tells the user what to do first.
        p.setBrush(isEnabled() ? AppColors::accent() : AppColors::sunken());
        p.drawRoundedRect(rect(), 14, 14);
        paintInteraction(p, QRectF(rect()), 14, this, isDown(), InteractionLook{.wash = &AppColors::onAccent});
        paintText(p, rect().adjusted(16, 0, -16, 0), text(), PosType::text(TypeSize::item, 600),
                  isEnabled() ? AppColors::onAccent() : AppColors::muted(), {.alignment = Qt::AlignCenter});
    }
};

}  // namespace

// A day button that is reused from month to month. It knows nothing of the selection; its date and
// its look are handed to it together by setDay, and an invalid date turns it into a blank that
// still takes up its place in the row.
class RangeCalendar::DayCell final : public QAbstractButton {
public:
    explicit DayCell(QWidget *parent) : QAbstractButton(parent) {
        setFixedHeight(kCellHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        trackInteraction(this);
    }
    void setDay(QDate date, const DayCellLook &look, const QString &accessible) {
        date_ = date;
        look_ = look;
        // Disabling the button is what keeps blank and disallowed days from being clicked.
        setEnabled(date.isValid() && !look.disabled);
        const QString number = date.isValid() ? QString::number(date.day()) : QString();
        setText(number);
        // The name follows the look: day 14 is "range-day-14" until it becomes an endpoint, then
        // "range-end-14". A lookup by name must allow for both.
        setObjectName(!date.isValid() ? QString()
                      : look.endpoint ? QStringLiteral("range-end-") + number
                                      : QStringLiteral("range-day-") + number);
        setAccessibleName(accessible);
        // Needed because the look can change while the number stays the same, and setting an equal
        // text does not repaint a button.
        update();
    }
    [[nodiscard]] QDate date() const { return date_; }

protected:
    // Paints from back to front: band, endpoint circle, hover and press feedback, number. Changing
    // the order would hide the number or let the band cut across the circle.
    void paintEvent(QPaintEvent *) override {
        if (!date_.isValid()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QRectF circle(0, 0, kCircle, kCircle);
        circle.moveCenter(r.center());
        p.setPen(Qt::NoPen);
        // The band is as high as the circle, 40 in a cell of 48, so 8 pixels stay free between the
        // bands of two rows.
        p.setBrush(AppColors::accentSoft());
        // Each half of the band reaches the circle's centre, so neighbours join into one band.
        if (look_.bandLeft) p.drawRect(QRectF(r.left(), circle.top(), r.width() / 2, kCircle));
        // With only one half set, the band ends at the centre line, and an endpoint's circle then
        // covers that straight edge.
        if (look_.bandRight) p.drawRect(QRectF(r.center().x(), circle.top(), r.width() / 2, kCircle));
        QColor ink = AppColors::ink();
        int weight = 600;
        // Disabled is tested first, so a disabled day gets no filled circle even when it is an
        // endpoint; its band is still drawn.
        if (look_.disabled) {
            ink = AppColors::line();
        } else if (look_.endpoint) {
            p.setBrush(AppColors::accent());
            p.drawEllipse(circle);
            ink = AppColors::onAccent();
            weight = 800;
        }
        // The feedback is confined to the circle, although the whole cell takes the click.
        QPainterPath round;
        round.addEllipse(circle);
        paintInteraction(p, round, this, isDown());
        paintText(p, circle, text(), PosType::money(TypeSize::body, weight), ink,
                  {.fit = TextFit::clip, .alignment = Qt::AlignCenter});
    }

private:
    QDate date_;
    DayCellLook look_;
};

// Opens on the initial month, or on the month of lastDay when none is given. The widgets are all
// built here once, and rebuild_ must come last because it fills the title, the cells and the
// warning.
RangeCalendar::RangeCalendar(const AppLocalizations &l10n, const RangeCalendarOptions &options, QWidget *parent)
    : QWidget(parent),
      l10n_(l10n),
      options_(options),
      month_(firstOfMonth(options.initialMonth.isValid() ? options.initialMonth : options.lastDay)),
      prev_(new KitIconButton(QStringLiteral("chevron_left"), kChevron, l10n.tr(kit_texts::previousMonth), this)),
      next_(new KitIconButton(QStringLiteral("chevron_right"), kChevron, l10n.tr(kit_texts::nextMonth), this)),
      title_(new AppText(this)),
      grid_(new QWidget(this)),
      warning_(new QWidget(this)) {
    prev_->setObjectName(QStringLiteral("range-prev"));
    next_->setObjectName(QStringLiteral("range-next"));
    prev_->setRoles(&AppColors::ink, &AppColors::line);
    next_->setRoles(&AppColors::ink, &AppColors::line);
    title_->setObjectName(QStringLiteral("range-month"));
    title_->setStyle(PosType::title(TypeSize::section), &AppColors::ink);
    title_->setAlignment(Qt::AlignCenter);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(prev_);
    header->addWidget(title_, 1);
    header->addWidget(next_);

    auto *weekdays = new QHBoxLayout;
    weekdays->setContentsMargins(0, Space::s, 0, Space::xs);
    // No spacing and equal stretch, exactly as in the day grid below, keep each weekday name
    // centred over its column.
    weekdays->setSpacing(0);
    TextStyle weekdayStyle = PosType::text(TypeSize::caps, 600);
    weekdayStyle.letterSpacing = 1.4;
    for (const QString &name : narrowWeekdayHeaders(l10n)) {
        auto *label = new AppText(this);
        label->setStyle(weekdayStyle, &AppColors::muted);
        label->setAlignment(Qt::AlignCenter);
        label->setText(name);
        weekdays->addWidget(label, 1);
    }

    auto *gridLayout = new QGridLayout(grid_);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // Any spacing here would break the range band into pieces between neighbouring days.
    gridLayout->setSpacing(0);
    // Cells are created once in reading order, so the index gives the place: cell 17 sits in row
    // 2, column 3. They belong to grid_; cells_ keeps plain pointers for refilling them.
    for (int i = 0; i < kMaxRows * 7; ++i) {
        auto *cell = new DayCell(grid_);
        connect(cell, &QAbstractButton::clicked, this, [this, cell] {
            // Read at click time, not captured, because the same cell carries another date after a
            // month change.
            const QDate day = cell->date();
            if (!day.isValid()) return;
            // In single-day mode a tap replaces the selection with that day as both start and end;
            // otherwise the tap is combined with the current selection. selection_ stays untouched
            // here until the owner answers with setSelection.
            emit selectionProposed(options_.singleDay ? RangeSelection{.start = day, .end = day, .tooLong = false}
                                                      : applyRangeTap(selection_, day));
        });
        gridLayout->addWidget(cell, i / 7, i % 7);
        cells_.push_back(cell);
    }
    for (int c = 0; c < 7; ++c) gridLayout->setColumnStretch(c, 1);

    auto *warnRow = new QHBoxLayout(warning_);
    warnRow->setContentsMargins(0, kWarningGap, 0, 0);
    warnRow->setSpacing(6);
    auto *icon = new KitIconButton(QStringLiteral("info"), 18, QString(), warning_);
    icon->setRoles(&AppColors::warning, &AppColors::warning);
    icon->setTargetSize({18, 20});
    // The icon button serves as a mere picture here, so it must not take clicks.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *text = new AppText(warning_);
    text->setObjectName(QStringLiteral("range-too-long"));
    text->setStyle(PosType::text(TypeSize::caption, 600), &AppColors::warning);
    text->setText(l10n.tr(kit_texts::rangeTooLong));
    warnRow->addWidget(icon);
    warnRow->addWidget(text, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addLayout(weekdays);
    column->addWidget(grid_);
    column->addWidget(warning_);
    // Takes up the spare height, so that a month with fewer rows leaves room at the bottom instead
    // of spreading the header and the grid apart.
    column->addStretch(1);

    // Moving a month (the selection-click haptic has no desktop counterpart).
    connect(prev_, &QAbstractButton::clicked, this, [this] { showMonth(shiftMonth(month_, -1)); });
    connect(next_, &QAbstractButton::clicked, this, [this] { showMonth(shiftMonth(month_, 1)); });
    rebuild_();
}

// Emits nothing, so an owner can call it from its selectionProposed handler without starting a
// loop. The month on show stays as it is, even when the selection lies in another one.
void RangeCalendar::setSelection(const RangeSelection &selection) {
    selection_ = selection;
    refreshCells_();
}

// Accepts any day of the wanted month. The limit on moving forward is applied to the next arrow,
// not here.
void RangeCalendar::showMonth(QDate month) {
    month_ = firstOfMonth(month);
    rebuild_();
}

// Looks only in the month on show and gives nullptr for a day it lacks, such as 31 in April. The
// button is refilled when the month changes, so the pointer should not be kept as standing for a
// date. The validity test matters because an invalid QDate reports day 0.
QAbstractButton *RangeCalendar::dayButton(int day) const {
    for (DayCell *cell : cells_) {
        if (cell->date().isValid() && cell->date().day() == day) return cell;
    }
    return nullptr;
}

void RangeCalendar::rebuild_() {
    title_->setText(monthTitle(l10n_, month_));
    // Worked out again for each month shown, since the answer depends on month_; the previous
    // arrow gets no such limit.
    next_->setEnabled(canShowNextMonth(month_, options_.lastDay, options_.allowFuture));
    refreshCells_();
}

// Refills every cell from month_ and selection_, so both must be up to date before the call.
void RangeCalendar::refreshCells_() {
    const MonthGrid grid = monthGrid(month_);
    for (int i = 0; i < static_cast<int>(cells_.size()); ++i) {
        const int row = i / 7;
        const int day = grid.dayAt(row, i % 7);
        DayCell *cell = cells_[static_cast<std::size_t>(i)];
        // Unused rows are hidden whole and give up their height: a five-row month hides cells 35
        // to 41. Blanks within a used row stay visible to hold their column.
        cell->setVisible(row < grid.rows);
        if (day == 0) {
            cell->setDay(QDate(), {}, QString());
            continue;
        }
        const QDate date(month_.year(), month_.month(), day);
        cell->setDay(date, dayCellLook(date, selection_, options_.lastDay, options_.allowFuture),
                     fullDate(l10n_, date));
    }
    // The gap above the warning is a margin inside this widget, so hiding it removes the gap too.
    warning_->setVisible(selection_.tooLong);
}

// ---- sheets ----

RangeCalendarSheetBody::RangeCalendarSheetBody(const AppLocalizations &l10n, QDate from, QDate to, QDate today,
                                               QWidget *parent)
    : QWidget(parent),
      l10n_(l10n),
      selection_{.start = from, .end = to, .tooLong = false},
      calendar_(new RangeCalendar(l10n, {.lastDay = today, .initialMonth = to}, this)),
      apply_(new ApplyButton(this)) {
    apply_->setObjectName(QStringLiteral("range-apply"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(calendar_, 1);
    column->addWidget(apply_);
    // Closes the loop: the proposal becomes the sheet's selection, and refresh_ hands it back to
    // the calendar.
    connect(calendar_, &RangeCalendar::selectionProposed, this, [this](const RangeSelection &next) {
        selection_ = next;
        refresh_();
    });
    connect(apply_, &QAbstractButton::clicked, this, [this] {
        // The range is asked for again at the click, and without one nothing is emitted.
        if (const auto range = selection_.range()) emit applied(range->first, range->second);
    });
    // The calendar was built without a selection, so this first call is what shows the initial
    // range and sets the button's text.
    refresh_();
}

// The one place that brings the calendar and the button into line with selection_; call it after
// every change.
void RangeCalendarSheetBody::refresh_() {
    calendar_->setSelection(selection_);
    const auto range = selection_.range();
    apply_->setEnabled(range.has_value());
    apply_->setText(range ? rangeActionLabel(l10n_, range->first, range->second) : l10n_.tr(kit_texts::chooseFirstDay));
}

// Start and end are both the initial day, or both empty, in which case the calendar opens on
// today's month. Future days are allowed, unlike in the range sheet, which leaves that option at
// its default.
DayCalendarSheetBody::DayCalendarSheetBody(const AppLocalizations &l10n, std::function<QString(QDate)> applyLabel,
                                           const QString &emptyLabel, std::optional<QDate> initial, QDate today,
                                           QWidget *parent)
    : QWidget(parent),
      applyLabel_(std::move(applyLabel)),
      emptyLabel_(emptyLabel),
      selection_{.start = initial, .end = initial, .tooLong = false},
      calendar_(new RangeCalendar(
          l10n, {.lastDay = today, .initialMonth = initial.value_or(today), .singleDay = true, .allowFuture = true},
          this)),
      apply_(new ApplyButton(this)) {
    apply_->setObjectName(QStringLiteral("day-apply"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(calendar_, 1);
    column->addWidget(apply_);
    connect(calendar_, &RangeCalendar::selectionProposed, this, [this](const RangeSelection &next) {
        selection_ = next;
        refresh_();
    });
    connect(apply_, &QAbstractButton::clicked, this, [this] {
        // The start may be empty, so it is tested before it is dereferenced.
        if (selection_.start) emit applied(*selection_.start);
    });
    refresh_();
}

// applyLabel_ runs on each refresh that has a day, including the one in the constructor when an
// initial day is given, so it must be callable from the beginning. Without a day the button is
// disabled and shows emptyLabel_.
void DayCalendarSheetBody::refresh_() {
    calendar_->setSelection(selection_);
    apply_->setEnabled(selection_.start.has_value());
    apply_->setText(selection_.start ? applyLabel_(*selection_.start) : emptyLabel_);
}

}  // namespace ovra
