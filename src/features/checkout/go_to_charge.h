#pragma once

// The gate between the ticket and the charge page. The ticket panel's Charge button and the sell keyboard's
// charge key call goToCharge; before "/charge" opens, three checks may stop the way, in this order:
//   1. every service line names the professional who did it, when the business asks for that;
//   2. a supervisor approved the lines a cashier credited to themselves (never asked of the owner);
//   3. the cashier confirms selling more of a product than the stock shows.
// A dismissed sheet stops the way silently and keeps what was already set on the ticket.

#include "core/models/services_catalog.h"
#include "core/state/cells/cells.h"
#include "core/ticket/missing_staff.h"
#include "widgets/navigation/screen_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QWidget;

namespace ovra {
class AppLocalizations;
}

namespace ovra {

// What the staff picker is asked: the candidates, the title and the message. It gives the professional picked,
// or none when it was dismissed or nobody was picked.
struct StaffPickRequest {
    std::vector<Professional> candidates;
    QString title;
    QString message;
};
using StaffPicker =
    std::function<QCoro::Task<std::optional<Professional>>(QWidget *screen, ScreenContext context, StaffPickRequest)>;

// The staff picker the gate opens: the professional picker sheet (tests replace it).
extern const Cell<StaffPicker> staffPickerProvider;

QCoro::Task<> goToCharge(QWidget *screen, ScreenContext context);

// Step 1: true to go on.
QCoro::Task<bool> ensureServiceStaff(QWidget *screen, ScreenContext context);
// Step 2: true to go on.
QCoro::Task<bool> ensureSelfAssignApproval(QWidget *screen, ScreenContext context);

}  // namespace ovra
