/*
 * Builds and paints the controls for choosing a professional. showStaffPicker fills a sheet with
 * StaffOptionRow buttons, and a click closes the sheet with the matching StaffPick.
 * StaffAvatarStrip offers the same choice in place: it rebuilds its items from the stored staff
 * list and selected id, and reports a tap through onSelect. StaffLinePill only shows a label and a
 * state, and its measuring and painting must use the same widths. The buttons draw their own
 * frames, fills or rings in paintEvent, with press feedback painted last.
 */
#include "features/staff_pick/staff_picker.h"

#include "core/theme/app_fonts.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/staff_pick/staff_pick_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/app_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ovra {

namespace {
constexpr int kRowPadding = Space::m;
constexpr int kRowSpacing = Space::s;
constexpr double kRowRadius = 14;
constexpr int kBoxSize = 44;
constexpr int kStripItemWidth = 72;  // an avatar and a short name under it
constexpr int kStripAvatar = 52;
constexpr int kStripHeight = 96;  // the avatar, the name and the item's padding
}  // namespace

//   ┌──────────────────────────────────────────────┐
//   │ (avatar)  Name                          (o)  │  soft green fill and green edge when selected
//   │           Sells only                         │
//   └──────────────────────────────────────────────┘
StaffOptionRow::StaffOptionRow(Options options, QWidget *parent)
    : QAbstractButton(parent), options_(std::move(options)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(options_.name);
    // A click must not toggle anything here: the selection is fixed by options_ when the row is
    // built.
    setCheckable(false);
    trackInteraction(this);
    QHBoxLayout *row = ovra::row(Space::m, {}, {.margins = Space::all(kRowPadding)});
    setLayout(row);
    // An icon wins over the avatar, even when a photo is given. The casts bring both branches to
    // one pointer type, without which the conditional would not compile.
    QWidget *lead = options_.icon.isEmpty()
                        ? static_cast<QWidget *>(new PersonAvatar(options_.name, kBoxSize, std::nullopt,
                                                                  options_.photoUrl.value_or(QString())))
                        : static_cast<QWidget *>(new IconBox(options_.icon, kBoxSize));
    lead->setFixedSize(kBoxSize, kBoxSize);
    // Lets the mouse through to the row, which is the button that handles press and click. The
    // other children of the row are set the same way, so the whole card acts as one target.
    lead->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(lead);
    QVBoxLayout *texts = col(Space::xxs, {});
    auto *name = new AppText(options_.name, TextRole::itemTitle);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    if (options_.subLine) {
        auto *sub = new AppText(*options_.subLine, TextRole::secondary);
        sub->setMaxLines(2);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(sub);
    }
    // The stretch of 1 gives the texts all the spare width and so keeps the radio dot at the right
    // edge.
    row->addLayout(texts, 1);
    auto *dot = new PosRadioDot;
    dot->setSelected(options_.selected);
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(dot);
}

void StaffOptionRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1-px pen is centred on its path, so the path runs half a pixel inside the widget. On the
    // widget's edge itself, the outer half of the line would be clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(options_.selected ? AppColors::accent() : AppColors::line(), 1));
    p.setBrush(options_.selected ? AppColors::accentSoft() : AppColors::surfaceRaised());
    p.drawRoundedRect(box, kRowRadius, kRowRadius);
    paintInteraction(p, box, kRowRadius, this, isDown());
}

//   ( ✂ Ana Pérez  ⌄ )   stadium, at least 32 high; tone at 12 % (18 % dark) over the surface
StaffLinePill::StaffLinePill(QString icon, QString label, bool needsAttention, QWidget *parent)
    : QAbstractButton(parent), icon_(std::move(icon)), label_(std::move(label)), attention_(needsAttention) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label_);
    // Sideways, sizeHint is the upper limit and a tight layout may shrink the pill down to
    // minimumSizeHint. The height stays as hinted.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    trackInteraction(this);
}

void StaffLinePill::setLabel(const QString &label) {
    if (label == label_) return;
    label_ = label;
    setAccessibleName(label);
    // The wanted width depends on the label, so the layout has to ask for sizeHint again. update()
    // alone would repaint the new text in the old width.
    updateGeometry();
    update();
}

