/*
 * Builds the scrollable placeholder pages: a centred column of icon, title, message and optional
 * action, plus a failed-load variant that fills the action slot with a retry button. The base
 * constructor assembles the whole widget tree; the derived constructor then finds its button in
 * that tree by object name and writes the title and button caption from a bindTexts callback.
 */
#include "widgets/cards/states.h"
#include "widgets/cards/cards_texts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards_texts.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QPainter>

namespace ovra {
namespace {

class IconCircle final : public QWidget {
public:
    IconCircle(QString icon, QWidget *parent) : QWidget(parent), icon_(std::move(icon)) { setFixedSize(92, 92); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::sunken());
        p.drawEllipse(rect());
        paintIcon(p, rect(), icon_, AppColors::accent(), 38);
    }

private:
    QString icon_;
};

ButtonStyle retryStyle();

// The button is returned without a parent; adding it to the column in EmptyState's constructor
// hands it to the page body. Its object name must match the one ErrorState searches for.
AppButton *makeRetryButton() {
    auto *button = new AppButton(QStringLiteral("refresh"), QString(), retryStyle());
    button->setObjectName(QStringLiteral("error-state-retry"));
    return button;
}

ButtonStyle retryStyle() {
    ButtonStyle s = kFilledButton;
    s.minWidth = 220;
    s.minHeight = 56;
    s.expand = false;
    return s;
}

}  // namespace

EmptyState::EmptyState(const QString &icon, const QString &title, const QString &message, QWidget *action,
                       QWidget *parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyKitScrollBars(this);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(Space::x3, Space::l, Space::x3, Space::l);
    column->setSpacing(0);
    // This stretch and its twin at the end share the spare height equally, which centres the
    // content. When the content is taller than the viewport they shrink to nothing and the area
    // scrolls.
    column->addStretch(1);
    column->addWidget(new IconCircle(icon, body), 0, Qt::AlignHCenter);
    column->addSpacing(22);
    title_ = new AppText(title, AppTextTheme::headlineSmall(), &AppColors::ink, body);
    title_->setObjectName(QStringLiteral("empty-state-title"));
    title_->setLayoutOptions({.maxLines = 0, .alignment = Qt::AlignHCenter | Qt::AlignTop});
    column->addWidget(title_);
    column->addSpacing(Space::s);
    message_ = new AppText(message, AppTextTheme::bodyMedium(), &AppColors::muted, body);
    message_->setObjectName(QStringLiteral("empty-state-message"));
    message_->setLayoutOptions({.maxLines = 0, .alignment = Qt::AlignHCenter | Qt::AlignTop});
    column->addWidget(message_);
    if (action) {
        column->addSpacing(Space::xxl);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    setWidget(body);
    body->setAutoFillBackground(false);  // setWidget turns it on; the state shows whatever lies behind it
}

// The button is created as an argument of the base constructor, before any member of this class
// exists, so retry_ can only be set afterwards by looking it up in the finished body.
ErrorState::ErrorState(std::function<void()> onRetry, const QString &message, QWidget *parent)
    : EmptyState(QStringLiteral("cloud_off"), QString(), message, makeRetryButton(), parent),
      retry_(widget()->findChild<AppButton *>(QStringLiteral("error-state-retry"))) {
    connect(retry_, &QAbstractButton::clicked, this, [fn = std::move(onRetry)] {
        if (fn) fn();
    });
    bindTexts(this, [this](const AppLocalizations &l10n) {
        titleText()->setText(l10n.tr(cards_texts::somethingWentWrong));
        retry_->setText(l10n.tr(cards_texts::tryAgain));
        // The caption's width changes with the language, so the layout is told to ask for the size
        // again.
        retry_->updateGeometry();
    });
}

}  // namespace ovra
