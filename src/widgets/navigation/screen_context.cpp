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

void ScreenContext::back(const QString &fallback) const {
    if (nav_->canPop())
        nav_->pop();
    else
        nav_->go(fallback);
}

}  // namespace ovra
