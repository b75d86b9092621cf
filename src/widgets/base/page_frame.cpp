#include "widgets/base/page_frame.h"

#include "core/theme/app_theme.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ovra {

PageFrame::PageFrame(PageFrameOptions options, QWidget *parent) : QWidget(parent), options_(std::move(options)) {
    setFocusPolicy(Qt::StrongFocus);  // Esc reaches the frame when no child has the keyboard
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

void PageFrame::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && options_.onBack) {
        event->accept();
        options_.onBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ovra
