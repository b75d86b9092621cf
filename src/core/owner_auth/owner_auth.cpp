/*
 * Puts the hosted authentication client behind the owner sign-in interface: calls go to the
 * client, and its answers come back as a token string, an exception or a signal. The session stays
 * in the client and no copy of the token is kept here. Until the client reports ready, requesting
 * or checking a code throws StateError, while reading the token gives nothing and signing out does
 * nothing.
 */
#include "core/owner_auth/owner_auth.h"

#include "core/state/providers.h"
#include "core/state/shift_controller.h"

#include <QDebug>

namespace ovra {
using namespace Qt::StringLiterals;

// The codes must match exactly. The message is a fallback for answers with another code or none,
// so an empty code with "Signups not allowed for otp" still gives true.
bool isNoAccountError(const QString &code, const QString &message) {
    if (code == u"otp_disabled"_s || code == u"user_not_found"_s) return true;
    const QString lower = message.toLower();
    return lower.contains(u"signups not allowed"_s) || lower.contains(u"user not found"_s);
}

SupabaseOwnerAuth::SupabaseOwnerAuth(AppConfig config, std::shared_ptr<HostedAuthClient> client, QObject *parent)
    : OwnerAuth(parent), config_(std::move(config)), client_(std::move(client)) {
    // With no client nothing is connected, so neither signal fires; the methods below test client_
    // again.
    if (!client_) return;
    // tokenRefreshed is left unconnected on purpose of the contract that tokens reports new
    // sign-ins only.
    connect(client_.get(), &HostedAuthClient::signedIn, this, [this](const QString &token) {
        if (!token.isEmpty()) emit tokens(token);
    });
    // The signal's bool is dropped, so a listener has to ask available() again.
    connect(client_.get(), &HostedAuthClient::readyChanged, this, &OwnerAuth::availableChanged);
}

HostedAuthClient *SupabaseOwnerAuth::auth_() const {
    return client_ && client_->ready() ? client_.get() : nullptr;
}

QCoro::Task<> SupabaseOwnerAuth::sendCode(QString email) {
    // This copy lives in the coroutine frame and keeps the client alive over the co_await, even if
    // this object is destroyed meanwhile.
    const std::shared_ptr<HostedAuthClient> client = client_;
    if (!client || !client->ready()) throw StateError("Owner sign-in is not available");
    try {
        // No redirect address: the register takes the code typed from the e-mail, and the service's own
        // site address serves the link.
        co_await client->signInWithOtp(email, /*createUser=*/false);
    } catch (const HostedAuthException &e) {
        // Only a refusal is translated. A request that got no answer raises another type and
        // passes this handler by.
        if (isNoAccountError(e.code(), e.message())) throw NoOvraAccountException();
        throw;
    }
}

QCoro::Task<QString> SupabaseOwnerAuth::verifyCode(QString email, QString code) {
    const std::shared_ptr<HostedAuthClient> client = client_;
    if (!client || !client->ready()) throw StateError("Owner sign-in is not available");
    const auto session = co_await client->verifyEmailOtp(email, code);
    // A missing session and an empty token fail alike, so a caller never receives an empty string.
    if (!session || session->accessToken.isEmpty()) throw StateError("No session");
    co_return session->accessToken;
}

std::optional<QString> SupabaseOwnerAuth::currentToken() const {
    const HostedAuthClient *client = auth_();
    if (!client) return std::nullopt;
    const auto session = client->currentSession();
    if (!session || session->accessToken.isEmpty()) return std::nullopt;
    return session->accessToken;
}

QCoro::Task<> SupabaseOwnerAuth::signOutLocal() {
    const std::shared_ptr<HostedAuthClient> client = client_;
    if (!client || !client->ready()) co_return;
    try {
        co_await client->signOut();
    } catch (const std::exception &e) {
        // The error ends here, because callers detach this task and have no place to catch it.
        qWarning().noquote() << u"Local sign-out failed: "_s + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << u"Local sign-out failed: unknown error"_s;
    }
}

std::shared_ptr<HostedAuthClient> makeHostedAuthClient(const AppConfig &config, std::shared_ptr<SecretStore> store) {
    if (!config.hasHostedAuth()) return nullptr;
    return std::make_shared<HostedAuthClient>(
        HostedAuthOptions{.url = config.authUrl, .apiKey = config.authClientKey, .store = std::move(store)});
}

const Cell<std::shared_ptr<HostedAuthClient>> hostedAuthClientProvider{
    u"hostedAuthClientProvider"_s, [](Ref &) { return std::shared_ptr<HostedAuthClient>(); }};

const Cell<std::shared_ptr<OwnerAuth>> ownerAuthProvider{
    u"ownerAuthProvider"_s, [](Ref &ref) -> std::shared_ptr<OwnerAuth> {
        // A null client still gives an OwnerAuth object, which readers test with available() and
        // not for null.
        return std::make_shared<SupabaseOwnerAuth>(ref.watch(appConfigProvider), ref.watch(hostedAuthClientProvider));
    }};

}  // namespace ovra
