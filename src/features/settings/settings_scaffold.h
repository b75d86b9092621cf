#pragma once

// The frame every settings form and management page is built on, and the pieces of a form.
//
//   ┌──────────────────────────────────────────────┐
//   │ (x) Title                                    │  top bar: close (pops the page when it can)
//   │      ┌──────────── ≤ 1080 ─────────────┐     │  scrolling content, centred, side margins 32 px when
//   │      │ header · notice · cards | preview│     │  the window's shortest side is at least 600, else 20
//   │      └──────────────────────────────────┘     │
//   │ ─────────────────────────────────────────── │  bottom bar (forms only): hairline + filled button
//   └──────────────────────────────────────────────┘
//
// The pieces are widgets with setters: a page builds them once and renders into them from its state.

#include "core/models/bootstrap.h"
#include "core/state/cells/cells.h"
#include "core/state/settings/business_setup.h"
#include "l10n/app_localizations.h"
#include "widgets/base/text_paint.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/navigation/screen_watcher.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QGraphicsOpacityEffect;
class QScrollArea;
class QStackedLayout;
class QVariantAnimation;
class QVBoxLayout;

namespace ovra {

class AppButton;
class AppIcon;
class AsyncSectionView;
class AppText;
class Hairline;
class PosRadioDot;
class PosSwitch;

// Holds `child` centred and as wide as the space allows up to its maximum width, aligned to the top.
[[nodiscard]] QWidget *wideColumn(QWidget *child, int maxWidth);

// The side margin of settings pages: 32 px when the window's shortest side is at least 600, else 20.
[[nodiscard]] int settingsSideMargin(QSize window);
// Whether a given side preview stands beside the body: windows at least 860 px wide.
[[nodiscard]] bool previewBeside(QSize window);

// The page frame: paper background, a top bar with the round close button (and an optional title beside it),
// the scrolling centred column, and an optional fixed bottom bar.
class SettingsFrame : public QWidget {
    Q_OBJECT
public:
    explicit SettingsFrame(ScreenContext context, QWidget *parent = nullptr);

    // The column the page fills, top to bottom; it stretches its children to the content width.
    [[nodiscard]] QVBoxLayout *column() const { return column_; }
    // A title beside the close button (pages that have no header of their own).
    void setTopTitle(const QString &title);
    // A fixed bar under the scrolling part: a hairline, then `content` at the content width.
    void setBottom(QWidget *content);
    [[nodiscard]] QScrollArea *scrollArea() const { return scroll_; }
    // A narrower column than the frame's 1080 px, for pages of a few controls.
    void setContentMaxWidth(int width);
    [[nodiscard]] const ScreenContext &context() const { return context_; }
    // Asked before the close button or Escape takes the page away (a form with unsaved changes asks the user);
    // a no keeps the page. Without one the page goes at once.
    void setLeaveGuard(std::function<QCoro::Task<bool>()> mayLeave);
    // The close button's and Escape's way out: back to the page below, through the leave guard.
    void leave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyMargins_();

    std::function<QCoro::Task<bool>()> leaveGuard_;
    bool leaving_ = false;

