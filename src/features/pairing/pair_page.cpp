#include "features/pairing/pair_page.h"

#include "core/router/router_nav.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/pairing/pairing_texts.h"
#include "widgets/pairing_kit/pair_busy.h"
#include "widgets/pairing_kit/pair_pieces.h"
#include "features/pairing/pair_scan_page.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/text_paint.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = pairing_texts;

namespace {

constexpr int kPairBrandMark = 96;  // the animated mark on the brand panel
constexpr int kPairBrandCheck = 22;
constexpr int kPairNarrowMark = 88;   // the mark over the options on a narrow window
constexpr int kPairAccountMark = 48;  // the Ovra mark on the account option
constexpr int kPairColumn = 520;      // the options column

QColor dockLineRole() {
    return AppColors::dockLine();
}

// The dark panel beside the options on wide windows: the animated mark, the product name and three promises,
// over a large ticket mark that runs off the lower right corner.
class BrandPanel final : public QWidget {
public:
    BrandPanel() {
        setObjectName(u"pair-brand-panel"_s);
        QVBoxLayout *v = col(Space::l, {}, {.margins = Space::all(Space::x4)});
        setLayout(v);
        v->addWidget(new PairMark(&AppColors::brand, kPairBrandMark), 0, Qt::AlignLeft);
        auto *name = new AppText;
        name->setText(u"Ovra POS"_s);
        name->setStyle(PosType::title(TypeSize::display), &AppColors::dockIcon);
        v->addWidget(name);
        v->addStretch(1);
        for (AppText *&line : lines_) {
            line = new AppText;
            line->setObjectName(u"pair-brand-line"_s);
            line->setStyle(PosType::text(TypeSize::section, 500), &AppColors::dockIcon);
            v->addWidget(
                rowWidget(Space::m, {new AppIcon(u"check"_s, kPairBrandCheck, &AppColors::brand), grow(line)}));
        }
        bindTexts(this, [this](const AppLocalizations &l10n) {
            lines_[0]->setText(l10n.tr(texts::brandOffline));
            lines_[1]->setText(l10n.tr(texts::brandPay));
            lines_[2]->setText(l10n.tr(texts::brandTill));
            placeMark_();
        });
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        placeMark_();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 24, 24);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::dock());
        p.drawRoundedRect(QRectF(rect()), 24, 24);
    }

private:
    // The large mark runs 130 px beyond the right edge and 70 px beyond the bottom, where the panel's corners clip
    // it; 440 px across, or smaller on a narrow panel so that its outline stays clear of the promises' text (it is
    // left out when it would be too small to read as the mark).
    void placeMark_() {
        layout()->activate();
        double textRight = 0;
        for (const AppText *line : lines_)
            if (line)
                textRight =
                    std::max(textRight, line->mapTo(this, QPoint(0, 0)).x() + textWidth(line->text(), line->style()));
        constexpr double kOutlineInset = 0.27;  // the outline starts this share of the side inside its box
        const double room = (width() + 130 - textRight - 24) / (1 - kOutlineInset);
        const int side = int(std::min(440.0, room));
        if (side < 200) {
            if (big_) big_->hide();
            return;
        }
        if (!big_ || big_->width() != side) {
            delete big_;
            big_ = new TicketMark(side, &dockLineRole, this);
        }
        big_->move(width() + 130 - side, height() + 70 - side);
        big_->lower();
        big_->show();
    }

    TicketMark *big_ = nullptr;
    AppText *lines_[3] = {};
};

}  // namespace

