// Pictures of the charge page (cash, card with a split, transfer, on credit), the QR payment page and the sale done
// page in light and dark, Spanish and English, under <build>/screenshots/, for people to look at.

#include "core/db/pos_database.h"
#include "core/models/bootstrap.h"
#include "core/state/customers/credit.h"
#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "fake_api/memory_secret_store.h"
#include "features/charge/charge_page.h"
#include "features/charge/ovra_pay_qr_page.h"
#include "features/charge/sale_done_page.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/screen_rig.h"
#include "support/screenshots/screenshots.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// Puts the charge, QR payment and sale done pages into chosen states over made-up data and has
// them rendered to image files. Each scene hands showPage a function that builds one page on a
// fresh ChargeBits, which owns that page's scope, ticket and database. Charge page states are
// reached by calling the charge flow directly, and the other pages get a Sale filled in by hand,
// so no scene submits anything. The ticket in ChargeBits and the sale in demoSale hold the same
// three products and both come to RD$609.00; keep them in step. The test at the end renders the
// registered scenes.
PosContext demoContext() {
    PosContext c;
    c.employeeId = u"emp_cashier"_s;
    c.employeeName = u"Rosa"_s;
    c.permissions = {u"pos.credit.sell"_s, u"pos.settings"_s};
    Bootstrap &b = c.bootstrap;
    b.business.name = u"Colmado La Esquina"_s;
    b.business.currencyCode = u"DOP"_s;
    b.ovraPayAvailable = true;
    b.ncfTypes = {NcfType::b02, NcfType::b01};
    b.settings.defaultNcfType = NcfType::b02;
    b.settings.creditEnabled = true;
    b.settings.tipsEnabled = true;  // shown where a professional worked on the ticket
    // The transfer scene picks an account by its id, so "bank_1" has to stay the same in both
    // places.
    b.bankAccounts = {BankAccount{.id = u"bank_1"_s,
                                  .bankName = u"Banco Popular"_s,
                                  .accountNumber = u"001-234-5678-9"_s,
                                  .holderName = u"Colmado La Esquina SRL"_s,
                                  .isDefault = true},
                      BankAccount{.id = u"bank_2"_s,
                                  .bankName = u"Banreservas"_s,
                                  .kind = BankAccountKind::checking,
                                  .accountNumber = u"960-112233-4"_s,
                                  .holderName = u"Colmado La Esquina SRL"_s}};
    return c;
}

// The database file and its temporary directory both sit inside dir, so dir has to outlive the
// returned database.
std::shared_ptr<PosDatabase> databaseIn(const QTemporaryDir &dir) {
    return std::make_shared<PosDatabase>(
        PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()), .tempDirectory = dir.filePath(u"tmp"_s)});
}

// What a charge page needs without any server: a signed-in context, a ticket, the connection and a database (the
// server cannot be reached, so credit accounts come from the rows cached there).
class ChargeBits final : public QObject {
public:
    // The clock is handed to the scope as a plain pointer and is not owned here, so it must
    // outlive this object.
    explicit ChargeBits(Clock &clock)
        : database(databaseIn(dir)),
          scope(std::vector<Override>{
              overrideWithValue(databaseProvider, database),
              overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(u"http://127.0.0.1:9"_s)),
              overrideWithValue(secretStoreProvider,
                                std::shared_ptr<SecretStore>(std::make_shared<MemorySecretStore>())),
              overrideWithValue(connectivityProvider, std::shared_ptr<ConnectivityWatcher>(online)),
              overrideWithValue(clockProvider, &clock), overrideWith(posContextProvider, [](Ref &) {
                  // The state is set before the controller is returned, so the first reader of the
                  // context already finds the cashier signed in rather than a session still
                  // loading.
                  auto controller = std::make_shared<PosContextController>();
                  controller->setState(PosContextValue::data(demoContext()));
                  return controller;
              })}) {
        // The optional holds a default TicketTax and is not empty. With it the three lines below
        // total 32500 + 18900 + 9500 = 60900, the RD$609.00 that the credit scene counts on.
        scope.set(ticketTaxProvider, std::optional<TicketTax>(TicketTax{}));
        auto ticket = scope.read(ticketProvider.notifier());
        ticket->addFree(u"Arroz selecto 5 lb"_s, 32500, false);
        ticket->addFree(u"Aceite de soya 1 L"_s, 18900, false);
        ticket->addFree(u"Refresco de uva 2 L"_s, 9500, false);
    }
    // The scope and nav come from this object and only the navigator from the scene, so each page
    // has state of its own.
    [[nodiscard]] ScreenContext context(RootNavigator &navigator) { return ScreenContext(scope, nav, navigator); }

    // The order of these members matters. They are built from top to bottom, and the constructor
    // needs online and dir before database, and database before scope. They are destroyed from
    // bottom to top, so the scope lets go first and the temporary directory is removed last, after
    // this object's hold on the database.
    std::shared_ptr<SwitchableOnline> online = std::make_shared<SwitchableOnline>();
    QTemporaryDir dir;
    std::shared_ptr<PosDatabase> database;
    Scope scope;
    RecordingNav nav;
};

