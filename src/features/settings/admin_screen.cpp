/*
 * Builds the common frame of the admin screens: a header, an action row, a notice and a split of
 * body and preview, stacked in one column. The constructor creates these parts once, and the
 * setters later fill or replace their content. The loading and failed screens are the same frame
 * with a fixed body, so the heading keeps its place while the content changes.
 */
#include "features/settings/admin_screen.h"

#include "core/theme/spacing.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

// Outlined: no fill of its own, the ink label, the line drawn by the raised surface it sits on.
constexpr ButtonStyle kOutlinedButton{.background = &AppColors::surfaceRaised,
                                      .foreground = &AppColors::ink,
                                      .disabledBackground = &AppColors::sunken,
                                      .disabledForeground = &AppColors::muted,
                                      .label = &button_styles::secondaryLabel,
                                      .minHeight = 48,
                                      .minWidth = 64,
                                      .horizontalPadding = 18};

// Taller than the outlined style, 60 against 48, so the main action stands out from the secondary
// one.
constexpr ButtonStyle kAdminFilled{.background = &AppColors::accent,
                                   .foreground = &AppColors::onAccent,
                                   .disabledBackground = &AppColors::sunken,
                                   .disabledForeground = &AppColors::muted,
                                   .label = &button_styles::filledLabel,
                                   .minHeight = 60,
                                   .minWidth = 64,
                                   .horizontalPadding = 22};

AppButton *button(const QString &icon, const QString &label, std::function<void()> onPressed,
                  const ButtonStyle &style) {
    auto *b = new AppButton(icon, label, style);
    // An empty callback gives a disabled button, so callers can pass none when the action is not
    // available. This has to be tested before the callback is moved into the connection.
    b->setEnabled(static_cast<bool>(onPressed));
    if (onPressed) QObject::connect(b, &QAbstractButton::clicked, b, std::move(onPressed));
    return b;
}

}  // namespace

AppButton *makeAdminAction(const QString &icon, const QString &label, std::function<void()> onPressed) {
    return button(icon, label, std::move(onPressed), kAdminFilled);
}

AppButton *makeAdminSecondaryAction(const QString &icon, const QString &label, std::function<void()> onPressed) {
    return button(icon, label, std::move(onPressed), kOutlinedButton);
}

AdminScreen::AdminScreen(ScreenContext context, QWidget *parent) : SettingsFrame(context, parent) {
    header_ = new PageHeader;
    column()->addWidget(header_);
    actionRow_ = new QWidget;
    auto *row = new QHBoxLayout(actionRow_);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch stays behind the action, which setAction inserts at index 0, so the button keeps
    // to the leading edge.
    row->addStretch(1);
    actionRow_->hide();
    column()->addWidget(actionRow_);
    notice_ = new SettingsNotice;
    column()->addWidget(notice_);
    split_ = new PreviewSplit(6, 4);
    column()->addWidget(split_);
    column()->addStretch(1);
}

void AdminScreen::setAction(AppButton *action) {
    // Passing the current button again must change nothing; otherwise it would be scheduled for
    // deletion and then put back in the row.
    if (action_ == action) return;
    // Deletion is deferred because the call may come from the old button's own click handler.
    if (action_) action_->deleteLater();
    action_ = action;
    // Inserting it into the layout makes actionRow_ its parent, so the row owns the button from
    // here on. A null action leaves the row hidden and taking no space.
    if (action) static_cast<QHBoxLayout *>(actionRow_->layout())->insertWidget(0, action);
    actionRow_->setVisible(action != nullptr);
}

void AdminScreen::setBody(QWidget *body) {
    split_->setBody(body);
}

void AdminScreen::setPreview(QWidget *preview) {
    split_->setPreview(preview);
}

void AdminScreen::setHeading(const QString &title, const QString &subtitle, bool may, const QString &lockedText) {
    header_->setTitle(title);
    header_->setSubtitle(subtitle);
    // With permission the notice is cleared by passing none, so a lock shown earlier disappears
    // when the right is granted.
    notice_->setNotice(may ? std::nullopt
                           : std::optional<SettingsNoticeSpec>(SettingsNoticeSpec{
                                 .icon = u"lock"_s, .text = lockedText, .iconColor = &AppColors::warning}));
}

AdminLoading::AdminLoading(ScreenContext context, const QString &title, const QString &subtitle, QWidget *parent)
    : AdminScreen(context, parent) {
    header()->setTitle(title);
    header()->setSubtitle(subtitle);
    auto *bars = new QWidget;
    bars->setObjectName(u"admin-loading"_s);
    auto *v = new QVBoxLayout(bars);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::m);
    // Three placeholder bars, each 56 high, stand in for the rows to come.
    for (int i = 0; i < 3; ++i) v->addWidget(new Skeleton(std::nullopt, 56, 14));
    setBody(bars);
}

AdminFailed::AdminFailed(ScreenContext context, const QString &title, const QString &subtitle,
                         const std::exception_ptr &error, std::function<void()> onRetry, QWidget *parent)
    : AdminScreen(context, parent) {
    header()->setTitle(title);
    header()->setSubtitle(subtitle);
    // The retry callback goes to the error state, and the exception is turned into text in the
    // screen's language.
    auto *failure = new ErrorState(std::move(onRetry), loaderErrorText(error, context.texts()));
    failure->setObjectName(u"admin-failed"_s);
    failure->setMinimumHeight(320);
    setBody(failure);
}

}  // namespace ovra
