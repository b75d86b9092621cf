/*
 * Builds the widgets of the professional form once, then keeps them in step with a draft held by
 * the flow behind staffFormFlowProvider. Input goes one way: a widget callback edits the draft
 * through flow_() and calls renderNow, and render_ copies the draft back onto the widgets. The
 * register choices and the worked example are rebuilt from plain value structs instead of being
 * updated in place. Locking, being busy and draft validity decide what can be touched and whether
 * the button saves. save_ hands the flow to an asynchronous action and leaves the page on success.
 */
#include "features/settings_staff/staff_form_page.h"

#include "core/money/money.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/router/router_nav.h"
#include "core/theme/spacing.h"
#include "widgets/kit/wrap_row.h"
#include "features/settings_staff/settings_staff_fields.h"
#include "features/settings_staff/settings_staff_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_staff_texts;

namespace {
constexpr int kFormAvatar = 44;  // the avatar in the worked example

const QString kStaffFormRoute = u"/settings/staff/form"_s;

// The switch has no default, so the empty string after it covers a value outside the four
// enumerators. A new template needs a case here and in templateLabel.
QString templateIcon(PlanTemplate value) {
    switch (value) {
        case PlanTemplate::barber:
            return u"content_cut"_s;
        case PlanTemplate::chairRent:
            return u"chair"_s;
        case PlanTemplate::salary:
            return u"badge"_s;
        case PlanTemplate::cashier:
            return u"point_of_sale"_s;
    }
    return {};
}

// Unlike templateIcon, the fallback is a real label: a value outside the enumerators reads as the
// barber template, so a chip is never given a blank text.
Text templateLabel(PlanTemplate value) {
    switch (value) {
        case PlanTemplate::barber:
            return texts::templateBarber;
        case PlanTemplate::chairRent:
            return texts::templateChair;
        case PlanTemplate::salary:
            return texts::templateSalary;
        case PlanTemplate::cashier:
            return texts::templateCashier;
    }
    return texts::templateBarber;
}
}  // namespace

// The member and directory arrive by value and are moved into the arguments, so the form works on
// its own copy of what the list showed. An empty member opens the form for a new professional.
void showStaffForm(ScreenContext context, StaffDirectory directory, std::optional<StaffMember> member) {
    context.nav().push(kStaffFormRoute, StaffFormArgs{std::move(member), std::move(directory)});
}