template <typename Build>
void showPage(ScreenshotScene &scene, Build build) {
    // The page becomes the owner through setParent below. Qt deletes children from the base class
    // destructor, after the page's own destructor and members are done, so those can still use the
    // scope while the page is torn down.
    auto *bits = new ChargeBits(scene.clock);
    QWidget *page = build(*bits);
    bits->setParent(page);
    scene.navigator.replaceAll(page);
    // The page takes its final size before the passes below, so the layout they settle is the one
    // in the picture.
    page->resize(scene.navigator.size());
    // Flushing the scope can post Qt events, and handling those can change the scope again, so the
    // two alternate. Three passes is a fixed bound; a scene that waits for slower work, such as a
    // database read, has to wait by itself, as the credit scene does.
    for (int pass = 0; pass < 3; ++pass) {
        bits->scope.flush();
        QCoreApplication::processEvents();
    }
}

OVRA_PAGE_SCREENSHOT(charge_cash, "charge-cash") {
    showPage(scene, [&](ChargeBits &bits) {
        auto *page = new ChargePage(bits.context(scene.navigator));
        auto flow = bits.scope.read(chargeFlowProvider.notifier());
        // RD$1,000.00 handed over for RD$609.00 leaves RD$391.00 in change, the same 39100 the
        // charge-done scene shows.
        flow->tenderTap(100000);
        return page;
    });
}

OVRA_PAGE_SCREENSHOT(charge_split, "charge-split-card") {
    showPage(scene, [&](ChargeBits &bits) {
        auto *page = new ChargePage(bits.context(scene.navigator));
        auto flow = bits.scope.read(chargeFlowProvider.notifier());
        flow->toggleSplit();
        flow->splitKey(u"2"_s);
        flow->splitKey(u"0"_s);
        flow->splitKey(u"0"_s);
        // The view is worked out from the flow's state at this moment, so it has to come after the
        // split keys; addPayment then takes the payment from it. Derived any earlier, it would
        // miss the typed amount.
        const ChargeView view =
            deriveCharge(demoContext(), bits.scope.read(ticketProvider), bits.scope.read(ticketTotalsProvider).totals,
                         true, flow->state(), scene.l10n);
        flow->addPayment(view);
        // Chosen after the first payment was added, so the card applies to what is left to pay.
        flow->selectMethod(PayMethod::card);
        return page;
    });
}

OVRA_PAGE_SCREENSHOT(charge_transfer, "charge-transfer") {
    showPage(scene, [&](ChargeBits &bits) {
        auto *page = new ChargePage(bits.context(scene.navigator));
        auto flow = bits.scope.read(chargeFlowProvider.notifier());
        flow->selectMethod(PayMethod::transfer);
        flow->setBank(u"bank_1"_s);
        return page;
    });
}

OVRA_PAGE_SCREENSHOT(charge_slow_server, "charge-slow-server") {
    showPage(scene, [&](ChargeBits &bits) {
        auto *page = new ChargePage(bits.context(scene.navigator));
        auto flow = bits.scope.read(chargeFlowProvider.notifier());
        flow->tenderTap(100000);
        // The busy and slow states are set by hand: no request is running, so nothing will clear
        // them before the picture is taken.
        flow->setBusy(true);
        flow->setSlow(SlowServer::saleKeptHere);
        return page;
    });
}

