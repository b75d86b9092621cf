#include "widgets/overlay/run_action.h"

#include "core/api/api_error.h"
#include "widgets/navigation/localizations.h"
#include "widgets/overlay/app_toast.h"

namespace ovra::detail {

void showActionFailure(QWidget *screen, std::exception_ptr failure) {
    AppToast::of(screen).error(describeError(failure, localizationsOf(screen)));
}

}  // namespace ovra::detail
