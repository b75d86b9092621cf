#pragma once

// A signed-in register over the fake staff API and a temporary store, ready to charge tickets through the sale
// service: proofs go to a temporary folder and receipt links to a fixed address.

#include "core/platform/online_state.h"
#include "core/state/sales/sale_service.h"

#include "scope_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace ovra::test {

class SalesFixture : public ScopeFixture {
public:
    static constexpr const char *kReceiptBase = "https://recibos.example";
    // The receipt pages' address the register is configured with.
    [[nodiscard]] virtual const char *receiptBase() const { return kReceiptBase; }

    void SetUp() override {
        qputenv("OVRA_DATA_DIR", dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("OVRA_RECEIPT_BASE_URL", receiptBase());
        ScopeFixture::SetUp();
        if (HasFatalFailure()) return;
        (void)scope->read(posContextProvider);
        (void)scope->read(shiftProvider);
        (void)scope->read(onlineProvider);
        signIn();
        ASSERT_TRUE(settleUntil([&] { return context()->current().has_value(); }));
        api.clearRequests();
    }
    void TearDown() override {
        ScopeFixture::TearDown();
        qunsetenv("OVRA_DATA_DIR");
        qunsetenv("OVRA_RECEIPT_BASE_URL");
    }

    std::shared_ptr<SaleService> sales() { return scope->read(saleServiceProvider); }
    SaleOutcome submit(const SaleSubmission &s) { return test::waitFor(sales()->submit(s)); }

    // The register learns the server cannot be reached (the link itself stays up).
    void loseServer() {
        scope->read(onlineProvider.notifier())->reportUnreachable();
        settle(2);
    }
    Shift openShift(std::int64_t floatMinor = 50000) {
        const Shift shift = test::waitFor(shifts()->open(floatMinor));
        settle(2);
        api.clearRequests();
        return shift;
    }

    static TicketLine freeLine(const QString &key, std::int64_t unitMinor, std::int64_t quantity = 1) {
        return TicketLine{
            .key = key, .name = QStringLiteral("Agua ") + key, .unitPriceMinor = unitMinor, .quantity = quantity};
    }
    static PosTotals totalsOf(const TicketState &ticket) {
        PosTotalsInput input;
        input.taxRate = 18;
        for (const auto &l : ticket.lines)
            input.lines.push_back(
                PosLineInput{.key = l.key, .unitPriceMinor = l.unitPriceMinor, .quantity = l.quantity});
        return computePosTotals(input);
    }
    static PaymentDraft cash(std::int64_t amountMinor, std::optional<std::int64_t> received = std::nullopt) {
        return PaymentDraft{.method = PayMethod::cash, .amountMinor = amountMinor, .cashReceivedMinor = received};
    }
    static PaymentDraft transfer(std::int64_t amountMinor, std::optional<ProofFile> proof = std::nullopt) {
        return PaymentDraft{.proof = std::move(proof), .method = PayMethod::transfer, .amountMinor = amountMinor};
    }
    static ProofFile jpeg(const char *bytes = "JPEGDATA") {
        return ProofFile{.bytes = QByteArray(bytes), .mime = QStringLiteral("image/jpeg"), .name = "p.jpg"};
    }

    // A one-line ticket of `totalMinor` paid as `payments` (one cash payment of the total when none are given).
    static SaleSubmission saleOf(const QString &id, std::int64_t totalMinor, std::vector<PaymentDraft> payments = {}) {
        SaleSubmission s;
        s.clientSaleId = id;
        s.receiptToken = QStringLiteral("tok") + id;
        s.ticket = TicketState::empty().copyWith({.lines = std::vector<TicketLine>{freeLine("l1", totalMinor)}});
        s.totals = totalsOf(s.ticket);
        if (payments.empty()) payments.push_back(cash(totalMinor));
        s.plan = ChargePlan{.dueMinor = totalMinor, .payments = std::move(payments)};
        return s;
    }

    // The writes the server received whose path starts with `prefix`.
    [[nodiscard]] std::vector<FakeRequest> posts(const QString &path) const {
        std::vector<FakeRequest> out;
        for (const auto &r : api.requests())
            if (r.method == QLatin1String("POST") && r.path == path) out.push_back(r);
        return out;
    }
};

}  // namespace ovra::test
