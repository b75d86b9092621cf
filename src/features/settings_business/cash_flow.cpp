/*
 * Keeps the form of cash pieces: which values are on, which are listed and what is typed in the
 * add field. open() loads the saved values and supplies the scope that save() needs. Switching a
 * piece goes through edit() and alters the draft, while changes to the list or the add field go
 * through setView_() and reach the draft and the baseline alike.
 */
#include "features/settings_business/cash_flow.h"

#include "core/models/bootstrap.h"
#include "core/money/money.h"
#include "core/state/settings/business_setup.h"

#include <algorithm>

namespace ovra {

std::vector<std::int64_t> sortedPieces(std::vector<std::int64_t> values) {
    // Largest first. unique() drops only neighbouring repeats, so the sort has to come before it:
    // 100, 500, 100 becomes 500, 100.
    std::sort(values.begin(), values.end(), std::greater<>());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

bool CashForm::canAdd() const {
    // Text that does not parse gives no value, and zero is refused too.
    const std::optional<std::int64_t> value = parseMinor(addText);
    return value && *value >= 1;
}

bool CashForm::unclean() const {
    return uncleanMoney(addText);
}

std::vector<std::int64_t> CashForm::onList() const {
    return sortedPieces({on.begin(), on.end()});
}

CashForm cashFormOf(const std::vector<std::int64_t> &saved) {
    std::vector<std::int64_t> all = defaultDenominations();
    // Saved values join the defaults, so a piece added earlier stays on the list; repeats are
    // merged.
    all.insert(all.end(), saved.begin(), saved.end());
    return CashForm{.on = {saved.begin(), saved.end()}, .all = sortedPieces(std::move(all))};
}

void CashFlow::open(Scope &scope, const std::vector<std::int64_t> &saved, bool fromCache) {
    scope_ = &scope;
    fromCache_ = fromCache;
    load(cashFormOf(saved));
}

// Applying the change to both sides keeps typing in the add field from counting as an unsaved
// edit.
void CashFlow::setView_(const std::function<void(CashForm &)> &change) {
    Form next = state();
    change(next.saved);
    change(next.draft);
    setState(std::move(next));
}

void CashFlow::toggle(std::int64_t value) {
    edit([value](CashForm &f) {
        if (!f.on.contains(value))
            f.on.insert(value);
        else if (f.on.size() > 1)  // the last piece on stays on
            f.on.erase(value);
    });
}

void CashFlow::setAddText(const QString &text) {
    setView_([&text](CashForm &f) {
        f.addText = text;
        f.duplicate = false;
    });
}

void CashFlow::addValue() {
    if (busy()) return;
    const std::optional<std::int64_t> value = parseMinor(draft().addText);
    if (!value || *value < 1 || *value > kPieceMaxMinor) return;
    // Worked out before setView_(), whose function runs twice and must see the same answer both
    // times.
    const bool shown = std::find(draft().all.begin(), draft().all.end(), *value) != draft().all.end();
    setView_([&](CashForm &f) {
        f.duplicate = shown;
        // A repeated value keeps its text and sets the flag, yet the edit below still switches
        // that piece on.
        if (shown) return;
        f.all.push_back(*value);
        f.all = sortedPieces(std::move(f.all));
        f.addText.clear();
    });
    edit([&value](CashForm &f) { f.on.insert(*value); });
}

QCoro::Task<> CashFlow::save() {
    if (!scope_) co_return;
    Scope *scope = scope_;
    auto self = std::static_pointer_cast<CashFlow>(shared_from_this());
    // Holding self keeps the flow alive until the reply, when its current draft is read.
    Send send = [scope, self](CashForm draft) -> QCoro::Task<CashForm> {
        QCoro::Task<std::vector<std::int64_t>> sending = saveDenominations(*scope, draft.onList());
        const std::vector<std::int64_t> reply = co_await std::move(sending);
        // The view as the page has it now (the add field may have been typed in meanwhile).
        CashForm next = self->draft();
        // The server's list replaces the pieces that are on; the listed values and the add field
        // stay.
        next.on = {reply.begin(), reply.end()};
        co_return next;
    };
    QCoro::Task<> saving = FormNotifier::save(std::move(send));
    co_await std::move(saving);
}

const Family<int, NotifierCell<CashFlow>> cashFlowProvider{
    QStringLiteral("cashFlowProvider"), [](Ref &, const int &) { return std::make_shared<CashFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
