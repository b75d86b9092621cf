#pragma once

// What the ticket panel's tests share: a session context, a local store in a temporary folder and the cells
// the panel reads, over either the screen rig's scope or a scope of their own.

#include "core/db/pos_database.h"
#include "core/state/parked_tickets.h"
#include "core/state/providers.h"
#include "core/state/services_state.h"
#include "core/state/sync_links.h"
#include "core/state/session_context.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace ovra::test {

inline PosContext cashierContext(std::set<QString> permissions = {QStringLiteral("pos.discount")}) {
    PosContext context;
    context.employeeId = QStringLiteral("emp_ana");
    context.employeeName = QStringLiteral("Ana Rodríguez");
    context.permissions = std::move(permissions);
    context.bootstrap.business.name = QStringLiteral("Colmado La Esquina");
    context.bootstrap.business.currencyCode = QStringLiteral("DOP");
    context.bootstrap.business.itbisRate = 18;
    context.bootstrap.settings.maxDiscountPercent = 10;
    return context;
}

inline CatalogProduct catalogProduct(const char *id, const char *name, std::int64_t priceMinor) {
    CatalogProduct p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromUtf8(name);
    p.priceMinor = priceMinor;
    return p;
}

// The store, the session and the cells the panel and its sheets read.
struct TicketCells {
    TicketCells() {
        db = std::make_shared<PosDatabase>(
            PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()), .tempDirectory = dir.path()});
        session->setState(PosContextValue::data(cashierContext()));
    }

    std::vector<Override> overrides(bool servicesOn = false, StaffDefaults staff = {}) const {
        return {overrideWithValue(databaseProvider, db),
                overrideWithValue(catalogStoreProvider, catalogStoreFor(db)),
                overrideWithValue(posContextProvider, session),
                overrideWithValue(servicesOnProvider, servicesOn),
                overrideWithValue(staffDefaultsProvider, std::move(staff)),
                overrideWithValue(ticketTaxProvider, std::optional<TicketTax>(TicketTax{}))};
    }

    QTemporaryDir dir;
    std::shared_ptr<PosDatabase> db;
    std::shared_ptr<PosContextController> session = std::make_shared<PosContextController>();
};

// Three lines: 2 x Arroz at 50.00, Aceite at 100.00 and Café at 80.00.
inline void fillTicket(Scope &scope) {
    auto ticket = scope.read(ticketProvider.notifier());
    ticket->addProductWith(catalogProduct("rice", "Arroz selecto 5 lb", 5000), std::nullopt, 2);
    ticket->addProduct(catalogProduct("oil", "Aceite de soya", 10000));
    ticket->addProduct(catalogProduct("coffee", "Café molido", 8000));
}

}  // namespace ovra::test
