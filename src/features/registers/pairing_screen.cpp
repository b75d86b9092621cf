/*
 * Shows a register's pairing code as text and as a QR, with the time it has left. The first show
 * asks the flow for a code; the watcher then calls render_ on changes of the flow's state, and
 * render_ hides or shows widgets that the constructor built once: skeletons, code, expired look or
 * error. The first request, the retry after an error and both renew buttons go through issue_.
 * Closing ends the full-screen sheet that showPairingScreen waits for.
 */
#include "features/registers/pairing_screen.h"

#include "core/api/api_error.h"
#include "widgets/kit/qr_code.h"
#include "features/registers/registers_flow.h"
#include "features/registers/registers_rules.h"
#include "features/registers/registers_texts.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QPainter>
#include <QTimer>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = registers_texts;

namespace {

constexpr int kQrSize = 200;
constexpr int kWideFrom = 700;
constexpr int kPairingColumn = 820;
}  // namespace

// The context and the entry are taken by value, so the coroutine and the builder it passes on hold
// their own copies. The result of the sheet is dropped: the caller learns only that the screen has
// closed.
QCoro::Task<> showPairingScreen(QWidget *over, ScreenContext context, RegisterEntry entry) {
    QCoro::Task<std::optional<bool>> screen =
        showAppFullScreen<bool>(over, [context, entry]() -> QWidget * { return new PairingScreen(context, entry); });
    co_await std::move(screen);
}

PairingScreen::PairingScreen(ScreenContext context, RegisterEntry entry, QWidget *parent)
    : QWidget(parent), context_(context), entry_(std::move(entry)) {
    setObjectName(u"pairing-screen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(Space::xxl, Space::l, Space::xxl, Space::xxl);
    outer->setSpacing(Space::l);
    auto *close = new CloseCircleButton([this] { close_(); }, 44);
    close->setObjectName(u"pairing-close"_s);
    close->setShortcutHint(u"Esc"_s);
    closeButton_ = close;
    outer->addWidget(close, 0, Qt::AlignLeft);

    auto *column = new QWidget;
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);  // as wide as the maximum allows
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::m);
    title_ = new AppText(QString(), PosType::title(TypeSize::total, 800), &AppColors::ink);
    title_->setObjectName(u"pairing-title"_s);
    title_->setMaxLines(2);
    v->addWidget(title_);
    text_ = new AppText(QString(), PosType::text(TypeSize::body, 400), &AppColors::muted);
    text_->setMaxLines(3);
    v->addWidget(text_);
    v->addSpacing(Space::l);

    // Shares the column with blocks_; render_ shows one or the other, and the retry here requests
    // a code just as the renew button does.
    error_ = new ErrorState([this] { issue_(); }, QString());
    error_->setObjectName(u"pairing-error"_s);
    error_->setMinimumHeight(300);
    v->addWidget(error_);

    blocks_ = new QWidget;
    blocksLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, blocks_);
    blocksLayout_->setContentsMargins(0, 0, 0, 0);
    blocksLayout_->setSpacing(Space::xxl);
    auto *codeBlock = new QWidget;
    auto *cb = new QVBoxLayout(codeBlock);
    cb->setContentsMargins(0, 0, 0, 0);
    cb->setSpacing(Space::m);
    codeCaption_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
    cb->addWidget(codeCaption_);
    // Stands where the code will be until there is one; render_ shows either this or code_, never
    // both.
    codeSkeleton_ = new Skeleton(260, 56, 10);
    codeSkeleton_->setObjectName(u"pairing-code-loading"_s);
    cb->addWidget(codeSkeleton_);
    code_ = new AppText(QString(), PosType::money(TypeSize::display, 800), &AppColors::ink);
    code_->setObjectName(u"pairing-code"_s);
    code_->setFit(TextFit::shrink);
    cb->addWidget(code_);
    pill_ = new StatusPill(QString(), StatusTone::neutral, u"timer"_s);
    pill_->setObjectName(u"pairing-expiry"_s);
    cb->addWidget(pill_, 0, Qt::AlignLeft);
    expiredPill_ = new StatusPill(QString(), StatusTone::danger, u"timer_off"_s);
    expiredPill_->setObjectName(u"pairing-expired"_s);
    cb->addWidget(expiredPill_, 0, Qt::AlignLeft);
    cb->addStretch(1);
    blocksLayout_->addWidget(codeBlock, 1);

    auto *qrBody = new QWidget;
    auto *qb = new QVBoxLayout(qrBody);
    qb->setContentsMargins(0, 0, 0, 0);
    qrSkeleton_ = new Skeleton(kQrSize, kQrSize, 12);
    qb->addWidget(qrSkeleton_);
    qr_ = new QrCodeView(kQrSize);
    qr_->setObjectName(u"pairing-qr"_s);
    qb->addWidget(qr_);
    qrCard_ = new AppCard(qrBody, Space::all(Space::l));
    qrCard_->setObjectName(u"pairing-qr-card"_s);
    // Fixed at the QR side plus the padding on both sides, so the card keeps its size when the
    // skeleton gives way to the QR.
    qrCard_->setFixedSize(kQrSize + 2 * Space::l, kQrSize + 2 * Space::l);
    blocksLayout_->addWidget(qrCard_, 0, Qt::AlignTop | Qt::AlignHCenter);
    v->addWidget(blocks_);
    v->addStretch(1);

    main_ = new AppButton(QString(), kFilledButton);
    main_->setObjectName(u"pairing-main"_s);
    connect(main_, &QAbstractButton::clicked, this, [this] {
        // Decided from the state at the moment of the click, not from the label: if the code has
        // just run out while the button still says done, the click fetches a new code instead of
        // closing.
        if (flow_()->state().expired()) {
            issue_();
        } else {
            close_();
        }
    });
    v->addWidget(main_);
    renew_ = new AppButton(QString(), kTextButton);
    renew_->setObjectName(u"pairing-renew-text"_s);
    renew_->setExpand(true);
    connect(renew_, &QAbstractButton::clicked, this, [this] { issue_(); });
    v->addWidget(renew_);

    outer->addWidget(centredColumn(column, kPairingColumn), 1);

    // Started last, because render_ uses every widget made above without null checks.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(pairingCodeFlowProvider(entry_.id));
    screen_->start();
}