// Order matters here: the draft is started first, the widgets are built next, and the watcher is
// started last. The callbacks use screen_, which has no value until the watcher is created, so
// nothing in between may trigger one of them.
StaffFormPage::StaffFormPage(ScreenContext context, StaffFormArgs args, QWidget *parent)
    : SettingsScreen(context, parent), context_(context), args_(std::move(args)) {
    setObjectName(u"staff-form-page"_s);
    const AppLocalizations &l10n = context_.texts();
    // Seeds the draft from the member, or from nothing for a new professional, before any render
    // can read it.
    flow_()->start(staffDraftFor(args_.member));
    pill_ = new StatusPill(QString(), StatusTone::accent, u"payments"_s);
    pill_->setObjectName(u"staff-form-status"_s);
    setOwnStatus(pill_);
    notice()->setObjectName(u"staff-self-locked"_s);

    name_ = new TextFieldBox(
        l10n.tr(texts::name), l10n.tr(texts::example).arg(l10n.tr(texts::sampleName)),
        [this](const QString &text) {
            // The text is captured by reference, which holds because the edit is used within this
            // call. A function kept for later would need its own copy.
            flow_()->edit([&text](StaffDraft &d) { d.name = text; });
            screen_->renderNow();
        },
        true, kStaffNameMax);
    name_->setObjectName(u"staff-name"_s);
    takes_ = new SettingsSwitchRow;
    takes_->setObjectName(u"staff-takes-appointments"_s);
    takes_->setOnChanged([this](bool on) {
        flow_()->edit([on](StaffDraft &d) { d.takesAppointments = on; });
        screen_->renderNow();
    });
    std::vector<LayoutItem> who{name_, takes_};
    // The active switch exists only when editing. For a new professional active_ stays null, which
    // is why render_ tests it before use.
    if (args_.member) {
        active_ = new SettingsSwitchRow;
        active_->setObjectName(u"staff-active"_s);
        active_->setOnChanged([this](bool on) {
            flow_()->edit([on](StaffDraft &d) { d.active = on; });
            screen_->renderNow();
        });
        who.push_back(new Hairline);
        who.push_back(active_);
    }
    whoCard_ = new SettingsCard(colWidget(Space::m, who));

    accessText_ = new AppText(QString(), TextRole::secondary);
    accessText_->setMaxLines(0);
    // The section gets its content from buildChoices_, and render_ supplies the Choices value.
    // Anything the builder shows has to be in that struct, or a change to it would not make two
    // values differ.
    choices_ = new KeyedSection<Choices>([this](const Choices &choices) { return buildChoices_(choices); });
    accessCard_ = new SettingsCard(colWidget(Space::m, {accessText_, choices_}));

    // The chips wrap onto a second line on a narrow column rather than widening it.
    auto *chips = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
    for (PlanTemplate value : kPlanTemplates) {
        auto *chip = new AppButton(templateIcon(value), l10n.tr(templateLabel(value)),
                                   kSecondaryButton.withHeight(ButtonHeight::small).withExpand(false));
        chip->setObjectName(u"plan-template-"_s + templateKey(value));
        connect(chip, &QAbstractButton::clicked, this, [this, value] {
            // The chip checks the state again at the moment of the click, as the enabled flag
            // reflects the last render and not necessarily the present state.
            if (locked_() || flow_()->state().busy) return;
            const bool editing = args_.member.has_value();
            // withTemplate takes the current draft and returns a whole new one. It is told whether
            // an existing member is being edited, so the result can depend on that.
            flow_()->edit([value, editing](StaffDraft &d) { d = withTemplate(d, value, editing); });
            screen_->renderNow();
        });
        chips->add(chip);
    }
    templates_ = colWidget(Space::s, {new AppText(l10n.tr(texts::quickTemplates).toUpper(), TextRole::caps), chips});
    chairNote_ = new AppText(l10n.tr(texts::chairNoServiceShare), TextRole::secondary);
    chairNote_->setMaxLines(0);
    chairNote_->setObjectName(u"staff-chair-note"_s);
    // Makes the change handler for a numeric field from a pointer to the draft member it fills.
    // The draft keeps the text as typed, so half-finished input survives a render, and the plan is
    // derived from it later by currentPlan.
    auto percentEdit = [this](QString StaffDraft::*field) {
        return [this, field](const QString &text) {
            flow_()->edit([field, &text](StaffDraft &d) { d.*field = text; });
            screen_->renderNow();
        };
    };
    service_ = new PadFieldBox(context_, 2, u"%"_s, percentEdit(&StaffDraft::serviceText));
    service_->setObjectName(u"staff-service-bp"_s);
    product_ = new PadFieldBox(context_, 2, u"%"_s, percentEdit(&StaffDraft::productText));
    product_->setObjectName(u"staff-product-bp"_s);
    fixed_ = new PadFieldBox(context_, 2, QString(), percentEdit(&StaffDraft::fixedText));
    fixed_->setObjectName(u"staff-fixed"_s);
    period_ = new PosSegmented<FixedPeriod>;
    period_->setObjectName(u"staff-period"_s);
    period_->setSegments({{FixedPeriod::weekly, periodLabel(l10n, FixedPeriod::weekly)},
                          {FixedPeriod::biweekly, periodLabel(l10n, FixedPeriod::biweekly)},
                          {FixedPeriod::monthly, periodLabel(l10n, FixedPeriod::monthly)}});
    period_->onChanged = [this](const FixedPeriod &period) {
        if (locked_()) return;
        flow_()->edit([period](StaffDraft &d) { d.plan.fixedPeriod = period; });
        screen_->renderNow();
    };
    // The array order is the order of the cards on screen. The same model value also goes into
    // models_, where render_ uses it to find the selected card.
    const struct {
        PayModel model;
        Text title;
        Text subtitle;
    } kModels[] = {{PayModel::commission, texts::modelCommission, texts::modelCommissionText},
                   {PayModel::chairRent, texts::modelChair, texts::modelChairText},
                   {PayModel::salaryCommission, texts::modelSalary, texts::modelSalaryText}};
    std::vector<LayoutItem> modelCards;
    for (const auto &m : kModels) {
        // The model is copied into the handler because m refers to a local array that is gone once
        // the constructor returns.
        auto *card = new SettingsOptionCard([this, model = m.model] {
            if (locked_()) return;
            // Only the model changes. Percentages and the fixed amount stay in the draft, so going
            // from commission to chair rent and back shows the same service percentage again.
            flow_()->edit([model](StaffDraft &d) { d.plan.payModel = model; });
            screen_->renderNow();
        });
        card->setTexts(l10n.tr(m.title), l10n.tr(m.subtitle));
        card->setObjectName(u"pay-model-"_s + wire(m.model));
        models_.emplace_back(m.model, card);
        modelCards.push_back(card);
    }
    planCard_ = new SettingsCard(colWidget(
        Space::m, {templates_, colWidget(Space::s, modelCards), chairNote_, service_, product_, fixed_, period_}));
    cards()->addWidget(whoCard_);
    cards()->addWidget(accessCard_);
    cards()->addWidget(planCard_);
    // The lock is given the three cards, so they must exist by now, and render_ needs the lock
    // from its first run.
    lock_ = settingsFormLock(this, {whoCard_, accessCard_, planCard_});
    bindSettingsFormLeave<StaffDraft>(this, [this] { return flow_(); });

    preview_ = new KeyedSection<Preview>([this](const Preview &preview) { return buildPreview_(preview); });
    preview_->setObjectName(u"staff-form-preview"_s);
    setPreview(preview_);

    // These are the three providers render_ reads: the form flow, the session and the services
    // catalog. A provider added to render_ needs a watch here too, or its changes would not
    // refresh the page. Starting comes last because render_ touches every widget built above, the
    // preview and the lock.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(staffFormFlowProvider);
    screen_->watch(posContextProvider);
    screen_->watch(servicesCatalogProvider);
    screen_->start();
}

