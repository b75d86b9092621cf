#include "features/charge/proof_attach.h"

#include "core/async/detach.h"
#include "features/charge/charge_texts.h"
#include "features/charge/proof_picker.h"
#include "l10n/app_localizations.h"
#include "widgets/overlay/run_action.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/navigation/root_navigator.h"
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
#include <QPointer>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = charge_texts;

QString proofDescription(const ProofFile &proof) {
    const QString kind = proof.mime == u"application/pdf"_s ? u"PDF"_s : u"JPG"_s;
    const qint64 kb = (proof.bytes.size() + 1023) / 1024;
    return kind + u" · "_s + QString::number(kb) + u" KB"_s;
}

namespace {

// The picture of the proof, or a PDF or image mark.
class ProofThumb final : public QWidget {
public:
    ProofThumb() { setFixedSize(64, 64); }
    void setProof(const std::optional<ProofFile> &proof) {
        pdf_ = proof && proof->mime == u"application/pdf"_s;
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
            const QImage scaled = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            return;
        }
        p.fillRect(rect(), AppColors::sunken());
        p.setPen(pdf_ ? AppColors::danger() : AppColors::muted());
        QFont f = font();
        f.setPixelSize(15);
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
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    heading_ = new AppText;
    heading_->setStyle(PosType::caps(), &AppColors::muted);
    v->addWidget(heading_);

    empty_ = new QWidget;
    empty_->setObjectName(u"proof-zone"_s);
    auto *ev = new QVBoxLayout(empty_);
    ev->setContentsMargins(16, 14, 16, 14);
    ev->setSpacing(12);
    auto *top = new QWidget;
    auto *th = new QHBoxLayout(top);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(12);
    th->addWidget(new IconBox(u"receipt_long"_s, 40));
    hint_ = new AppText;
    hint_->setStyle(PosType::text(14, 500), &AppColors::muted);
    hint_->setMaxLines(3);
    th->addWidget(hint_, 1);
    ev->addWidget(top);
    auto *buttons = new QWidget;
    auto *bh = new QHBoxLayout(buttons);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->setSpacing(10);
    ButtonStyle outlined = kSecondaryButton;
    outlined.minHeight = 48;
    outlined.expand = false;
    choose_ = new AppButton(u"attach_file"_s, QString(), outlined);
    choose_->setObjectName(u"proof-file"_s);
    paste_ = new AppButton(u"content_paste"_s, QString(), outlined);
    paste_->setObjectName(u"proof-paste"_s);
    bh->addWidget(choose_);
    bh->addWidget(paste_);
    bh->addStretch(1);
    ev->addWidget(buttons);
    v->addWidget(empty_);
    connect(choose_, &QAbstractButton::clicked, this, [this] { chooseFile(); });
    connect(paste_, &QAbstractButton::clicked, this, [this] { paste(); });

    auto *attachedInner = new QWidget;
    auto *ah = new QHBoxLayout(attachedInner);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->setSpacing(12);
    auto *thumb = new ProofThumb;
    thumb_ = thumb;
    ah->addWidget(thumb, 0, Qt::AlignTop);
    auto *details = new QWidget;
    auto *dv = new QVBoxLayout(details);
    dv->setContentsMargins(0, 0, 0, 0);
    dv->setSpacing(2);
    name_ = new AppText;
    name_->setStyle(PosType::text(15, 600), &AppColors::ink);
    name_->setMaxLines(1);
    name_->setObjectName(u"proof-name"_s);
    info_ = new AppText;
    info_->setStyle(PosType::text(13, 500), &AppColors::muted);
    info_->setObjectName(u"proof-info"_s);
    dv->addWidget(name_);
    dv->addWidget(info_);
    auto *row = new QWidget;
    auto *rh = new QHBoxLayout(row);
    rh->setContentsMargins(0, 6, 0, 0);
    rh->setSpacing(8);
    ButtonStyle small = outlined;
    small.minHeight = 40;
    change_ = new AppButton(QString(), small);
    change_->setObjectName(u"proof-change"_s);
    remove_ = new AppButton(QString(), kTextButton);
    remove_->setObjectName(u"proof-remove"_s);
    rh->addWidget(change_);
    rh->addWidget(remove_);
    rh->addStretch(1);
    dv->addWidget(row);
    ah->addWidget(details, 1);
    attached_ =
        new AppCard(attachedInner, QMargins(12, 12, 12, 12),
                    AppCardOptions{.radius = 12, .color = &AppColors::accentSoft, .borderColor = &AppColors::accent});
    attached_->setObjectName(u"proof-attached"_s);
    v->addWidget(attached_);
    connect(change_, &QAbstractButton::clicked, this, [this] { chooseFile(); });
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        if (onChange) onChange(std::nullopt);
    });

    qApp->installEventFilter(this);
    render_();
}

