/*
 * Decides whether the installed app is too old by comparing its version with the minimum the
 * server names. The check waits for the first paint, asks for the configuration once, and treats
 * every failure as no minimum.
 */
#include "core/state/settings/app_version.h"

#include "core/platform/first_paint.h"
#include "core/state/providers.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <cstdint>

namespace ovra {

namespace {

// "2.10.3+45" gives 2, 10, 3 and "1.2" gives 1, 2, 0. In "1.4-beta.2" the middle piece is no
// number, so the result is 1, 0, 2.
std::array<std::int64_t, 3> versionNumbers(const QString &text) {
    QString core = text;
    if (const qsizetype plus = core.indexOf(QLatin1Char('+')); plus >= 0) core = core.left(plus);
    const QStringList pieces = core.split(QLatin1Char('.'));
    std::array<std::int64_t, 3> out{0, 0, 0};
    for (qsizetype i = 0; i < 3 && i < pieces.size(); ++i) {
        bool ok = false;
        const std::int64_t n = pieces[i].toLongLong(&ok, 10);
        out[std::size_t(i)] = ok ? n : 0;
    }
    return out;
}

}  // namespace

bool isVersionBelow(const QString &installed, const QString &minimum) {
    // Arrays compare element by element as numbers, so 1.9.0 is below 1.10.0, which a text
    // comparison would get the wrong way round.
    return versionNumbers(installed) < versionNumbers(minimum);
}

const Cell<QString> appVersionProvider{QStringLiteral("appVersionProvider"), [](Ref &) {
                                           const QString version = QCoreApplication::applicationVersion();
                                           return version.isEmpty() ? QStringLiteral("1.0.0") : version;
                                       }};

const AsyncCell<bool> updateRequiredProvider{
    QStringLiteral("updateRequiredProvider"), [](Ref &ref) -> QCoro::Task<bool> {
        // Watched, not just read, so a changed version runs the check again; it has to happen
        // before the wait, while the Ref is surely mounted.
        const QString installed = ref.watch(appVersionProvider);
        // Asked once the first window has painted: the request, and the network stack it wakes, never delay it.
        co_await first_paint::done();
        if (!ref.mounted()) co_return false;  // rebuilt or disposed meanwhile: this answer is dropped
        const auto client = ref.read(apiClientProvider);
        std::optional<QString> minimum;
        try {
            GetOptions options;
            options.device = false;
            options.pos = false;
            const Json config = co_await client->getMap(QStringLiteral("/config"), options);
            const auto it = config.find("min_supported_version_pos");
            if (it != config.end() && it->is_string()) minimum = QString::fromStdString(it->get<std::string>());
        } catch (...) {
            minimum.reset();  // no answer never blocks the app
        }
        co_return minimum && !minimum->isEmpty() && isVersionBelow(installed, *minimum);
    }};

}  // namespace ovra