    ScreenContext context_;
    QWidget *closeButton_;
    AppText *topTitle_;
    QScrollArea *scroll_;
    QWidget *content_;
    QVBoxLayout *column_;
    QWidget *bottom_ = nullptr;
    QWidget *bottomInner_ = nullptr;
};

// Title (small display style), subtitle (muted) and a status under it, left-aligned.
class PageHeader final : public QWidget {
    Q_OBJECT
public:
    explicit PageHeader(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    // Takes the status view (a StatusPill, say); nullptr removes it.
    void setStatus(QWidget *status);
    [[nodiscard]] AppText *titleText() const { return title_; }

private:
    AppText *title_;
    AppText *subtitle_;
    QBoxLayout *statusRow_;
    QPointer<QWidget> status_;
};

// Body and preview: side by side, aligned at the top, sharing the width `bodyShare` : `previewShare` on windows
// at least 860 px wide; else the preview follows below. Without a preview the body takes the whole width.
class PreviewSplit final : public QWidget {
    Q_OBJECT
public:
    PreviewSplit(int bodyShare, int previewShare, QWidget *parent = nullptr);
    void setBody(QWidget *body);
    void setPreview(QWidget *preview);
    [[nodiscard]] bool side() const { return side_; }
    // Lays out again for the window's width now.
    void refresh();

protected:
    bool event(QEvent *event) override;

private:
    int bodyShare_;
    int previewShare_;
    QPointer<QWidget> body_;
    QPointer<QWidget> preview_;
    QBoxLayout *layout_;
    bool side_ = false;
    int laidOut_ = -1;
};

// The notice a form shows above its cards.
struct SettingsNoticeSpec {
    QString icon;
    QString text;
    ColorRole iconColor{};  // muted when absent
    bool operator==(const SettingsNoticeSpec &other) const { return icon == other.icon && text == other.text; }
};

// Without the permission, the lock notice (even offline); with it and offline, the no-connection notice; else none.
[[nodiscard]] std::optional<SettingsNoticeSpec> settingsNotice(const AppLocalizations &l10n, bool canEdit,
                                                               bool offline);

// A card on the sunken surface with the line border: the icon and the text beside it, aligned at the top.
class SettingsNotice final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsNotice(QWidget *parent = nullptr);
    // None hides the notice.
    void setNotice(const std::optional<SettingsNoticeSpec> &notice);
    [[nodiscard]] AppText *text() const { return text_; }

private:
    AppIcon *icon_;
    AppText *text_;
};

// A section label over a card holding `child`. A disabled card is drawn at half opacity (160 ms fade); the
// dimming does not block input: the form disables its own controls.
class SettingsCard final : public QWidget {
    Q_OBJECT
public:
    SettingsCard(QWidget *child, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setCardEnabled(bool enabled);
    [[nodiscard]] double opacity() const;

private:
    AppText *label_;
    QGraphicsOpacityEffect *dim_;
    QVariantAnimation *fade_;
    bool enabled_ = true;
};

// Title and muted subtitle at the left, a switch at the right. No callback: the switch is disabled.
class SettingsSwitchRow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSwitchRow(QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &subtitle);
    void setValue(bool value);
    void setOnChanged(std::function<void(bool)> onChanged);
    [[nodiscard]] PosSwitch *switchButton() const { return switch_; }

private:
    AppText *title_;
    AppText *subtitle_;
    PosSwitch *switch_;
    std::function<void(bool)> onChanged_;
};

// A tappable option: a radio dot, then title and muted subtitle. Selected: accent-soft fill and accent border.
class SettingsOptionCard final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsOptionCard(std::function<void()> onTap, QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &subtitle);
    void setSelected(bool selected);
    void setTappable(bool tappable);
    [[nodiscard]] bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> onTap_;
    PosRadioDot *dot_;
    AppText *title_;
    AppText *subtitle_;
    bool selected_ = false;
    bool tappable_ = true;
};

// The status badge of a settings form: "Unsaved changes" while the form differs from what is saved; else
// "Read only" without the permission to change it; else "Saved".
enum class SettingsFormStatus { unsaved, readOnly, saved };
[[nodiscard]] SettingsFormStatus settingsFormStatus(bool dirty, bool canEdit);

// A settings form: header, notice, the cards in one column beside (or above) the preview, and the bottom button.
// While busy the button shows its spinner and is disabled; without a callback it is disabled.
class SettingsScreen : public SettingsFrame {
    Q_OBJECT
public:
    explicit SettingsScreen(ScreenContext context, QWidget *parent = nullptr);

