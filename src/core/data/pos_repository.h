/*
 * Declares the coroutine interface through which the app reads and changes sales, shifts, catalog,
 * customers, credit, settings and staff records on the server, and an implementation of it over an
 * ApiClient. A caller awaits a method and gets either a parsed record or an exception. The small
 * structs at the top carry answers that hold more than one thing. PosRepository's only data member
 * is a reference to the client, so its operations share no other state in the object. Arguments
 * are taken by value because a coroutine can outlive the expression that called it, and a
 * reference argument could then dangle.
 */
#pragma once

// The typed face of the staff API: one operation per endpoint. Each builds the path, query and body, picks the
// headers and the idempotency key, and reads the answer into records. Every failure is the client's
// ApiException, unchanged unless an operation says otherwise. Ids placed in paths are percent-encoded.
//
// A write sent with an idempotency key may be refused "ALREADY_EXISTS": an earlier send under the same key was
// carried out and only its answer was lost. The keyed writes below take that refusal as their success and give
// what the refusal names, or fetch it when it names nothing (returnSale, voidSale, invoiceSale, createCreditPayment,
// createPayout); closeShift, createBankAccount, voidPayout and the creates of the catalog, the team and the services
// can only give what the refusal names and otherwise pass the refusal on (the caller's keyed write takes it as done).
// `submit` passes it on: the outbox counts it as sent.

#include "core/api/api_client.h"
#include "core/db/pos_database.h"
#include "core/models/appointment.h"
#include "core/models/attributes.h"
#include "core/models/bank.h"
#include "core/models/bootstrap.h"
#include "core/models/catalog.h"
#include "core/models/credit.h"
#include "core/models/customer.h"
#include "core/models/fiscal.h"
#include "core/models/requests.h"
#include "core/models/sale.h"
#include "core/models/services_catalog.h"
#include "core/models/shift.h"
#include "core/models/staff.h"
#include "core/models/staff_report.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// Closing gives the shift and its summary together, so a caller needs no second request to show
// the totals. The defaulted equality needs == on both member types; if one loses it, the operator
// is deleted and comparisons stop compiling.
struct ClosedShift {
    Shift shift;
    ShiftSummary summary;
    bool operator==(const ClosedShift &) const = default;
};

// The path is what attachProof takes as proofPath. Upload and attachment are two separate calls,
// so the first can succeed and the second fail, which leaves an uploaded receipt that belongs to
// no payment yet.
struct UploadedReceipt {
    QString mime;
    QString path;
    bool operator==(const UploadedReceipt &) const = default;
};

// Warnings come beside a sale and not in place of one: the correction went through, and a refused
// one arrives as an exception instead. A caller that reads only the sale drops them silently.
struct CorrectedSale {
    Sale sale;
    std::vector<QString> warnings;
    // The warnings are compared in order, so the same two texts the other way round make the
    // results unequal.
    bool operator==(const CorrectedSale &) const = default;
};

// As with CorrectedSale, the warnings accompany a void that succeeded, so they are for showing and
// not a reason to send it again.
struct VoidedPayout {
    StaffPayout payout;
    std::vector<QString> warnings;
    bool operator==(const VoidedPayout &) const = default;
};

// Code written against this class can be given another implementation. Default arguments are
// picked by the static type of the call and not by the override that runs, so a default changed
// here must be changed in PosRepository too, or the same call would mean two things. A QCoro task
// starts running when the method is called, so a write may already be on its way before anyone
// awaits it.
class PosApi {
public:
    // Virtual so that an implementation can be deleted through a PosApi pointer. A member
    // coroutine keeps only the this pointer, so the object has to outlive each task it has
    // started.
    virtual ~PosApi() = default;