// The flow is looked up on each call instead of being kept in a field, so callbacks work with the
// one the provider currently holds.
std::shared_ptr<StaffFormFlow> StaffFormPage::flow_() const {
    return context_.read(staffFormFlowProvider.notifier());
}

// Tells whether the signed-in session is editing its own plan. It is computed afresh each time, so
// a session change takes effect without any flag to reset.
bool StaffFormPage::locked_() const {
    return editsOwnPlan(context_.read(posContextProvider.notifier())->current(), args_.member);
}

// Writes the whole state to the widgets on each run, with no record of what changed. Each property
// set for one state therefore has to be set for the others too, as with the notice, which is
// cleared by passing nullopt.
void StaffFormPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    // The state is copied, and draft refers into that local copy, so both stay consistent for the
    // whole render even if a widget call changes the flow.
    const FormState<StaffDraft> state = context_.read(staffFormFlowProvider);
    const StaffDraft &draft = state.draft;
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const bool editing = args_.member.has_value();
    const bool locked = locked_();
    const bool disabled = locked || state.busy;
    // Without a session there is no business to ask, so amounts fall back to this currency.
    const QString currency = session ? session->bootstrap.business.currencyCode : u"DOP"_s;

    header()->setTitle(l10n.tr(editing ? texts::editProfessional : texts::newProfessional));
    header()->setSubtitle(l10n.tr(texts::formSubtitle));
    pill_->setLabel(planLabel(l10n, currentPlan(draft)));
    notice()->setNotice(locked ? std::optional<SettingsNoticeSpec>(
                                     SettingsNoticeSpec{.icon = u"lock"_s, .text = l10n.tr(texts::selfLocked)})
                               : std::nullopt);

    // Errors are keyed by field name. A field with no entry gets an empty string, which also
    // clears an error left by an earlier render.
    const std::map<QString, QString> errors = staffDraftErrors(l10n, draft);
    auto errorOf = [&errors](const QString &key) {
        const auto found = errors.find(key);
        return found == errors.end() ? QString() : found->second;
    };
    whoCard_->setLabel(l10n.tr(texts::whoTheyAre));
    name_->setText(draft.name);
    name_->setError(errorOf(u"name"_s));
    name_->setEditable(!disabled);
    takes_->setTexts(l10n.tr(texts::takesAppointments),
                     l10n.tr(draft.takesAppointments ? texts::takesOn : texts::takesOff));
    takes_->setValue(draft.takesAppointments);
    takes_->switchButton()->setEnabled(!disabled);
    if (active_) {
        active_->setTexts(l10n.tr(texts::active), l10n.tr(draft.active ? texts::activeOn : texts::activeOff));
        active_->setValue(draft.active);
        active_->switchButton()->setEnabled(!disabled);
    }

    accessCard_->setLabel(l10n.tr(texts::registerAccess));
    accessText_->setText(l10n.tr(texts::registerAccessText));
    // The disabled flag and the language are part of the value, so locking the form or switching
    // language makes it unequal to the previous one even with the same employees and selection.
    choices_->show(Choices{.employees = employeeChoices(args_.directory, args_.member, session),
                           .selected = draft.employeeId,
                           .disabled = disabled,
                           .language = l10n.localeName()});

    planCard_->setLabel(l10n.tr(texts::payPlan));
    // The search is recursive, so it reaches the chips inside the wrapping row. Any other button
    // placed under templates_ would be switched along with them.
    for (QAbstractButton *chip : templates_->findChildren<QAbstractButton *>()) chip->setEnabled(!disabled);
    const PayModel model = draft.plan.payModel;
    for (const auto &[value, card] : models_) {
        card->setSelected(value == model);
        card->setTappable(!disabled);
    }
    // Visibility follows the model. Commission shows service and product; chair rent shows the
    // note, product, amount and period; salary with commission shows service, product, amount and
    // period. Product is in all three, so it has no visibility call.
    chairNote_->setVisible(model == PayModel::chairRent);
    service_->setVisible(model != PayModel::chairRent);
    service_->setLabel(l10n.tr(texts::serviceShareLabel));
    service_->setText(draft.serviceText);
    service_->setError(errorOf(u"service"_s));
    service_->setEditable(!disabled);
    product_->setLabel(l10n.tr(texts::productShareLabel));
    product_->setText(draft.productText);
    product_->setError(errorOf(u"product"_s));
    product_->setEditable(!disabled);
    fixed_->setVisible(model != PayModel::commission);
    fixed_->setLabel(l10n.tr(model == PayModel::chairRent ? texts::chairRentAmount : texts::salaryAmount));
    fixed_->setPlaceholder(formatMoney(0, currency));
    fixed_->setText(draft.fixedText);
    fixed_->setError(errorOf(u"fixed"_s));
    fixed_->setEditable(!disabled);
    period_->setVisible(model != PayModel::commission);
    period_->setValue(draft.plan.fixedPeriod);
    period_->setEnabled(!disabled);

    const AsyncValue<ServicesCatalog> catalog = context_.read(servicesCatalogProvider);
    // The preview value carries the whole draft, so an edit to the name or a percentage yields a
    // different value. With no session, prices count as including tax and the rate is 0; with no
    // catalog loaded, exampleService receives nullopt and supplies the example itself.
    preview_->show(Preview{
        .draft = draft,
        .example = exampleService(catalog.value() ? std::optional<ServicesCatalog>(*catalog.value()) : std::nullopt),
        .pricesIncludeTax = session ? session->bootstrap.settings.pricesIncludeTax : true,
        .rate = session ? session->bootstrap.business.itbisRate : 0,
        .currency = currency,
        .language = l10n.localeName()});

    const bool saves = staffDraftValid(draft) && !locked;
    // An empty function stands for "cannot save": the draft is invalid or the plan is locked.
    // Being busy is passed separately, so a valid draft keeps its action while a save runs.
    setButton(l10n.tr(editing ? texts::saveChanges : texts::addProfessional),
              saves ? [this] { save_(); } : std::function<void()>{}, state.busy);
    button()->setObjectName(u"staff-save"_s);
    lock_->render(state.unknown, l10n.tr(editing ? texts::saveChanges : texts::addProfessional), l10n);
}

