#include "features/pairing/pair_page.h"

#include "core/async/detach.h"
#include "core/router/router_nav.h"
#include "features/pairing/pair_busy.h"
#include "features/pairing/pair_pieces.h"
#include "features/pairing/pair_scan_page.h"
#include "widgets/base/app_icon.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

QColor dockLineRole() {
    return AppColors::dockLine();
}

// The dark panel beside the options on wide windows: the animated mark, the product name and three promises,
// over a large ticket mark that runs off the lower right corner.
class BrandPanel final : public QWidget {
public:
    BrandPanel() {
        setObjectName(u"pair-brand-panel"_s);
        big_ = new TicketMark(440, &dockLineRole, this);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(48, 48, 48, 48);
        v->setSpacing(18);
        v->addWidget(new PairMark(&AppColors::brand, 96), 0, Qt::AlignLeft);
        auto *name = new AppText;
        name->setText(u"Ovra POS"_s);
        name->setStyle(PosType::title(48), &AppColors::dockIcon);
        v->addWidget(name);
        v->addStretch(1);
        for (AppText *&line : lines_) {
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(12);
            h->addWidget(new AppIcon(u"check"_s, 22, &AppColors::brand));
            line = new AppText;
            line->setObjectName(u"pair-brand-line"_s);
            line->setStyle(PosType::text(20, 500), &AppColors::dockIcon);
            h->addWidget(line, 1);
            v->addWidget(row);
        }
        bindTexts(this, [this](const AppLocalizations &l10n) {
            lines_[0]->setText(l10n.pick(u"Sell without internet"_s, u"Vende sin internet"_s));
            lines_[1]->setText(l10n.pick(u"Get paid with Ovra Pay"_s, u"Cobra con Ovra Pay"_s));
            lines_[2]->setText(l10n.pick(u"Balance the till in a minute"_s, u"Cuadra la caja en un minuto"_s));
        });
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        // 130 px beyond the right edge and 70 px beyond the bottom; the panel's corners clip it.
        big_->move(width() + 130 - big_->width(), height() + 70 - big_->height());
        big_->lower();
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
    TicketMark *big_;
    AppText *lines_[3] = {};
};

}  // namespace

PairPage::PairPage(PairDeps deps, std::optional<QString> linkCode, QWidget *parent)
    : QWidget(parent), deps_(deps), linkCode_(std::move(linkCode)) {
    setObjectName(u"pair-page"_s);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(32);
    brandPanel_ = new BrandPanel;
    outer->addWidget(brandPanel_, 5);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"pair-page-scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    column->setMaximumWidth(520);
    bodyRow->addStretch(1);
    bodyRow->addWidget(column, 100);
    bodyRow->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 6);

    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 24, 0, 24);
    v->setSpacing(0);
    v->addStretch(1);
    narrowMark_ = new PairMark(&AppColors::accent, 88);
    v->addWidget(narrowMark_, 0, Qt::AlignLeft);
    v->addSpacing(20);
    heading_ = new PairHeading(QString(), QString());
    v->addWidget(heading_);
    v->addSpacing(28);

    scan_ = new PairOptionRow(PairOptionRow::Options{
        .mark = nullptr, .icon = u"qr_code_scanner"_s, .onTap = [this] { scan(); }, .primary = true});
    scan_->setObjectName(u"pair-option-scan"_s);
    type_ = new PairOptionRow(PairOptionRow::Options{.mark = nullptr,
                                                     .icon = u"keyboard"_s,
                                                     .onTap = [this] { deps_.nav.push(u"/pair/code"_s); },
                                                     .primary = false});
    type_->setObjectName(u"pair-option-type"_s);
    account_ = new PairOptionRow(PairOptionRow::Options{
        .mark = new OvraMark(48), .onTap = [this] { deps_.nav.push(u"/pair/account"_s); }, .primary = false});
    account_->setObjectName(u"pair-option-account"_s);
    v->addWidget(scan_);
    v->addSpacing(10);
    v->addWidget(type_);
    v->addSpacing(10);
    v->addWidget(account_);
    v->addSpacing(10);
    progress_ = new PairProgressBar;
    progress_->hide();
    v->addWidget(progress_);
    notice_ = new PairNotice(QString());
    notice_->hide();
    v->addSpacing(6);
    v->addWidget(notice_);
    v->addSpacing(24);
    steps_ = new PairStepsReceipt(QString(), {});
    v->addWidget(steps_);
    v->addStretch(1);

    bindTexts(this, [this](const AppLocalizations &l10n) {
        heading_->setTitle(l10n.pick(u"Pair this register"_s, u"Empareja esta caja"_s));
        heading_->setSubtitle(l10n.pick(u"Connect this device to your business's register in Ovra."_s,
                                        u"Conecta este dispositivo a la caja de tu negocio en Ovra."_s));
        scan_->setTexts(l10n.pick(u"Scan the code from the dashboard"_s, u"Escanear el código del panel"_s),
                        l10n.pick(u"With the camera, from your computer"_s, u"Con la cámara, desde tu computadora"_s));
        type_->setTexts(l10n.pick(u"Type the code"_s, u"Escribir el código"_s),
                        l10n.pick(u"The 8 characters next to the QR"_s, u"Los 8 caracteres junto al QR"_s));
        account_->setTexts(l10n.pick(u"Sign in with my Ovra account"_s, u"Entrar con mi cuenta de Ovra"_s),
                           l10n.pick(u"For the business owner"_s, u"Para el dueño del negocio"_s));
        steps_->setTexts(l10n.pick(u"How to get the code"_s, u"Cómo conseguir el código"_s),
                         {l10n.pick(u"Open Ovra on your computer"_s, u"Abre Ovra en tu computadora"_s),
                          l10n.pick(u"Business → Point of sale → Registers"_s, u"Negocio → Punto de venta → Cajas"_s),
                          l10n.pick(u"Tap Pair and scan the QR"_s, u"Toca Emparejar y escanea el QR"_s)});
    });
    refresh_();
}

PairPage::~PairPage() = default;

void PairPage::scan() {
    if (busy_) return;
    QPointer<PairPage> self = this;
    deps_.nav.push(u"/pair/scan"_s, PairScanReturn{.onCode = [self](const QString &code) {
                       if (self) self->redeemScanned(code);
                   }});
}

void PairPage::redeemScanned(const QString &code) {
    if (busy_) return;
    busy_ = true;
    error_.reset();
    refresh_();
    detach(redeem_(code), u"Pairing by QR"_s);
}

QCoro::Task<> PairPage::redeem_(QString code) {
    QPointer<PairPage> self = this;
    // Built before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
    PairView view{this, &deps_.nav};
    const std::optional<QString> message = co_await redeemPairingCode(view, deps_.scope, code);
    if (!self) co_return;
    busy_ = false;
    error_ = message;
    refresh_();
}

void PairPage::refresh_() {
    for (PairOptionRow *row : {scan_, type_, account_}) row->setEnabled(!busy_);
    progress_->setVisible(busy_);
    notice_->setVisible(error_.has_value());
    if (error_) notice_->setMessage(*error_);
}

void PairPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (linkHandled_ || !linkCode_) return;
    linkHandled_ = true;
    // After the first frame: the code-entry page opens on top, filled in.
    QTimer::singleShot(0, this, [this] { deps_.nav.push(u"/pair/code?code="_s + *linkCode_); });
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
