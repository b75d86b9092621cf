#pragma once

// The open sale as the cashier sees it beside the catalog: the customer and the ticket menu, the ticket's
// professional, one tile per line, the undo bar, the totals and the Charge button. It holds no ticket data of
// its own: it renders from the ticket, its totals and the session context.

#include "widgets/navigation/screen_context.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace ovra {

class AppButton;
class AppText;
class ScreenWatcher;
class StatusPill;
class Stepper2;

namespace ticket_panel_detail {
class Header;
class StaffRow;
class LinesArea;
class Totals;
}  // namespace ticket_panel_detail

class TicketPanel : public QWidget {
    Q_OBJECT
public:
    explicit TicketPanel(ScreenContext context, QWidget *parent = nullptr);

    // What the Charge button does; going to the charge page unless the host says otherwise (a sheet closes first).
    void setOnCharge(std::function<void()> onCharge);

    [[nodiscard]] const ScreenContext &context() const { return context_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render_();

    ScreenContext context_;
    std::function<void()> onCharge_;
    ticket_panel_detail::Header *header_;
    ticket_panel_detail::StaffRow *staff_;
    ticket_panel_detail::LinesArea *lines_;
    ticket_panel_detail::Totals *totals_;
    ScreenWatcher *screen_;
};

}  // namespace ovra
