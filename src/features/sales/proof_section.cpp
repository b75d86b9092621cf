/*
 * Builds a card for each transfer payment that carries a proof and opens the proof on request. A
 * card's button leads to open_, which fetches the proof as an action and then branches: a PDF goes
 * to the launcher read from the context, an image to a full-screen sheet around ProofImageView.
 * loading_ spans that whole path, so a second click does nothing until the launcher has returned,
 * the fetch has failed or the viewer has closed. ProofImageView takes its picture from the shared
 * ImageCache and keeps its own zoom and pan.
 */
#include "features/sales/proof_section.h"

#include "core/api/api_error.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/bank_rules.h"
#include "features/sales/sales_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/image_cache.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

namespace {

// Also the unit of the viewer's minimum height: 6 times 40 gives 240 pixels.
constexpr int kProofIconBox = 40;
// Relative to the fitted picture, not to its own pixels: 1 is "fits the area", 6 is six times
// that.
constexpr double kMaxZoom = 6;

// A local proof that is set but empty does not count as one.
bool hasProofOf(const SalePayment &payment) {
    return payment.proof.has_value() || (payment.proofLocal && !payment.proofLocal->isEmpty());
}

}  // namespace

std::vector<SalePayment> proofPayments(const Sale &sale) {
    std::vector<SalePayment> out;
    for (const SalePayment &payment : sale.payments)
        if (payment.method == PayMethod::transfer && hasProofOf(payment)) out.push_back(payment);
    return out;
}

SaleProofSection::SaleProofSection(ScreenContext context, Sale sale, QWidget *parent)
    : QWidget(parent), context_(context), sale_(std::move(sale)) {
    setObjectName(u"sale-proofs"_s);
    const AppLocalizations &l10n = context_.texts();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::l);
    const std::vector<SalePayment> payments = proofPayments(sale_);
    // A hidden widget takes no room in its parent's layout, so a sale without proofs leaves no
    // gap.
    if (payments.empty()) setVisible(false);
    for (const SalePayment &payment : payments) {
        // A payment with a missing or empty id says that its proof uploads later instead of
        // showing a bank line, and its card is named "local".
        const bool known = payment.id && !payment.id->isEmpty();
        const QString line =
            known
                ? paymentLabelFor(l10n, l10n.tr(common_texts::transfer),
                                  payment.bankAccount ? std::optional<PaymentBankRef>(PaymentBankRef{
                                                            payment.bankAccount->bankName, payment.bankAccount->last4})
                                                      : std::nullopt,
                                  payment.reference)
                : l10n.tr(texts::uploadsLater);
        auto *title = new AppText(l10n.tr(texts::transferProof), TextRole::itemTitle);
        auto *sub = new AppText(line, TextRole::secondary);
        sub->setMaxLines(2);
        auto *view =
            new AppButton(l10n.tr(texts::view), kSecondaryButton.withHeight(ButtonHeight::regular).withExpand(false));
        view->setObjectName(u"sale-proof-open"_s);
        // The payment is copied into the handler because the vector it comes from ends with this
        // constructor.
        connect(view, &QAbstractButton::clicked, this, [this, payment, view] { open_(payment, view); });
        auto *inner = rowWidget(Space::m, {new IconBox(u"attach_file"_s, kProofIconBox, &AppColors::accent),
                                           grow(colWidget(Space::xxs, {title, sub})), view});
        auto *card = new AppCard(inner, Space::all(Space::l));
        card->setObjectName(u"sale-proof-card-"_s + (known ? *payment.id : u"local"_s));
        v->addWidget(card);
    }
}

void SaleProofSection::open_(const SalePayment &payment, AppButton *button) {
    if (loading_) return;
    loading_ = true;
    Scope *scope = &context_.scope();
    const QString saleId = sale_.id;
    startAction(
        this, [scope, saleId, payment] { return findProof(*scope, saleId, payment); },
        {.busyButton = button,
         // An answer the reader refuses (a link whose kind is not a text) is a proof that cannot be shown, as is
         // one that is not there; the server's own refusals say what they are.
         .describe = [](const std::exception_ptr &error, const AppLocalizations &l10n) -> std::optional<QString> {
             if (failureAs<ApiException>(error)) return std::nullopt;
             return l10n.tr(texts::couldNotLoadProof);
         },
         .onFailure =
             [this](const ActionFailure &f) {
                 AppToast::of(this).error(f.message);
                 // Without this release the guard at the top would ignore every later click.
                 loading_ = false;
             }},
        [this, button](const ProofView &view) {
            if (view.pdf) {
                // A local location is a plain path and needs the file scheme put before it; a
                // remote one is already a URL.
                const QUrl url = view.localFile ? QUrl::fromLocalFile(view.location) : QUrl(view.location);
                if (!context_.read(proofLauncherProvider)(url))
                    AppToast::of(this).error(context_.texts().tr(texts::couldNotLoadProof));
                // A PDF has no viewer to wait for, so the next open is allowed at once, whether
                // the launcher succeeded or not.
                loading_ = false;
                return;
            }
            // The button keeps spinning while the viewer is shown: one open at a time.
            button->setBusy(true);
            afterSheet(this, showProofViewer(this, context_, view), [this, button] {
                loading_ = false;
                button->setBusy(false);
            });
        });
}