    // ---- Sales, returns, proofs, approvals, outbox routes ----
    virtual QCoro::Task<std::vector<SaleSummary>> listSales(QString search, QString shiftId) = 0;
    // Gives the whole Sale, where listSales gives only SaleSummary rows.
    virtual QCoro::Task<Sale> getSale(QString saleId) = 0;
    // Because a refused repeat counts as success here, a caller cannot tell from the returned Sale
    // whether this send or an earlier one made the return. Follow-up work should therefore
    // tolerate being run twice.
    virtual QCoro::Task<Sale> returnSale(QString saleId, SaleReturnRequest request) = 0;
    // Ends in a Sale for a repeat as well, like returnSale, so the result shows the state of the
    // sale and not which send voided it.
    virtual QCoro::Task<Sale> voidSale(QString saleId, SaleVoidRequest request) = 0;
    // `idempotencyKey`, when given, goes out as "Idempotency-Key" (made once per opening of the invoice page).
    virtual QCoro::Task<Sale> invoiceSale(QString saleId, SaleInvoiceRequest request,
                                          std::optional<QString> idempotencyKey = std::nullopt) = 0;
    // `idempotencyKey`, when given, goes out as "Idempotency-Key"; "ALREADY_EXISTS" under it gives the sale as it is.
    virtual QCoro::Task<Sale> cancelPayment(QString saleId, std::optional<QString> idempotencyKey = std::nullopt) = 0;
    // Three neighbouring arguments are plain strings, so swapping the line id and the reason still
    // compiles. The staff id has no default: a caller must write std::nullopt to name nobody,
    // which keeps that from happening by omission.
    virtual QCoro::Task<CorrectedSale> correctLineStaff(QString saleId, QString lineId, QString reason,
                                                        std::optional<QString> staffId) = 0;
    // A payment is addressed within its sale, so both ids are needed; attachProof names it the
    // same way.
    virtual QCoro::Task<ProofLink> proofLink(QString saleId, QString paymentId) = 0;
    // The whole file is held in memory. The type is passed separately because the bytes alone do
    // not state it. Awaiting this comes before attachProof, which needs the path it gives.
    virtual QCoro::Task<UploadedReceipt> uploadReceipt(QByteArray bytes, QString mime) = 0;
    // The second half of adding a proof: it takes the path of a finished upload, not a local file
    // name, and gives the sale back.
    virtual QCoro::Task<Sale> attachProof(QString saleId, QString paymentId, QString proofPath) = 0;
    // An absent context and a context holding JSON null are different arguments: std::nullopt
    // carries no value, while a null Json is a value. The approving employee is named by id and
    // PIN in the call itself.
    virtual QCoro::Task<Approval> createApproval(QString action, std::vector<QString> actions,
                                                 std::optional<Json> context, QString employeeId, QString pin) = 0;
    // The kind chooses the route at run time, so both payload and answer stay raw Json and the
    // compiler cannot check that they fit the kind. The payload must already have the form that
    // kind expects.
    virtual QCoro::Task<Json> submit(OutboxKind kind, Json payload) = 0;

    // ---- Start-up, pairing, sessions, shifts, roster ----
    virtual QCoro::Task<Bootstrap> bootstrap() = 0;
    // Names the employee on each call; closeSession takes no such argument, so the caller cannot
    // choose there whose session ends.
    virtual QCoro::Task<StaffSession> openSession(QString employeeId, QString pin) = 0;
    // With no value to return, success is only the absence of an exception, so a caller that does
    // not await the task never learns of a failure.
    virtual QCoro::Task<> closeSession() = 0;
    virtual QCoro::Task<PairResult> pair(QString code, std::optional<QString> platform) = 0;
    // Comes before pairWithAccount when the business is not known yet: the list offers the
    // choices, and the same owner token is handed to both calls.
    virtual QCoro::Task<std::vector<PairBusiness>> pairBusinesses(QString ownerToken) = 0;
    // None of the optional arguments has a default, so each call spells out what it leaves empty.
    // Most arguments are strings or optional strings, and a string converts to an optional one, so
    // a wrong order can go unnoticed by the compiler.
    virtual QCoro::Task<PairResult> pairWithAccount(QString ownerToken, QString businessId, QString deviceName,
                                                    std::optional<QString> platform, std::optional<QString> registerId,
                                                    std::optional<QString> registerName) = 0;
    // Unlike closeSession this asks for an employee and a PIN, so a caller has to collect them
    // first.
    virtual QCoro::Task<> unpairDevice(QString employeeId, QString pin) = 0;
    virtual QCoro::Task<Roster> roster() = 0;
    // Having no open shift is an ordinary answer, given as an empty optional; an exception means
    // the question itself failed. The two must not be treated alike, or a lost connection would
    // look like a closed register.
    virtual QCoro::Task<std::optional<Shift>> currentShift() = 0;
    // The body is built by the caller and is not checked by type. On a repeat, be ready for either
    // a result or the refusal as an exception, since this one does not fetch the closed shift.
    virtual QCoro::Task<ClosedShift> closeShift(QString shiftId, Json body) = 0;
    // Both bounds are strings of the same type, so their order and format are the caller's
    // responsibility. The answer has the TodayReport form even when the range covers more than one
    // day.
    virtual QCoro::Task<TodayReport> reportRange(QString from, QString to) = 0;

