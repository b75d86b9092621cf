/*
 * Keeps one page factory per route and one shell factory, filled by add and setShell and run anew
 * on each make or makeShell.
 */
#include "widgets/navigation/screen_registry.h"

#include <stdexcept>

namespace ovra {

void ScreenRegistry::add(RouteId route, PageFactory factory) {
    // Checked first, because emplace would silently keep the old factory and drop the new one.
    if (pages_.contains(route))
        throw std::logic_error("Two pages registered for the route " + routeDef(route).pattern.toStdString());
    pages_.emplace(route, std::move(factory));
}

void ScreenRegistry::setShell(ShellFactory factory) {
    if (shell_) throw std::logic_error("Two shells registered");
    shell_ = std::move(factory);
}

QWidget *ScreenRegistry::make(const PageRequest &request) const {
    const auto it = pages_.find(request.match.route->id);
    return it == pages_.end() ? nullptr : it->second(request);
}

QWidget *ScreenRegistry::makeShell(const ScreenContext &context) const {
    // Calling an empty std::function would throw std::bad_function_call.
    return shell_ ? shell_(context) : nullptr;
}

}  // namespace ovra
