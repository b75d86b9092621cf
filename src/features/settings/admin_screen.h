#pragma once

// The management-page frame (team, registers, categories): header, a primary action under it, a notice, then
// the body beside (or above) a preview, sharing the width 6 : 4 on windows at least 860 px wide. Two stand-by
// pages share its look: loading (three placeholder bars) and failed (the error with "Try again").

#include "features/settings/settings_scaffold.h"

#include <functional>
#include <optional>

namespace ovra {

class AppButton;

// The primary button: filled, at least 60 px high, the icon then the label, its natural width. No callback:
// disabled.
[[nodiscard]] AppButton *makeAdminAction(const QString &icon, const QString &label, std::function<void()> onPressed);
// The secondary button: outlined look, at least 48 px high.
[[nodiscard]] AppButton *makeAdminSecondaryAction(const QString &icon, const QString &label,
                                                  std::function<void()> onPressed);

class AdminScreen : public SettingsFrame {
    Q_OBJECT
public:
    explicit AdminScreen(ScreenContext context, QWidget *parent = nullptr);

    [[nodiscard]] PageHeader *header() const { return header_; }
    [[nodiscard]] SettingsNotice *notice() const { return notice_; }
    [[nodiscard]] PreviewSplit *split() const { return split_; }
    // Takes the action button (nullptr removes it).
    void setAction(AppButton *action);
    void setBody(QWidget *body);
    void setPreview(QWidget *preview);
    // The header's title and subtitle, and the lock notice saying `lockedText` unless the person may use the page.
    void setHeading(const QString &title, const QString &subtitle, bool may, const QString &lockedText);

private:
    PageHeader *header_;
    QWidget *actionRow_;
    QPointer<AppButton> action_;
    SettingsNotice *notice_;
    PreviewSplit *split_;
};

// An admin page with the given header whose body is three full-width placeholder bars.
class AdminLoading final : public AdminScreen {
    Q_OBJECT
public:
    AdminLoading(ScreenContext context, const QString &title, const QString &subtitle, QWidget *parent = nullptr);
};

// An admin page with the given header whose body is the error (describeError's text) and "Try again".
class AdminFailed final : public AdminScreen {
    Q_OBJECT
public:
    AdminFailed(ScreenContext context, const QString &title, const QString &subtitle, const std::exception_ptr &error,
                std::function<void()> onRetry, QWidget *parent = nullptr);
};

}  // namespace ovra
