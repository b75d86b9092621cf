#include "widgets/base/page_frame.h"

#include "core/theme/app_theme.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ovra {

PageFrame::PageFrame(PageFrameOptions options, QWidget *parent) : QWidget(parent), options_(std::move(options)) {
    scroll_ = kitScrollArea();
    columnWidget_ = new QWidget;
    columnWidget_->setObjectName(QStringLiteral("page-frame-column"));
    columnWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);  // as wide as allowed
    column_ = col(options_.spacing, {}, {.margins = options_.margins});
    columnWidget_->setLayout(column_);
    scroll_->setWidget(centredColumn(columnWidget_, options_.maxWidth));
    setLayout(col(Space::none, {grow(scroll_)}));
}

void PageFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void PageFrame::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A frame that goes back takes the keyboard when it comes, unless something in it already has it, so Esc
    // works at once; it stays out of the Tab order.
    const QWidget *focused = QApplication::focusWidget();
    if (options_.onBack && (!focused || !isAncestorOf(focused))) setFocus(Qt::OtherFocusReason);
}

void PageFrame::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && options_.onBack) {
        event->accept();
        options_.onBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ovra
