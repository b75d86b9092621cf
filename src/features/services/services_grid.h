#pragma once

// The services view of the sell screen: a tile per active service (today's appointments first while nothing is
// searched), what a tap and a long press (or a right click) do, and the sheet of today's appointments.
//
//   auto *grid = new ServicesGrid(context_);      // the sell page hosts it in its services view
//   layout->addWidget(grid);                      // it follows the catalog, the ticket and searchQueryProvider

#include "core/models/appointment.h"
#include "core/models/services_catalog.h"
#include "features/services/services_rules.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <map>

class QVBoxLayout;

namespace ovra {

class ScreenWatcher;
class VirtualGridView;

// Adds the service at once, or after the service sheet when it has types or add-ons (always with `forceSheet`).
// A dismissed sheet adds nothing.
QCoro::Task<> addServiceToTicket(QWidget *screen, ScreenContext context, PosService service, bool forceSheet = false);

// Opens the sheet of today's appointments; completes when it closes.
QCoro::Task<> showTodayAppointments(QWidget *screen, ScreenContext context);

// Builds the ticket from the appointment: its services, deposit, client and professional.
QCoro::Task<> chargeAppointment(ScreenContext context, TodayAppointment appointment);

class ServicesGrid final : public QWidget {
    Q_OBJECT
public:
    explicit ServicesGrid(ScreenContext context, QWidget *parent = nullptr);

    [[nodiscard]] const ServicesGridItems &items() const { return items_; }
    [[nodiscard]] VirtualGridView *view() const { return view_; }
    // The tile's tap and long press, as a person gives them.
    void tap(int index);
    void longPress(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render_();
    void paintTile_(QPainter &p, int index, const QRectF &box, bool hovered, bool pressed, bool focusRing) const;
    [[nodiscard]] QString currency_() const;

    ScreenContext context_;
    ScreenWatcher *screen_ = nullptr;
    VirtualGridView *view_ = nullptr;
    ServicesGridItems items_;
    std::map<QString, std::int64_t> quantities_;
};

// The sheet's body: today's appointments as the server gives them, and whether each is already on the ticket.
class AppointmentsSheet final : public QWidget {
    Q_OBJECT
public:
    explicit AppointmentsSheet(ScreenContext context, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render_();
    void charge_(const TodayAppointment &appointment);

    ScreenContext context_;
    ScreenWatcher *screen_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QString shown_;
    bool charging_ = false;
};

}  // namespace ovra