    [[nodiscard]] PageHeader *header() const { return header_; }
    [[nodiscard]] SettingsNotice *notice() const { return notice_; }
    [[nodiscard]] AppButton *button() const { return button_; }
    [[nodiscard]] PreviewSplit *split() const { return split_; }
    // The column the cards go in.
    [[nodiscard]] QVBoxLayout *cards() const { return cards_; }
    void setPreview(QWidget *preview);
    void setButton(const QString &label, std::function<void()> onButton, bool busy);
    // The badge under the header's subtitle (a StatusPill named "settings-status"); none hides it.
    void setStatus(std::optional<SettingsFormStatus> status);
    [[nodiscard]] std::optional<SettingsFormStatus> status() const { return status_; }
    // A badge of the page's own (a count, a state, the rate in force) shown while the form has no status; the
    // screen takes it, the page keeps it and sets its text. A later setStatus with a status replaces it.
    void setOwnStatus(QWidget *badge);

private:
    void renderStatus_();

    std::optional<SettingsFormStatus> status_;
    QPointer<QWidget> ownStatus_;
    PageHeader *header_;
    SettingsNotice *notice_;
    PreviewSplit *split_;
    QVBoxLayout *cards_;
    AppButton *button_;
    std::function<void()> onButton_;
};

// What a loader shows: the frame with three placeholder bars while loading, the frame with the failure and
// "Try again", or the content (built once from the first data; the page built from it keeps its own state). The
// bars and the failure are the faces of the kit's loader (AsyncSectionView) inside the frame.
class LoaderView : public QWidget {
    Q_OBJECT
public:
    explicit LoaderView(ScreenContext context, QWidget *parent = nullptr);
    void showLoading();
    void showFailure(const QString &message, std::function<void()> onRetry);
    // Shows `content`, which the loader takes; later calls with a new one replace it.
    void showContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return content_; }
    [[nodiscard]] bool loading() const;
    [[nodiscard]] bool failed() const;

protected:
    ScreenContext context_;
    ScreenWatcher *watcher_ = nullptr;

private:
    QStackedLayout *stack_;
    SettingsFrame *frame_;
    AsyncSectionView *faces_;
    std::function<void()> onRetry_;
    QPointer<QWidget> content_;
};

// The user's sentence for a failed load.
[[nodiscard]] QString loaderErrorText(const std::exception_ptr &error, const AppLocalizations &l10n);

// A loader over one async cell of snapshots: `build` makes the page from the first data; `update`, when given,
// hands it every later value. Loading shows the bars; a failure shows describeError's text, and "Try again"
// invalidates the cell.
template <typename Value>
class CellLoader final : public LoaderView {
public:
    using Build = std::function<QWidget *(const ScreenContext &, const Value &)>;
    using Update = std::function<void(QWidget *, const Value &)>;

    CellLoader(ScreenContext context, const AsyncCell<Value> &cell, Build build, Update update = {},
               QWidget *parent = nullptr)
        : LoaderView(context, parent), cell_(&cell), build_(std::move(build)), update_(std::move(update)) {
        watcher_ = new ScreenWatcher(this, context_, [this] { render_(); });
        watcher_->watch(*cell_);
        watcher_->start();
    }

private:
    void render_() {
        const AsyncValue<Value> value = context_.read(*cell_);
        if (value.value()) {
            if (!content())
                showContent(build_(context_, *value.value()));
            else if (update_)
                update_(content(), *value.value());
            showContent(content());
            return;
        }
        if (value.hasError()) {
            showFailure(loaderErrorText(value.error(), context_.texts()),
                        [this] { context_.scope().invalidate(*cell_); });
            return;
        }
        showLoading();
    }

    const AsyncCell<Value> *cell_;
    Build build_;
    Update update_;
};

// Over the register settings (posSettingsProvider).
using SettingsLoader = CellLoader<PosSettingsSnapshot>;
// Over one business-setup cell (bankAccountsProvider, businessInfoProvider, ...).
template <typename T>
using SetupLoader = CellLoader<BusinessSetupSnapshot<T>>;

}  // namespace ovra
