#pragma once

#include "core/state/cells/async_value.h"
#include "core/state/cells/cell_watcher.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace ovra {

class AppLocalizations;
class EmptyState;
class ErrorState;

// The empty face's texts.
struct EmptyTexts {
    QString title{};
    QString message{};
};

struct AsyncSectionOptions {
    int skeletonRows = 3;  // the placeholder while the first load runs: rows of this height
    int skeletonRowHeight = 64;
    QWidget *skeleton = nullptr;  // or a placeholder of the screen's own (the section takes it)
    QString emptyIcon = QStringLiteral("inbox");
    // The empty face's texts in a language (called again when the language changes); none: no texts.
    std::function<EmptyTexts(const AppLocalizations &)> emptyTexts{};
    QWidget *emptyAction = nullptr;  // a button under the empty face's message (the section takes it)
    QWidget *empty = nullptr;        // or an empty face of the screen's own, for a tight space (the section takes it)
};

// The four faces of a section that shows an asynchronous value, one at a time:
//   loading  the skeleton, while the first load runs (a reload keeps the data on screen)
//   error    the error state with its "Try again" button, which emits retryRequested
//   empty    the empty state
//   data     the screen's own view of the data
// The typed AsyncSection<T> below decides the face from an AsyncValue<T>; this base only switches them. Only the
// face shown counts for the section's size, so a tall empty face does not leave a gap under a short list.
// This is the kit's one loader: the list section (widgets/lists) and the settings pages' loaders are built on it.
class AsyncSectionView : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, error, empty, data };

    AsyncSectionView(QWidget *dataView, AsyncSectionOptions options = {}, QWidget *parent = nullptr);

    void showLoading();
    // The error face with the failure's sentence: `errorText` when given, else describeError, in the language
    // of the navigator the section lies under (and again when the language changes).
    void showError(std::exception_ptr failure);
    // The error face with a sentence the screen already has.
    void showErrorMessage(const QString &message);
    void showEmpty();
    void showData();

    [[nodiscard]] Phase phase() const { return phase_; }
    [[nodiscard]] QWidget *dataView() const { return data_; }
    [[nodiscard]] QWidget *skeletonView() const { return skeleton_; }
    [[nodiscard]] ErrorState *errorView() const { return error_; }
    // The kit's empty face; none when the screen gave an empty face of its own (emptyFace() is either).
    [[nodiscard]] EmptyState *emptyView() const { return emptyState_; }
    [[nodiscard]] QWidget *emptyFace() const { return empty_; }

    // Maps a failure to the sentence the error face shows (for a screen with sentences of its own).
    void setErrorText(std::function<QString(std::exception_ptr, const AppLocalizations &)> errorText);

signals:
    void retryRequested();
    void phaseChanged(AsyncSectionView::Phase phase);

private:
    void setPhase_(Phase phase);
    [[nodiscard]] QWidget *faceOf_(Phase phase) const;
    void applyTexts_(const AppLocalizations &l10n);

    AsyncSectionOptions options_;
    QVBoxLayout *faces_;
    QWidget *skeleton_;
    ErrorState *error_;
    QWidget *empty_;
    EmptyState *emptyState_ = nullptr;  // the kit's empty face, unless the screen gave its own
    QWidget *data_;
    Phase phase_ = Phase::loading;
    std::exception_ptr failure_;
    std::optional<QString> message_;
    std::function<QString(std::exception_ptr, const AppLocalizations &)> errorText_;
};

// An async section over a value of type T.
//
//   auto *section = new AsyncSection<std::vector<Sale>>(list, {.render = [list](const auto &sales) {
//       list->setRows(sales); }, .isEmpty = [](const auto &sales) { return sales.empty(); }});
//   section->watch(scope, salesProvider);   // follows the cell; "Try again" invalidates it
template <typename T>
class AsyncSection final : public AsyncSectionView {
public:
    struct Handlers {
        std::function<void(const T &)> render;        // puts the data into the data view
        std::function<bool(const T &)> isEmpty = {};  // none: data is never empty
        std::function<void()> onRetry = {};           // none: watch() invalidates the cell it follows
    };

    AsyncSection(QWidget *dataView, Handlers handlers, AsyncSectionOptions options = {}, QWidget *parent = nullptr)
        : AsyncSectionView(dataView, std::move(options), parent), handlers_(std::move(handlers)) {
        connect(this, &AsyncSectionView::retryRequested, this, [this] {
            if (handlers_.onRetry) handlers_.onRetry();
        });
    }

    // Shows `value`: data (or the empty face) when it has data, even while a reload runs; the error face when the
    // last load failed; the skeleton while the first load runs.
    void setValue(const AsyncValue<T> &value) {
        if (value.hasError()) return showError(value.error());
        if (!value.hasValue()) return showLoading();
        const T &data = *value.value();
        if (handlers_.isEmpty && handlers_.isEmpty(data)) return showEmpty();
        if (handlers_.render) handlers_.render(data);
        showData();
    }

    // Follows an async cell of `scope` for as long as the section lives. Without an onRetry of its own, "Try
    // again" invalidates the cell. The cell is a global definition (or a family member) and outlives the section.
    template <typename R>
    void watch(Scope &scope, const R &cell) {
        if (!handlers_.onRetry) handlers_.onRetry = [scope = &scope, cell = &cell] { scope->invalidate(*cell); };
        if (!watcher_) watcher_ = new CellWatcher(this);
        watcher_->watch(scope, cell, [this](const AsyncValue<T> &value) { setValue(value); });
    }

private:
    Handlers handlers_;
    QPointer<CellWatcher> watcher_;
};

}  // namespace ovra
