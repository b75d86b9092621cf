#include "core/sync/reachability.h"

#include <exception>

namespace ovra {

QCoro::Task<bool> serverAnswers(std::shared_ptr<ApiClient> client) {
    GetOptions options;
    options.device = false;
    options.pos = false;
    const QString path = QStringLiteral("/config");
    try {
        (void)co_await client->getMap(path, options);
    } catch (const ApiException &e) {
        // Status 0: nothing came back (or nothing could be sent).
        co_return e.status() != 0;
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

}  // namespace ovra
