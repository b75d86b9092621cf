/*
 * Lets the cashier attach a proof of transfer by choosing, pasting or dropping a file, and shows
 * the one attached. All three ways meet in run_, which starts one picker action at a time and
 * stores the result in the charge flow. The field keeps no copy of its own: it watches the proof
 * in the charge flow and the busy flag in ProofAttachFlow, and render_ swaps between the empty
 * zone and the card. An application-wide event filter catches the paste shortcut wherever the
 * focus is on the page.
 */
#include "features/charge/proof_attach.h"

#include "core/async/detach.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/charge/charge_flow.h"
#include "features/charge/charge_texts.h"
#include "features/charge/proof_picker.h"
#include "l10n/app_localizations.h"
#include "widgets/overlay/run_action.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = charge_texts;

QString proofDescription(const ProofFile &proof) {
    const QString kind = proof.mime == u"application/pdf"_s ? u"PDF"_s : u"JPG"_s;
    // Rounds up to whole KB, so that a small file does not read as 0: 1 byte and 1024 bytes both
    // give 1, and 1025 bytes give 2.
    const qint64 kb = (proof.bytes.size() + 1023) / 1024;
    return kind + u" · "_s + QString::number(kb) + u" KB"_s;
}

void ProofAttachFlow::setBusy(bool busy) {
    setState(ProofAttachState{.busy = busy});
}

const NotifierCell<ProofAttachFlow> proofAttachFlowProvider{u"proofAttachFlowProvider"_s, Life::AutoDispose};

namespace {

constexpr int kProofThumb = 64;  // the file's picture or its kind
constexpr int kProofZoneIcon = 40;
constexpr double kProofCardRadius = 12;

// The picture of the proof, or a PDF or image mark.
class ProofThumb final : public QWidget {
public:
    ProofThumb() { setFixedSize(kProofThumb, kProofThumb); }
    void setProof(const std::optional<ProofFile> &proof) {
        pdf_ = proof && proof->mime == u"application/pdf"_s;
        // Cleared first, so that no proof, a PDF or data that does not decode leaves a null image,
        // which paintEvent takes as its cue to draw the mark instead.
        picture_ = QImage();
        if (proof && !pdf_) picture_.loadFromData(proof->bytes);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 10, 10);
        p.setClipPath(clip);
        if (!picture_.isNull()) {
            // Fills the square and crops what sticks out, evenly on both sides: a 200 by 100
            // picture becomes 128 by 64 and is drawn at x = (64 - 128) / 2 = -32.
            const QImage scaled = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            return;
        }
        p.fillRect(rect(), AppColors::sunken());
        p.setPen(pdf_ ? AppColors::danger() : AppColors::muted());
        QFont f = font();
        f.setPixelSize(static_cast<int>(TypeSize::label));
        f.setBold(true);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, pdf_ ? u"PDF"_s : u"IMG"_s);
    }

private:
    bool pdf_ = false;
    QImage picture_;
};

}  // namespace

