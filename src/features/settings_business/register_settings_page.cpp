/*
 * Edits the register rules: one percentage field and three switches, all writing into the flow's
 * draft through edit(). After each edit render_ copies the draft back into the widgets and decides
 * whether saving is possible. The constructor opens the flow first and starts the watcher last,
 * since render_ needs both the loaded draft and the finished widgets.
 */
#include "features/settings_business/register_settings_page.h"

#include "core/state/session_context.h"
#include "core/state/settings/pos_settings.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/settings/settings_form.h"
#include "features/settings_business/business_form_kit.h"
#include "features/settings_business/settings_business_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_business_texts;

// The form is made only inside the callback, where a snapshot is at hand to open it on.
QWidget *makeRegisterSettingsPage(const ScreenContext &context) {
    return new SettingsLoader(context, posSettingsProvider,
                              [](const ScreenContext &c, const PosSettingsSnapshot &snapshot) -> QWidget * {
                                  return new RegisterSettingsForm(c, snapshot);
                              });
}

RegisterSettingsForm::RegisterSettingsForm(ScreenContext context, const PosSettingsSnapshot &snapshot, QWidget *parent)
    : SettingsScreen(context, parent), opening_(context.openFlow(registerFlowProvider)) {
    setObjectName(u"register-settings-page"_s);
    // Loads the draft that the first render_ shows; unlike the widgets' names and layout, their
    // values are not set in this constructor.
    flow()->open(this->context().scope(), snapshot);
    discountHint_ = new AppText(QString(), TextRole::secondary);
    discountHint_->setMaxLines(0);
    discount_ = new AmountPadField;
    discount_->setObjectName(u"register-discount"_s);
    // Two decimals leave room for a discount such as 12.75.
    discount_->setMaxDecimals(2);
    discount_->setSuffix(u"%"_s);
    // The text goes into the draft as typed, even when it does not read as a rate, so that the
    // field keeps it and render_ can show the error.
    wireAmountPad(this, this->context(), discount_, [this](const QString &text) {
        flow()->edit([&text](RegisterForm &s) { s.discount = text; });
        watcher_->renderNow();
    });
    discountError_ = new AppText(QString(), PosType::text(TypeSize::caption, 500), &AppColors::danger);
    discountError_->setObjectName(u"register-discount-error"_s);
    discountError_->setMaxLines(0);
    discountCard_ = new SettingsCard(colWidget(Space::m, {discountHint_, discount_, discountError_}));
    cards()->addWidget(discountCard_);

    // The rows differ only in the form field they set. The setter is copied into the handler
    // because the handler is called long after makeSwitch has returned.
    auto makeSwitch = [this](const QString &name, std::function<void(RegisterForm &, bool)> set) {
        auto *row = new SettingsSwitchRow;
        row->setObjectName(name);
        row->setOnChanged([this, set](bool on) {
            flow()->edit([&set, on](RegisterForm &s) { set(s, on); });
            watcher_->renderNow();
        });
        return row;
    };
    openDrawer_ = makeSwitch(u"register-open-drawer"_s, [](RegisterForm &s, bool on) { s.openDrawer = on; });
    requireShift_ = makeSwitch(u"register-require-shift"_s, [](RegisterForm &s, bool on) { s.requireShift = on; });
    offlineSales_ = makeSwitch(u"register-offline-sales"_s, [](RegisterForm &s, bool on) { s.offlineSales = on; });
    switchesCard_ =
        new SettingsCard(colWidget(Space::m, {openDrawer_, new Hairline, requireShift_, new Hairline, offlineSales_}));
    cards()->addWidget(switchesCard_);

    bindSettingsFormLeave<RegisterForm>(this, [this] { return flow(); });
    watcher_ = new ScreenWatcher(this, this->context(), [this] { render_(); });
    watcher_->watch(opening_.cell());
    // The session decides who may edit, so a change in it has to redraw the page even when the
    // form is untouched.
    watcher_->watch(posContextProvider);
    watcher_->start();
}

std::shared_ptr<RegisterFlow> RegisterSettingsForm::flow() const {
    return opening_.notifier();
}

void RegisterSettingsForm::save() {
    saveSettingsForm(this, flow(), context().texts().tr(texts::changesSaved));
    // Shows the form's state at once after the call.
    watcher_->renderNow();
}

void RegisterSettingsForm::render_() {
    const AppLocalizations &l10n = context().texts();
    // Held as a copy, so s stays valid and unchanged until the end of the pass.
    const FormState<RegisterForm> form = opening_.state();
    const RegisterForm &s = form.draft;
    const std::optional<PosContext> session = context().read(posContextProvider.notifier())->current();
    // Takes the offline mark from the snapshot the form was opened on, together with the session,
    // which may be absent.
    const FormAccess access = formAccess(session, s.baseline.offline);
    const bool editable = access.editable();

    header()->setTitle(l10n.tr(texts::registerTitle));
    header()->setSubtitle(l10n.tr(texts::registerSubtitle));
    notice()->setNotice(settingsNotice(l10n, access.canEdit, access.offline));
    // Saving needs both access and canSend: flipping a switch is not enough while the discount
    // cannot be read, although changes() then holds that switch.
    renderSettingsForm(this, form, access.canEdit, editable && s.canSend(), l10n.tr(texts::saveRegister),
                       [this] { save(); });

    discountCard_->setLabel(l10n.tr(texts::maxDiscount));
    discountHint_->setText(l10n.tr(texts::maxDiscountHint));
    discount_->setLabel(l10n.tr(texts::maxDiscount));
    discount_->setPlaceholder(l10n.tr(texts::betweenZeroAndHundred));
    // Written only when different, so that the text is not set again under the user on each typed
    // digit.
    if (discount_->text() != s.discount) discount_->setText(s.discount);
    discount_->setEnabled(editable);
    discountError_->setText(l10n.tr(texts::discountInvalid));
    // The message is set on each pass and only its visibility changes. An empty field shows no
    // error, as discountInvalid asks for some text first.
    discountError_->setVisible(s.discountInvalid());

    switchesCard_->setLabel(l10n.tr(texts::registerTitle));
    // Ties each row to its texts and its draft value, so a new switch needs an entry here as well
    // as a makeSwitch call. The references point at the shared text constants, and the table lives
    // for this pass only.
    const struct {
        SettingsSwitchRow *row;
        const Text &title;
        const Text &hint;
        bool value;
    } rows[] = {{openDrawer_, texts::openDrawer, texts::openDrawerHint, s.openDrawer},
                {requireShift_, texts::requireShift, texts::requireShiftHint, s.requireShift},
                {offlineSales_, texts::offlineSales, texts::offlineSalesHint, s.offlineSales}};
    for (const auto &r : rows) {
        r.row->setTexts(l10n.tr(r.title), l10n.tr(r.hint));
        r.row->setValue(r.value);
        // The handlers stay connected for the life of the row, so disabling the button is what
        // stops edits without access.
        r.row->switchButton()->setEnabled(editable);
    }
}

}  // namespace ovra
