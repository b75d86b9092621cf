#pragma once

// Reads a caught failure as the type it may be, without rethrowing it by hand to find out:
//
//   if (const auto *api = failureAs<ApiException>(error); api && api->code() == u"PIN_LOCKED"_s) ...

#include <exception>

namespace ovra {

// The failure as `E` when it is one (or derives from it), else null; valid while `error` is held.
template <typename E>
[[nodiscard]] const E *failureAs(const std::exception_ptr &error) {
    if (!error) return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return &e;
    } catch (...) {
    }
    return nullptr;
}

}  // namespace ovra