ProofImageView::ProofImageView(const ProofView &view, QString failedText, QWidget *parent)
    : QWidget(parent),
      url_(view.localFile ? QUrl::fromLocalFile(view.location).toString() : view.location),
      failedText_(std::move(failedText)) {
    setObjectName(u"proof-image"_s);
    setMinimumHeight(kProofIconBox * 6);
    ImageCache &cache = ImageCache::instance();
    // The cache is shared and reports the pictures of other views too, so answers for another URL
    // are passed over.
    connect(&cache, &ImageCache::finished, this, [this](const QString &url) {
        if (url == url_) take_();
    });
    cache.request(url_);
    // A picture the cache already holds is taken here, without waiting for the signal.
    take_();
}

void ProofImageView::take_() {
    ImageCache &cache = ImageCache::instance();
    const ImageCache::Status status = cache.status(url_);
    // The picture is replaced only by a loaded one. paintEvent looks at image_ first, so a failure
    // after a successful load leaves the picture on screen.
    if (status == ImageCache::Status::loaded) image_ = cache.image(url_);
    failed_ = status == ImageCache::Status::failed;
    update();
}

void ProofImageView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = QRectF(rect()).adjusted(Space::m, Space::m, -Space::m, -Space::m);
    if (image_.isNull()) {
        if (failed_)
            paintText(p, area, failedText_, textRoleStyle(TextRole::body), AppColors::muted(),
                      {.maxLines = 0, .alignment = Qt::AlignCenter});
        return;
    }
    // A picture of 1000 by 500 in an area of 400 by 400 fits as 400 by 200; at zoom 1.25 it is
    // drawn as 500 by 250, around the centre moved by pan_.
    const QSizeF fit = QSizeF(image_.size()).scaled(area.size(), Qt::KeepAspectRatio) * zoom_;
    const QRectF box(area.center() - QPointF(fit.width() / 2, fit.height() / 2) + pan_, fit);
    p.drawImage(box, image_);
}

void ProofImageView::wheelEvent(QWheelEvent *event) {
    // The two steps undo each other (1.25 times 0.8 is 1), so one notch in and one out returns to
    // the same size.
    const double step = event->angleDelta().y() > 0 ? 1.25 : 0.8;
    zoom_ = std::clamp(zoom_ * step, 1.0, kMaxZoom);
    // Back at the fitted size the picture is centred again; mouseMoveEvent refuses drags at that
    // size, so a leftover shift could not be dragged away.
    if (zoom_ == 1.0) pan_ = {};
    update();
    event->accept();
}

void ProofImageView::mousePressEvent(QMouseEvent *event) {
    dragFrom_ = event->position();
}

void ProofImageView::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton) || zoom_ <= 1.0) return;
    pan_ += event->position() - dragFrom_;
    // The start point follows the pointer, so each move adds only the distance since the last one.
    dragFrom_ = event->position();
    update();
}

// The context and the view are taken by value so that the coroutine keeps its own copies while it
// is suspended. It ends when the sheet closes, which is what open_ waits for to free its button.
QCoro::Task<> showProofViewer(QWidget *over, ScreenContext context, ProofView view) {
    const AppLocalizations &l10n = context.texts();
    const QString title = l10n.tr(texts::transferProof);
    const QString failed = l10n.tr(texts::couldNotLoadProof);
    auto build = [view, title, failed]() -> QWidget * {
        auto *image = new ProofImageView(view, failed);
        return new AppSheet({.icon = u"attach_file"_s, .title = title, .titleKey = u"proof-title"_s, .child = image});
    };
    QCoro::Task<std::optional<bool>> sheet = showAppFullScreen<bool>(over, std::move(build));
    (void)co_await std::move(sheet);
}

}  // namespace ovra