OVRA_PAGE_SCREENSHOT(charge_credit, "charge-credit") {
    // Yolanda may still owe RD$300.00 of her RD$500.00; the ticket is RD$609.00: over the limit.
    const PosCustomer yolanda{.id = u"cust_6"_s, .name = u"Yolanda Reyes"_s, .phone = u"829-555-0166"_s};
    // The figures have to agree: a limit of 50000 less a balance of 20000 leaves 30000 available.
    // The ticket of 60900 is then RD$309.00 over. The client id must equal the customer's, since
    // the account is looked up by it.
    CreditAccountRow row;
    row.client = CreditClient{.id = yolanda.id, .name = yolanda.name, .phone = yolanda.phone};
    row.limitMinor = 50000;
    row.balanceMinor = 20000;
    row.availableMinor = 30000;
    // Keeps the ChargeBits within reach after showPage returns, for the wait below. It stays valid
    // as long as the page that owns it.
    ChargeBits *shown = nullptr;
    showPage(scene, [&](ChargeBits &bits) {
        shown = &bits;
        // The row is saved, and the save waited for, before the page exists, so the first lookup
        // of the account can already find it.
        test::waitFor(saveCreditRow(*bits.database, row));
        bits.scope.read(ticketProvider.notifier())->setCustomer(yolanda);
        auto *page = new ChargePage(bits.context(scene.navigator));
        bits.scope.read(chargeFlowProvider.notifier())->selectMethod(PayMethod::credit);
        return page;
    });
    // The account arrives asynchronously, and the three passes in showPage may not be enough. Each
    // turn flushes, handles events for up to 5 ms and sleeps 2 ms, and the loop stops as soon as
    // the account has a value. After 400 turns it stops regardless, so a missing account shows in
    // the picture and not as a hang.
    for (int i = 0; i < 400 && !shown->scope.read(creditAccountProvider(yolanda.id)).value(); ++i) {
        shown->scope.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    // The loop ends on the check, before another flush, so this last round lets the page draw the
    // account that has just arrived.
    shown->scope.flush();
    QCoreApplication::processEvents();
}

OVRA_PAGE_SCREENSHOT(charge_tips, "charge-tips") {
    // Two barbers worked on the ticket: the five tip choices wrap in the column and a split tip lists the shares.
    showPage(scene, [&](ChargeBits &bits) {
        auto ticket = bits.scope.read(ticketProvider.notifier());
        ticket->addService(PosService{.id = u"svc_corte"_s, .name = u"Corte de pelo"_s, .priceMinor = 50000});
        // back() is taken to be the line just added, so each setLineStaff must directly follow its
        // own addService. With both services added first, both professionals would land on the
        // last line.
        ticket->setLineStaff(ticket->state().lines.back().key,
                             Professional{.id = u"pro_pedro"_s, .name = u"Pedro Almonte"_s});
        ticket->addService(PosService{.id = u"svc_barba"_s, .name = u"Arreglo de barba"_s, .priceMinor = 25000});
        ticket->setLineStaff(ticket->state().lines.back().key,
                             Professional{.id = u"pro_carla"_s, .name = u"Carla Méndez"_s});
        auto *page = new ChargePage(bits.context(scene.navigator));
        bits.scope.read(chargeFlowProvider.notifier())->setTip(TipChoice{.bp = 1500});
        return page;
    });
}

// Starts out awaiting payment, as the QR scene needs; the done scenes switch it to completed. A
// scene that changes a line or a discount must also correct the totals itself, because nothing
// here recalculates them.
Sale demoSale() {
    Sale sale;
    sale.id = u"S1"_s;
    sale.code = u"V-00042"_s;
    sale.status = SaleStatus::awaitingPayment;
    sale.totalMinor = 60900;
    sale.currencyCode = u"DOP"_s;
    sale.lines = {
        SaleLine{.name = u"Arroz selecto 5 lb"_s, .quantity = 1, .unitPriceMinor = 32500, .lineTotalMinor = 32500},
        SaleLine{.name = u"Aceite de soya 1 L"_s, .quantity = 1, .unitPriceMinor = 18900, .lineTotalMinor = 18900},
        SaleLine{.name = u"Refresco de uva 2 L"_s, .quantity = 1, .unitPriceMinor = 9500, .lineTotalMinor = 9500}};
    return sale;
}

OVRA_PAGE_SCREENSHOT(qr_page, "charge-qr") {
    showPage(scene, [&](ChargeBits &bits) {
        Sale sale = demoSale();
        // The expiry is 9 minutes 5 seconds after the scene clock's now. That same clock is given
        // to the page's scope, so the time left does not depend on the real time of day.
        sale.ovraPay = OvraPayCharge{u"https://pay.ovra.invalid/c/S1"_s, scene.clock.now().addSecs(545)};
        return new OvraPayQrPage(bits.context(scene.navigator), QrPageArgs{.outcome = SaleOutcome{.sale = sale}});
    });
}

OVRA_PAGE_SCREENSHOT(done_page, "charge-done") {
    showPage(scene, [&](ChargeBits &bits) {
        Sale sale = demoSale();
        sale.status = SaleStatus::completed;
        sale.customerName = u"María Peña"_s;
        return new SaleDonePage(bits.context(scene.navigator),
                                SaleOutcome{.sale = sale, .queued = true, .changeMinor = 39100});
    });
}

OVRA_PAGE_SCREENSHOT(done_discounts, "charge-done-discounts") {
    // 20 % off one line and 15 % off the ticket, ITBIS included, a tip and the fiscal number.
    showPage(scene, [&](ChargeBits &bits) {
        Sale sale = demoSale();
        sale.status = SaleStatus::completed;
        // The amounts follow from each other. 20 % off 32500 is 6500, leaving 26000 on the line
        // and 54400 on the ticket; 15 % of that is 8160, leaving 46240. The 18 % tax inside it is
        // 46240 × 18 / 118 = 7054 rounded, which leaves a subtotal of 39186.
        sale.lines[0].lineTotalMinor = 26000;
        sale.lineDiscountsMinor = 6500;
        sale.ticketDiscountMinor = 8160;
        sale.totalMinor = 46240;
        sale.taxMinor = 7054;
        sale.subtotalMinor = 39186;
        sale.ncfType = NcfType::b02;
        sale.ncf = u"B0200000042"_s;
        sale.employeeName = u"Rosa"_s;
        sale.soldAt = QDateTime(QDate(2024, 3, 15), QTime(10, 32));
        sale.tips = {TipEntry{.staffName = u"Pedro Almonte"_s, .amountMinor = 5000}};
        // With the tip the customer pays 46240 + 5000 = 51240, so 3760 is the change from
        // RD$550.00.
        return new SaleDonePage(bits.context(scene.navigator), SaleOutcome{.sale = sale, .changeMinor = 3760});
    });
}

OVRA_PAGE_SCREENSHOT(done_credit, "charge-done-credit") {
    // Part paid in cash, the rest on Yolanda's account.
    showPage(scene, [&](ChargeBits &bits) {
        Sale sale = demoSale();
        sale.status = SaleStatus::completed;
        sale.customerName = u"Yolanda Reyes"_s;
        // The two payments add up to the sale's 60900. The balance afterwards, 60000, is the 20000
        // Yolanda owes in the charge-credit scene plus the 40000 put on her account here.
        sale.payments = {SalePayment{.method = PayMethod::cash, .amountMinor = 20900},
                         SalePayment{.method = PayMethod::credit, .amountMinor = 40000}};
        sale.credit = SaleCredit{
            .amountMinor = 40000, .dueDate = QDateTime(QDate(2024, 4, 14), QTime(12, 0)), .balanceAfterMinor = 60000};
        return new SaleDonePage(bits.context(scene.navigator), SaleOutcome{.sale = sale});
    });
}

TEST(ChargeScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // With the ten scenes above this comes to eight pictures a scene, so adding or removing a
    // scene means changing the number.
    EXPECT_EQ(files.size(), 80u);
    // QFileInfo gives size 0 for a file that does not exist, so this catches missing files as well
    // as empty ones. What the pictures show is not compared with anything.
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
