/*
 * Builds the tip settings form once and then refills it from state on each render. What the user
 * changes goes into the flow's draft through edit(), followed by renderNow(), so the fields, the
 * sentences under them, the Save button and the preview are all drawn from the same draft. The
 * constructor creates the widgets and starts the watcher last, because render_() touches nearly
 * all of them. Saving reads the draft again, sends the parsed percentages through the flow and
 * leaves the page on success.
 */
#include "features/settings_staff/tips_settings_page.h"

#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/router/router_nav.h"
#include "core/theme/spacing.h"
#include "features/checkout/tip_section.h"
#include "features/settings/settings_form.h"
#include "features/settings_staff/settings_staff_fields.h"
#include "features/settings_staff/settings_staff_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_staff_texts;

namespace {
// The sale the preview pretends to charge, in minor units: 100000 is 1000.00 in a currency with
// two decimals, so a 10 % tip on it comes to 10000 minor units.
constexpr std::int64_t kTipPreviewBase = 100000;
}

TipsSettingsPage::TipsSettingsPage(ScreenContext context, QWidget *parent)
    : SettingsScreen(context, parent), context_(context), opening_(context.openFlow(tipsFlowProvider)) {
    setObjectName(u"tips-settings-page"_s);
    flow()->open(context_.scope());
    pill_ = new StatusPill(QString(), StatusTone::neutral, u"volunteer_activism"_s);
    pill_->setObjectName(u"tips-status"_s);
    setOwnStatus(pill_);

    tips_ = new SettingsSwitchRow;
    tips_->setObjectName(u"tips-enabled"_s);
    // The switch writes to the draft, not to the settings; nothing is sent until save_(). This
    // callback and those below use screen_, which is assigned near the end of the constructor, so
    // they must not fire while the page is still being built.
    tips_->setOnChanged([this](bool on) {
        flow()->edit([on](TipsForm &f) { f.tipsEnabled = on; });
        screen_->renderNow();
    });
    tipCard_ = new SettingsCard(tips_);

    presetsText_ = new AppText(QString(), TextRole::secondary);
    presetsText_->setMaxLines(0);
    required_ = new AppText(QString(), TextRole::caption);
    required_->setColorRole(&AppColors::warning);
    required_->setObjectName(u"tips-presets-required"_s);
    std::vector<LayoutItem> fields;
    for (int i = 0; i < 3; ++i) {
        // Each box captures its own index by value, because the callback runs long after the loop
        // has ended. The raw text is kept in the draft, so a half-typed or unreadable percentage
        // survives the render and can carry its error.
        presets_[i] = new PadFieldBox(context_, 2, u"%"_s, [this, i](const QString &text) {
            flow()->edit([i, &text](TipsForm &f) { f.presets[i] = text; });
            screen_->renderNow();
        });
        presets_[i]->setObjectName(u"tip-preset-"_s + QString::number(i));
        fields.push_back(grow(presets_[i]));
    }
    presetsCard_ = new SettingsCard(colWidget(Space::m, {presetsText_, required_, rowWidget(Space::m, fields)}));

    requireStaff_ = new SettingsSwitchRow;
    requireStaff_->setObjectName(u"require-staff"_s);
    requireStaff_->setOnChanged([this](bool on) {
        flow()->edit([on](TipsForm &f) { f.requireStaff = on; });
        screen_->renderNow();
    });
    staffCard_ = new SettingsCard(requireStaff_);
    cards()->addWidget(tipCard_);
    cards()->addWidget(presetsCard_);
    cards()->addWidget(staffCard_);

    previewLabel_ = new AppText(QString(), TextRole::caps);
    tipPreview_ = new TipSection(context_);
    tipPreview_->setObjectName(u"tips-preview-section"_s);
    // The choice is stored here and handed back to the section in render_(), so the preview reacts
    // to a tap like the real chooser without touching the draft or making it dirty.
    tipPreview_->onChoice = [this](TipChoice choice) {
        previewChoice_ = choice;
        screen_->renderNow();
    };
    // Picking a professional in the preview has no effect: there is no sale for the tip to belong
    // to.
    tipPreview_->onRecipient = [](const std::optional<QString> &) {};
    offPreview_ = new AppText(QString(), TextRole::body);
    offPreview_->setMaxLines(0);
    offPreview_->setObjectName(u"tips-preview-off"_s);
    auto *previewCard = new AppCard(colWidget(Space::m, {tipPreview_, offPreview_}), Space::all(Space::l));
    auto *preview = colWidget(Space::s, {previewLabel_, previewCard});
    preview->setObjectName(u"tips-preview"_s);
    setPreview(preview);

    bindSettingsFormLeave<TipsForm>(this, [this] { return flow(); });
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // These are the sources render_() reads: the form's state, the session, the connection and the
    // staff list. A provider newly read there needs a watch here too, or the page keeps showing
    // its old value.
    screen_->watch(opening_.cell());
    screen_->watch(posContextProvider);
    screen_->watch(onlineProvider);
    screen_->watch(staffDefaultsProvider);
    screen_->start();
}