ProofAttachField::ProofAttachField(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"proof-field"_s);
    setAcceptDrops(true);
    heading_ = new AppText;
    heading_->setStyle(PosType::caps(), &AppColors::muted);

    hint_ = new AppText;
    hint_->setStyle(PosType::text(TypeSize::caption, 500), &AppColors::muted);
    hint_->setMaxLines(3);
    // The secondary button at the regular height, as wide as its label; smaller beside a chosen file.
    constexpr ButtonStyle outlined = kSecondaryButton.withHeight(ButtonHeight::regular).withExpand(false);
    choose_ = new AppButton(u"attach_file"_s, QString(), outlined);
    choose_->setObjectName(u"proof-file"_s);
    paste_ = new AppButton(u"content_paste"_s, QString(), outlined);
    paste_->setObjectName(u"proof-paste"_s);
    empty_ = new QWidget;
    empty_->setObjectName(u"proof-zone"_s);
    empty_->setLayout(col(Space::m,
                          {rowWidget(Space::m, {new IconBox(u"receipt_long"_s, kProofZoneIcon), grow(hint_)}),
                           rowWidget(Space::s, {choose_, paste_, stretch()})},
                          {.margins = Space::hv(Space::l, Space::m)}));
    connect(choose_, &QAbstractButton::clicked, this, [this] { chooseFile(); });
    connect(paste_, &QAbstractButton::clicked, this, [this] { paste(); });

    auto *thumb = new ProofThumb;
    // Held as a plain widget pointer because ProofThumb is local to this file; render_ casts it
    // back, so nothing else may be stored here.
    thumb_ = thumb;
    name_ = new AppText;
    name_->setStyle(PosType::text(TypeSize::label, 600), &AppColors::ink);
    name_->setMaxLines(1);
    name_->setObjectName(u"proof-name"_s);
    info_ = new AppText;
    info_->setStyle(PosType::text(TypeSize::small, 500), &AppColors::muted);
    info_->setObjectName(u"proof-info"_s);
    change_ = new AppButton(QString(), outlined.withHeight(ButtonHeight::small));
    change_->setObjectName(u"proof-change"_s);
    remove_ = new AppButton(QString(), kTextButton);
    remove_->setObjectName(u"proof-remove"_s);
    auto *actions = rowWidget(Space::s, {change_, remove_, stretch()}, {.margins = QMargins(0, Space::xs, 0, 0)});
    auto *attachedInner =
        rowWidget(Space::m, {aligned(thumb, Qt::AlignTop), grow(colWidget(Space::xxs, {name_, info_, actions}))});
    attached_ = new AppCard(
        attachedInner, Space::all(Space::m),
        AppCardOptions{.radius = kProofCardRadius, .color = &AppColors::accentSoft, .borderColor = &AppColors::accent});
    attached_->setObjectName(u"proof-attached"_s);
    setLayout(col(Space::s, {heading_, empty_, attached_}));
    connect(change_, &QAbstractButton::clicked, this, [this] { chooseFile(); });
    connect(remove_, &QAbstractButton::clicked, this,
            [this] { context_.read(chargeFlowProvider.notifier())->setProof(std::nullopt); });

    // Installed on the application because key presses go to the focused widget, which is often
    // outside this field. It makes eventFilter run for events of the whole program, so the cheap
    // tests there come first.
    qApp->installEventFilter(this);
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // Narrowed to the proof, so that other changes in the charge, such as typed amounts, do not by
    // themselves call for a redraw of this field.
    screen_->watch(chargeFlowProvider, [](const ChargeEntry &entry) { return entry.proof; });
    screen_->watch(proofAttachFlowProvider);
    screen_->start();
}

ProofAttachField::~ProofAttachField() {
    qApp->removeEventFilter(this);
}

bool ProofAttachField::busy() const {
    return context_.read(proofAttachFlowProvider).busy;
}

void ProofAttachField::render_() {
    const AppLocalizations &l10n = context_.texts();
    const std::optional<ProofFile> proof = context_.read(chargeFlowProvider).proof;
    const bool busy = context_.read(proofAttachFlowProvider).busy;
    heading_->setText((l10n.tr(texts::proofHeading) + u" · "_s + l10n.tr(texts::optional)).toUpper());
    // Qt supplies the shortcut in the platform's own notation, for example "Ctrl+V" on Windows and
    // the Command symbol with V on macOS.
    hint_->setText(l10n.tr(texts::proofHint).arg(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)));
    choose_->setText(l10n.tr(texts::chooseFile));
    paste_->setText(l10n.tr(texts::pasteScreenshot));
    change_->setText(l10n.tr(texts::changeProof));
    remove_->setText(l10n.tr(texts::removeProof));
    choose_->setEnabled(!busy);
    paste_->setEnabled(!busy);
    change_->setEnabled(!busy);
    empty_->setVisible(!proof);
    attached_->setVisible(proof.has_value());
    // Called without a proof too, which drops the picture of a removed file.
    static_cast<ProofThumb *>(thumb_)->setProof(proof);
    if (proof) {
        name_->setText(proof->name);
        info_->setText(proofDescription(*proof));
    }
    update();
}

