#include "app/placeholder_page.h"

#include "widgets/base/app_button.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QPainter>

namespace ovra {

PlaceholderPage::PlaceholderPage(Texts texts, std::function<void()> onBack, QWidget *parent)
    : PlaceholderPage(std::move(texts), std::move(onBack), Action{}, parent) {}

PlaceholderPage::PlaceholderPage(Texts texts, std::function<void()> onBack, Action action, QWidget *parent)
    : QWidget(parent) {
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
    AppButton *button = nullptr;
    if (action.run) {
        button = new AppButton(QString(), kSecondaryButton);
        button->setObjectName(QStringLiteral("placeholder-action"));
        connect(button, &QAbstractButton::clicked, this, [run = action.run] { run(); });
        v->addSpacing(8);
        v->addWidget(button, 0, Qt::AlignLeft);
    }
    v->addStretch(1);
    bindTexts(this, [title, what, texts, button, action](const AppLocalizations &l10n) {
        title->setText(l10n.pick(texts.titleEn, texts.titleEs));
        what->setText(l10n.pick(texts.whatEn, texts.whatEs));
        if (button) button->setText(l10n.pick(action.labelEn, action.labelEs));
    });
}

void PlaceholderPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
