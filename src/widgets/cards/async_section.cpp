/*
 * Stacks a loading, an error, an empty and a data widget in one layout and keeps one of them
 * visible. The show functions end in setPhase_, which swaps the faces and reports a change of
 * phase. An error is held either as an exception, which can be described again when the texts are
 * reapplied, or as a fixed message; setting one clears the other, and leaving the error phase
 * clears both.
 */
#include "widgets/cards/async_section.h"

#include "core/api/api_error.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/root_navigator.h"

#include <QVBoxLayout>

namespace ovra {

AsyncSectionView::AsyncSectionView(QWidget *dataView, AsyncSectionOptions options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), faces_(new QVBoxLayout(this)), data_(dataView) {
    setObjectName(QStringLiteral("async-section"));
    skeleton_ =
        options_.skeleton ? options_.skeleton : new ListSkeleton(options_.skeletonRows, options_.skeletonRowHeight);
    skeleton_->setObjectName(QStringLiteral("async-section-loading"));
    error_ = new ErrorState([this] { emit retryRequested(); }, QString());
    error_->setObjectName(QStringLiteral("async-section-error"));
    if (options_.empty) {
        empty_ = options_.empty;
    } else {
        emptyState_ = new EmptyState(options_.emptyIcon, QString(), QString(), options_.emptyAction);
        emptyState_->setObjectName(QStringLiteral("async-section-empty"));
        empty_ = emptyState_;
    }
    if (!data_) data_ = new QWidget;
    faces_->setContentsMargins(0, 0, 0, 0);
    faces_->setSpacing(0);
    for (const Phase each : {Phase::loading, Phase::error, Phase::empty, Phase::data}) {
        faces_->addWidget(faceOf_(each));
        // Runs after addWidget has given the face a parent; a parentless widget made visible would
        // open as a window of its own.
        faceOf_(each)->setVisible(each == Phase::loading);
    }
    bindTexts(this, [this](const AppLocalizations &l10n) { applyTexts_(l10n); });
}

void AsyncSectionView::setErrorText(std::function<QString(std::exception_ptr, const AppLocalizations &)> errorText) {
    errorText_ = std::move(errorText);
    // An error already on display is worded again with the new function. Without a navigator the
    // function is just kept for the next time the texts are applied.
    if (const RootNavigator *navigator = RootNavigator::of(this)) applyTexts_(navigator->localizations());
}

void AsyncSectionView::applyTexts_(const AppLocalizations &l10n) {
    // Only the built-in empty state is filled in; a widget supplied through the options keeps its
    // own texts.
    if (options_.emptyTexts && emptyState_) {
        const EmptyTexts texts = options_.emptyTexts(l10n);
        emptyState_->titleText()->setText(texts.title);
        emptyState_->messageText()->setText(texts.message);
    }
    // A fixed message wins over an exception and stays the same whatever localizations are passed
    // in.
    if (message_)
        error_->messageText()->setText(*message_);
    else if (failure_)
        error_->messageText()->setText(errorText_ ? errorText_(failure_, l10n) : describeError(failure_, l10n));
}

void AsyncSectionView::showLoading() {
    setPhase_(Phase::loading);
}

void AsyncSectionView::showError(std::exception_ptr failure) {
    failure_ = std::move(failure);
    // Has to be cleared before the texts are applied, or an earlier fixed message would hide the
    // new failure.
    message_.reset();
    if (const RootNavigator *navigator = RootNavigator::of(this)) applyTexts_(navigator->localizations());
    setPhase_(Phase::error);
}

void AsyncSectionView::showErrorMessage(const QString &message) {
    failure_ = nullptr;
    message_ = message;
    error_->messageText()->setText(message);
    setPhase_(Phase::error);
}

void AsyncSectionView::showEmpty() {
    setPhase_(Phase::empty);
}

void AsyncSectionView::showData() {
    setPhase_(Phase::data);
}

void AsyncSectionView::setPhase_(Phase phase) {
    if (phase != Phase::error) {
        failure_ = nullptr;
        message_.reset();
    }
    // One face at a time, and only it counts for the section's size: the others are hidden.
    for (const Phase each : {Phase::loading, Phase::error, Phase::empty, Phase::data})
        if (each != phase) faceOf_(each)->hide();
    // Shown after the others are hidden, so two faces never take up room together.
    faceOf_(phase)->show();
    // A second error in a row updates the text but emits no signal, since the phase stays the
    // same.
    if (phase == phase_) return;
    // Stored before the signal, so a slot that switches the phase again is compared with the new
    // value.
    phase_ = phase;
    emit phaseChanged(phase);
}

QWidget *AsyncSectionView::faceOf_(Phase phase) const {
    switch (phase) {
        case Phase::loading:
            return skeleton_;
        case Phase::error:
            return error_;
        case Phase::empty:
            return empty_;
        case Phase::data:
            return data_;
    }
    return data_;
}

}  // namespace ovra