// While one action runs, a further one is ignored, not queued; this also covers paste and drop,
// which have no button to disable. The callbacks hold the two notifiers themselves, so storing the
// file does not need the field. Storing it changes the watched proof, and that brings render_
// about.
template <typename Run>
void ProofAttachField::run_(Run action) {
    const auto flow = context_.read(proofAttachFlowProvider.notifier());
    if (flow->state().busy) return;
    const auto charge = context_.read(chargeFlowProvider.notifier());
    startAction(
        this, std::move(action),
        {.busy = [flow](bool on) { flow->setBusy(on); },
         .describe = [](const std::exception_ptr &error, const AppLocalizations &l10n) -> std::optional<QString> {
             // The failure may be something other than a ProofException; problem then stays empty,
             // matches neither case and ends in the general "couldn't read" text.
             const auto *proof = failureAs<ProofException>(error);
             const std::optional<ProofProblem> problem =
                 proof ? std::optional<ProofProblem>(proof->problem()) : std::nullopt;
             const Text &t = problem == ProofProblem::tooBig    ? texts::proofTooBig
                             : problem == ProofProblem::badType ? texts::proofBadType
                                                                : texts::proofUnreadable;
             return l10n.tr(t);
         }},
        [charge](std::optional<ProofFile> picked) {
            // Nothing picked leaves the earlier proof in place; removing one is up to the remove
            // button.
            if (picked) charge->setProof(std::move(picked));
        });
}

void ProofAttachField::chooseFile() {
    auto picker = context_.read(proofPickerProvider);
    run_([picker, this] { return picker->chooseFile(this); });  // called at once, while the field is here
}

void ProofAttachField::paste() {
    auto picker = context_.read(proofPickerProvider);
    run_([picker] { return picker->fromClipboard(); });
}

void ProofAttachField::dropPath(const QString &path) {
    auto picker = context_.read(proofPickerProvider);
    run_([picker, path] { return picker->fromPath(path); });
}

// Turns the paste shortcut into paste() when it is meant for this page. Returning false lets the
// key travel on as usual, so each test that fails leaves the rest of the program untouched.
bool ProofAttachField::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !isVisible()) return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QWidget *first = QApplication::focusWidget();
    if (!first) first = window();
    // The application filter sees one key press several times, once for each object it is
    // delivered to on its way up from the focused widget. Accepting it just for the first widget
    // makes one press paste once. The window test keeps out keys of other windows, and auto-repeat
    // is skipped so that holding the keys does not paste again and again.
    if (watched != first || first->window() != window() || key->isAutoRepeat()) return false;
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
    // so either one is accepted with V.
    if (key->key() != Qt::Key_V || !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    RootNavigator *nav = RootNavigator::of(this);
    // With a route open on top, or another page showing, the shortcut belongs to that and not to
    // this field.
    if (!nav || nav->topRoute() || !nav->currentPage() || !nav->currentPage()->isAncestorOf(this)) return false;
    // Pasting into a text field stays a text paste.
    if (qobject_cast<QLineEdit *>(QApplication::focusWidget()) ||
        (QApplication::focusWidget() && QApplication::focusWidget()->inherits("QPlainTextEdit")))
        return false;
    paste();
    // Consumes the key, so the focused widget does not act on it as well.
    return true;
}

void ProofAttachField::dragEnterEvent(QDragEnterEvent *event) {
    // Left unaccepted, a drag without URLs gets no drop from Qt, so dropEvent need not deal with
    // plain text or bare image data.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    dragging_ = true;
    update();
}

void ProofAttachField::dragLeaveEvent(QDragLeaveEvent *) {
    dragging_ = false;
    update();
}

void ProofAttachField::dropEvent(QDropEvent *event) {
    // Qt sends no leave event after a drop, so the highlight has to be switched off here too.
    dragging_ = false;
    update();
    const auto urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    // One sale holds one proof, so of several dropped files the first is taken.
    dropPath(urls.front().toLocalFile());
}

void ProofAttachField::paintEvent(QPaintEvent *) {
    if (!empty_->isVisible()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn behind empty_, whose geometry it follows. The inset of 0.75 is half of the widest pen,
    // 1.5, so the thicker outline during a drag stays inside the zone and is not cut off.
    const QRectF zone = QRectF(empty_->geometry()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(dragging_ ? AppColors::accentSoft() : AppColors::surfaceRaised());
    p.setPen(QPen(dragging_ ? AppColors::accent() : AppColors::line(), dragging_ ? 1.5 : 1));
    p.drawRoundedRect(zone, 12, 12);
}

}  // namespace ovra
