#pragma once

// "/settings/registers": the business's registers (checkouts) with their state and linked device. A card opens the
// register's sheet (rename, link another device, unlink, turn off or on); "Create register" adds one with a free
// default name. Only people with the "device.manage" right see the list; every change goes to the server at once.

#include "core/models/team.h"
#include "features/settings/admin_screen.h"
#include "widgets/navigation/screen_context.h"

#include <QPointer>

#include <vector>

namespace ovra {

class AppButton;
class StatusPill;
template <typename Row>
class ListSection;

// On the admin page frame: the header with the count, "Create register" under it, the notice for people without
// the right, and the list.
class RegistersPage final : public AdminScreen {
    Q_OBJECT
public:
    explicit RegistersPage(ScreenContext context, QWidget *parent = nullptr);

private:
    void render_();
    [[nodiscard]] QWidget *card_(const RegisterEntry &entry);
    void create_();
    void manage_(const RegisterEntry &entry);

    ScreenContext context_;
    ScreenWatcher *screen_;
    StatusPill *count_;
    QPointer<AppButton> createButton_;
    ListSection<RegisterEntry> *list_;
    bool watchingList_ = false;
};

}  // namespace ovra