    // ---- Catalog, stock, services, appointments ----
    virtual QCoro::Task<CatalogDelta> catalog(std::optional<std::int64_t> sinceVersion) = 0;
    // An empty since names no starting moment; a given one is a QDateTime, so it should be a valid
    // one.
    virtual QCoro::Task<std::vector<StockItem>> stock(std::optional<QDateTime> since) = 0;
    virtual QCoro::Task<ServicesCatalog> services() = 0;
    virtual QCoro::Task<PosService> createService(Json body) = 0;
    // The changes are free-form Json, so a misspelt field name compiles and shows only in the
    // server's reply.
    virtual QCoro::Task<PosService> updateService(QString serviceId, Json changes) = 0;
    virtual QCoro::Task<std::vector<VariantAttribute>> attributes() = 0;
    // The creates below take the form's key as "Idempotency-Key" when given (one per opening of the form).
    virtual QCoro::Task<SavedAttribute> createAttribute(QString name, std::vector<QString> values,
                                                        std::optional<QString> idempotencyKey = std::nullopt) = 0;
    virtual QCoro::Task<SavedAttribute> updateAttribute(QString attributeId, Json changes) = 0;
    virtual QCoro::Task<SavedCategory> createCategory(QString name,
                                                      std::optional<QString> idempotencyKey = std::nullopt) = 0;
    // Without a key nothing marks a second send as a repeat of the first, so a retry after a lost
    // answer could make a second product. The key must stay the same across retries of one form
    // and differ between forms.
    virtual QCoro::Task<SavedProduct> createProduct(NewProduct product,
                                                    std::optional<QString> idempotencyKey = std::nullopt) = 0;
    virtual QCoro::Task<SavedProduct> updateProduct(QString productId, ProductChanges changes) = 0;
    virtual QCoro::Task<SavedProduct> putVariants(QString productId, Json body) = 0;
    virtual QCoro::Task<std::int64_t> deleteProduct(QString productId) = 0;
    // There is no type argument, unlike uploadReceipt, so the picture has to be JPEG before it
    // gets here.
    virtual QCoro::Task<QString> uploadProductPhoto(QByteArray jpeg) = 0;
    // The variant has no default, so each caller decides explicitly between the product itself,
    // std::nullopt, and one variant of it.
    virtual QCoro::Task<> patchStock(QString productId, std::int64_t stock, std::optional<QString> variantId) = 0;
    virtual QCoro::Task<std::vector<TodayAppointment>> appointments(QString date) = 0;

    // ---- Credit accounts ----
    virtual QCoro::Task<CreditAccountsPage> creditAccounts(QString filter) = 0;
    // A customer without a credit account gives an empty optional and not an exception, so test it
    // before use; saveCreditAccount gives an account outright.
    virtual QCoro::Task<std::optional<CreditAccount>> creditAccount(QString customerId) = 0;
    virtual QCoro::Task<CreditAccount> saveCreditAccount(QString customerId, Json body) = 0;
    virtual QCoro::Task<CreditPaymentResult> createCreditPayment(Json body) = 0;
    virtual QCoro::Task<CreditPayment> creditPayment(QString paymentId) = 0;
    // `idempotencyKey`, when given, goes out as "Idempotency-Key"; "ALREADY_EXISTS" under it is passed on.
    virtual QCoro::Task<CreditPayment> cancelCreditPayment(QString paymentId,
                                                           std::optional<QString> idempotencyKey = std::nullopt) = 0;
    // Paged: the first call leaves the cursor out, and later calls pass on the cursor of the page
    // before. Keep filter and search unchanged while paging, because a cursor marks a place in one
    // particular list.
    virtual QCoro::Task<CustomersResult> customers(QString filter, QString search,
                                                   std::optional<QString> cursor = std::nullopt) = 0;
    virtual QCoro::Task<Customer> customer(QString customerId) = 0;
    virtual QCoro::Task<CustomerSalesPage> customerSales(QString customerId,
                                                         std::optional<QString> cursor = std::nullopt) = 0;
    virtual QCoro::Task<Customer> updateCustomer(QString customerId, CustomerChanges changes) = 0;
    // Gives PosCustomer records, not the Customer that customer and updateCustomer give, so the
    // two results are not interchangeable.
    virtual QCoro::Task<std::vector<PosCustomer>> searchCustomers(QString search) = 0;
    virtual QCoro::Task<PosCustomer> createCustomer(NewCustomer customer) = 0;

