#include "widgets/cards/async_section.h"

#include "core/api/api_error.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/root_navigator.h"

#include <QStackedLayout>

namespace ovra {

AsyncSectionView::AsyncSectionView(QWidget *dataView, AsyncSectionOptions options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), stack_(new QStackedLayout(this)), data_(dataView) {
    setObjectName(QStringLiteral("async-section"));
    skeleton_ =
        options_.skeleton ? options_.skeleton : new ListSkeleton(options_.skeletonRows, options_.skeletonRowHeight);
    skeleton_->setObjectName(QStringLiteral("async-section-loading"));
    error_ = new ErrorState([this] { emit retryRequested(); }, QString());
    error_->setObjectName(QStringLiteral("async-section-error"));
    empty_ = new EmptyState(options_.emptyIcon, QString(), QString(), options_.emptyAction);
    empty_->setObjectName(QStringLiteral("async-section-empty"));
    if (!data_) data_ = new QWidget;
    stack_->addWidget(skeleton_);
    stack_->addWidget(error_);
    stack_->addWidget(empty_);
    stack_->addWidget(data_);
    stack_->setCurrentWidget(skeleton_);
    bindTexts(this, [this](const AppLocalizations &l10n) { applyTexts_(l10n); });
}

void AsyncSectionView::setErrorText(std::function<QString(std::exception_ptr, const AppLocalizations &)> errorText) {
    errorText_ = std::move(errorText);
    if (const RootNavigator *navigator = RootNavigator::of(this)) applyTexts_(navigator->localizations());
}

void AsyncSectionView::applyTexts_(const AppLocalizations &l10n) {
    if (options_.emptyTexts) {
        const EmptyTexts texts = options_.emptyTexts(l10n);
        empty_->titleText()->setText(texts.title);
        empty_->messageText()->setText(texts.message);
    }
    if (failure_)
        error_->messageText()->setText(errorText_ ? errorText_(failure_, l10n) : describeError(failure_, l10n));
}

void AsyncSectionView::showLoading() {
    setPhase_(Phase::loading);
}

void AsyncSectionView::showError(std::exception_ptr failure) {
    failure_ = std::move(failure);
    if (const RootNavigator *navigator = RootNavigator::of(this)) applyTexts_(navigator->localizations());
    setPhase_(Phase::error);
}

void AsyncSectionView::showEmpty() {
    setPhase_(Phase::empty);
}

void AsyncSectionView::showData() {
    setPhase_(Phase::data);
}

void AsyncSectionView::setPhase_(Phase phase) {
    if (phase != Phase::error) failure_ = nullptr;
    QWidget *face = phase == Phase::loading ? skeleton_
                    : phase == Phase::error ? static_cast<QWidget *>(error_)
                    : phase == Phase::empty ? static_cast<QWidget *>(empty_)
                                            : data_;
    stack_->setCurrentWidget(face);
    if (phase == phase_) return;
    phase_ = phase;
    emit phaseChanged(phase);
}

}  // namespace ovra
