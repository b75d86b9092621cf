/*
 * Sends the team, register and category requests of the staff API and turns the answers into
 * records. Each method builds a path, awaits one client call and parses the object the answer
 * holds. Creating a member or a register goes through postKeyed, which can turn the refusal of a
 * repeated send back into an answer. The methods keep nothing between calls, and errors they do
 * not handle reach the caller as the client threw them.
 */
#include "core/data/team_repository.h"

namespace ovra {
namespace {

// The object under `key` when it is one, else an empty object (never the whole answer).
QString route(const QString &a, const QString &b, const QString &c = {}) {
    // Joins the pieces as they are, so an id must go through pathId first; a slash in a raw id
    // would start a new path segment.
    return a + b + c;
}

RequestOptions withBody(Json body) {
    RequestOptions options;
    options.body = std::move(body);
    return options;
}

// A create sent under an idempotency key: when an earlier send under the same key already made it, the refusal
// names what it made under `made`, and that is the answer.
QCoro::Task<Json> postKeyed(ApiClient &client, QString path, Json body, std::optional<QString> idempotencyKey,
                            const char *made) {
    RequestOptions options = withBody(std::move(body));
    // Noted before the key is moved away, so the handler below does not depend on a moved-from
    // optional.
    const bool keyed = idempotencyKey.has_value();
    options.idempotencyKey = std::move(idempotencyKey);
    try {
        co_return co_await client.postMap(path, std::move(options));
    } catch (const ApiException &e) {
        // The refusal becomes an answer only if a key was sent, the code matches and the details
        // hold an object under made. With made "member" and details that lack a member object, the
        // original exception goes on unchanged.
        if (!keyed || e.code() != QLatin1String("ALREADY_EXISTS") || !e.detail(made).is_object()) throw;
        // The details hold the record under the same name as a normal answer, so the caller parses
        // both alike.
        co_return e.details();
    }
}

}  // namespace

QCoro::Task<TeamData> TeamRepository::team() {
    co_return TeamData::fromJson(co_await client_.getMap(QStringLiteral("/pos/team")));
}

QCoro::Task<TeamMember> TeamRepository::createMember(NewTeamMember member, std::optional<QString> idempotencyKey) {
    const Json data =
        co_await postKeyed(client_, QStringLiteral("/pos/team"), member.toJson(), std::move(idempotencyKey), "member");
    co_return TeamMember::fromJson(rules::objectOrEmpty(data, "member"));
}

QCoro::Task<TeamMember> TeamRepository::updateMember(QString memberId, TeamMemberChanges changes) {
    const QString path = route(QStringLiteral("/pos/team/"), pathId(memberId));
    const Json body = changes.toJson();
    const Json data = co_await client_.patchMap(path, body);
    co_return TeamMember::fromJson(rules::objectOrEmpty(data, "member"));
}

// Sent without an idempotency key, so a refusal is passed on as it is.
QCoro::Task<PinSet> TeamRepository::setPin(QString memberId, QString pin) {
    const QString path = route(QStringLiteral("/pos/team/"), pathId(memberId), QStringLiteral("/pin"));
    Json body = Json::object();
    body["pin"] = toJson(pin);
    RequestOptions options = withBody(std::move(body));
    const Json data = co_await client_.postMap(path, std::move(options));
    co_return PinSet{TeamMember::fromJson(rules::objectOrEmpty(data, "member")),
                     rules::field(data, "signed_out") == Json(true)};
}

QCoro::Task<RoleUpgrade> TeamRepository::upgradeRole(QString roleId) {
    const QString path = route(QStringLiteral("/pos/team/roles/"), pathId(roleId), QStringLiteral("/upgrade"));
    // No body is sent; the role id in the path says it all. The whole answer is parsed, not an
    // object inside it.
    co_return RoleUpgrade::fromJson(co_await client_.postMap(path));
}

QCoro::Task<std::vector<RegisterEntry>> TeamRepository::registers() {
    const Json data = co_await client_.getMap(QStringLiteral("/pos/registers"));
    co_return rules::recordList<RegisterEntry>(data, "registers");
}

QCoro::Task<RegisterEntry> TeamRepository::createRegister(QString name, std::optional<QString> idempotencyKey) {
    Json body = Json::object();
    body["name"] = toJson(name);
    // Same recovery as for members, with the record under "register".
    const Json data = co_await postKeyed(client_, QStringLiteral("/pos/registers"), std::move(body),
                                         std::move(idempotencyKey), "register");
    co_return RegisterEntry::fromJson(rules::objectOrEmpty(data, "register"));
}

QCoro::Task<RegisterEntry> TeamRepository::updateRegister(QString registerId, Json changes) {
    const QString path = route(QStringLiteral("/pos/registers/"), pathId(registerId));
    // The changes go out exactly as the caller built them, with no check here.
    const Json data = co_await client_.patchMap(path, std::move(changes));
    co_return RegisterEntry::fromJson(rules::objectOrEmpty(data, "register"));
}

QCoro::Task<RegisterEntry> TeamRepository::unpairRegister(QString registerId) {
    const QString path = route(QStringLiteral("/pos/registers/"), pathId(registerId), QStringLiteral("/unpair"));
    const Json data = co_await client_.postMap(path);
    // The register comes back as a record, so the caller can refresh its entry without listing
    // again.
    co_return RegisterEntry::fromJson(rules::objectOrEmpty(data, "register"));
}

QCoro::Task<PairingCode> TeamRepository::pairingCode(QString registerId) {
    const QString path = route(QStringLiteral("/pos/registers/"), pathId(registerId), QStringLiteral("/pairing"));
    // This is a POST and not a read, so call it when a code is wanted and not merely to refresh a
    // screen.
    co_return PairingCode::fromJson(co_await client_.postMap(path));
}

QCoro::Task<CategoriesData> TeamRepository::categories() {
    co_return CategoriesData::fromJson(co_await client_.getMap(QStringLiteral("/pos/categories")));
}

QCoro::Task<CategoryEntry> TeamRepository::updateCategory(QString categoryId, Json changes) {
    const QString path = route(QStringLiteral("/pos/categories/"), pathId(categoryId));
    const Json data = co_await client_.patchMap(path, std::move(changes));
    co_return CategoryEntry::fromJson(rules::objectOrEmpty(data, "category"));
}

QCoro::Task<CategoryDeleted> TeamRepository::deleteCategory(QString categoryId) {
    const QString path = route(QStringLiteral("/pos/categories/"), pathId(categoryId));
    co_return CategoryDeleted::fromJson(co_await client_.deleteMap(path));
}

QCoro::Task<CategoriesData> TeamRepository::reorderCategories(std::vector<QString> ids) {
    Json body = Json::object();
    // The array order is the order being asked for: {c, a, b} puts c first. The answer replaces
    // the caller's whole category data.
    body["ids"] = toJson(ids);
    co_return CategoriesData::fromJson(
        co_await client_.putMap(QStringLiteral("/pos/categories/order"), std::move(body)));
}

}  // namespace ovra