    // ---- Business set-up, staff, staff reports ----
    virtual QCoro::Task<PosSettingsSnapshot> settings() = 0;
    virtual QCoro::Task<PosSettingsSnapshot> updateSettings(PosSettingsChanges changes) = 0;
    virtual QCoro::Task<BusinessInfo> business() = 0;
    virtual QCoro::Task<BusinessInfo> updateBusiness(BusinessChanges changes) = 0;
    virtual QCoro::Task<QString> uploadBusinessLogo(QByteArray jpeg) = 0;
    virtual QCoro::Task<std::vector<BankAccount>> bankAccounts() = 0;
    // `idempotencyKey`, when given, goes out as "Idempotency-Key": a repeat of one form's save creates one account.
    virtual QCoro::Task<BankAccount> createBankAccount(Json body,
                                                       std::optional<QString> idempotencyKey = std::nullopt) = 0;
    virtual QCoro::Task<BankAccount> updateBankAccount(QString accountId, Json changes) = 0;
    virtual QCoro::Task<std::vector<AdoptableAccount>> adoptableBankAccounts() = 0;
    // The position in the vector is the information sent: {B, A} asks for B first. The list that
    // comes back is the one to show.
    virtual QCoro::Task<std::vector<BankAccount>> reorderBankAccounts(std::vector<QString> ids) = 0;
    virtual QCoro::Task<std::vector<std::int64_t>> cashDenominations() = 0;
    // Takes the list itself and not a set of differences, so start from the current one when
    // adding a single value.
    virtual QCoro::Task<std::vector<std::int64_t>> updateCashDenominations(std::vector<std::int64_t> list) = 0;
    virtual QCoro::Task<CreditSettings> creditSettings() = 0;
    virtual QCoro::Task<CreditSettings> updateCreditSettings(CreditSettingsChanges changes) = 0;
    virtual QCoro::Task<NcfOverview> ncfSequences() = 0;
    // `prefix`, when given, is sent as the sequence's new prefix.
    virtual QCoro::Task<NcfOverview> saveNcfSequence(NcfType type, bool active, std::optional<QDate> expiresOn,
                                                     std::optional<std::int64_t> max, std::int64_t next,
                                                     bool expiryChanged,
                                                     std::optional<QString> prefix = std::nullopt) = 0;
    virtual QCoro::Task<StaffDirectory> staffDirectory() = 0;
    virtual QCoro::Task<StaffMember> createStaff(StaffMemberRequest member,
                                                 std::optional<QString> idempotencyKey = std::nullopt) = 0;
    // Uses the same request type as createStaff, whereas products and customers have separate
    // types for changes.
    virtual QCoro::Task<StaffMember> updateStaff(QString staffId, StaffMemberRequest member) = 0;
    virtual QCoro::Task<StaffReport> staffReport(QString from, QString to) = 0;
    virtual QCoro::Task<StaffReportDetail> staffReportDetail(QString staffId, QString from, QString to,
                                                             std::optional<QString> cursor) = 0;
    // Both arguments are optional strings, so swapping cursor and staff id compiles and asks for
    // something else; the cursor comes first here but last in staffReportDetail.
    virtual QCoro::Task<StaffAuditPage> staffAudit(std::optional<QString> cursor, std::optional<QString> staffId) = 0;
    virtual QCoro::Task<StaffPayout> createPayout(QString staffId, Json body) = 0;
    virtual QCoro::Task<VoidedPayout> voidPayout(QString payoutId,
                                                 std::optional<QString> idempotencyKey = std::nullopt) = 0;
};

