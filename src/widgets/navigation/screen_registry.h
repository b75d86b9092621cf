#pragma once

// The pages of every feature, by route. Each feature area registers its own pages in one function named in its
// CMakeLists.txt (ovra_add_area(... SCREENS registerRosterScreens)); the build gathers those functions and the
// app calls them all on one registry. A new page therefore touches its own feature folder and, for a new
// location, the route table in core/router, and nothing else.
//
//   void registerRosterScreens(ScreenRegistry &screens) {
//       screens.add(RouteId::roster, [](const PageRequest &request) { return new RosterPage(request.context); });
//   }
//
// The redirect rules stay in core/router, plain functions: the registry only builds pages.

#include "core/router/routes.h"
#include "widgets/navigation/screen_context.h"

#include <any>
#include <functional>
#include <map>

class QWidget;

namespace ovra {

// What a page is built from: the context every page gets, the route matched (path parameters and query) and the
// navigation's in-memory extra.
struct PageRequest {
    const ScreenContext &context;
    const RouteMatch &match;
    const std::any &extra;

    // The extra as a T, when it is one.
    template <typename T>
    [[nodiscard]] const T *extraAs() const {
        return std::any_cast<T>(&extra);
    }
};

using PageFactory = std::function<QWidget *(const PageRequest &request)>;

// The frame around the shell sections: it shows one section page at a time and follows the location.
class SectionHost {
public:
    virtual ~SectionHost() = default;
    // Shows `page` (taking it, and dropping the section shown before) for `location`.
    virtual void setSection(QWidget *page, const QString &location) = 0;
};
using ShellFactory = std::function<QWidget *(const ScreenContext &context)>;

class ScreenRegistry final {
public:
    // The page of `route`. Registering a route twice is a programming error (std::logic_error).
    void add(RouteId route, PageFactory factory);
    // The frame of the shell sections (a QWidget that is a SectionHost); one for the whole app.
    void setShell(ShellFactory factory);

    [[nodiscard]] bool has(RouteId route) const { return pages_.contains(route); }
    // The page for the request's route, or nullptr when no feature registered one.
    [[nodiscard]] QWidget *make(const PageRequest &request) const;
    // A new shell frame, or nullptr without one.
    [[nodiscard]] QWidget *makeShell(const ScreenContext &context) const;

private:
    std::map<RouteId, PageFactory> pages_;
    ShellFactory shell_;
};

}  // namespace ovra