// Draws the whole page from the current state, so it can run after each keystroke as well as when
// a watched source changes. Without a session there are no settings to load, the form is locked
// and the draft is shown as the flow holds it.
void TipsSettingsPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const std::optional<PosSettings> settings =
        session ? std::optional<PosSettings>(session->bootstrap.settings) : std::nullopt;
    // The saved value is the settings the session context holds; what the user typed stays over a newer one.
    if (settings) flow()->load(tipsFormOf(*settings));

    // Taken after load(), so that a newly loaded value is already in the draft drawn below. The
    // references point into this local state and stay valid for the whole render.
    const FormState<TipsForm> state = opening_.state();
    const TipsForm &draft = state.draft;
    const bool online = context_.read(onlineProvider);
    const bool canEdit = session && session->can(u"pos.settings"_s);
    // The fields are locked while a save runs as well, so the draft cannot drift away from the
    // values being sent.
    const bool editable = canEdit && online && !state.busy;
    const bool tipsOn = draft.tipsEnabled;
    const bool staffRequired = draft.requireStaff;
    // Parsed from the typed texts, not from the saved settings; the errors, the preview and the
    // Save button below share this one reading and cannot disagree.
    const TipPresetsReading reading = readTipPresets(l10n, draft.presets);
    const QString currency = session ? session->bootstrap.business.currencyCode : u"DOP"_s;

    header()->setTitle(l10n.tr(texts::tipsTitle));
    header()->setSubtitle(l10n.tr(texts::tipsSubtitle));
    pill_->setLabel(l10n.tr(tipsOn ? texts::tipsOn : texts::tipsOff));
    pill_->setTone(tipsOn ? StatusTone::success : StatusTone::neutral);
    notice()->setNotice(settingsNotice(l10n, canEdit, !online));

    tipCard_->setLabel(l10n.tr(texts::tipCard));
    tips_->setTexts(l10n.tr(texts::askTip), l10n.tr(texts::askTipText));
    tips_->setValue(tipsOn);
    tips_->switchButton()->setEnabled(editable);

    presetsCard_->setLabel(l10n.tr(texts::percentages));
    presetsCard_->setCardEnabled(tipsOn);
    presetsText_->setText(l10n.tr(texts::percentagesText));
    required_->setText(l10n.tr(texts::presetsRequired));
    // Depends on readable percentages above 0, not on empty fields: with "0", "" and "abc" typed
    // the list is empty and the sentence shows.
    required_->setVisible(reading.values.empty());
    for (int i = 0; i < 3; ++i) {
        presets_[i]->setLabel(l10n.tr(texts::option).arg(i + 1));
        presets_[i]->setPlaceholder(l10n.tr(texts::unused));
        presets_[i]->setText(draft.presets[i]);
        presets_[i]->setError(reading.errors[i]);
        // The percentages also need tips to be on, while the professional switch further down can
        // be changed either way.
        presets_[i]->setEditable(editable && tipsOn);
    }

    staffCard_->setLabel(l10n.tr(texts::professionals));
    requireStaff_->setTexts(l10n.tr(texts::requireStaff), l10n.tr(texts::requireStaffText));
    requireStaff_->setValue(staffRequired);
    requireStaff_->switchButton()->setEnabled(editable);

    previewLabel_->setText(l10n.tr(texts::howItLooks).toUpper());
    tipPreview_->setVisible(tipsOn);
    offPreview_->setVisible(!tipsOn);
    offPreview_->setText(l10n.tr(texts::tipsOffPreview).arg(formatMoney(kTipPreviewBase, currency)));
    if (tipsOn) {
        std::vector<Professional> staff = context_.read(staffDefaultsProvider).serviceStaff();
        // The preview shows at most two professionals; with none on the list, a sample one stands
        // in so that the section still has a name to show.
        if (staff.size() > 2) staff.resize(2);
        if (staff.empty()) {
            Professional sample;
            sample.id = u"x"_s;
            sample.name = l10n.tr(texts::sampleName);
            staff.push_back(sample);
        }
        // The preview follows what is typed, before it is saved. With no usable percentage it
        // falls back to 1000 basis points, which is 10 %, so the chooser is not left without an
        // option.
        tipPreview_->setValues(
            l10n,
            TipSectionValues{.choice = previewChoice_,
                             .presetsBp = reading.values.empty() ? std::vector<std::int64_t>{1000} : reading.values,
                             .baseMinor = kTipPreviewBase,
                             .currency = currency,
                             .staff = staff});
    }

    // The settings form's button; the page shows its own status (tips on or off) in place of the form's badge.
    const bool saves = canEdit && online && reading.valid() && !state.busy && state.dirty();
    // The action is an empty function unless the user may edit, the register is online, the
    // percentages read, no save is running and the draft differs from what was loaded.
    setButton(l10n.tr(texts::saveTips), saves ? [this] { save_(); } : std::function<void()>{}, state.busy);
    button()->setObjectName(u"tips-save"_s);
}

// Checks the draft again instead of relying on the button, whose state dates from the last render.
// The values sent are the parsed basis points, so "12,5" goes out as 1250 and an unused field is
// left out.
void TipsSettingsPage::save_() {
    auto flow = this->flow();
    if (!flow->canSave()) return;
    const TipPresetsReading reading = readTipPresets(context_.texts(), flow->draft().presets);
    if (!reading.valid()) return;
    const QString done = context_.texts().tr(texts::tipsSaved);
    const std::vector<std::int64_t> values = reading.values;
    // The lambda holds its own shared pointer to the flow and its own copy of the values, so the
    // running save depends neither on this function's locals nor on the page's members.
    startAction(this, [flow, values] { return flow->save(values); },
                {.busyButton = button(), .onSuccess = [this, done] {
                     AppToast::of(this).success(done);
                     // The page may be the first one on its navigator, with nothing to go back to;
                     // then it stays open after the message.
                     if (context_.nav().canPop()) context_.nav().pop();
                 }});
    // Draws the page right after the action starts, so a busy state locks the fields without
    // waiting for a notification.
    screen_->renderNow();
}

}  // namespace ovra
