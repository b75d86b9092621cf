#pragma once

// The plain rules of the account pairing page: which e-mail it sends, how the resend countdown reads, what a
// register row and the pairing button say, and the device name sent with the pairing.

#include "core/models/staff.h"
#include "features/pairing/pair_choice.h"

#include <QString>

namespace ovra {

class AppLocalizations;

// Seconds before "Resend code" is offered after a code was sent.
inline constexpr int kResendSeconds = 60;
// Digits of the e-mailed code.
inline constexpr int kOwnerCodeLength = 8;

// One or more characters other than "@" and white space, "@", again such characters, ".", again such
// characters, nothing else. The caller trims the text first.
[[nodiscard]] bool isOwnerEmail(const QString &email);

// "<m>:<ss>" for the seconds left: 60 gives "1:00", 59 gives "0:59".
[[nodiscard]] QString resendCountdownText(int secondsLeft);

// "Free", "In use by <device name>" or "In use by another device".
[[nodiscard]] QString registerRowSubtitle(const PairRegister &reg, const AppLocalizations &l10n);

// "Choose a business", "Pair with <name>" (the register's name, else the typed one) or "Choose a register".
[[nodiscard]] QString pairButtonLabel(const PairChoice &choice, const AppLocalizations &l10n);

// Whether the pairing button can run: a business, and a register or a new one.
[[nodiscard]] bool choiceComplete(const PairChoice &choice);

// "<name> · <platform>", the device name the pairing sends.
[[nodiscard]] QString pairedDeviceName(const PairChoice &choice);

}  // namespace ovra
