#include "app/hosted_auth.h"

#include <QDebug>

namespace ovra {
namespace {
bool available = false;
}

QCoro::Task<bool> startHostedAuth(AppConfig config, HostedAuthInit init) {
    if (!config.hasHostedAuth() || !init) co_return false;
    try {
        co_await init(config);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Owner sign-in unavailable: " + QString::fromUtf8(e.what());
        co_return false;
    } catch (...) {
        qWarning().noquote() << "Owner sign-in unavailable: unknown error";
        co_return false;
    }
    co_return true;
}

bool ownerSignInAvailable() {
    return available;
}

void setOwnerSignInAvailable(bool value) {
    available = value;
}

}  // namespace ovra