void StaffLinePill::setNeedsAttention(bool on) {
    if (on == attention_) return;
    attention_ = on;
    // A repaint is enough, because the attention state changes colours and edge but not the size.
    update();
}

QColor StaffLinePill::tone_() const {
    return attention_ ? AppColors::warning() : AppColors::accent();
}

namespace {
// Shared by sizeHint and paintEvent, so that the width measured is the width drawn.
TextStyle pillText() {
    return PosType::text(TypeSize::small, 600);
}
}  // namespace

QSize StaffLinePill::sizeHint() const {
    // The outline is drawn half a pixel inside each edge: one more pixel, or the label is cut by a hair.
    const double w = 1 + 10 + 15 + 6 + textWidth(label_, pillText()) + 4 + 16 + 8;
    // Everything but the label adds up to 60. A label 70.2 wide gives 130.2, rounded up to 131;
    // the box inside is then 130 wide and leaves 71 for the text, so it fits.
    return {static_cast<int>(std::ceil(w)), 32};
}

QSize StaffLinePill::minimumSizeHint() const {
    // At 72 wide the box is 71, and the icon, gaps and chevron take 59 of it, which leaves 12 for
    // the label.
    return {72, 32};
}

void StaffLinePill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height makes each end a half circle: 15.5 for a box 31 high.
    const double r = box.height() / 2;
    const QColor tone = tone_();
    QColor fill = tone;
    fill.setAlphaF(AppColors::brightness() == Brightness::dark ? 0.18 : 0.12);
    p.setBrush(fill);
    p.setPen(attention_ ? QPen(tone, 1) : Qt::NoPen);
    p.drawRoundedRect(box, r, r);
    double x = box.left() + 10;
    paintIcon(p, QRectF(x, box.top(), 15, box.height()), icon_, tone, 15);
    x += 15 + 6;
    // Counts back from the right edge: the margin of 8, the chevron of 16 and the gap of 4. These
    // are the same numbers sizeHint adds up, so change both together.
    const double textRight = box.right() - 8 - 16 - 4;
    // The max keeps the text width from going negative when the pill is laid out narrower than its
    // fixed parts.
    paintText(p, QRectF(x, box.top(), std::max(0.0, textRight - x), box.height()), label_, pillText(), tone);
    paintIcon(p, QRectF(box.right() - 8 - 16, box.top(), 16, box.height()), QStringLiteral("expand_more"), tone, 16);
    paintInteraction(p, box, r, this, isDown());
}

