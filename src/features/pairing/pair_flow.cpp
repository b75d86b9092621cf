#include "features/pairing/pair_flow.h"

#include "core/api/api_error.h"
#include "core/router/router_nav.h"
#include "core/state/providers.h"
#include "features/pairing/pairing_code.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/root_navigator.h"

#include <QDebug>

namespace ovra {
using namespace Qt::StringLiterals;

const StateCell<std::optional<PairCelebration>> pairCelebrationProvider{u"pairCelebrationProvider"_s,
                                                                        std::optional<PairCelebration>()};

const AppLocalizations &PairView::l10n() const {
    if (const RootNavigator *navigator = widget ? RootNavigator::of(widget) : nullptr)
        return navigator->localizations();
    static const auto english = lookupAppLocalizations(u"en"_s);
    return *english;
}

QCoro::Task<> completePairing(PairView view, Scope &scope, PairResult result) {
    // The celebration comes first, so that the router keeps the new roster phase on the pairing pages. A
    // screen that is gone gets no success page: the router follows the phase straight to the roster.
    const bool celebrate = view.shown();
    if (celebrate)
        scope.set(pairCelebrationProvider, std::optional(PairCelebration{result.businessName, result.registerName}));
    // The sign-in controller belongs to the root scope and outlives every screen: what it stores is kept
    // whatever happens to the screen meanwhile.
    const std::shared_ptr<AuthNotifier> auth = scope.read(authProvider.notifier());
    try {
        QCoro::Task<> adopting = auth->controller().adopt(std::move(result));
        co_await std::move(adopting);
    } catch (...) {
        if (celebrate) scope.set(pairCelebrationProvider, std::optional<PairCelebration>());
        throw;
    }
    if (view.shown() && view.nav) view.nav->go(u"/pair/done"_s);
}

QCoro::Task<std::optional<QString>> redeemPairingCode(PairView view, Scope &scope, QString input) {
    const QString code = normalizePairingCode(input);
    if (!isPairingCode(code))
        co_return view.l10n().pick(u"Type the 8 characters of the code."_s, u"Escribe los 8 caracteres del código."_s);
    const std::shared_ptr<PosRepository> repository = scope.read(repositoryProvider);
    std::exception_ptr failure;
    try {
        QCoro::Task<PairResult> pairing = repository->pair(code, std::nullopt);
        PairResult result = co_await std::move(pairing);
        QCoro::Task<> completing = completePairing(view, scope, std::move(result));
        co_await std::move(completing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return std::nullopt;
    // Every failure ends here with a sentence, a malformed reply included: the page clears its busy state and
    // shows it. Only an API error has its own text; anything else gets the generic one.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &) {
    } catch (const std::exception &error) {
        qWarning().noquote() << "Pairing failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << "Pairing failed with an unknown error";
    }
    co_return describeError(failure, view.l10n());
}

}  // namespace ovra
