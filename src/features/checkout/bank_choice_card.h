#pragma once

// One transfer account as the charge page offers it: the bank's logo, its name and the last four digits, and a
// radio mark; the chosen one tinted. The transfer accounts settings show the same card in their preview.

#include "core/models/bank.h"
#include "l10n/app_localizations.h"

#include <QWidget>

#include <functional>

namespace ovra {

// `onTap` none makes the card inert. Named "bank-choice-" + the account's id.
[[nodiscard]] QWidget *makeBankChoiceCard(const AppLocalizations &l10n, const BankAccount &account, bool selected,
                                          std::function<void()> onTap);

}  // namespace ovra
