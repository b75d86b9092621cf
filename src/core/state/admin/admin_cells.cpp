/*
 * Defines the cells through which the admin screens load their data. The categories, registers and
 * team cells all go through one shared team repository and follow it when it is rebuilt. The
 * attributes and roster cells read their sources without following them, so they load again only
 * when invalidated or, for the roster, when the sign-in phase changes.
 */
#include "core/state/admin/admin_cells.h"

#include "core/state/providers.h"
#include "core/state/shift_controller.h"

#include <utility>

namespace ovra {

const Cell<std::shared_ptr<TeamApi>> teamApiProvider{
    QStringLiteral("teamApiProvider"), [](Ref &ref) -> std::shared_ptr<TeamApi> {
        // The repository keeps its client alive, so a request still in flight never meets a freed client.
        struct Held {
            // The repository is built on *client, the member, because the parameter c has already
            // been moved from. The client must stay declared before the repository: members are
            // built in that order and destroyed in reverse.
            explicit Held(std::shared_ptr<ApiClient> c) : client(std::move(c)), repository(*client) {}
            std::shared_ptr<ApiClient> client;
            TeamRepository repository;
        };
        auto held = std::make_shared<Held>(ref.watch(apiClientProvider));
        // The returned pointer addresses the repository but shares ownership of the whole Held.
        // Whoever still holds it after this cell is rebuilt keeps the old client and repository
        // together.
        return std::shared_ptr<TeamApi>(held, &held->repository);
    }};

const AsyncCell<CategoriesData> categoriesAdminProvider{QStringLiteral("categoriesAdminProvider"),
                                                        [](Ref &ref) -> QCoro::Task<CategoriesData> {
                                                            // The local copy holds the repository, and the
                                                            // client with it, for the whole wait, even if the
                                                            // cell is rebuilt meanwhile.
                                                            const auto team = ref.watch(teamApiProvider);
                                                            co_return co_await team->categories();
                                                        },
                                                        Life::AutoDispose};

const AsyncCell<std::vector<RegisterEntry>> registersProvider{QStringLiteral("registersProvider"),
                                                              [](Ref &ref) -> QCoro::Task<std::vector<RegisterEntry>> {
                                                                  const auto team = ref.watch(teamApiProvider);
                                                                  co_return co_await team->registers();
                                                              },
                                                              Life::AutoDispose};

const AsyncCell<TeamData> teamProvider{QStringLiteral("teamProvider"),
                                       [](Ref &ref) -> QCoro::Task<TeamData> {
                                           const auto team = ref.watch(teamApiProvider);
                                           co_return co_await team->team();
                                       },
                                       Life::AutoDispose};

const AsyncCell<std::vector<VariantAttribute>> variantAttributesProvider{
    QStringLiteral("variantAttributesProvider"),
    [](Ref &ref) -> QCoro::Task<std::vector<VariantAttribute>> {
        // Read, not watched: a new API object alone does not load the attributes again.
        const auto api = ref.read(posApiProvider);
        co_return co_await api->attributes();
    },
    Life::AutoDispose};

const AsyncCell<Roster> rosterProvider{QStringLiteral("rosterProvider"),
                                       [](Ref &ref) -> QCoro::Task<Roster> {
                                           // The selector narrows the watch to the phase, so other
                                           // changes of the sign-in state do not reload the
                                           // roster.
                                           const AuthPhase phase = ref.watch(
                                               authProvider, [](const AuthState &state) { return state.phase; });
                                           // Thrown before the repository is touched, so no roster
                                           // is asked for outside these two phases.
                                           if (phase != AuthPhase::roster && phase != AuthPhase::shift)
                                               throw StateError("No roster");
                                           const auto repository = ref.read(repositoryProvider);
                                           co_return co_await repository->roster();
                                       },
                                       Life::AutoDispose};

}  // namespace ovra