namespace {

// One person of the strip: a 52-px avatar in a 2.5-px ring and the name, bold and green when chosen.
class StripItem final : public QAbstractButton {
public:
    StripItem(const Professional &pro, bool selected, QWidget *parent) : QAbstractButton(parent), selected_(selected) {
        setObjectName(QStringLiteral("staff-strip-") + pro.id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(pro.name);
        // The checked state mirrors the selection at construction. The ring and the name are drawn
        // from the constructor's argument instead, so a new choice shows once the strip has been
        // rebuilt.
        setCheckable(true);
        setChecked(selected);
        trackInteraction(this);
        setFixedWidth(kStripItemWidth);
        QVBoxLayout *column = col(Space::xs, {}, {.margins = Space::hv(Space::none, Space::xs)});
        setLayout(column);
        auto *avatar = new PersonAvatar(pro.name, kStripAvatar, std::nullopt, pro.photoUrl.value_or(QString()));
        avatar->setFixedSize(kStripAvatar, kStripAvatar);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(avatar, 0, Qt::AlignHCenter);
        auto *name = new AppText(pro.name, PosType::text(TypeSize::small, selected ? 700 : 500),
                                 selected ? &AppColors::accent : &AppColors::ink);
        name->setAlignment(Qt::AlignHCenter);
        // Ignored takes the name's own width out of the layout, so a long name cannot claim more
        // than the fixed width of the item.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(name);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring is 58 across, 3 px wider than the 52-px avatar on each side, and takes the
        // avatar's top to be at y = 4. In an item 72 wide it runs from x = 7 to 65.
        const QRectF ring(width() / 2.0 - 29, 4 - 3, 58, 58);
        if (selected_) {
            p.setPen(QPen(AppColors::accent(), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(ring);
        }
        // Built whether selected or not, so that the press feedback is round like the avatar
        // instead of filling the whole item.
        QPainterPath shape;
        shape.addEllipse(ring);
        paintInteraction(p, shape, this, isDown());
    }

private:
    bool selected_;
};

}  // namespace

StaffAvatarStrip::StaffAvatarStrip(QWidget *parent) : QWidget(parent) {
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets row_ grow to the width of the viewport, which gives the stretch at the end of the row
    // space to fill when there are few people.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    row_ = new QWidget;
    row_->setAutoFillBackground(false);
    scroll->setWidget(row_);
    setLayout(col(Space::none, {scroll}));
    setFixedHeight(kStripHeight);
    row_->setLayout(row(Space::m, {}));
}

void StaffAvatarStrip::setStaff(std::vector<Professional> staff) {
    // The selected id is left alone. If the new list does not contain it, no item is shown as
    // chosen.
    staff_ = std::move(staff);
    rebuild_();
}

void StaffAvatarStrip::setSelectedId(std::optional<QString> id) {
    if (id == selected_) return;
    selected_ = std::move(id);
    rebuild_();
}

void StaffAvatarStrip::rebuild_() {
    // The cast relies on the constructor having given row_ a horizontal layout; another kind of
    // layout there would make it invalid.
    auto *row = static_cast<QHBoxLayout *>(row_->layout());
    // takeAt hands the item over to the caller, so it is deleted here. The closing stretch is an
    // item too, but one without a widget.
    while (QLayoutItem *item = row->takeAt(0)) {
        // Deleted later, not at once: onSelect may lead the owner to call setSelectedId, which
        // rebuilds the strip while the tapped item is still emitting clicked.
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const Professional &pro : staff_) {
        auto *item = new StripItem(pro, selected_ == pro.id, row_);
        // Captures the professional by value, because staff_ may be replaced while the item still
        // exists.
        connect(item, &QAbstractButton::clicked, this, [this, pro] {
            if (onSelect) onSelect(pro);
        });
        row->addWidget(item);
    }
    row->addStretch(1);
}

QCoro::Task<std::optional<StaffPick>> showStaffPicker(QWidget *over, ScreenContext context,
                                                      std::vector<Professional> staff, StaffPickerOptions options) {
    const AppLocalizations &l10n = context.texts();
    const QString sellsOnly = l10n.tr(staff_pick_texts::sellsOnly);
    const QString nobody = l10n.tr(staff_pick_texts::nobody);
    const QString nobodySold = l10n.tr(staff_pick_texts::nobodySold);
    // This function is not a coroutine: it hands back the sheet's task and its locals end there.
    // The builder therefore captures copies of the list, the options and the translated texts.
    return showAppSheet<StaffPick>(over, [=]() -> QWidget * {
        auto *list = new QWidget;
        QVBoxLayout *column = col(kRowSpacing, {}, {.margins = Space::hv(Space::xxl, Space::l)});
        list->setLayout(column);
        for (const Professional &pro : staff) {
            std::optional<QString> sub;
            if (!pro.takesAppointments) sub = sellsOnly;
            auto *row = new StaffOptionRow(
                {.name = pro.name, .photoUrl = pro.photoUrl, .subLine = sub, .selected = options.selectedId == pro.id});
            row->setObjectName(QStringLiteral("staff-option-") + pro.id);
            // The row is also the context object, so the connection ends with it.
            QObject::connect(row, &QAbstractButton::clicked, row, [row, pro] { closeSheet(row, StaffPick{pro}); });
            column->addWidget(row);
        }
        if (options.allowNone) {
            // Shown as selected when no id was passed in, so an unset choice and "Nobody" look the
            // same in the list.
            auto *row = new StaffOptionRow({.name = nobody,
                                            .subLine = nobodySold,
                                            .icon = QStringLiteral("person_off"),
                                            .selected = !options.selectedId.has_value()});
            row->setObjectName(QStringLiteral("staff-option-none"));
            QObject::connect(row, &QAbstractButton::clicked, row, [row] { closeSheet(row, StaffPick{}); });
            column->addWidget(row);
        }
        return new AppSheet(
            AppSheetOptions{.icon = options.icon, .title = options.title, .subtitle = options.subtitle, .child = list});
    });
}

}  // namespace ovra