PairPage::PairPage(ScreenContext context, std::optional<QString> linkCode, QWidget *parent)
    : QWidget(parent), context_(context), linkCode_(std::move(linkCode)) {
    setObjectName(u"pair-page"_s);

    brandPanel_ = new BrandPanel;

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"pair-page-scroll"_s);
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes from choice to choice, each showing its ring
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    applyKitScrollBars(scroll);
    auto *column = new QWidget;
    column->setMaximumWidth(kPairColumn);
    auto *body = rowWidget(Space::none, {stretch(), grow(column, 100), stretch()});
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    setLayout(row(Space::x3, {grow(brandPanel_, 5), grow(scroll, 6)}, {.margins = Space::all(Space::xxl)}));

    // Spaced to fit the smallest window (1024 x 680) without scrolling while nothing is busy or wrong.
    narrowMark_ = new PairMark(&AppColors::accent, kPairNarrowMark);
    heading_ = new PairHeading(QString(), QString());

    scan_ = new PairOptionRow(PairOptionRow::Options{
        .mark = nullptr, .icon = u"qr_code_scanner"_s, .onTap = [this] { scan(); }, .primary = true});
    scan_->setObjectName(u"pair-option-scan"_s);
    type_ = new PairOptionRow(PairOptionRow::Options{.mark = nullptr,
                                                     .icon = u"keyboard"_s,
                                                     .onTap = [this] { context_.nav().push(u"/pair/code"_s); },
                                                     .primary = false});
    type_->setObjectName(u"pair-option-type"_s);
    account_ = new PairOptionRow(PairOptionRow::Options{.mark = new OvraMark(kPairAccountMark),
                                                        .onTap = [this] { context_.nav().push(u"/pair/account"_s); },
                                                        .primary = false});
    account_->setObjectName(u"pair-option-account"_s);
    // The busy bar and the failure, under the options only while there is one.
    progress_ = new PairProgressBar;
    progress_->hide();
    notice_ = new PairNotice(QString());
    notice_->hide();
    status_ = colWidget(Space::xs, {progress_, notice_}, {.margins = QMargins(0, Space::s, 0, 0)});
    status_->hide();
    steps_ = new PairStepsReceipt(QString(), {});
    column->setLayout(
        col(Space::none,
            {stretch(), aligned(narrowMark_, Qt::AlignLeft), gap(Space::xl), heading_, gap(Space::l), scan_,
             gap(Space::s), type_, gap(Space::s), account_, status_, gap(Space::m), steps_, stretch()},
            {.margins = Space::hv(Space::none, Space::xxs)}));

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(codePairingProvider(u"scan"_s));
    screen_->start();
}

PairPage::~PairPage() = default;

std::shared_ptr<CodePairing> PairPage::flow() const {
    return context_.read(codePairingProvider(u"scan"_s).notifier());
}

bool PairPage::busy() const {
    return flow()->state().busy;
}

std::optional<QString> PairPage::error() const {
    return flow()->state().error;
}

void PairPage::scan() {
    if (busy()) return;
    context_.nav().push(
        u"/pair/scan"_s,
        PairScanReturn{.onCode = whileThere(this, [this](const QString &code) { redeemScanned(code); })});
}

void PairPage::redeemScanned(const QString &code) {
    auto flow = this->flow();
    if (flow->state().busy) return;
    flow->setCode(code);
    startAction(this, [flow] { return flow->redeem(); },
                {.busy = [flow](bool on) { flow->setBusy(on); },
                 .describe = pairingFailureText,
                 .onFailure = [flow](const ActionFailure &failure) { flow->setError(failure.message); },
                 .onSuccess = [this] { context_.nav().go(u"/pair/done"_s); }});
    screen_->renderNow();  // busy shows at once, not a turn later
}

void PairPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const CodePairingState state = context_.read(codePairingProvider(u"scan"_s));
    heading_->setTitle(l10n.tr(texts::pairTitle));
    heading_->setSubtitle(l10n.tr(texts::pairSubtitle));
    scan_->setTexts(l10n.tr(texts::scanTitle), l10n.tr(texts::scanSubtitle));
    type_->setTexts(l10n.tr(texts::typeTitle), l10n.tr(texts::typeSubtitle));
    account_->setTexts(l10n.tr(texts::accountTitle), l10n.tr(texts::accountSubtitle));
    steps_->setTexts(l10n.tr(texts::howTitle),
                     {l10n.tr(texts::howStep1), l10n.tr(texts::howStep2), l10n.tr(texts::howStep3)});
    for (PairOptionRow *row : {scan_, type_, account_}) row->setEnabled(!state.busy);
    progress_->setVisible(state.busy);
    notice_->setVisible(state.error.has_value());
    status_->setVisible(state.busy || state.error.has_value());
    if (state.error) notice_->setMessage(*state.error);
}

void PairPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (linkHandled_ || !linkCode_) return;
    linkHandled_ = true;
    // After the first frame: the code-entry page opens on top, filled in.
    QTimer::singleShot(0, this, [this] { context_.nav().push(u"/pair/code?code="_s + *linkCode_); });
}

void PairPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    wide_ = width() >= kWideFrom;
    brandPanel_->setVisible(wide_);
    narrowMark_->setVisible(!wide_);
}

void PairPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
