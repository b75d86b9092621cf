/*
 * Builds a simple column page: an optional back button, a title, a line of text and an optional
 * action button, with a stretch below that keeps them at the top. The widgets are created without
 * text, and the bindTexts callback fills them in. The back callback also decides how the page
 * treats Escape and keyboard focus.
 */
#include "app/placeholder_page.h"

#include "widgets/base/app_button.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/navigation/root_navigator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace ovra {

PlaceholderPage::PlaceholderPage(Texts texts, std::function<void()> onBack, QWidget *parent)
    : PlaceholderPage(std::move(texts), std::move(onBack), Action{}, parent) {}

// Keeps a copy of onBack for Escape, because the parameter itself is moved into the back button
// further down; both then run the same callback.
PlaceholderPage::PlaceholderPage(Texts texts, std::function<void()> onBack, Action action, QWidget *parent)
    : QWidget(parent), onBack_(onBack) {
    setObjectName(QStringLiteral("placeholder-page"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(32, 28, 32, 32);
    v->setSpacing(12);
    if (onBack) {
        auto *back = new CloseCircleButton(std::move(onBack), 48);
        back->setObjectName(QStringLiteral("placeholder-back"));
        v->addWidget(back, 0, Qt::AlignLeft);
    }
    auto *title = new AppText;
    title->setObjectName(QStringLiteral("placeholder-title"));
    title->setStyle(AppTextTheme::displaySmall(), &AppColors::ink);
    v->addWidget(title);
    auto *what = new AppText;
    what->setObjectName(QStringLiteral("placeholder-what"));
    what->setStyle(AppTextTheme::bodyLarge(), &AppColors::muted);
    what->setMaxLines(4);
    v->addWidget(what);
    // Stays null when the action has nothing to run, which is why the text callback checks it
    // before setting the label.
    AppButton *button = nullptr;
    if (action.run) {
        button = new AppButton(QString(), kSecondaryButton);
        button->setObjectName(QStringLiteral("placeholder-action"));
        connect(button, &QAbstractButton::clicked, this, [this, run = action.run] { run(this); });
        v->addSpacing(8);
        v->addWidget(button, 0, Qt::AlignLeft);
    }
    v->addStretch(1);
    bindTexts(this, [title, what, texts, button, action](const AppLocalizations &l10n) {
        title->setText(l10n.tr(texts.title));
        what->setText(l10n.tr(texts.what));
        if (button) button->setText(l10n.tr(action.label));
    });
}

void PlaceholderPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void PlaceholderPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && onBack_) {
        onBack_();
        return;
    }
    // Other keys, and Escape on a page without a back callback, get the default handling, which
    // lets the parent widget see them.
    QWidget::keyPressEvent(event);
}

void PlaceholderPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The keyboard comes to the page, so Escape reaches it rather than the page below.
    const QWidget *focused = QApplication::focusWidget();
    // Focus already on a child of the page is left where it is.
    if (onBack_ && (!focused || !isAncestorOf(focused))) setFocus(Qt::OtherFocusReason);
}

}  // namespace ovra
