#pragma once

// The strip at the top of every shell section: offline, sales waiting to be sent, or sales that could not be
// registered. A tap opens the send-queue sheet. It also announces once that everything has been synced.

#include "features/shell/shell_rules.h"
#include "features/shell/shell_sync.h"
#include "widgets/navigation/screen_context.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace ovra {

class ConnectionBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    explicit ConnectionBanner(ScreenContext context, QWidget *parent = nullptr);

    [[nodiscard]] BannerKind kind() const { return kind_; }
    [[nodiscard]] QString text() const { return text_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void render_();

    ScreenContext context_;
    BannerKind kind_ = BannerKind::none;
    QString text_;
    double shown_ = 0;  // 0 collapsed, 1 full height
    QVariantAnimation *grow_;
};

// Opens the list of writes still waiting to be sent, with "Send now".
void showQueueSheet(QWidget *over, const ScreenContext &context);

}  // namespace ovra
