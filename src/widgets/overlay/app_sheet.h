#pragma once

#include "core/theme/app_theme.h"
#include "widgets/base/text_paint.h"
#include "widgets/navigation/overlay_entry.h"
#include "widgets/navigation/overlay_result.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantAnimation>

#include <any>
#include <functional>
#include <optional>

namespace ovra {

class AppText;

// One open sheet: a bottom sheet over a scrim, or a full-screen page. It completes its result once, with a
// value (closeSheet) or with none (the scrim, a drag down, Escape, the close button, or its destruction).
//
//   bottom:  scrim (dock at 62 %) over the whole window; the body at most 640 wide, centred, at the bottom,
//            as tall as its content up to its share of the height, following the content as it changes
//   full:    the body fills the window on surfaceRaised
class SheetRoute final : public OverlayEntry {
    Q_OBJECT
public:
    enum class Mode { bottom, fullScreen };

    SheetRoute(Mode mode, QWidget *content);
    ~SheetRoute() override;

    // The sheet route `widget` lies in, or nullptr.
    [[nodiscard]] static SheetRoute *of(const QWidget *widget);

    [[nodiscard]] Mode mode() const { return mode_; }
    [[nodiscard]] bool fullScreen() const { return mode_ == Mode::fullScreen; }
    [[nodiscard]] QWidget *content() const { return content_; }
    [[nodiscard]] QRect bodyRect() const { return body_; }
    [[nodiscard]] OverlayResult<std::any> result() const { return result_; }

    // Closes the sheet with `value`, or with none when it holds no value. Only the first close counts.
    void close(std::any value = {});

    void place(const QRect &area) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutBody_();

    Mode mode_;
    QPointer<QWidget> content_;
    OverlayResult<std::any> result_;
    QVariantAnimation motion_{this};  // a child, so tests and screenshots can settle it
    QRect area_;
    QRect body_;
    double shown_ = 0;  // 0 below the window, 1 in place
    double dragY_ = 0;
    std::optional<QPointF> pressAt_;
    bool pressOnScrim_ = false;
    bool dragging_ = false;
};

// Closes the sheet that `inside` lies in with `value` (`std::nullopt`-like none when called without one).
template <typename T>
void closeSheet(const QWidget *inside, T value) {
    if (SheetRoute *route = SheetRoute::of(inside)) route->close(std::any(std::move(value)));
}
void dismissSheet(const QWidget *inside);

namespace detail {
SheetRoute *openSheet(QWidget *context, SheetRoute::Mode mode, const std::function<QWidget *()> &builder);
}  // namespace detail

// Every sheet of a feature is opened the same way: an entry function over a widget of the page, with the page's
// context and one request value, that completes with the answer or none when the sheet was dismissed:
//
//   QCoro::Task<std::optional<Note>> showNoteSheet(QWidget *over, ScreenContext context, NoteRequest request);
//
// and built on showAppSheet / showAppFullScreen below. Its body holds an AppSheet and renders from its flow cell
// (a NotifierCell or a Family of them, Life::AutoDispose) through a ScreenWatcher, acts through runAction and
// answers with closeSheet; it keeps no busy flag or error of its own. Sheets that only show or only pick a value
// (the calendars, the amount pad, confirmSheet) need no flow.

// Opens a bottom sheet with the builder's view on the window's root navigator, after taking the keyboard
// focus from whatever field holds it. Completes with the value the sheet was closed with, or none.
template <typename T>
QCoro::Task<std::optional<T>> showAppSheet(QWidget *context, std::function<QWidget *()> builder) {
    const OverlayResult<std::any> result = detail::openSheet(context, SheetRoute::Mode::bottom, builder)->result();
    std::optional<std::any> value = co_await result;
    if (!value || !value->has_value()) co_return std::nullopt;
    co_return std::any_cast<T>(std::move(*value));
}

// The same as a full-screen page that looks like an opened-up sheet.
template <typename T>
QCoro::Task<std::optional<T>> showAppFullScreen(QWidget *context, std::function<QWidget *()> builder) {
    const OverlayResult<std::any> result = detail::openSheet(context, SheetRoute::Mode::fullScreen, builder)->result();
    std::optional<std::any> value = co_await result;
    if (!value || !value->has_value()) co_return std::nullopt;
    co_return std::any_cast<T>(std::move(*value));
}

struct AppSheetOptions {
    QString icon{};  // in the header's round badge
    QString title{};
    QString titleKey{};             // object name of the title text
    QString subtitle{};             // regular header only
    QWidget *child = nullptr;       // the content; it scrolls when the sheet is too short for it
    QList<QWidget *> actions{};     // the footer's buttons, top to bottom; no footer when empty
    ColorRole iconColor{};          // accent when absent
    ColorRole iconBackground{};     // accentSoft when absent
    double maxHeightFactor = 0.84;  // 0.84 ordinary, 0.94 keypad or calendar, 0.98 phone keypad
    bool compactHeader = false;
    std::function<void()> onClose{};  // the close button; closing with none when absent
};

// The standard sheet body: handle (or a top band on a full-screen page), header, hairline, content with
// faded edges, footer. It looks like a bottom sheet in one route and like a page in the other.
class AppSheet final : public QWidget {
    Q_OBJECT
public:
    explicit AppSheet(AppSheetOptions options, QWidget *parent = nullptr);

    [[nodiscard]] const AppSheetOptions &options() const { return options_; }
    [[nodiscard]] double maxHeightFactor() const { return options_.maxHeightFactor; }
    // The height the body wants at `width`: handle, header, hairline, the whole content and the footer.
    [[nodiscard]] int preferredHeight(int width) const;
    [[nodiscard]] AppText *titleText() const { return title_; }
    // What the header says as the sheet's subject changes while it is open (the connection comes back).
    void setIcon(const QString &icon);
    void setSubtitle(const QString &subtitle);  // regular header only; empty hides the line
    [[nodiscard]] QWidget *footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build_();
    [[nodiscard]] bool fullScreen_() const;

    AppSheetOptions options_;
    QWidget *top_ = nullptr;
    QWidget *header_ = nullptr;
    QWidget *hairline_ = nullptr;
    QWidget *scroll_ = nullptr;
    QWidget *footer_ = nullptr;
    QWidget *filler_ = nullptr;
    AppText *title_ = nullptr;
    QWidget *badge_ = nullptr;
    AppText *subtitle_ = nullptr;
    QWidget *subtitleBox_ = nullptr;
    bool builtFull_ = false;
};

struct ConfirmPoint {
    QString icon{};
    QString text{};
};
struct ConfirmSheetOptions {
    QString body{};
    bool destructive = false;
    QList<ConfirmPoint> points{};
};

// A yes/no question as a sheet. Yes only when the confirm button was pressed; every other way out is no.
QCoro::Task<bool> confirmSheet(QWidget *context, QString confirmLabel, QString cancelLabel, QString icon, QString title,
                               ConfirmSheetOptions options = {});

}  // namespace ovra
