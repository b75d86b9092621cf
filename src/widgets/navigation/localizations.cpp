/*
 * Finds the nearest root navigator at or above the widget and hands out its texts.
 */
#include "widgets/navigation/localizations.h"

#include "widgets/navigation/root_navigator.h"

#include <stdexcept>

namespace ovra {

const AppLocalizations &localizationsOf(const QWidget *widget) {
    RootNavigator *navigator = RootNavigator::of(widget);
    if (!navigator)
        throw std::logic_error("localizationsOf: the widget lies under no root navigator, so no texts are in force");
    // Don't keep the reference: a later setLocalizations may free these texts.
    return navigator->localizations();
}

}  // namespace ovra
