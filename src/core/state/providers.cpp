#include "core/state/providers.h"

#include "core/async/detach.h"

namespace ovra {

AuthNotifier::AuthNotifier(std::shared_ptr<ApiClient> client, std::shared_ptr<PosRepository> repository,
                           std::shared_ptr<SecretStore> secrets)
    : client_(std::move(client)),
      repository_(std::move(repository)),
      secrets_(std::move(secrets)),
      controller_(std::make_unique<AuthController>(*client_, *repository_, *secrets_)) {
    setState(controller_->state());
    // The controller is the context: the connection ends with it, and it never outlives this object.
    QObject::connect(controller_.get(), &AuthController::stateChanged, controller_.get(),
                     [this](const AuthState &, const AuthState &next) { setState(next); });
}

AuthNotifier::~AuthNotifier() = default;

const Cell<AppConfig> appConfigProvider{QStringLiteral("appConfigProvider"),
                                        [](Ref &) { return AppConfig::fromEnvironment(); }};

const Cell<std::shared_ptr<ApiClient>> apiClientProvider{
    QStringLiteral("apiClientProvider"),
    [](Ref &ref) { return std::make_shared<ApiClient>(ref.watch(appConfigProvider).apiBaseUrl); }};

const Cell<std::shared_ptr<PosRepository>> repositoryProvider{
    QStringLiteral("repositoryProvider"), [](Ref &ref) {
        // The repository keeps its client alive: a request still in flight when the scope goes finishes
        // against a live client instead of a freed one.
        struct Held {
            std::shared_ptr<ApiClient> client;
            PosRepository repository;
        };
        auto client = ref.watch(apiClientProvider);
        auto held = std::make_shared<Held>(Held{client, PosRepository(*client)});
        return std::shared_ptr<PosRepository>(held, &held->repository);
    }};

const Cell<std::shared_ptr<PosApi>> posApiProvider{
    QStringLiteral("posApiProvider"),
    [](Ref &ref) -> std::shared_ptr<PosApi> { return ref.watch(repositoryProvider); }};

const Cell<std::shared_ptr<SecretStore>> secretStoreProvider{
    QStringLiteral("secretStoreProvider"),
    [](Ref &) -> std::shared_ptr<SecretStore> { return std::make_shared<SecureSecretStore>(); }};

const NotifierCell<AuthNotifier> authProvider{
    QStringLiteral("authProvider"), [](Ref &ref) {
        auto client = ref.watch(apiClientProvider);
        auto repository = ref.watch(repositoryProvider);
        auto secrets = ref.watch(secretStoreProvider);
        auto notifier = std::make_shared<AuthNotifier>(std::move(client), std::move(repository), std::move(secrets));
        // Once the cell lets the controller go, later state changes of a running operation are dropped.
        ref.onDispose([weak = std::weak_ptr<AuthNotifier>(notifier)] {
            if (auto live = weak.lock()) live->controller().dispose();
        });
        detach(notifier->controller().restore(), QStringLiteral("Reading the stored pairing"));
        return notifier;
    }};

const Cell<std::shared_ptr<PosDatabase>> databaseProvider =
    Cell<std::shared_ptr<PosDatabase>>::mustOverride(QStringLiteral("databaseProvider"));

}  // namespace ovra
