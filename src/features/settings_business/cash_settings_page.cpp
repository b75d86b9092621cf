/*
 * Builds the page where the register's bills and coins are switched on and off. A loader hands the
 * saved pieces to the form, which opens its flow with them and creates the fixed widgets once.
 * Taps and typing go to the flow and are followed by a render, which copies the draft back into
 * the widgets, so the draft alone decides what is shown. Only the tiles and chips are replaced
 * while the page lives. The flow has to be opened before the first render, since a render reads
 * its state.
 */
#include "features/settings_business/cash_settings_page.h"

#include "core/money/money.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/settings/settings_form.h"
#include "features/settings_business/business_form_kit.h"
#include "features/settings_business/settings_business_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/text_paint.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/banknotes.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QPainter>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_business_texts;

namespace {

// A piece tile fits its chip, a value such as RD$2,000.00 whole, and the check mark.
constexpr int kPieceTileWidth = 216;
constexpr int kPieceTileHeight = 56;
constexpr double kPieceTileRadius = 14;
constexpr double kPieceCheckIcon = 22;
// A piece that is off shows its chip faded.
constexpr double kPieceOffOpacity = 0.45;

}  // namespace

QWidget *makeCashSettingsPage(const ScreenContext &context) {
    return new SetupLoader<std::vector<std::int64_t>>(
        context, cashDenominationsProvider,
        [](const ScreenContext &c, const BusinessSetupSnapshot<std::vector<std::int64_t>> &snapshot) -> QWidget * {
            return new CashSettingsForm(c, snapshot);
        });
}

// ---- Wrapping rows ----

PieceWrap::PieceWrap(int gap, QWidget *parent) : QWidget(parent), gap_(gap) {
    // The height depends on the width: in a narrower column fewer pieces fit a row and more rows
    // are needed. The policy tells layouts so, in line with hasHeightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PieceWrap::setPieces(const QList<QWidget *> &pieces) {
    // The old pieces are hidden at once but deleted later, because a click on a tile can lead here
    // through render_ while that tile is still handling the click. Deleting it directly would pull
    // it away under its own signal.
    for (QWidget *old : pieces_) {
        old->hide();
        old->deleteLater();
    }
    pieces_ = pieces;
    // setParent hides a widget, so each piece has to be shown again after it.
    for (QWidget *piece : pieces_) {
        piece->setParent(this);
        piece->show();
    }
    // Placed by hand, since no resize event comes when the new pieces leave the size as it was.
    place_(width(), true);
    updateGeometry();
}

// Walks the pieces left to right and returns the height used; with `apply` false it only measures,
// so heights and positions come from the same walk. Example with a gap of 10 and a width of 500:
// two tiles of 216 end at 442, a third would end at 668, so it starts a row at y 66 and the height
// is 122.
int PieceWrap::place_(int width, bool apply) const {
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget *piece : pieces_) {
        const QSize size = piece->sizeHint();
        // The first piece of a row is never wrapped, so one wider than the whole width still gets
        // its row, with no empty row before it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + gap_;
            rowHeight = 0;
        }
        if (apply) piece->setGeometry(x, y, size.width(), size.height());
        x += size.width() + gap_;
        rowHeight = std::max(rowHeight, size.height());
    }
    return pieces_.isEmpty() ? 0 : y + rowHeight;
}

int PieceWrap::heightForWidth(int width) const {
    return place_(width, false);
}

QSize PieceWrap::sizeHint() const {
    // Measured at one tile's width or more, so that a widget not laid out yet does not ask for the
    // height of a narrower column. The answer changes with the pieces, which is why setPieces
    // calls updateGeometry.
    return {kPieceTileWidth, heightForWidth(std::max(width(), kPieceTileWidth))};
}

QSize PieceWrap::minimumSizeHint() const {
    // The width may shrink to nothing, but the height still covers every row, so a tight layout
    // does not cut the last ones off.
    return {0, heightForWidth(std::max(width(), kPieceTileWidth))};
}

void PieceWrap::resizeEvent(QResizeEvent *) {
    place_(width(), true);
}

// ---- A piece ----

PieceTile::PieceTile(std::int64_t valueMinor, bool on, QWidget *parent)
    : QAbstractButton(parent), value_(valueMinor), on_(on) {
    // The name carries the value in minor units: RD$2,000.00 is cash-piece-200000.
    setObjectName(u"cash-piece-"_s + QString::number(valueMinor));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(formatMoney(valueMinor));
    // A click does not flip the tile by itself. The draft decides, and a changed state arrives as
    // a new tile, so on_ stays as it was built.
    setCheckable(false);
}

QSize PieceTile::sizeHint() const {
    return {kPieceTileWidth, kPieceTileHeight};
}

void PieceTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one pixel outline falls on whole pixels and is not blurred
    // over two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(on_ ? AppColors::accent() : AppColors::line(), 1));
    p.setBrush(on_ ? AppColors::accentSoft() : AppColors::surfaceRaised());
    p.drawRoundedRect(box, kPieceTileRadius, kPieceTileRadius);
    if (hasFocus()) {
        p.setPen(QPen(AppColors::accent(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), kPieceTileRadius, kPieceTileRadius);
    }
    const QSizeF chip = BillChip::chipSize(value_, std::nullopt);
    // Only the chip is faded; the opacity goes back to 1 so that the value and the mark stay at
    // full strength.
    p.setOpacity(on_ ? 1 : kPieceOffOpacity);
    BillChip::paintChip(p, QPointF(Space::s, (height() - chip.height()) / 2), value_, std::nullopt);
    p.setOpacity(1);
    const double textLeft = Space::s + chip.width() + Space::s;
    const double textRight = width() - Space::s - kPieceCheckIcon - Space::s;
    const TextStyle style = PosType::money(TypeSize::label, 700);
    p.setFont(style.font());
    p.setPen(AppColors::ink());
    // The value gets the room left between the chip and the mark, and is shortened with an
    // ellipsis when it needs more.
    const QString shown = p.fontMetrics().elidedText(formatMoney(value_), Qt::ElideRight, int(textRight - textLeft));
    p.drawText(QRectF(textLeft, 0, textRight - textLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    // The mark: a filled ring when on, an empty one when off.
    const QRectF mark(width() - Space::s - kPieceCheckIcon, (height() - kPieceCheckIcon) / 2, kPieceCheckIcon,
                      kPieceCheckIcon);
    if (on_) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::accent());
        p.drawEllipse(mark);
        p.setPen(QPen(AppColors::onAccent(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = mark.center();
        // The check is laid out in sixths of the mark, from its centre. A sixth of 22 is about
        // 3.7, so the stroke starts 5.5 left, turns 1.5 left and 4 down, and ends 5.9 right and
        // 3.7 up.
        const double u = kPieceCheckIcon / 6;
        p.drawPolyline(
            QPolygonF({c + QPointF(-1.5 * u, 0), c + QPointF(-0.4 * u, 1.1 * u), c + QPointF(1.6 * u, -1 * u)}));
    } else {
        p.setPen(QPen(AppColors::muted(), 1.5));
        p.setBrush(Qt::NoBrush);
        // Drawn slightly smaller, so that the pen's outer half stays inside the mark's square.
        p.drawEllipse(mark.adjusted(1, 1, -1, -1));
    }
}

// ---- The form ----

CashSettingsForm::CashSettingsForm(ScreenContext context,
                                   const BusinessSetupSnapshot<std::vector<std::int64_t>> &snapshot, QWidget *parent)
    : SettingsScreen(context, parent), opening_(context.openFlow(cashFlowProvider)) {
    setObjectName(u"cash-settings-page"_s);
    // The constructor's parameter hides the method of the same name, hence `this->context()`.
    flow()->open(this->context().scope(), snapshot.value, snapshot.fromCache);
    bills_ = new PieceWrap(Space::s);
    billsCard_ = new SettingsCard(bills_);
    cards()->addWidget(billsCard_);
    coins_ = new PieceWrap(Space::s);
    coinsCard_ = new SettingsCard(coins_);
    cards()->addWidget(coinsCard_);

    add_ = new AmountPadField;
    add_->setObjectName(u"cash-add-value"_s);
    add_->setMaxDecimals(2);
    // watcher_ is still null here and is made at the end of the constructor, so neither this
    // callback nor the button's may run before then.
    wireAmountPad(this, this->context(), add_, [this](const QString &text) {
        flow()->setAddText(text);
        watcher_->renderNow();
    });
    duplicate_ = new AppText(QString(), PosType::text(TypeSize::caption, 500), &AppColors::warning);
    duplicate_->setObjectName(u"cash-duplicate"_s);
    addButton_ = new AppButton(u"add"_s, QString(), kSecondaryButton.withExpand(false));
    addButton_->setObjectName(u"cash-add"_s);
    connect(addButton_, &QAbstractButton::clicked, this, [this] {
        flow()->addValue();
        watcher_->renderNow();
    });
    addCard_ = new SettingsCard(colWidget(Space::m, {add_, duplicate_, aligned(addButton_, Qt::AlignLeft)}));
    cards()->addWidget(addCard_);

    previewLabel_ = new AppText(QString(), TextRole::caps);
    chips_ = new PieceWrap(Space::s);
    chips_->setObjectName(u"cash-preview"_s);
    count_ = new AppText(QString(), TextRole::secondary);
    count_->setObjectName(u"cash-count"_s);
    keepOne_ = new AppText(QString(), PosType::text(TypeSize::caption, 500), &AppColors::warning);
    keepOne_->setObjectName(u"cash-keep-one"_s);
    setPreview(colWidget(
        Space::m, {previewLabel_, new AppCard(colWidget(Space::m, {chips_, count_, keepOne_}), Space::all(Space::l)),
                   stretch()}));

    bindSettingsFormLeave<CashForm>(this, [this] { return flow(); });
    watcher_ = new ScreenWatcher(this, this->context(), [this] { render_(); });
    // A render depends on two cells: the form's state and the session, which decides whether the
    // user may edit.
    watcher_->watch(opening_.cell());
    watcher_->watch(posContextProvider);
    watcher_->start();
}

std::shared_ptr<CashFlow> CashSettingsForm::flow() const {
    return opening_.notifier();
}

void CashSettingsForm::save() {
    saveSettingsForm(this, flow(), context().texts().tr(texts::cashSaved));
    watcher_->renderNow();
}

void CashSettingsForm::render_() {
    const AppLocalizations &l10n = context().texts();
    // This is a copy of the state, so `s` stays valid to the end of the render whatever happens to
    // the flow.
    const FormState<CashForm> form = opening_.state();
    const CashForm &s = form.draft;
    const std::optional<PosContext> session = context().read(posContextProvider.notifier())->current();
    // The notice is chosen from canEdit and offline, while the tiles, the field and the button
    // follow `editable`.
    const FormAccess access = formAccess(session, flow()->fromCache());
    const bool editable = access.editable();

    header()->setTitle(l10n.tr(texts::cashTitle));
    header()->setSubtitle(l10n.tr(texts::cashSubtitle));
    notice()->setNotice(settingsNotice(l10n, access.canEdit, access.offline));
    renderSettingsForm(this, form, access.canEdit, editable, l10n.tr(texts::saveCash), [this] { save(); });

    // The tiles, made again only when the pieces, their state or the permission change.
    QStringList key;
    // With RD$2,000 on and RD$1,000 off the key reads 200000+,100000-,edit. Typing in the add
    // field renders too, and without the key each such render would delete and rebuild every tile
    // and chip.
    for (const std::int64_t v : s.all) key << QString::number(v) + (s.on.contains(v) ? u"+"_s : u"-"_s);
    key << (editable ? u"edit"_s : u"look"_s);
    if (key.join(u',') != tilesKey_) {
        tilesKey_ = key.join(u',');
        // RD$50.00 (5000) goes with the bills and RD$25.00 (2500) with the coins. Both rows keep
        // the high to low order of `all`.
        QList<QWidget *> bills;
        QList<QWidget *> coins;
        for (const std::int64_t v : s.all) {
            auto *tile = new PieceTile(v, s.on.contains(v));
            tile->setEnabled(editable);
            // The value is captured and not the tile, which may be replaced by the render this
            // very click asks for.
            connect(tile, &QAbstractButton::clicked, this, [this, v] {
                flow()->toggle(v);
                watcher_->renderNow();
            });
            (v >= kBillFromMinor ? bills : coins) << tile;
        }
        bills_->setPieces(bills);
        coins_->setPieces(coins);
        // The preview shares the tiles' key, because the pieces on are part of it.
        QList<QWidget *> chips;
        for (const std::int64_t v : s.onList()) chips << new BillChip(v);
        chips_->setPieces(chips);
    }
    billsCard_->setLabel(l10n.tr(texts::bills));
    coinsCard_->setLabel(l10n.tr(texts::coins));

    addCard_->setLabel(l10n.tr(texts::addValue));
    add_->setLabel(l10n.tr(texts::valueLabel));
    // Written only when it differs, so a render during typing leaves the field alone, while a
    // change the flow made to the text still reaches it.
    if (add_->text() != s.addText) add_->setText(s.addText);
    add_->setEnabled(editable);
    // One line serves both sentences; the unclean amount wins when both apply.
    duplicate_->setText(l10n.tr(s.unclean() ? texts::valueUnclean : texts::duplicateValue));
    duplicate_->setVisible(s.duplicate || s.unclean());
    addButton_->setText(l10n.tr(texts::addToList));
    addButton_->setEnabled(editable && s.canAdd());

    previewLabel_->setText(l10n.tr(texts::cashPreviewLabel).toUpper());
    count_->setText(l10n.tr(texts::piecesOn, static_cast<int>(s.on.size())));
    keepOne_->setText(l10n.tr(texts::keepOne));
    // Shown when a single piece is left, the one that toggle keeps on, so the user learns why
    // tapping it changes nothing.
    keepOne_->setVisible(s.on.size() == 1);
}

}  // namespace ovra