// Looked up by the register's id, the same key the watcher uses, so requests and drawing work on
// the same flow.
std::shared_ptr<PairingCodeFlow> PairingScreen::flow_() const {
    return context_.read(pairingCodeFlowProvider(entry_.id).notifier());
}

void PairingScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget can be shown more than once, for instance after being hidden; without the flag each
    // time would request another code.
    if (issuedOnce_) return;
    issuedOnce_ = true;
    // After the first frame is shown.
    QTimer::singleShot(0, this, [this] { issue_(); });
}

void PairingScreen::issue_() {
    auto flow = flow_();
    // The lambda holds the flow by shared pointer, so the flow stays alive as long as the action
    // keeps the lambda.
    startAction(this, [flow] { return flow->issue(); });
    screen_->renderNow();
}

void PairingScreen::close_() {
    closeSheet(this, true);
}

void PairingScreen::render_() {
    const AppLocalizations &l10n = context_.texts();
    const PairingCodeState state = context_.read(pairingCodeFlowProvider(entry_.id));
    title_->setText(l10n.tr(texts::pairTitle).arg(entry_.name));
    text_->setText(l10n.tr(texts::pairText));
    closeButton_->setToolTip(l10n.tr(texts::close) + u" (Esc)"_s);

    // An error hides the whole code block, even when the state still holds an earlier code.
    const bool failed = state.error != nullptr;
    error_->setVisible(failed);
    blocks_->setVisible(!failed);
    if (failed) error_->messageText()->setText(describeError(state.error, l10n));

    // Measured on the whole screen, not the column: from 700 pixels on, code and QR stand side by
    // side, below that the QR goes under the code.
    const bool wide = width() >= kWideFrom;
    blocksLayout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);

    const bool expired = state.expired();
    codeCaption_->setText(l10n.tr(texts::code).toUpper());
    // Only the absence of a code brings the skeletons. An expired code stays in view, muted and
    // with a faded QR, so the person sees what ran out.
    codeSkeleton_->setVisible(!state.code);
    code_->setVisible(state.code.has_value());
    // At most one pill shows: the countdown needs a code that still runs, the other one an expired
    // state.
    pill_->setVisible(state.code.has_value() && !expired);
    expiredPill_->setVisible(expired);
    qrSkeleton_->setVisible(!state.code);
    qr_->setVisible(state.code.has_value());
    qrCard_->setAccessibleName(l10n.tr(texts::qrLabel));
    // Without a code the old texts stay in the widgets, which does no harm because they are hidden
    // above.
    if (state.code) {
        code_->setText(groupedCode(state.code->code));
        code_->setColorRole(expired ? &AppColors::muted : &AppColors::ink);
        pill_->setLabel(l10n.tr(texts::expiresIn).arg(countdownText(state.remaining)));
        expiredPill_->setLabel(l10n.tr(texts::expired));
        // A reply without a link to encode still gives a QR the other device reads: the bare code.
        qr_->setText(state.code->qr.isEmpty() ? state.code->code : state.code->qr);
        qr_->setFaded(expired);
    }
    main_->setText(l10n.tr(expired ? texts::renew : texts::done));
    // The object name follows the button's role, so the name given in the constructor lasts only
    // until the first render. A lookup by name has to use the one for the current state.
    main_->setObjectName(expired ? u"pairing-renew"_s : u"pairing-done"_s);
    renew_->setText(l10n.tr(texts::renew));
    // Offered only beside a running code: after expiry the main button renews, and after a failure
    // the error block has its own retry.
    renew_->setVisible(state.code.has_value() && !expired && !failed);
}

void PairingScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // render_ picks row or column from the width, so a new size needs another render even though
    // the flow has not changed.
    screen_->schedule();
}

void PairingScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::surfaceRaised());
}

}  // namespace ovra
