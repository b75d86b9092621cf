#include "app/placeholder_page.h"

#include "widgets/cards/cards.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QPainter>

namespace ovra {

PlaceholderPage::PlaceholderPage(Texts texts, std::function<void()> onBack, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("placeholder-page"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(32, 28, 32, 32);
    v->setSpacing(12);
    if (onBack) {
        auto *back = new CloseCircleButton(std::move(onBack), 48);
        back->setObjectName(QStringLiteral("placeholder-back"));
        v->addWidget(back, 0, Qt::AlignLeft);
    }
    auto *title = new KitText;
    title->setObjectName(QStringLiteral("placeholder-title"));
    title->setStyle(AppTextTheme::displaySmall(), &AppColors::ink);
    v->addWidget(title);
    auto *what = new KitText;
    what->setObjectName(QStringLiteral("placeholder-what"));
    what->setStyle(AppTextTheme::bodyLarge(), &AppColors::muted);
    what->setMaxLines(4);
    v->addWidget(what);
    v->addStretch(1);
    bindTexts(this, [title, what, texts](const AppLocalizations &l10n) {
        title->setText(l10n.pick(texts.titleEn, texts.titleEs));
        what->setText(l10n.pick(texts.whatEn, texts.whatEs));
    });
}

void PlaceholderPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