// The implementation over the staff API. It caches no records itself, so two objects on one client
// behave alike, and it is final, so behaviour is varied by another PosApi and not by deriving from
// this one.
class PosRepository final : public PosApi {
public:
    // Keeps a reference and sends nothing. The client must outlive this object and its running
    // tasks.
    explicit PosRepository(ApiClient &client) : client_(client) {}

    // Gives a mutable client from a const object: constness does not reach through a reference
    // member.
    [[nodiscard]] ApiClient &client() const { return client_; }

    // The sale inside an answer: the object under "sale" when there is one, else the answer itself.
    [[nodiscard]] static Json readSaleOf(const Json &data);

    QCoro::Task<std::vector<SaleSummary>> listSales(QString search, QString shiftId) override;
    QCoro::Task<Sale> getSale(QString saleId) override;
    QCoro::Task<Sale> returnSale(QString saleId, SaleReturnRequest request) override;
    QCoro::Task<Sale> voidSale(QString saleId, SaleVoidRequest request) override;
    QCoro::Task<Sale> invoiceSale(QString saleId, SaleInvoiceRequest request,
                                  std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<Sale> cancelPayment(QString saleId, std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<CorrectedSale> correctLineStaff(QString saleId, QString lineId, QString reason,
                                                std::optional<QString> staffId) override;
    QCoro::Task<ProofLink> proofLink(QString saleId, QString paymentId) override;
    QCoro::Task<UploadedReceipt> uploadReceipt(QByteArray bytes, QString mime) override;
    QCoro::Task<Sale> attachProof(QString saleId, QString paymentId, QString proofPath) override;
    QCoro::Task<Approval> createApproval(QString action, std::vector<QString> actions, std::optional<Json> context,
                                         QString employeeId, QString pin) override;
    QCoro::Task<Json> submit(OutboxKind kind, Json payload) override;

    QCoro::Task<Bootstrap> bootstrap() override;
    QCoro::Task<StaffSession> openSession(QString employeeId, QString pin) override;
    QCoro::Task<> closeSession() override;
    QCoro::Task<PairResult> pair(QString code, std::optional<QString> platform) override;
    QCoro::Task<std::vector<PairBusiness>> pairBusinesses(QString ownerToken) override;
    QCoro::Task<PairResult> pairWithAccount(QString ownerToken, QString businessId, QString deviceName,
                                            std::optional<QString> platform, std::optional<QString> registerId,
                                            std::optional<QString> registerName) override;
    QCoro::Task<> unpairDevice(QString employeeId, QString pin) override;
    QCoro::Task<Roster> roster() override;
    QCoro::Task<std::optional<Shift>> currentShift() override;
    QCoro::Task<ClosedShift> closeShift(QString shiftId, Json body) override;
    QCoro::Task<TodayReport> reportRange(QString from, QString to) override;

    // An empty version and version 0 are distinct: the first names no version at all, so a caller
    // holding no catalog should not pass 0 in its place.
    QCoro::Task<CatalogDelta> catalog(std::optional<std::int64_t> sinceVersion) override;
    QCoro::Task<std::vector<StockItem>> stock(std::optional<QDateTime> since) override;
    QCoro::Task<ServicesCatalog> services() override;
    QCoro::Task<PosService> createService(Json body) override;
    QCoro::Task<PosService> updateService(QString serviceId, Json changes) override;
    QCoro::Task<std::vector<VariantAttribute>> attributes() override;
    QCoro::Task<SavedAttribute> createAttribute(QString name, std::vector<QString> values,
                                                std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<SavedAttribute> updateAttribute(QString attributeId, Json changes) override;
    QCoro::Task<SavedCategory> createCategory(QString name,
                                              std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<SavedProduct> createProduct(NewProduct product,
                                            std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<SavedProduct> updateProduct(QString productId, ProductChanges changes) override;
    QCoro::Task<SavedProduct> putVariants(QString productId, Json body) override;
    QCoro::Task<std::int64_t> deleteProduct(QString productId) override;
    QCoro::Task<QString> uploadProductPhoto(QByteArray jpeg) override;
    QCoro::Task<> patchStock(QString productId, std::int64_t stock, std::optional<QString> variantId) override;
    QCoro::Task<std::vector<TodayAppointment>> appointments(QString date) override;

    QCoro::Task<CreditAccountsPage> creditAccounts(QString filter) override;
    QCoro::Task<std::optional<CreditAccount>> creditAccount(QString customerId) override;
    QCoro::Task<CreditAccount> saveCreditAccount(QString customerId, Json body) override;
    QCoro::Task<CreditPaymentResult> createCreditPayment(Json body) override;
    QCoro::Task<CreditPayment> creditPayment(QString paymentId) override;
    QCoro::Task<CreditPayment> cancelCreditPayment(QString paymentId,
                                                   std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<CustomersResult> customers(QString filter, QString search,
                                           std::optional<QString> cursor = std::nullopt) override;
    QCoro::Task<Customer> customer(QString customerId) override;
    QCoro::Task<CustomerSalesPage> customerSales(QString customerId,
                                                 std::optional<QString> cursor = std::nullopt) override;
    QCoro::Task<Customer> updateCustomer(QString customerId, CustomerChanges changes) override;
    QCoro::Task<std::vector<PosCustomer>> searchCustomers(QString search) override;
    QCoro::Task<PosCustomer> createCustomer(NewCustomer customer) override;

    QCoro::Task<PosSettingsSnapshot> settings() override;
    QCoro::Task<PosSettingsSnapshot> updateSettings(PosSettingsChanges changes) override;
    QCoro::Task<BusinessInfo> business() override;
    QCoro::Task<BusinessInfo> updateBusiness(BusinessChanges changes) override;
    QCoro::Task<QString> uploadBusinessLogo(QByteArray jpeg) override;
    QCoro::Task<std::vector<BankAccount>> bankAccounts() override;
    QCoro::Task<BankAccount> createBankAccount(Json body,
                                               std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<BankAccount> updateBankAccount(QString accountId, Json changes) override;
    QCoro::Task<std::vector<AdoptableAccount>> adoptableBankAccounts() override;
    QCoro::Task<std::vector<BankAccount>> reorderBankAccounts(std::vector<QString> ids) override;
    QCoro::Task<std::vector<std::int64_t>> cashDenominations() override;
    QCoro::Task<std::vector<std::int64_t>> updateCashDenominations(std::vector<std::int64_t> list) override;
    QCoro::Task<CreditSettings> creditSettings() override;
    QCoro::Task<CreditSettings> updateCreditSettings(CreditSettingsChanges changes) override;
    QCoro::Task<NcfOverview> ncfSequences() override;
    // The flag is needed because an empty date alone is ambiguous: empty with expiryChanged true
    // speaks of an expiry that was removed, empty with false of one that was not touched. The
    // maximum may be absent, but the next number must be given.
    QCoro::Task<NcfOverview> saveNcfSequence(NcfType type, bool active, std::optional<QDate> expiresOn,
                                             std::optional<std::int64_t> max, std::int64_t next, bool expiryChanged,
                                             std::optional<QString> prefix = std::nullopt) override;
    QCoro::Task<StaffDirectory> staffDirectory() override;
    QCoro::Task<StaffMember> createStaff(StaffMemberRequest member,
                                         std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<StaffMember> updateStaff(QString staffId, StaffMemberRequest member) override;
    QCoro::Task<StaffReport> staffReport(QString from, QString to) override;
    QCoro::Task<StaffReportDetail> staffReportDetail(QString staffId, QString from, QString to,
                                                     std::optional<QString> cursor) override;
    QCoro::Task<StaffAuditPage> staffAudit(std::optional<QString> cursor, std::optional<QString> staffId) override;
    QCoro::Task<StaffPayout> createPayout(QString staffId, Json body) override;
    QCoro::Task<VoidedPayout> voidPayout(QString payoutId,
                                         std::optional<QString> idempotencyKey = std::nullopt) override;

    // The "proof.attach" route: uploads the file named in the payload, attaches it, deletes the local file.
    QCoro::Task<Json> submitProof(Json payload);

private:
    // Common path for writes on one sale, told apart by the action. The body is optional because a
    // write such as cancelPayment has no request to send, and the key because callers may leave it
    // out.
    QCoro::Task<Sale> keyedSaleWrite(QString saleId, QString action, std::optional<Json> body,
                                     std::optional<QString> key);

    // Not owned. A reference member also means the repository cannot be assigned to another client
    // later.
    ApiClient &client_;
};

}  // namespace ovra
