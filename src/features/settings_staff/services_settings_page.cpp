/*
 * Lists the services of the business and opens a sheet to add or change one. The page turns the
 * session, the online state and the catalog into one Rows value, and the keyed section builds the
 * cards from that value through buildRows_. Tapping a card or the add button goes through open_ to
 * showServiceForm, which puts a ServiceFormBody in a sheet. The form edits a draft held in its
 * flow, renders from that draft, and closes the sheet after a successful save. Nothing is passed
 * back to the page: it shows what the watched catalog provider holds.
 */
#include "features/settings_staff/services_settings_page.h"

#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/state/sync_controller.h"
#include "core/router/router_nav.h"
#include "core/theme/spacing.h"
#include "core/ticket/tips.h"
#include "features/settings_staff/settings_staff_fields.h"
#include "features/settings_staff/settings_staff_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/cards/skeleton.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/form_lock.h"
#include "widgets/overlay/run_action.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_staff_texts;

namespace {
constexpr int kServiceTile = 44;  // the tinted tile at the start of a row
constexpr int kServiceTileIcon = 22;
constexpr int kEmptyServicesBadge = 72;
constexpr int kServiceSkeletonRow = 64;
constexpr int kServiceNameMax = 80;
// Opacity of the colour laid over the tile: at 0.18 the surface below still gives 82% of the
// result, so a strong service colour stays a light tint behind the icon.
constexpr double kServiceTint = 0.18;
// Opacity of the whole card of a service that is turned off.
constexpr double kServiceOffOpacity = 0.55;

// A rounded tile with a scissors icon, tinted with the service's colour over the raised surface.
class ServiceTile final : public QWidget {
public:
    explicit ServiceTile(std::optional<QColor> colour) : colour_(colour) {
        setFixedSize(kServiceTile, kServiceTile);
        auto *icon = new AppIcon(u"content_cut"_s, kServiceTileIcon, &AppColors::ink, this);
        // Centres the icon by hand, as the tile has no layout: (44 - 22) / 2 leaves 11 pixels on
        // each side.
        icon->move((kServiceTile - kServiceTileIcon) / 2, (kServiceTile - kServiceTileIcon) / 2);
    }

protected:
    // Paints the same rounded shape twice. The raised surface goes first so that the translucent
    // tint blends with it and not with whatever lies behind the tile. A service without a colour
    // gets the accent colour.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::surfaceRaised());
        p.drawRoundedRect(rect(), Space::m, Space::m);
        QColor tint = colour_.value_or(AppColors::accent());
        tint.setAlphaF(kServiceTint);
        p.setBrush(tint);
        p.drawRoundedRect(rect(), Space::m, Space::m);
    }

private:
    std::optional<QColor> colour_;
};

// Falls back to DOP both without a session and when the business has an empty currency code, so
// callers always have a code to format prices with.
QString currencyOf(const std::optional<PosContext> &session) {
    if (!session || session->bootstrap.business.currencyCode.isEmpty()) return u"DOP"_s;
    return session->bootstrap.business.currencyCode;
}
}  // namespace

// The sections are made before the watcher because render_ writes to the pill, the rows and the
// variants note.
ServicesSettingsPage::ServicesSettingsPage(ScreenContext context, QWidget *parent)
    : SettingsScreen(context, parent), context_(context) {
    setObjectName(u"services-settings-page"_s);
    pill_ = new StatusPill(QString(), StatusTone::neutral, u"content_cut"_s);
    pill_->setObjectName(u"services-status"_s);
    setOwnStatus(pill_);
    rows_ = new KeyedSection<Rows>([this](const Rows &rows) { return buildRows_(rows); });
    variants_ = new SettingsNotice;
    cards()->addWidget(rows_);
    cards()->addWidget(variants_);
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(posContextProvider);
    screen_->watch(onlineProvider);
    screen_->watch(servicesCatalogProvider);
    screen_->start();
    // The list is fetched again from the server when the page opens (nothing happens offline or without services).
    detach(context_.read(syncControllerProvider.notifier())->refreshServices(true), u"Services refresh"_s);
}

