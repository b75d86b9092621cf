#pragma once

// The arguments a page takes from the page that pushes it, for the routes several areas open. The pusher hands one
// over as the navigation's extra; the route's page reads it back.

#include <QString>

#include <functional>

namespace ovra {

// The result of "/scan/card": what the opening page runs with the code read. Closing the page without a code runs
// nothing.
struct ScanCardReturn {
    std::function<void(const QString &code)> onCode;
};

}  // namespace ovra
