#pragma once

// The credit account sheet's flow: the limit and the days to pay as the cashier sets them, busy and the last
// failure. The limit is kept in minor units: the keypad types whole pesos, and a limit the keypad never touched
// is sent exactly as it was (a limit of RD$1,500.50 stays RD$1,500.50 when only the days change).

#include "core/models/credit.h"
#include "core/models/json_fwd.h"
#include "core/state/cells/cells.h"
#include "core/state/session_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

struct CreditEditState {
    QString limitText{};  // whole units as typed; empty after every digit was deleted
    std::int64_t limitMinor = 0;
    std::int64_t termsDays = 15;
    bool busy = false;
    std::optional<QString> error{};
    bool operator==(const CreditEditState &) const = default;
};

// The request body of saving an account, keys in the server's order: "approval_token" only with an approval.
[[nodiscard]] Json creditAccountBody(std::int64_t limitMinor, std::int64_t termsDays, bool blocked,
                                     const std::optional<QString> &note, const std::optional<QString> &approvalToken);
// 7, 15, 30, 60 and `current`, each once, ascending.
[[nodiscard]] std::vector<std::int64_t> creditTermOptions(std::int64_t current);

class CreditEditFlow final : public Notifier<CreditEditState> {
public:
    // The starting values: the account's, else the business's defaults, else RD$2,000.00 and 15 days.
    void begin(const std::optional<CreditAccount> &existing, const std::optional<PosContext> &context);
    // One keypad key on the whole-units limit (no decimals, at most 9 digits).
    void limitKey(const QString &key);
    void setTerms(std::int64_t days);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);

    // Saves the account and caches its row. A refusal reaches the caller.
    QCoro::Task<CreditAccount> save(CreditClient client, std::optional<CreditAccount> existing,
                                    std::optional<QString> approvalToken);
};

// Saves an account's limit, days, block and note as `body` has them, caches the row and makes the client's credit
// fetch again. A refusal reaches the caller.
QCoro::Task<CreditAccount> saveCreditAccountOf(Scope &scope, CreditClient client, Json body);

// One per opening of the sheet, keyed by the opening.
extern const Family<QString, NotifierCell<CreditEditFlow>> creditEditFlowProvider;

}  // namespace ovra