// Gathers all that the list depends on into a Rows value and leaves the building of cards to
// buildRows_. The header, notice, pill and button are set directly.
void ServicesSettingsPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const bool online = context_.read(onlineProvider);
    const bool mayAdd = session && session->can(u"pos.products"_s);
    // Editing needs both the product permission and a connection. The two are passed separately to
    // the notice, so it can tell a missing permission from being offline.
    const bool editable = mayAdd && online;
    const AsyncValue<ServicesCatalog> catalog = context_.read(servicesCatalogProvider);

    header()->setTitle(l10n.tr(texts::servicesTitle));
    header()->setSubtitle(l10n.tr(texts::servicesSubtitle));
    notice()->setNotice(settingsNotice(l10n, mayAdd, !online));
    // The locale name goes into the value although buildRows_ does not read it: the cards hold
    // translated texts, so the same services in another language must count as a different value.
    Rows rows{.editable = editable,
              .showShare = canManageStaff(session),
              .currency = currencyOf(session),
              .language = l10n.localeName()};
    // Loading ends with a value or with an error. When there is an error and no value, services
    // stays empty and buildRows_ takes its empty branch; when both are there, the value is still
    // listed.
    if (catalog.value() || catalog.hasError()) {
        rows.phase = 2;
        if (catalog.value()) rows.services = catalog.value()->services;
    }
    // With five services of which two are off this gives 3, and the pill shows that count in the
    // success tone. With all five off the count is 0 and the tone neutral; with no services at all
    // the pill shows its own text in place of a count.
    const auto activeCount =
        std::count_if(rows.services.begin(), rows.services.end(), [](const PosService &s) { return s.active; });
    pill_->setVisible(rows.phase == 2);
    pill_->setLabel(rows.services.empty() ? l10n.tr(texts::noServices) : l10n.tr(texts::activeCounted, activeCount));
    pill_->setTone(activeCount > 0 ? StatusTone::success : StatusTone::neutral);
    rows_->show(rows);
    variants_->setNotice(SettingsNoticeSpec{.icon = u"info"_s, .text = l10n.tr(texts::variantsNote)});
    // Without the right to edit, the button gets an empty function in place of a handler, so there
    // is nothing for it to run.
    setButton(l10n.tr(texts::addService), editable ? [this] { open_(std::nullopt); } : std::function<void()>{}, false);
    button()->setObjectName(u"services-add"_s);
}

