/*
 * Turns the dialog's signals into one awaited answer: three connections hold copies of the same
 * shared result, and whichever completes it first decides.
 */
#include "widgets/navigation/file_choice.h"

#include "widgets/navigation/overlay_result.h"

#include <QFileDialog>

namespace ovra {

QCoro::Task<std::optional<QString>> chooseExistingFile(QWidget *parent, QString nameFilter) {
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter);
    const OverlayResult<QString> result;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [result](const QString &f) { result.complete(f); });
    // A chosen path stands only because fileSelected completes the result before this does.
    QObject::connect(dialog, &QDialog::finished, dialog, [result] { result.complete(std::nullopt); });
    // Covers a dialog deleted along with its parent before finishing; without it the awaiting
    // coroutine would never resume.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    co_return co_await result;
}

}  // namespace ovra
