#include "features/settings_business/cash_flow.h"

#include "core/models/bootstrap.h"
#include "core/money/money.h"
#include "core/state/settings/business_setup.h"

#include <algorithm>

namespace ovra {

std::vector<std::int64_t> sortedPieces(std::vector<std::int64_t> values) {
    std::sort(values.begin(), values.end(), std::greater<>());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

bool CashFormState::dirty() const {
    if (on.size() != baseline.size()) return true;
    return std::any_of(baseline.begin(), baseline.end(), [this](std::int64_t v) { return !on.contains(v); });
}

bool CashFormState::canAdd() const {
    const std::optional<std::int64_t> value = parseMinor(addText);
    return value && *value >= 1;
}

bool CashFormState::unclean() const {
    return uncleanMoney(addText);
}

std::vector<std::int64_t> CashFormState::onList() const {
    return sortedPieces({on.begin(), on.end()});
}

CashFormState openCashForm(const std::vector<std::int64_t> &saved, bool fromCache) {
    std::vector<std::int64_t> all = defaultDenominations();
    all.insert(all.end(), saved.begin(), saved.end());
    return CashFormState{.baseline = saved,
                         .fromCache = fromCache,
                         .all = sortedPieces(std::move(all)),
                         .on = {saved.begin(), saved.end()}};
}

void CashFlow::open(const std::vector<std::int64_t> &saved, bool fromCache) {
    setState(openCashForm(saved, fromCache));
}

void CashFlow::toggle(std::int64_t value) {
    if (state().saving) return;
    CashFormState next = state();
    if (next.on.contains(value)) {
        if (next.on.size() == 1) return;  // the last piece on stays on
        next.on.erase(value);
    } else {
        next.on.insert(value);
    }
    setState(std::move(next));
}

void CashFlow::setAddText(const QString &text) {
    CashFormState next = state();
    next.addText = text;
    next.duplicate = false;
    setState(std::move(next));
}

void CashFlow::addValue() {
    if (state().saving) return;
    const std::optional<std::int64_t> value = parseMinor(state().addText);
    if (!value || *value < 1 || *value > kPieceMaxMinor) return;
    CashFormState next = state();
    next.on.insert(*value);
    if (std::find(next.all.begin(), next.all.end(), *value) != next.all.end()) {
        next.duplicate = true;
    } else {
        next.duplicate = false;
        next.all.push_back(*value);
        next.all = sortedPieces(std::move(next.all));
        next.addText.clear();
    }
    setState(std::move(next));
}

QCoro::Task<> CashFlow::save(Scope &scope) {
    if (!state().canSave()) co_return;
    auto self = shared_from_this();
    const std::vector<std::int64_t> sent = state().onList();
    CashFormState busy = state();
    busy.saving = true;
    setState(std::move(busy));
    std::exception_ptr failure;
    std::optional<std::vector<std::int64_t>> reply;
    try {
        QCoro::Task<std::vector<std::int64_t>> sending = saveDenominations(scope, sent);
        reply = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (mounted()) {
        CashFormState next = state();
        next.saving = false;
        if (reply) next.baseline = *reply;
        setState(std::move(next));
    }
    if (failure) std::rethrow_exception(failure);
}

const Family<int, NotifierCell<CashFlow>> cashFlowProvider{
    QStringLiteral("cashFlowProvider"), [](Ref &, const int &) { return std::make_shared<CashFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