// Builds a new card for the given value in one of three forms: placeholders while loading, a
// centred message when there are no services, or one row for each service. All three use the same
// label, so the card's title does not change between them.
QWidget *ServicesSettingsPage::buildRows_(const Rows &rows) {
    const AppLocalizations &l10n = context_.texts();
    const QString label = l10n.tr(texts::servicesTitle);
    if (rows.phase == 0) {
        return litCard(label, colWidget(Space::s, {new Skeleton(std::nullopt, kServiceSkeletonRow, Space::m),
                                                   new Skeleton(std::nullopt, kServiceSkeletonRow, Space::m),
                                                   new Skeleton(std::nullopt, kServiceSkeletonRow, Space::m)}));
    }
    if (rows.services.empty()) {
        auto *title = new AppText(l10n.tr(texts::noServicesTitle), TextRole::itemTitle);
        title->setAlignment(Qt::AlignHCenter);
        auto *text = new AppText(l10n.tr(texts::noServicesText), TextRole::secondary);
        text->setMaxLines(0);
        text->setAlignment(Qt::AlignHCenter);
        auto *empty = colWidget(
            Space::s, {aligned(new IconBox(u"content_cut"_s, kEmptyServicesBadge), Qt::AlignHCenter), title, text});
        empty->setObjectName(u"services-empty"_s);
        return litCard(label, empty);
    }
    std::vector<LayoutItem> items;
    bool first = true;
    for (const PosService &service : rows.services) {
        // A line goes before each row except the first, so three services give two lines and none
        // at the top or bottom.
        if (!first) items.push_back(new Hairline);
        first = false;
        // Collects only the facts this service has, so the separator never stands beside a gap. A
        // service of 30 minutes with two variants, turned on and without a share, gives two parts
        // with one dot between them.
        QStringList details;
        if (service.durationMin) details << l10n.tr(texts::minutes).arg(*service.durationMin);
        if (!service.variants.empty())
            details << l10n.tr(texts::variants, static_cast<long long>(service.variants.size()));
        // The professional's share is listed only for a session that may manage staff, the same
        // condition that shows the share field in the form.
        if (service.staffShareBp && rows.showShare)
            details << l10n.tr(texts::toProfessional).arg(formatBp(*service.staffShareBp));
        if (!service.active) details << l10n.tr(texts::serviceOff);
        auto *name = new AppText(service.name, TextRole::bodyStrong);
        auto *detail = new AppText(details.join(u" · "_s), TextRole::small);
        // A service with no details hides the line instead of leaving a blank one under its name.
        detail->setVisible(!details.isEmpty());
        auto *price = new AppText(formatMoney(service.priceMinor, rows.currency), TextRole::moneySmall);
        auto *row = rowWidget(Space::m, {new ServiceTile(serviceColour(service.color)),
                                         grow(colWidget(Space::xxs, {name, detail})), price});
        AppCardOptions options{.color = &AppColors::surfaceRaised, .borderColor = &AppColors::surfaceRaised};
        // The handler holds a copy of the service, because the loop's reference points into a
        // value that may be gone by the time the card is tapped. Services that are off get the
        // handler too, which is how they can be opened and turned on again.
        if (rows.editable) options.onTap = [this, service] { open_(service); };
        auto *card = new AppCard(row, Space::hv(0, Space::s), options);
        card->setObjectName(u"service-row-"_s + service.id);
        card->setAccessibleName(service.name);
        if (rows.editable) card->setCursor(Qt::PointingHandCursor);
        if (!service.active) {
            // The effect covers the card with everything in it, so the tile, texts and price fade
            // together. The card takes ownership of the effect.
            auto *dim = new QGraphicsOpacityEffect(card);
            dim->setOpacity(kServiceOffOpacity);
            card->setGraphicsEffect(dim);
        }
        items.push_back(card);
    }
    return litCard(label, colWidget(Space::s, items));
}

// An empty service means "create a new one". The currency is read at the moment of opening and
// stays fixed for as long as the form is open.
void ServicesSettingsPage::open_(const std::optional<PosService> &service) {
    const QString currency = currencyOf(context_.read(posContextProvider.notifier())->current());
    detach(showServiceForm(this, context_, currency, service), u"Service form"_s);
}