// The card for no access is selected exactly when the draft has no employee id. If the id is not
// among the employees listed, no card is selected, and the draft keeps that id until another card
// is chosen.
QWidget *StaffFormPage::buildChoices_(const Choices &choices) {
    const AppLocalizations &l10n = context_.texts();
    std::vector<LayoutItem> items;
    // Each card stores its own copy of this function, since the local one ends with the builder.
    // Passing nullopt removes the link to a register employee.
    auto choose = [this](std::optional<QString> id) {
        flow_()->edit([&id](StaffDraft &d) { d.employeeId = id; });
        screen_->renderNow();
    };
    auto *none = new SettingsOptionCard([choose] { choose(std::nullopt); });
    none->setTexts(l10n.tr(texts::noRegisterAccess), QString());
    none->setSelected(!choices.selected.has_value());
    none->setTappable(!choices.disabled);
    none->setObjectName(u"staff-employee-none"_s);
    items.push_back(none);
    for (const EmployeeChoice &e : choices.employees) {
        auto *card = new SettingsOptionCard([choose, id = e.id] { choose(id); });
        card->setTexts(e.name, QString());
        // Comparing an empty optional with an id gives false, so no employee card lights up when
        // nothing is selected.
        card->setSelected(choices.selected == e.id);
        card->setTappable(!choices.disabled);
        card->setObjectName(u"staff-employee-"_s + e.id);
        items.push_back(card);
    }
    return colWidget(Space::s, items);
}

