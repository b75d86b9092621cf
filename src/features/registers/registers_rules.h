#pragma once

// The registers screen's small rules: the name suggested for a new register, when a typed name counts as a
// rename, and how the pairing screen writes its code and its countdown.

#include "core/models/team.h"

#include <QString>

#include <chrono>
#include <vector>

namespace ovra {

class AppLocalizations;

// "Register <n>" ("Caja <n>"): n starts at the number of registers + 1 and skips the names already taken, exactly
// as written in the current language.
[[nodiscard]] QString nextRegisterName(const std::vector<RegisterEntry> &registers, const AppLocalizations &l10n);

// A rename: the trimmed text is not empty and differs from the current name (case counts).
[[nodiscard]] bool isRename(const QString &typed, const QString &current);

// An 8-character code as "ABCD 1234"; any other as it came.
[[nodiscard]] QString groupedCode(const QString &code);

// The time left as m:ss ("10:00", "1:05", "0:09"); nothing left or less reads 0:00.
[[nodiscard]] QString countdownText(std::chrono::milliseconds remaining);

}  // namespace ovra