// Starts the draft, builds the fields, and only then starts the watcher, since render_ needs both.
// The save button is made here but not placed in this layout: showServiceForm puts it among the
// sheet's actions.
ServiceFormBody::ServiceFormBody(ScreenContext context, QString currency, std::optional<PosService> service,
                                 QWidget *parent)
    : SheetFormBody(parent),
      context_(context),
      currency_(std::move(currency)),
      service_(std::move(service)),
      opening_(context.openFlow(serviceFormFlowProvider)) {
    setObjectName(u"service-form"_s);
    // Reads the member and not the parameter, which was moved from in the initializer list.
    flow_()->start(serviceDraftFor(service_));
    const AppLocalizations &l10n = context_.texts();
    name_ = new TextFieldBox(
        l10n.tr(texts::serviceName), l10n.tr(texts::serviceNameHint),
        [this](const QString &text) {
            flow_()->edit([&text](ServiceDraft &d) { d.name = text; });
            screen_->renderNow();
        },
        true, kServiceNameMax);
    name_->setObjectName(u"service-name"_s);
    // Turns a pointer to a draft member into the change handler of its field, so price, duration
    // and share use the same steps: write the text to the draft, then render so errors and the
    // save button follow the typing.
    auto edit = [this](QString ServiceDraft::*field) {
        return [this, field](const QString &text) {
            flow_()->edit([field, &text](ServiceDraft &d) { d.*field = text; });
            screen_->renderNow();
        };
    };
    price_ = new PadFieldBox(context_, 2, QString(), edit(&ServiceDraft::price));
    price_->setObjectName(u"service-price"_s);
    duration_ = new PadFieldBox(context_, 0, u"min"_s, edit(&ServiceDraft::duration));
    duration_->setObjectName(u"service-duration"_s);
    duration_->errorText()->setObjectName(u"service-duration-invalid"_s);
    locked_ = new SettingsNotice;
    locked_->setObjectName(u"service-share-locked"_s);
    share_ = new PadFieldBox(context_, 2, u"%"_s, edit(&ServiceDraft::share));
    share_->setObjectName(u"service-share"_s);
    std::vector<LayoutItem> items{name_, price_, duration_, locked_, share_};
    // The on/off switch is offered only for a service that already exists. A new one is saved with
    // the value its starting draft has, and render_ tests active_ before using it.
    if (service_) {
        active_ = new SettingsSwitchRow;
        active_->setObjectName(u"service-active"_s);
        active_->setOnChanged([this](bool on) {
            flow_()->edit([on](ServiceDraft &d) { d.active = on; });
            screen_->renderNow();
        });
        items.push_back(active_);
    }
    saveButton_ = new AppButton(QString(), kFilledButton);
    saveButton_->setObjectName(u"service-save"_s);
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { save_(); });
    // The lock has to exist before the layout is made, because its notice is the last item of the
    // column.
    lock_ = std::make_unique<FormLock>(std::vector<QWidget *>{name_, price_, duration_, share_, active_}, saveButton_);
    items.push_back(lock_->notice());
    setLayout(col(Space::l, items, {.margins = Space::hv(Space::xxl, Space::m)}));
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(opening_.cell());
    screen_->watch(posContextProvider);
    // Whether the share can be edited depends on the employee's own staff record, so a change
    // there must render the form again.
    screen_->watch(staffDefaultsProvider);
    screen_->start();
}

std::shared_ptr<ServiceFormFlow> ServiceFormBody::flow_() const {
    return opening_.notifier();
}

// The one rule for whether the share may be set: the session manages staff and is not locked out
// of its own share. Both render_ and save_ ask it, so the button and the save judge the draft by
// the same condition.
bool ServiceFormBody::shareAllowed_() const {
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const std::optional<Professional> own = context_.read(staffDefaultsProvider).employeeStaff();
    return canManageStaff(session) && !shareLockedForSelf(session, own, service_);
}

void ServiceFormBody::render_() {
    const AppLocalizations &l10n = context_.texts();
    const FormState<ServiceDraft> state = opening_.state();
    const ServiceDraft &draft = state.draft;
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const bool manageStaff = canManageStaff(session);
    const bool shareAllowed = shareAllowed_();
    // shareAllowed alone cannot tell why the share is closed. Without staff rights the field is
    // hidden; with them but locked for oneself, it stays visible and read-only under the lock
    // notice.
    const bool lockedForSelf =
        shareLockedForSelf(session, context_.read(staffDefaultsProvider).employeeStaff(), service_);
    const std::map<QString, QString> errors = serviceDraftErrors(l10n, draft, shareAllowed);
    auto errorOf = [&errors](const QString &key) {
        const auto found = errors.find(key);
        return found == errors.end() ? QString() : found->second;
    };
    name_->setText(draft.name);
    name_->setError(errorOf(u"name"_s));
    name_->setEditable(!state.busy);
    price_->setLabel(l10n.tr(texts::price));
    price_->setPlaceholder(formatMoney(0, currency_));
    price_->setText(draft.price);
    price_->setError(errorOf(u"price"_s));
    price_->setEditable(!state.busy);
    duration_->setLabel(l10n.tr(texts::duration));
    duration_->setPlaceholder(l10n.tr(texts::durationHint));
    duration_->setText(draft.duration);
    duration_->setError(errorOf(u"duration"_s));
    duration_->setEditable(!state.busy);
    locked_->setNotice(manageStaff && lockedForSelf ? std::optional<SettingsNoticeSpec>(SettingsNoticeSpec{
                                                          .icon = u"lock"_s, .text = l10n.tr(texts::shareLocked)})
                                                    : std::nullopt);
    share_->setVisible(manageStaff);
    share_->setLabel(l10n.tr(texts::shareLabel));
    share_->setPlaceholder(l10n.tr(texts::shareHint));
    share_->setText(draft.share);
    share_->setError(errorOf(u"share"_s));
    share_->setEditable(!state.busy && !lockedForSelf);
    if (active_) {
        active_->setTexts(l10n.tr(texts::active), l10n.tr(draft.active ? texts::serviceOn : texts::serviceOffText));
        active_->setValue(draft.active);
        active_->switchButton()->setEnabled(!state.busy);
    }
    lock_->render(opening_.state().unknown, l10n.tr(service_ ? texts::saveService : texts::createService), l10n);
    // Comes after lock_->render, which works on the same button, so the state set here is the one
    // that stands when the render ends.
    saveButton_->setEnabled(serviceDraftValid(draft, shareAllowed) && !state.busy);
}

