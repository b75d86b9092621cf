/*
 * Reads the pay reports of professionals, their payouts and tips, and the audit log of changes.
 * StaffReport holds a StaffReportRow for each professional, and StaffReportDetail reuses that row
 * as its summary beside the plan, sale lines, tips and payouts. The lines arrive in pages:
 * nextCursor marks where to go on, and withMoreLines joins the next page to the ones already held.
 * Amounts are copied as sent and nothing here recomputes them.
 */
#include "core/models/staff_report.h"

namespace ovra {

using namespace rules;

namespace {

// The value's text form; missing or null gives the empty text.
QString textFormOrEmpty(const Json &j, const char *key) {
    // Lets an order number arrive as a JSON number or as a string and still end up as text.
    const Json &v = field(j, key);
    return v.is_null() ? QString() : jsonTextForm(v);
}

// Tests presence, not content: an empty string or a 0 counts as present. The readers below use it
// to choose between two keys.
bool presentAndNotNull(const Json &j, const char *key) {
    return !field(j, key).is_null();
}

}  // namespace

QString wire(PayoutMethod method) {
    switch (method) {
        case PayoutMethod::cashRegister:
            return QStringLiteral("cash_register");
        case PayoutMethod::cash:
            return QStringLiteral("cash");
        case PayoutMethod::transfer:
            return QStringLiteral("transfer");
        case PayoutMethod::other:
            break;
    }
    return QStringLiteral("other");
}

// Compares against wire itself, so the texts are spelled in one place only. For "cash" the first
// pass compares "cash_register" and fails, and the second matches. A new method must be added to
// this list, or it will be read as other, which is left out because it is the fallback.
PayoutMethod payoutMethodFromWire(const std::optional<QString> &text) {
    for (const auto m : {PayoutMethod::cashRegister, PayoutMethod::cash, PayoutMethod::transfer}) {
        if (text == wire(m)) return m;
    }
    return PayoutMethod::other;
}

StaffPayout StaffPayout::fromJson(const Json &j) {
    StaffPayout p;
    p.createdByName = optionalText(j, "created_by_name");
    p.id = idText(j, "id");
    p.amountMinor = integer(j, "amount_minor");
    p.method = payoutMethodFromWire(strictOptionalText(j, "method"));
    // Without a time the payout gets the moment of reading, so reading the same JSON again can
    // give another value.
    p.createdAt = timeOrNow(j, "created_at");
    p.periodFrom = optionalText(j, "period_from");
    p.periodTo = optionalText(j, "period_to");
    p.note = optionalText(j, "note");
    // Unlike the creation time this one must not fall back to now, or a payout without a void time
    // would seem voided.
    p.voidedAt = timeOrNothing(j, "voided_at");
    p.staffName = optionalText(j, "staff_name");
    return p;
}

StaffReportTotals StaffReportTotals::fromJson(const Json &j) {
    StaffReportTotals t;
    t.grossMinor = integer(j, "gross_minor");
    t.shareMinor = integer(j, "share_minor");
    t.tipsMinor = integer(j, "tips_minor");
    t.payoutMinor = integer(j, "payout_minor");
    t.pendingMinor = integer(j, "pending_minor");
    return t;
}

StaffReportRow StaffReportRow::fromJson(const Json &j) {
    StaffReportRow r;
    // "staff_id" wins over "id" whenever it is present and not null, even if it is empty. A null
    // "staff_id" with "id" set to "a7" gives "a7"; with neither key the id keeps its initial
    // value.
    if (presentAndNotNull(j, "staff_id")) {
        r.id = idText(j, "staff_id");
    } else if (presentAndNotNull(j, "id")) {
        r.id = idText(j, "id");
    }
    r.name = textOrEmpty(j, "name");
    r.photoUrl = optionalText(j, "photo_url");
    r.payModel = payModelFromWire(strictOptionalText(j, "pay_model"));
    r.servicesCount = integer(j, "services_count");
    r.servicesGrossMinor = integer(j, "services_gross_minor");
    r.productsCount = integer(j, "products_count");
    r.productsGrossMinor = integer(j, "products_gross_minor");
    r.shareMinor = integer(j, "share_minor");
    r.tipsMinor = integer(j, "tips_minor");
    r.fixedMinor = integer(j, "fixed_minor");
    // Kept as a figure of its own; it is not subtracted here from the share or the payout.
    r.refundsShareMinor = integer(j, "refunds_share_minor");
    r.payoutMinor = integer(j, "payout_minor");
    r.paidMinor = integer(j, "paid_minor");
    r.pendingMinor = integer(j, "pending_minor");
    return r;
}

StaffReport StaffReport::fromJson(const Json &j) {
    (void)strictOptionalText(j, "from");
    (void)strictOptionalText(j, "to");
    (void)strictOptionalText(j, "currency_code");
    // Work that belongs to no professional is flattened into two fields of the report and does not
    // appear as a row in the staff list.
    const Json &unassigned = objectOrEmpty(j, "unassigned");
    StaffReport r;
    r.overlappingPayouts = recordList<StaffPayout>(j, "overlapping_payouts");
    r.staff = recordList<StaffReportRow>(j, "staff");
    r.unassignedServicesCount = integer(unassigned, "services_count");
    r.unassignedServicesGrossMinor = integer(unassigned, "services_gross_minor");
    r.totals = nested<StaffReportTotals>(j, "totals");
    return r;
}

// Only the exact text "product" gives a product; nothing and unknown texts count as a service.
StaffLineKind staffLineKindFromWire(const std::optional<QString> &text) {
    return text == QLatin1String("product") ? StaffLineKind::product : StaffLineKind::service;
}

StaffLine StaffLine::fromJson(const Json &j) {
    StaffLine l;
    l.attribution = strictOptionalText(j, "attribution").value_or(QStringLiteral("auto"));
    l.soldAt = timeOrNow(j, "sold_at");
    l.orderNumber = textFormOrEmpty(j, "order_number");
    l.customerName = optionalText(j, "customer_name");
    l.name = textOrEmpty(j, "name");
    l.kind = staffLineKindFromWire(optionalText(j, "kind"));
    // A line without a quantity counts as one piece, not as none.
    l.quantity = integer(j, "quantity", 1);
    l.grossMinor = integer(j, "gross_minor");
    l.shareBp = integer(j, "share_bp");
    // Taken as sent rather than worked out from the gross amount and shareBp, so the three need
    // not agree to the last unit.
    l.shareMinor = integer(j, "share_minor");
    l.refundedMinor = integer(j, "refunded_minor");
    return l;
}

StaffTip StaffTip::fromJson(const Json &j) {
    StaffTip t;
    t.soldAt = timeOrNow(j, "sold_at");
    t.orderNumber = textFormOrEmpty(j, "order_number");
    t.amountMinor = integer(j, "amount_minor");
    return t;
}

StaffServiceTotal StaffServiceTotal::fromJson(const Json &j) {
    StaffServiceTotal t;
    t.name = textOrEmpty(j, "name");
    t.count = integer(j, "count");
    t.grossMinor = integer(j, "gross_minor");
    t.shareMinor = integer(j, "share_minor");
    return t;
}

StaffReportDetail StaffReportDetail::fromJson(const Json &j) {
    StaffReportDetail d;
    d.overlappingPayouts = recordList<StaffPayout>(j, "overlapping_payouts");
    d.summary = nested<StaffReportRow>(j, "summary");
    d.plan = StaffPlan::fromField(j, "plan");
    d.byService = recordList<StaffServiceTotal>(j, "by_service");
    d.lines = recordList<StaffLine>(j, "lines");
    d.tips = recordList<StaffTip>(j, "tips");
    d.payouts = recordList<StaffPayout>(j, "payouts");
    // "cursor" is read only when "next_cursor" is missing or null. The test is on the key, so a
    // "next_cursor" that is present but gives no text does not fall back.
    d.nextCursor = presentAndNotNull(j, "next_cursor") ? optionalText(j, "next_cursor") : optionalText(j, "cursor");
    return d;
}

// Returns a joined copy and leaves both pages as they were. Only the lines and the cursor come
// from the next page; the summary, plan, tips and payouts stay those of this one. Pages of 50 and
// 20 lines give 70, in that order. Repeated lines are not filtered out, so each page must be added
// once, in the order of its cursor.
StaffReportDetail StaffReportDetail::withMoreLines(const StaffReportDetail &next) const {
    StaffReportDetail d = *this;
    d.lines.insert(d.lines.end(), next.lines.begin(), next.lines.end());
    // Keeping the old cursor would ask for the page just added again.
    d.nextCursor = next.nextCursor;
    return d;
}

StaffAuditEntry StaffAuditEntry::fromJson(const Json &j) {
    (void)optionalText(j, "staff_id");
    (void)optionalText(j, "order_id");
    const Json &actor = objectOrEmpty(j, "actor");
    const Json &approver = objectOrEmpty(j, "approved_by");
    StaffAuditEntry e;
    e.id = idText(j, "id");
    e.action = textOrEmpty(j, "action");
    e.createdAt = timeOrNow(j, "created_at");
    e.staffName = optionalText(j, "staff_name");
    e.actorName = optionalText(actor, "name");
    // The name inside the "actor" object comes first and the flat key fills in when that gives
    // nothing; the approver below follows the same order.
    if (!e.actorName) e.actorName = optionalText(j, "actor_name");
    e.approverName = optionalText(approver, "name");
    if (!e.approverName) e.approverName = optionalText(j, "approved_by_name");
    e.reason = optionalText(j, "reason");
    // The states before and after are kept as raw JSON, and only when they are objects; a text, a
    // list or null leaves the field as it was.
    if (field(j, "before").is_object()) e.before = field(j, "before");
    if (field(j, "after").is_object()) e.after = field(j, "after");
    e.orderNumber = optionalText(j, "order_number");
    return e;
}

StaffAuditPage StaffAuditPage::fromJson(const Json &v) {
    StaffAuditPage page;
    // A reply may be a bare list, which has no cursor and so reads as a single page, or an object
    // with a list and a cursor. Anything else gives an empty page.
    if (v.is_array()) {
        page.items = readList(v, StaffAuditEntry::fromJson);
    } else if (v.is_object()) {
        // "items" is chosen as soon as it is present and not null, so an empty "items" hides a
        // filled "entries".
        page.items = recordList<StaffAuditEntry>(v, presentAndNotNull(v, "items") ? "items" : "entries");
        page.nextCursor = optionalText(v, "next_cursor");
    }
    return page;
}

TipEntry TipEntry::fromJson(const Json &j) {
    TipEntry t;
    t.staffId = optionalText(j, "staff_id");
    t.staffName = optionalText(j, "staff_name");
    t.amountMinor = integer(j, "amount_minor");
    return t;
}

// The name is not written, so an entry that is written and read back keeps only its staff id and
// amount.
Json TipEntry::toJson() const {
    Json j = Json::object();
    j["staff_id"] = ovra::toJson(staffId);
    j["amount_minor"] = amountMinor;
    return j;
}

}  // namespace ovra
