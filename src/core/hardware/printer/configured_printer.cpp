/*
 * Turns each print request into bytes and sends them through the transport that the current
 * printer configuration gives. A print method checks the session, captures what its document needs
 * in a function of the paper size, and passes that to send_, which reads the configuration, builds
 * the bytes and awaits the transport. Every operation holds the shared Core itself, so destroying
 * the service leaves a suspended print its state. Disposal of the cell only clears the alive flag,
 * which must be tested before anything is read through the Ref.
 */
#include "core/hardware/printer/configured_printer.h"

#include "core/hardware/printer/escpos_receipt.h"
#include "core/hardware/printer/receipt_data.h"
#include "core/state/preferences.h"
#include "core/state/session_context.h"
#include "l10n/app_localizations.h"

namespace ovra {

// What every operation needs, shared with the operations still running, so that they may finish safely after
// the service or its scope has gone (they then end in failed).
struct ConfiguredPrinterService::Core {
    // Borrowed, not owned. config(), context() and labels() all go through it, so their callers
    // test alive first.
    Ref *ref = nullptr;
    bool alive = true;  // false once the service's cell was disposed: the Ref may no longer be used
    // Kept here so that successive prints share it, and so that a load awaited by printSale still
    // has its cache after the service is destroyed.
    ReceiptLogoCache logoCache;
    TransportFor transportFor;
    std::function<QLocale()> systemLocale;

    [[nodiscard]] PrinterConfig config() const { return ref->read(printerConfigProvider); }

    // The session value may be absent, or present without a context; both come back as nullopt, so
    // callers have one case to test.
    [[nodiscard]] std::optional<PosContext> context() const {
        const PosContextValue value = ref->read(posContextProvider);
        return value.value() ? *value.value() : std::nullopt;
    }

