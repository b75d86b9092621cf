#include "features/pairing/pair_code_page.h"

#include "core/async/detach.h"
#include "core/router/router_nav.h"
#include "features/pairing/pair_pieces.h"
#include "features/pairing/pairing_code.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/navigation/root_navigator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>

namespace ovra {
using namespace Qt::StringLiterals;

PairCodePage::PairCodePage(PairDeps deps, std::optional<QString> initialCode, QWidget *parent)
    : QWidget(parent), deps_(deps) {
    setObjectName(u"pair-code-page"_s);

    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 8, 0, 8);
    v->setSpacing(20);
    heading_ = new PairHeading(QString(), QString());
    v->addWidget(heading_);

    // The field lies under the boxes, 1 x 1 px: the boxes are what a person sees and taps.
    auto *boxesHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(boxesHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    field_ = new PosTextField(PosTextFieldOptions{.onChanged = {},
                                                  .onSubmitted = [this](const QString &) { submit(); },
                                                  .autofocus = true,
                                                  .autocorrect = false},
                              boxesHolder);
    field_->setObjectName(u"pair-code-field"_s);
    field_->lineEdit()->setValidator(new PairingCodeFormatter(field_->lineEdit()));
    field_->setGeometry(20, 20, 1, 1);  // inside the first box, under its fill
    field_->setAttribute(Qt::WA_TransparentForMouseEvents);
    field_->lineEdit()->installEventFilter(this);
    boxes_ = new CodeBoxes(CodeBoxes::Options{.value = initialCode.value_or(QString()),
                                              .length = kPairingCodeLength,
                                              .focused = false,
                                              .error = false,
                                              .onTap = [this] { field_->lineEdit()->setFocus(Qt::MouseFocusReason); },
                                              .label = {}});
    holderLayout->addWidget(boxes_);
    boxes_->raise();
    v->addWidget(boxesHolder);
    if (initialCode) field_->setText(sanitizePairingInput(*initialCode));
    connect(field_, &PosTextField::textChanged, this, [this](const QString &) {
        // Every edit removes the last failure's notice.
        error_.reset();
        refresh_();
    });

    notice_ = new PairNotice(QString());
    notice_->hide();
    v->addWidget(notice_);

    paste_ = new AppButton(u"content_paste"_s, QString(), pairGhostStyle());
    paste_->setObjectName(u"pair-code-paste"_s);
    paste_->setFocusPolicy(Qt::NoFocus);
    connect(paste_, &QAbstractButton::clicked, this, [this] { paste(); });
    v->addWidget(paste_, 0, Qt::AlignLeft);

    auto *footer = new QWidget;
    auto *f = new QVBoxLayout(footer);
    f->setContentsMargins(0, 8, 0, 0);
    pair_ = new AppButton(QString(), kFilledButton);
    pair_->setObjectName(u"pair-code-submit"_s);
    pair_->setFocusPolicy(Qt::NoFocus);
    connect(pair_, &QAbstractButton::clicked, this, [this] { submit(); });
    f->addWidget(pair_);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new PairScaffold(PairScaffoldOptions{.content = content,
                                                     .onClose =
                                                         [this] {
                                                             if (deps_.nav.canPop())
                                                                 deps_.nav.pop();
                                                             else
                                                                 deps_.nav.go(u"/pair"_s);
                                                         },
                                                     .footer = footer,
                                                     .maxWidth = 520});
    outer->addWidget(scaffold_);

    bindTexts(this, [this](const AppLocalizations &l10n) {
        heading_->setTitle(l10n.pick(u"Type the code"_s, u"Escribe el código"_s));
        heading_->setSubtitle(l10n.pick(u"8 letters and numbers, next to the QR in the dashboard."_s,
                                        u"Son 8 letras y números. Los ves junto al QR del panel."_s));
        boxes_->setLabel(l10n.pick(u"Pairing code"_s, u"Código de emparejamiento"_s));
        paste_->setText(l10n.pick(u"Paste code"_s, u"Pegar código"_s));
        pair_->setText(busy_ ? QString() : l10n.pick(u"Pair"_s, u"Emparejar"_s));
        scaffold_->closeButton()->setAccessibleName(l10n.pick(u"Close"_s, u"Cerrar"_s));
        refresh_();
    });
    refresh_();
}

PairCodePage::~PairCodePage() = default;

QString PairCodePage::code() const {
    return field_->text();
}

bool PairCodePage::complete() const {
    return code().size() == kPairingCodeLength;
}

void PairCodePage::submit() {
    if (!complete() || busy_) return;
    if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
    busy_ = true;
    error_.reset();
    refresh_();
    detach(redeem_(code()), u"Pairing by code"_s);
}

QCoro::Task<> PairCodePage::redeem_(QString code) {
    QPointer<PairCodePage> self = this;
    // Built before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
    PairView view{this, &deps_.nav};
    const std::optional<QString> message = co_await redeemPairingCode(view, deps_.scope, code);
    if (!self) co_return;
    busy_ = false;
    error_ = message;
    refresh_();
}

void PairCodePage::paste() {
    if (busy_) return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return;
    const QString code = sanitizePairingInput(text);
    if (code.isEmpty()) return;  // nothing usable on the clipboard
    field_->setText(code);
    field_->lineEdit()->setCursorPosition(int(code.size()));
    error_.reset();
    refresh_();
}

bool PairCodePage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == field_->lineEdit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refresh_();
    return QWidget::eventFilter(watched, event);
}

void PairCodePage::refresh_() {
    boxes_->setValue(code());
    boxes_->setFocused(field_->lineEdit()->hasFocus());
    boxes_->setError(error_.has_value());
    notice_->setVisible(error_.has_value());
    if (error_) notice_->setMessage(*error_);
    field_->setEnabled(!busy_);
    paste_->setEnabled(!busy_);
    pair_->setEnabled(complete() && !busy_);
    if (const RootNavigator *navigator = RootNavigator::of(this))
        pair_->setText(busy_ ? QString() : navigator->localizations().pick(u"Pair"_s, u"Emparejar"_s));
    pair_->setBusy(busy_);
}

}  // namespace ovra
