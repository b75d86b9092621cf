// The stock answer of a large shop read from its body as the register reads it (readStockAnswer), beside parsing the
// same body into JSON values alone (Json::parse), measured in the same run. The answer is shaped as the demo server
// shapes it: every product's level, its id, no variant, a whole number.
// Usage: bench_stock_answer [items] [rounds]   (default 100000 items, 5 rounds; best round printed)
// Its instruction count is repeatable on a loaded machine: valgrind --tool=callgrind bench_stock_answer 100000 1

#include "core/data/catalog_answer.h"
#include "core/models/json.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace ovra;

namespace {

QByteArray stockAnswer(int items) {
    std::string body = R"({"data":{"items":[)";
    body.reserve(static_cast<std::size_t>(items) * 64 + 64);
    for (int i = 0; i < items; ++i) {
        if (i > 0) body += ',';
        body += R"({"product_id":"bench_p)" + std::to_string(i) + R"(","variant_id":null,"stock":)" +
                std::to_string((i * 7) % 500) + '}';
    }
    body += R"(]}})";
    return QByteArray(body.data(), static_cast<qsizetype>(body.size()));
}

}  // namespace

int main(int argc, char **argv) {
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100'000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QByteArray answer = stockAnswer(items);
    double best = 1e300;
    double bestParse = 1e300;
    std::size_t read = 0;
    for (int r = 0; r < rounds; ++r) {
        QByteArray body = answer;
        body.detach();
        QElapsedTimer timer;
        timer.start();
        const auto levels = readStockAnswer(200, body);
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        read = levels ? levels->size() : 0;

        timer.restart();
        const Json whole = Json::parse(answer.constData(), answer.constData() + answer.size());
        bestParse = std::min(bestParse, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("stock answer of %d items (%lld bytes): read %zu levels\n", items,
                static_cast<long long>(answer.size()), read);
    std::printf("  readStockAnswer   %8.2f ms (best of %d)\n", best, rounds);
    std::printf("  Json::parse alone %8.2f ms (baseline)\n", bestParse);
    return read == static_cast<std::size_t>(items) ? 0 : 1;
}
