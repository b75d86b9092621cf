/*
 * Finds the sentence a user reads when an action fails, logging what is not an API answer on the
 * way, and shows such a sentence as an error toast.
 */
#include "widgets/overlay/run_action.h"

#include "core/api/api_error.h"
#include "widgets/navigation/localizations.h"
#include "widgets/overlay/app_toast.h"

#include <QDebug>

namespace ovra::detail {

QString actionFailureText(QWidget *screen, const std::exception_ptr &failure, const ActionOptions &options) {
    const AppLocalizations &texts = localizationsOf(screen);
    try {
        // Rethrowing is how the stored exception's type is found out, so failure must not be null.
        // ApiException has to be caught before std::exception to stay out of the log.
        std::rethrow_exception(failure);
    } catch (const ApiException &) {
    } catch (const std::exception &error) {
        // Not one of the API's answers: worth a line in the log beside the generic sentence.
        qWarning().noquote() << "Action failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << "Action failed with an unknown error";
    }
    if (options.describe)
        if (auto own = options.describe(failure, texts)) return *own;
    return describeError(failure, texts);
}

void showActionFailure(QWidget *screen, const QString &message) {
    AppToast::of(screen).error(message);
}

}  // namespace ovra::detail