    // The app's language when one is chosen, else the system's; Spanish for any language but these two.
    [[nodiscard]] ReceiptLabels labels() const {
        const std::optional<AppLocale> chosen = ref->read(localeProvider);
        QString code = chosen ? chosen->languageCode : QLocale::languageToCode(systemLocale().language());
        // Only the part before a "_" or "-" counts, in lower case: "en-US" becomes "en", while
        // "fr" is neither of the two and ends as "es".
        code = code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
        if (code != QLatin1String("en") && code != QLatin1String("es")) code = QStringLiteral("es");
        return receiptLabelsOf(*lookupAppLocalizations(code));
    }
};

// Static, with the Core passed by value, so the coroutine never touches the service. A disposed
// cell or an exception gives failed, a configuration without a transport gives notConfigured, and
// a transport task that ends normally gives ok.
QCoro::Task<PrintOutcome> ConfiguredPrinterService::send_(std::shared_ptr<Core> core,
                                                          std::function<QByteArray(PaperSize)> build) {
    std::shared_ptr<ReceiptPrinter> transport;
    QByteArray bytes;
    QCoro::Task<> printing;
    bool sent = false;
    // printSale may have waited for its logo while the scope went away, so the flag is tested
    // again before the Ref is read.
    if (!core->alive) co_return PrintOutcome::failed;
    try {
        // Read once, so that the transport and the paper size belong to the same configuration
        // even if it changes during the print.
        const PrinterConfig config = core->config();
        transport = core->transportFor(config);
        if (transport) bytes = build(config.paperSize());
    } catch (...) {
        co_return PrintOutcome::failed;
    }
    if (!transport) co_return PrintOutcome::notConfigured;
    printing = transport->printBytes(std::move(bytes));
    try {
        co_await printing;
        // Reached only when the await returns normally; an exception from the transport's task
        // surfaces at the await and lands in the handler.
        sent = true;
    } catch (...) {
        sent = false;
    }
    co_return sent ? PrintOutcome::ok : PrintOutcome::failed;
}

ConfiguredPrinterService::ConfiguredPrinterService(Ref &ref, Options options) : core_(std::make_shared<Core>()) {
    core_->ref = &ref;
    core_->logoCache = ReceiptLogoCache(std::move(options.fetchLogo));
    core_->transportFor = std::move(options.transportFor);
    if (!core_->transportFor) {
        // Captures the Ref and not the Core: a function stored in the Core that owned the Core
        // would form a cycle and never be freed. send_ calls it only after testing alive, while
        // the pointer is still valid.
        core_->transportFor = [ref = &ref](const PrinterConfig &config) {
            // The Bluetooth link is only made for a Bluetooth printer.
            const auto bluetooth = config.configured() && config.kind == PrinterKind::bluetooth
                                       ? ref->read(bluetoothPrinterLinkProvider)
                                       : nullptr;
            return config.transport(bluetooth);
        };
    }
    core_->systemLocale = options.systemLocale ? std::move(options.systemLocale) : [] { return QLocale::system(); };
    // A weak pointer, so the callback held for disposal doesn't keep the Core alive. If the Core
    // has already gone, there is nothing left to mark.
    ref.onDispose([weak = std::weak_ptr<Core>(core_)] {
        if (auto core = weak.lock()) core->alive = false;
    });
}

bool ConfiguredPrinterService::configured() const {
    // The order matters: after disposal the answer is false without a read through the Ref.
    return core_->alive && core_->config().configured();
}

QCoro::Task<PrintOutcome> ConfiguredPrinterService::printSale(Sale sale) {
    // The body uses this local reference after each suspension, because the service itself may be
    // gone by then.
    const auto core = core_;
    std::optional<ReceiptData> data;
    std::optional<QString> logoUrl;
    // Replaced by the configured width whenever a logo is loaded, and otherwise unused.
    int paperMm = 80;
    QCoro::Task<std::optional<QImage>> loadingLogo;
    std::function<QByteArray(PaperSize)> build;
    QCoro::Task<PrintOutcome> sending;
    try {
        const auto context = core->alive ? core->context() : std::nullopt;
        // The session is checked before the printer, so without a session the outcome is failed
        // even when no printer is configured.
        if (!context) co_return PrintOutcome::failed;
        // Refers into the local context, which ends with this block; the receipt data therefore
        // copies what it takes from it.
        const Bootstrap &start = context->bootstrap;
        data = ReceiptData{.business = start.business,
                           .sale = std::move(sale),
                           .labels = core->labels(),
                           .header = start.settings.receiptHeader,
                           .footer = start.settings.receiptFooter,
                           .logo = std::nullopt};
        if (start.settings.showLogoOnReceipt) {
            // Having a value is what makes the logo step below run, so the setting alone decides
            // it, even for a business without a URL.
            logoUrl = start.business.logoUrl.value_or(QString());
            paperMm = paperMmOf(core->config().paperSize());
        }
    } catch (...) {
        co_return PrintOutcome::failed;
    }
    if (logoUrl) {
        loadingLogo = core->logoCache.load(logoUrl, paperMm);
        data->logo = co_await loadingLogo;
    }
    // The paper size stays a parameter because send_ chooses it from the configuration it reads at
    // sending time.
    build = [data = std::move(*data)](PaperSize paper) { return buildReceipt(data, paper); };
    sending = send_(core, std::move(build));
    co_return co_await sending;
}

// Refunds carry no header, footer or logo, so unlike printSale there is no wait between reading
// the session and calling send_.
QCoro::Task<PrintOutcome> ConfiguredPrinterService::printRefund(Sale sale, std::int64_t refundMinor) {
    const auto core = core_;
    std::function<QByteArray(PaperSize)> build;
    QCoro::Task<PrintOutcome> sending;
    try {
        const auto context = core->alive ? core->context() : std::nullopt;
        if (!context) co_return PrintOutcome::failed;
        build = [data = ReceiptData{.business = context->bootstrap.business,
                                    .sale = std::move(sale),
                                    .labels = core->labels(),
                                    .header = std::nullopt,
                                    .footer = std::nullopt,
                                    .logo = std::nullopt},
                 refundMinor](PaperSize paper) { return buildRefundReceipt(data, refundMinor, paper); };
    } catch (...) {
        co_return PrintOutcome::failed;
    }
    sending = send_(core, std::move(build));
    co_return co_await sending;
}

QCoro::Task<PrintOutcome> ConfiguredPrinterService::printCreditPayment(
    std::shared_ptr<const CreditPaymentReceipt> receipt) {
    const auto core = core_;
    std::function<QByteArray(PaperSize)> build;
    QCoro::Task<PrintOutcome> sending;
    try {
        const auto context = core->alive ? core->context() : std::nullopt;
        // The receipt pointer is tested here because the capture below already dereferences it for
        // the payment method.
        if (!context || !receipt) co_return PrintOutcome::failed;
        const ReceiptLabels labels = core->labels();
        // Capturing the shared pointer keeps the receipt alive until the bytes are built; the
        // business and labels are copied for the same reason.
        build = [receipt, business = context->bootstrap.business, labels,
                 method = methodLabel(receipt->method, labels)](PaperSize paper) {
            return buildCreditPaymentReceipt(receipt->amountMinor, receipt->paidAt, receipt->newBalanceMinor, business,
                                             receipt->receivedMinor, receipt->changeMinor, receipt->customerName,
                                             labels, method, paper);
        };
    } catch (...) {
        co_return PrintOutcome::failed;
    }
    sending = send_(core, std::move(build));
    co_return co_await sending;
}

QCoro::Task<PrintOutcome> ConfiguredPrinterService::printShiftReport(Shift shift, ShiftSummary summary, bool closing) {
    const auto core = core_;
    std::function<QByteArray(PaperSize)> build;
    QCoro::Task<PrintOutcome> sending;
    try {
        const auto context = core->alive ? core->context() : std::nullopt;
        if (!context) co_return PrintOutcome::failed;
        // The staff name is that of the session's employee at the time of printing; it is not
        // taken from the shift.
        build = [business = context->bootstrap.business, staff = context->employeeName, labels = core->labels(),
                 shift = std::move(shift), summary = std::move(summary), closing](PaperSize paper) {
            return buildShiftReport(business, staff, labels, shift, paper, summary, closing);
        };
    } catch (...) {
        co_return PrintOutcome::failed;
    }
    sending = send_(core, std::move(build));
    co_return co_await sending;
}

// Needs no session, only a live cell and the configuration, so the drawer can be opened when
// context() would be empty.
QCoro::Task<PrintOutcome> ConfiguredPrinterService::openDrawer() {
    const auto core = core_;
    std::function<QByteArray(PaperSize)> build = [](PaperSize paper) { return drawerBytes(paper); };
    QCoro::Task<PrintOutcome> sending;
    try {
        if (!core->alive) co_return PrintOutcome::failed;
        const PrinterConfig config = core->config();
        // A printer without a drawer has nothing to open; without a printer the send says so.
        if (!config.hasDrawer && config.configured()) co_return PrintOutcome::ok;
    } catch (...) {
        co_return PrintOutcome::failed;
    }
    sending = send_(core, std::move(build));
    co_return co_await sending;
}

std::shared_ptr<PrinterService> makeConfiguredPrinterService(Ref &ref) {
    // Passes no options, so the constructor's defaults for the transport and the system language
    // apply.
    return std::make_shared<ConfiguredPrinterService>(ref);
}

}  // namespace ovra
