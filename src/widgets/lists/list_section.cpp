/*
 * Builds the body of an async section: a painted list or a column of row widgets, followed by a
 * row for the end of a paged list. Only the chosen mode's parts are created; the other's pointers
 * stay null, and the later methods test those pointers. setMore turns the paging state into what
 * the end row shows, and list and button both ask for a page through loadMoreRequested.
 */
#include "widgets/lists/list_section.h"

#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/spinner.h"
#include "widgets/cards/cards_texts.h"
#include "widgets/lists/list_texts.h"
#include "widgets/navigation/root_navigator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;

ListSectionView::ListSectionView(Rows rows, ListSectionOptions options, QWidget *parent)
    : AsyncSectionView(new QWidget, options.faces, parent), mode_(rows), moreWords_(std::move(options.moreText)) {
    setObjectName(u"list-section"_s);
    QWidget *body = dataView();
    body->setObjectName(u"list-section-rows"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(options.rowSpacing);
    if (mode_ == Rows::painted) {
        list_ = new VirtualListView(options.metrics);
        list_->setObjectName(u"list-section-view"_s);
        column->addWidget(list_, 1);
        connect(list_, &VirtualView::loadMoreRequested, this, &ListSectionView::loadMoreRequested);
    } else {
        rows_ = new QWidget;
        rows_->setObjectName(u"list-section-column"_s);
        rowsLayout_ = new QVBoxLayout(rows_);
        rowsLayout_->setContentsMargins(0, 0, 0, 0);
        rowsLayout_->setSpacing(options.rowSpacing);
        column->addWidget(rows_);
    }

    more_ = new QWidget;
    more_->setObjectName(u"list-section-more"_s);
    auto *moreRow = new QHBoxLayout(more_);
    moreRow->setContentsMargins(0, Space::s, 0, Space::s);
    moreRow->setSpacing(Space::m);
    // This stretch and the one at the end keep whatever is visible centred in the row.
    moreRow->addStretch(1);
    moreSpinner_ = new Spinner;
    moreRow->addWidget(moreSpinner_);
    moreText_ = new AppText(QString(), TextRole::secondary);
    moreText_->setObjectName(u"list-section-more-failed"_s);
    moreRow->addWidget(moreText_);
    moreButton_ = new AppButton(QString(), kTextButton);
    moreButton_->setObjectName(u"list-section-more-button"_s);
    moreButton_->setExpand(false);
    connect(moreButton_, &QAbstractButton::clicked, this, &ListSectionView::loadMoreRequested);
    moreRow->addWidget(moreButton_);
    moreRow->addStretch(1);
    column->addWidget(more_);
    if (mode_ == Rows::widgets) column->addStretch(1);  // the rows keep their own heights in a taller section
    more_->hide();

    // Should this run while the constructor is still active, the virtual call reaches the empty
    // relabel_ of this class, not a subclass whose members do not exist yet.
    bindTexts(this, [this](const AppLocalizations &) {
        applyMoreTexts_();
        relabel_();
    });
}

// With widget rows the button is offered whenever more rows wait and none are loading. With
// painted rows it appears only after a failure. A failure with hasMore false shows nothing, since
// the whole end row is hidden then.
void ListSectionView::setMore(bool hasMore, bool loading, bool failed) {
    moreFailed_ = failed;
    // Painted rows ask for the next page themselves once the end is in view, and show their own spinner row.
    if (list_) {
        // After a failure the list is told there is no more, so the next attempt comes from the
        // button and not from the list itself.
        list_->setHasMore(hasMore && !failed);
        list_->setLoadingMore(loading);
    }
    const bool spinning = loading && !list_;
    const bool offer = hasMore && !loading && (failed || !list_);
    moreSpinner_->setVisible(spinning);
    moreText_->setVisible(failed && !loading);
    moreButton_->setVisible(offer);
    more_->setVisible(spinning || offer);
    // The button's words depend on moreFailed_, so they are set again with each new state.
    applyMoreTexts_();
}

void ListSectionView::applyMoreTexts_() {
    // Without a navigator there are no texts to read; the labels stay as they are until the next
    // setMore or language change.
    const RootNavigator *navigator = RootNavigator::of(this);
    if (!navigator) return;
    const AppLocalizations &l10n = navigator->localizations();
    moreText_->setText(l10n.tr(list_texts::moreFailed));
    if (moreFailed_)
        moreButton_->setText(l10n.tr(cards_texts::tryAgain));
    else
        moreButton_->setText(moreWords_ ? moreWords_(l10n) : l10n.tr(list_texts::loadMore));
}

void ListSectionView::replaceRows_(const std::vector<QWidget *> &rows) {
    if (!rowsLayout_) return;
    // takeAt hands the layout item to the caller, who must delete it; that does not delete the
    // widget, which goes separately through deleteLater.
    while (QLayoutItem *item = rowsLayout_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();  // a click on the old row may still be on its way up the stack
        }
        delete item;
    }
    // Adding to the layout makes the rows' holder their parent, and so their owner.
    for (QWidget *row : rows) rowsLayout_->addWidget(row);
}

}  // namespace ovra
