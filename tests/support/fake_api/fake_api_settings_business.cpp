// The fake server's fiscal receipt (NCF) sequences, kept for the run: the list, and each type saved by PUT with
// its prefix. Also the uploaded logos, served back by name. The reply counts what is left and judges each range as the
// real server does; a saved range also numbers the next online sales of its type.

#include "fake_api/fake_api_internal.h"

#include <QDate>

namespace ovra::test {

using namespace fake;

namespace {

constexpr std::int64_t kFakeNcfLowThreshold = 50;

// The server's count and verdict on one stored range.
Json judgedNcfSequence(Json sequence) {
    const std::int64_t next = num(member(sequence, "next"), 1);
    const Json &max = member(sequence, "max");
    const bool active = member(sequence, "active") != Json(false);
    std::optional<std::int64_t> remaining;
    if (!max.is_null()) remaining = std::max<std::int64_t>(0, num(max) - next + 1);
    const QDate expires = QDate::fromString(str(member(sequence, "expires_on")), Qt::ISODate);
    const QDate today = QDateTime::currentDateTimeUtc().addSecs(-4 * 3600).date();
    const char *status = "ok";
    if (remaining && *remaining == 0)
        status = "exhausted";
    else if (!active)
        status = "inactive";
    else if (expires.isValid() && expires < today)
        status = "expired";
    else if (remaining && *remaining <= kFakeNcfLowThreshold)
        status = "low";
    sequence["remaining"] = remaining ? Json(*remaining) : Json(nullptr);
    sequence["status"] = status;
    return sequence;
}

}  // namespace

Json FakeApi::ncfOverviewJson() {
    Json list = Json::array();
    for (const Json &sequence : data_.ncfSequences) list.push_back(judgedNcfSequence(sequence));
    return {{"sequences", list},
            {"default_ncf_type", member(data_.settings, "default_ncf_type")},
            {"low_remaining_threshold", kFakeNcfLowThreshold}};
}

void FakeApi::installSettingsBusinessRoutes() {
    addRoute("GET", "/files/logos/:name", Guard::Open, [this](Call &c) {
        const auto found = data_.logoFiles.find(c.param("name"));
        if (found == data_.logoFiles.end()) return fail(404, "NOT_FOUND");
        return Answer(200, found->second, "image/jpeg");
    });
    addRoute("GET", "/pos/ncf", Guard::Pos, [this](Call &) { return ok(ncfOverviewJson()); });
    addRoute("PUT", "/pos/ncf/:type", Guard::Pos, [this](Call &c) {
        const QString type = c.param("type");
        if (type != QStringLiteral("B02") && type != QStringLiteral("B01")) return fail(404, "NOT_FOUND");
        const Json &body = c.body();
        const Json &next = member(body, "next");
        const Json &max = member(body, "max");
        if (!next.is_number_integer() || next.get<std::int64_t>() < 1) return fail(422, "VALIDATION");
        if (!max.is_null() && (!max.is_number_integer() || max.get<std::int64_t>() < next.get<std::int64_t>() - 1))
            return fail(422, "VALIDATION");
        Json *stored = nullptr;
        for (Json &sequence : data_.ncfSequences)
            if (str(member(sequence, "type")) == type) stored = &sequence;
        if (!stored) {
            data_.ncfSequences.push_back({{"type", js(type)}, {"prefix", js(type)}});
            stored = &data_.ncfSequences.back();
        }
        (*stored)["next"] = next;
        (*stored)["max"] = max;
        (*stored)["active"] = member(body, "active") != Json(false);
        if (body.contains("expires_on")) (*stored)["expires_on"] = member(body, "expires_on");
        if (member(body, "prefix").is_string()) (*stored)["prefix"] = member(body, "prefix");
        // Online sales of the type take their numbers from here now.
        if ((*stored)["active"] == Json(true))
            data_.ncfNext[type] = next.get<std::int64_t>();
        else
            data_.ncfNext.erase(type);
        return ok(ncfOverviewJson());
    });
}

// The demo business issues B02 from a range that is in order (it expires in half a year); B01 is not set up yet.
// (A range that needs a look would change the settings hub's rows while its tests run.)
void FakeApi::seedSettingsBusinessDemo() {
    const QDate expires = QDateTime::currentDateTimeUtc().addSecs(-4 * 3600).date().addDays(180);
    data_.ncfSequences = {{{"type", "B02"},
                           {"prefix", "B02"},
                           {"next", num(Json(data_.ncfNext[QStringLiteral("B02")]), 1)},
                           {"max", 5000},
                           {"active", true},
                           {"expires_on", js(expires.toString(Qt::ISODate))}}};
}

}  // namespace ovra::test
