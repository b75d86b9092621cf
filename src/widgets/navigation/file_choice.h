#pragma once

// Choosing one existing file through the system's file dialog, without a nested event loop.
//
//   QCoro::Task<std::optional<QString>> choosing = chooseExistingFile(over, u"(*.png *.jpg)"_s);
//   const std::optional<QString> path = co_await std::move(choosing);

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace ovra {

// Where a picture is taken from: the camera or a file the person picks.
enum class PhotoSource { camera, gallery };

// Opens the non-blocking dialog over `parent` (none: a window of its own) for one existing file that matches
// `nameFilter`; the chosen path, or none when the dialog is closed, cancelled or lost any way.
QCoro::Task<std::optional<QString>> chooseExistingFile(QWidget *parent, QString nameFilter);

}  // namespace ovra