ProofAttachField::~ProofAttachField() {
    qApp->removeEventFilter(this);
}

void ProofAttachField::setProof(const std::optional<ProofFile> &proof) {
    if (rendered_ && proof_ == proof) {
        render_();
        return;
    }
    proof_ = proof;
    render_();
}

void ProofAttachField::render_() {
    RootNavigator *nav = RootNavigator::of(this);
    const std::shared_ptr<const AppLocalizations> fallback =
        nav ? nullptr : lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &l10n = nav ? nav->localizations() : *fallback;
    rendered_ = true;
    heading_->setText((l10n.tr(texts::proofHeading) + u" · "_s + l10n.tr(texts::optional)).toUpper());
    hint_->setText(l10n.tr(texts::proofHint).arg(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)));
    choose_->setText(l10n.tr(texts::chooseFile));
    paste_->setText(l10n.tr(texts::pasteScreenshot));
    change_->setText(l10n.tr(texts::changeProof));
    remove_->setText(l10n.tr(texts::removeProof));
    choose_->setEnabled(!busy_);
    paste_->setEnabled(!busy_);
    change_->setEnabled(!busy_);
    empty_->setVisible(!proof_);
    attached_->setVisible(proof_.has_value());
    static_cast<ProofThumb *>(thumb_)->setProof(proof_);
    if (proof_) {
        name_->setText(proof_->name);
        info_->setText(proofDescription(*proof_));
    }
    update();
}

template <typename Run>
void ProofAttachField::run_(Run action) {
    if (busy_) return;
    startAction(
        this, std::move(action),
        {.busy =
             [this](bool on) {
                 busy_ = on;
                 render_();
             },
         .describe = [](const std::exception_ptr &error, const AppLocalizations &l10n) -> std::optional<QString> {
             const auto *proof = failureAs<ProofException>(error);
             const std::optional<ProofProblem> problem =
                 proof ? std::optional<ProofProblem>(proof->problem()) : std::nullopt;
             const Text &t = problem == ProofProblem::tooBig    ? texts::proofTooBig
                             : problem == ProofProblem::badType ? texts::proofBadType
                                                                : texts::proofUnreadable;
             return l10n.tr(t);
         }},
        [this](std::optional<ProofFile> picked) {
            if (picked && onChange) onChange(std::move(picked));
        });
}

void ProofAttachField::chooseFile() {
    auto picker = context_.read(proofPickerProvider);
    QPointer<ProofAttachField> self = this;
    run_([picker, self] { return picker->chooseFile(self); });
}

void ProofAttachField::paste() {
    auto picker = context_.read(proofPickerProvider);
    run_([picker] { return picker->fromClipboard(); });
}

void ProofAttachField::dropPath(const QString &path) {
    auto picker = context_.read(proofPickerProvider);
    run_([picker, path] { return picker->fromPath(path); });
}

bool ProofAttachField::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !isVisible()) return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QWidget *first = QApplication::focusWidget();
    if (!first) first = window();
    if (watched != first || first->window() != window() || key->isAutoRepeat()) return false;
    if (key->key() != Qt::Key_V || !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    RootNavigator *nav = RootNavigator::of(this);
    if (!nav || nav->topRoute() || !nav->currentPage() || !nav->currentPage()->isAncestorOf(this)) return false;
    // Pasting into a text field stays a text paste.
    if (qobject_cast<QLineEdit *>(QApplication::focusWidget()) ||
        (QApplication::focusWidget() && QApplication::focusWidget()->inherits("QPlainTextEdit")))
        return false;
    paste();
    return true;
}

void ProofAttachField::dragEnterEvent(QDragEnterEvent *event) {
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
    dragging_ = false;
    update();
    const auto urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    dropPath(urls.front().toLocalFile());
}

void ProofAttachField::paintEvent(QPaintEvent *) {
    if (!empty_->isVisible()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF zone = QRectF(empty_->geometry()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(dragging_ ? AppColors::accentSoft() : AppColors::surfaceRaised());
    p.setPen(QPen(dragging_ ? AppColors::accent() : AppColors::line(), dragging_ ? 1.5 : 1));
    p.drawRoundedRect(zone, 12, 12);
}

}  // namespace ovra
