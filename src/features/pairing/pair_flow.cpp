#include "features/pairing/pair_flow.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/state/providers.h"
#include "features/pairing/pairing_code.h"
#include "features/pairing/pairing_texts.h"
#include "l10n/app_localizations.h"

namespace ovra {
using namespace Qt::StringLiterals;

const NotifierCell<PairCelebrationNotifier> pairCelebrationProvider{u"pairCelebrationProvider"_s};

PairingSink PairingSink::from(Ref &ref) {
    return PairingSink{.auth = ref.read(authProvider.notifier()),
                       .celebration = ref.read(pairCelebrationProvider.notifier())};
}

QCoro::Task<> completePairing(PairingSink sink, PairResult result, bool celebrate) {
    // The celebration comes first, so that the router keeps the new roster phase on the pairing pages. A page
    // that is gone gets no success page: the router follows the phase straight to the roster.
    if (celebrate) sink.celebration->celebrate(PairCelebration{result.businessName, result.registerName});
    try {
        QCoro::Task<> adopting = sink.auth->controller().adopt(std::move(result));
        co_await std::move(adopting);
    } catch (...) {
        if (celebrate) sink.celebration->clear();
        throw;
    }
}

std::optional<QString> pairingFailureText(const std::exception_ptr &error, const AppLocalizations &l10n) {
    if (failureAs<NotAPairingCode>(error)) return l10n.tr(pairing_texts::incompleteCode);
    return std::nullopt;
}

void CodePairing::setCode(const QString &typed) {
    CodePairingState next = state();
    next.code = sanitizePairingInput(typed);
    if (next.code != state().code) next.error.reset();
    setState(std::move(next));
}

void CodePairing::setBusy(bool busy) {
    CodePairingState next = state();
    next.busy = busy;
    if (busy) next.error.reset();
    setState(std::move(next));
}

void CodePairing::setError(const QString &message) {
    CodePairingState next = state();
    next.error = message;
    setState(std::move(next));
}

bool CodePairing::complete() const {
    return isPairingCode(state().code);
}

QCoro::Task<> CodePairing::redeem() {
    auto self = std::static_pointer_cast<CodePairing>(shared_from_this());
    const QString code = normalizePairingCode(state().code);
    if (!isPairingCode(code)) throw NotAPairingCode();
    // Everything the reply needs is taken now: the page (and with it this flow) may be gone when it arrives.
    const std::shared_ptr<PosRepository> repository = ref().read(repositoryProvider);
    PairingSink sink = PairingSink::from(ref());
    QCoro::Task<PairResult> pairing = repository->pair(code, std::nullopt);
    PairResult result = co_await std::move(pairing);
    QCoro::Task<> completing = completePairing(std::move(sink), std::move(result), self->mounted());
    co_await std::move(completing);
}

const Family<QString, NotifierCell<CodePairing>> codePairingProvider{
    u"codePairingProvider"_s, [](Ref &, const QString &) { return std::make_shared<CodePairing>(); },
    Life::AutoDispose};

}  // namespace ovra
