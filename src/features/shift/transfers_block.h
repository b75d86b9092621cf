#pragma once

// The bank transfers of the open shift: a row per receiving account with its count and total, then how many
// came with a proof and how many without. Empty (no space at all) when the shift has no transfers.

#include "core/models/bank.h"

#include <QWidget>

namespace ovra {

class AppLocalizations;

class TransfersBlock final : public QWidget {
    Q_OBJECT
public:
    TransfersBlock(const AppLocalizations &l10n, const TransferTotals &transfers, const QString &currency,
                   QWidget *parent = nullptr);
    [[nodiscard]] bool isEmpty() const { return empty_; }

private:
    bool empty_ = false;
};

}  // namespace ovra
