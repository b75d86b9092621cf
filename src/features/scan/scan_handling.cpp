#include "features/scan/scan_handling.h"

#include "core/async/clock.h"
#include "core/audio/pos_sounds.h"
#include "core/hardware/scanner/barcode_check.h"
#include "core/platform/online_state.h"
#include "core/state/scan_cells.h"
#include "core/state/scan_lookup.h"
#include "core/state/session_context.h"
#include "core/ticket/ticket_controller.h"
#include "features/scan/scan_texts.h"
#include "features/scan/unknown_code_sheet.h"
#include "l10n/app_localizations.h"
#include "widgets/overlay/app_toast.h"

#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

namespace ovra {

namespace {
// True exactly while an unknown-code sheet (and the product form opened from it) is on screen.
const StateCell<bool> unknownSheetOpenProvider_{QStringLiteral("unknownSheetOpenProvider"), false};

const QString kCardPrefix = QStringLiteral("card_");
const QString kOvraCardPrefix = QStringLiteral("ovra:card:");

// Sounds go out without waiting; a sound never fails.
void playSound(PosSound sound) {
    (void)PosSounds::play(sound);
}
}  // namespace

// The desktop has no haptic engine: the light, medium and heavy impacts of a scan have no counterpart here.

const Cell<ProductFormOpener> productFormOpenerProvider{
    QStringLiteral("productFormOpenerProvider"),
    [](Ref &) -> ProductFormOpener { return [](QWidget *, ScreenContext, QString) -> QCoro::Task<> { co_return; }; }};

bool looksLikeLoyaltyCard(const QString &code) {
    const QString trimmed = code.trimmed();
    if (trimmed.startsWith(kCardPrefix) || trimmed.startsWith(kOvraCardPrefix)) return true;
    if (trimmed.size() < 16) return false;
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]+$"));
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    return allowed.match(trimmed).hasMatch() && letter.match(trimmed).hasMatch();
}

QString loyaltyTokenOf(const QString &code) {
    const QString trimmed = code.trimmed();
    if (trimmed.startsWith(kOvraCardPrefix)) return trimmed.mid(kOvraCardPrefix.size());
    return trimmed;
}

QCoro::Task<ScanResult> handleScannedCode(QWidget *screen, ScreenContext context, QString code) {
    QPointer<QWidget> guard = screen;

    // A screen that takes the scans over gets the code untouched, and nothing else happens.
    if (const auto intercept = context.read(scanInterceptProvider); intercept && *intercept) {
        (*intercept)(code);
        co_return ScanResult::added;
    }

    const ProductCodeLookup lookup = context.read(productByCodeProvider);
    QCoro::Task<std::optional<ProductMatch>> looking = lookup(code);
    const std::optional<ProductMatch> match = co_await looking;
    const auto ticket = context.read(ticketProvider.notifier());

    // A scanned product goes on the ticket as it is: one unit, no weight asked, no variant chosen, no sold-out
    // question. The ticket is the process's, so the line is added even when the screen closed meanwhile.
    if (match) {
        ticket->addProduct(match->product, match->variant);
        playSound(PosSound::added);
        if (guard) AppToast::of(guard).success(context.texts().tr(scan_texts::productAdded).arg(match->product.name));
        co_return ScanResult::added;
    }

    if (looksLikeLoyaltyCard(code)) {
        ticket->setLoyaltyCard(loyaltyTokenOf(code));
        playSound(PosSound::added);
        if (guard) AppToast::of(guard).success(context.texts().tr(scan_texts::loyaltyAssigned));
        co_return ScanResult::loyalty;
    }

    playSound(PosSound::error);
    // A number with a wrong check digit, or one too long for a part of a code and too short for a whole one, is
    // a misread or what is left of a split scan: no product is offered under it.
    if (looksLikeBrokenRetailCode(code)) {
        if (guard) AppToast::of(guard).error(context.texts().tr(scan_texts::readAgain).arg(code.trimmed()));
        co_return ScanResult::notFound;
    }
    const bool mayCreate =
        canDo(context.read(posContextProvider), QStringLiteral("pos.products")) && context.read(onlineProvider);
    if (!mayCreate) {
        if (guard) AppToast::of(guard).error(context.texts().tr(scan_texts::notInCatalog).arg(code));
        co_return ScanResult::notFound;
    }
    // One offer at a time: a scan while the sheet is open only buzzes.
    if (context.read(unknownSheetOpenProvider_) || !guard) co_return ScanResult::notFound;

    const QString trimmed = code.trimmed();
    Scope &scope = context.scope();
    scope.set(unknownSheetOpenProvider_, true);
    // The offer is over however the sheets end, a failure included.
    struct ScanOfferOpen {
        Scope &scope;
        ~ScanOfferOpen() { scope.set(unknownSheetOpenProvider_, false); }
    } offerOpen{scope};
    QCoro::Task<bool> offering = showUnknownCodeSheet(guard, context, trimmed);
    const bool create = co_await offering;
    if (create && guard) {
        const ProductFormOpener openForm = context.read(productFormOpenerProvider);
        QCoro::Task<> opening = openForm(guard, context, trimmed);
        co_await opening;
    }
    co_return ScanResult::notFound;
}

QCoro::Task<ScanResult> onHidScan(QWidget *screen, ScreenContext context, QString code) {
    context.read(scanMarkerProvider)->mark(code, context.clock().now());
    context.scope().set(scanCountProvider, context.read(scanCountProvider) + 1);
    co_return co_await handleScannedCode(screen, context, std::move(code));
}

}  // namespace ovra
