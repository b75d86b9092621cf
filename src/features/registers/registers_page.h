#pragma once

// "/settings/registers": the business's registers (checkouts) with their state and linked device. A card opens the
// register's sheet (rename, link another device, unlink, turn off or on); "Create register" adds one with a free
// default name. Only people with the "device.manage" right see the list; every change goes to the server at once.

#include "core/models/team.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace ovra {

class AppButton;
class AppText;
class ScreenWatcher;
class StatusPill;
template <typename T>
class AsyncSection;

class RegistersPage final : public QWidget {
    Q_OBJECT
public:
    explicit RegistersPage(ScreenContext context, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render_();
    void renderList_(const std::vector<RegisterEntry> &registers);
    [[nodiscard]] QWidget *card_(const RegisterEntry &entry);
    void create_();
    void manage_(const RegisterEntry &entry);

    ScreenContext context_;
    ScreenWatcher *screen_;
    AppText *title_;
    AppText *subtitle_;
    StatusPill *count_;
    AppButton *createButton_;
    QWidget *notice_;
    AppText *noticeText_;
    QWidget *list_;
    QVBoxLayout *listLayout_;
    AsyncSection<std::vector<RegisterEntry>> *section_;
    QWidget *back_;
    bool watchingList_ = false;

    struct Shown {
        std::vector<RegisterEntry> registers{};
        QString language{};
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> shown_;
};

}  // namespace ovra
