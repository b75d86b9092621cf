/*
 * Answers a page's common needs from the scope, router and navigator it was built with.
 */
#include "widgets/navigation/screen_context.h"

#include "core/router/router_nav.h"
#include "core/state/sync_links.h"
#include "widgets/navigation/root_navigator.h"

namespace ovra {

Clock &ScreenContext::clock() const {
    return *scope_->read(clockProvider);
}

const AppLocalizations &ScreenContext::texts() const {
    return navigator_->localizations();
}

int ScreenContext::nextOpening() {
    static int openings = 0;  // the UI thread's only
    // The first opening gets 1, the next 2; openFlow makes the number the family's key, so
    // openings share no flow.
    return ++openings;
}

void ScreenContext::back(const QString &fallback) const {
    if (nav_->canPop())
        nav_->pop();
    else
        nav_->go(fallback);
}

}  // namespace ovra