// Takes its figures from the value passed in and not from the providers, so the example matches
// the key it was built for. Only the texts come from the context.
QWidget *StaffFormPage::buildPreview_(const Preview &preview) {
    const AppLocalizations &l10n = context_.texts();
    const StaffPlan plan = currentPlan(preview.draft);
    // A name made of spaces counts as empty: the avatar then shows a question mark and the title
    // shows the sample name.
    const QString name = preview.draft.name.trimmed();
    const QString sample = l10n.tr(texts::example).arg(l10n.tr(texts::sampleName));
    std::vector<LayoutItem> lines;
    lines.push_back(rowWidget(Space::m, {new PersonAvatar(name.isEmpty() ? u"?"_s : name, kFormAvatar),
                                         grow(new AppText(name.isEmpty() ? sample : name, TextRole::itemTitle))}));
    const QString price = formatMoney(preview.example.priceMinor, preview.currency);
    if (preview.draft.takesAppointments) {
        const std::int64_t share = exampleServiceShare(preview.example, plan, preview.pricesIncludeTax, preview.rate);
        // An example without a name uses the general haircut sentence with the same price; a named
        // one puts its own name before the price.
        const QString with = preview.example.name.isEmpty()
                                 ? l10n.tr(texts::withHaircut).arg(price)
                                 : l10n.tr(texts::withNamed).arg(preview.example.name, price);
        auto *amount = new AppText(l10n.tr(texts::theyGet).arg(formatMoney(share, preview.currency)), TextRole::money);
        amount->setObjectName(u"staff-preview-service"_s);
        lines.push_back(colWidget(Space::xxs, {new AppText(with, TextRole::secondary), amount}));
    }
    // The product line reuses the example service's price as the sale price, so both shares can be
    // compared on one amount. It is shown even when the professional takes no appointments.
    const std::int64_t productShare =
        previewProductShare(preview.example.priceMinor, plan, preview.pricesIncludeTax, preview.rate);
    auto *product =
        new AppText(l10n.tr(texts::theyGet).arg(formatMoney(productShare, preview.currency)), TextRole::moneySmall);
    product->setObjectName(u"staff-preview-product"_s);
    lines.push_back(
        colWidget(Space::xxs, {new AppText(l10n.tr(texts::ifTheySell).arg(price), TextRole::secondary), product}));
    // The fixed line needs a model with a fixed part and an amount above zero. A salary of 0 adds
    // no line, and an amount left in the draft after switching to commission is ignored.
    if (plan.payModel != PayModel::commission && plan.fixedAmountMinor > 0) {
        const QString amount = formatMoney(plan.fixedAmountMinor, preview.currency);
        const QString period = periodLabel(l10n, plan.fixedPeriod);
        auto *fixed = new AppText(plan.payModel == PayModel::chairRent ? l10n.tr(texts::paysRent).arg(amount, period)
                                                                       : l10n.tr(texts::getsSalary).arg(amount, period),
                                  TextRole::body);
        fixed->setMaxLines(0);
        fixed->setObjectName(u"staff-preview-fixed"_s);
        lines.push_back(fixed);
    }
    auto *note = new AppText(l10n.tr(texts::calcNote), TextRole::caption);
    note->setMaxLines(0);
    lines.push_back(note);
    return colWidget(Space::s, {new SectionLabel(l10n.tr(texts::howItWorksOut)),
                                new AppCard(colWidget(Space::m, lines), Space::all(Space::l))});
}

// Repeats the conditions behind the button, because the flow or the session may have changed since
// the last render. An existing member passes its id; a new one passes nullopt together with
// create_, which is made once with the page, so a second attempt from the same opening uses the
// same one.
void StaffFormPage::save_() {
    auto flow = flow_();
    if (flow->state().busy || locked_() || !staffDraftValid(flow->draft())) return;
    Scope *scope = &context_.scope();
    const std::optional<QString> id = args_.member ? std::optional<QString>(args_.member->id) : std::nullopt;
    // The message is built before the action starts, so it names the professional as saved even if
    // the draft changes meanwhile.
    const QString done = context_.texts().tr(texts::saved).arg(flow->draft().name.trimmed());
    // The action captures the scope, the shared flow and plain values but not the page, so the
    // write itself does not depend on the page still existing. The shared pointer keeps the flow
    // alive until the action and its busy callback are done; the scope is a bare pointer and has
    // to outlive them.
    startAction(this, [scope, flow, id, create = create_] { return saveStaffForm(*scope, flow, id, create); },
                {.busy = [flow](bool on) { flow->setBusy(on); },
                 .busyButton = button(),
                 .onFailure = formFailure(this, flow),
                 .onSuccess =
                     [this, done] {
                         // The toast is requested first, while this page is still in place to look
                         // it up from; going back comes after.
                         AppToast::of(this).success(done);
                         context_.back(u"/settings/staff"_s);
                     }});
    // Renders at once, so the busy state set on the flow shows in the fields and the button
    // without waiting for the watcher.
    screen_->renderNow();
}

}  // namespace ovra