// Called when the sheet is being closed, through the onClose set in showServiceForm.
void ServiceFormBody::leave() {
    leaveSheetForm(this, flow_());
}

// Saves the draft as a new service or as a change to service_. The busy and validity tests are
// repeated here because the button shows only what was true at the last render; a second click
// during a save returns without effect.
void ServiceFormBody::save_() {
    auto flow = flow_();
    const bool shareAllowed = shareAllowed_();
    if (flow->state().busy || !serviceDraftValid(flow->draft(), shareAllowed)) return;
    // The action captures the scope and the shared flow but not the form, so the save does not
    // reach into widgets while it runs. The shared pointer keeps the flow alive until the action
    // is done.
    Scope *scope = &context_.scope();
    const std::optional<QString> id = service_ ? std::optional<QString>(service_->id) : std::nullopt;
    // The message is made before the save starts, so it names the service as it was submitted,
    // without spaces around the name.
    const QString done = context_.texts().tr(texts::saved).arg(flow->draft().name.trimmed());
    startAction(
        this,
        [scope, flow, id, shareAllowed, create = create_] {
            return saveServiceForm(*scope, flow, id, shareAllowed, create);
        },
        {.busy = [flow](bool on) { flow->setBusy(on); },
         .busyButton = saveButton_,
         .onFailure = formFailure(this, flow)},
        [this, done](const std::optional<PosService> &saved) {
            // No result means nothing was saved: the sheet stays open with the draft as it is.
            // Otherwise the toast is raised first, while the form is still in place to find it
            // from, and then the sheet closes.
            if (!saved) return;
            AppToast::of(this).success(done);
            closeSheet(this, true);
        });
    screen_->renderNow();
}

// The parameters are taken by value so that they live in the coroutine while it waits. The titles
// are looked up before the wait and copied into the builder, so they keep the language the sheet
// was opened in.
QCoro::Task<> showServiceForm(QWidget *over, ScreenContext context, QString currency,
                              std::optional<PosService> service) {
    const AppLocalizations &l10n = context.texts();
    const QString title = l10n.tr(service ? texts::editService : texts::newService);
    const QString subtitle = l10n.tr(texts::serviceFormSubtitle);
    auto build = [context, currency, service, title, subtitle]() -> QWidget * {
        auto *body = new ServiceFormBody(context, currency, service);
        return new AppSheet({.icon = u"content_cut"_s,
                             .title = title,
                             .titleKey = u"service-form-title"_s,
                             .subtitle = subtitle,
                             .child = body,
                             .actions = {body->saveButton()},
                             .onClose = [body] { body->leave(); }});
    };
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(over, std::move(build));
    // Waits until the sheet is closed. Its result is not used, so a saved and an abandoned form
    // end the same way here.
    co_await std::move(sheet);
}

}  // namespace ovra
