#pragma once

#include <QScrollArea>
#include <QWidget>

#include <functional>

namespace ovra {

class AppButton;
class AppText;

// A centred placeholder for an empty list or page: icon in a sunken circle, title, message and an optional
// action; it scrolls when the space is too small.
class EmptyState : public QScrollArea {
    Q_OBJECT
public:
    EmptyState(const QString &icon, const QString &title, const QString &message, QWidget *action = nullptr,
               QWidget *parent = nullptr);

    [[nodiscard]] AppText *titleText() const { return title_; }
    [[nodiscard]] AppText *messageText() const { return message_; }

private:
    AppText *title_;
    AppText *message_;
};

// The placeholder of a failed load: "Something went wrong" / "Algo salió mal", the message, and a "Try
// again" / "Volver a intentar" button that calls `onRetry`.
class ErrorState final : public EmptyState {
    Q_OBJECT
public:
    ErrorState(std::function<void()> onRetry, const QString &message, QWidget *parent = nullptr);

    [[nodiscard]] AppButton *retryButton() const { return retry_; }

private:
    AppButton *retry_;
};

}  // namespace ovra
