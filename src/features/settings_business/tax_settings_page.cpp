/*
 * Builds the taxes page and keeps it in step with a `TaxFlow`: the constructor creates the widgets
 * once, and `render_` fills them from the form state and the session. A user's change goes to the
 * flow first and then calls for a render, so what the widgets show comes from the draft. The
 * sample ticket is worked out from that same draft, before anything is saved. `save` asks first
 * when the open ticket has lines, then leaves the sending to the flow.
 */
#include "features/settings_business/tax_settings_page.h"

#include "core/money/money.h"
#include "core/state/preferences.h"
#include "core/state/session_context.h"
#include "core/state/settings/pos_settings.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ticket/ticket_controller.h"
#include "core/ui_rules/tax_logic.h"
#include "features/settings/settings_form.h"
#include "features/settings_business/business_form_kit.h"
#include "features/settings_business/settings_business_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_business_texts;

namespace {

// The rate segments are as tall as a large touch target.
constexpr int kTaxSegmentHeight = 52;
// The info line's icon beside a caption.
constexpr double kTaxInfoIcon = 18;

AppText *taxPreviewText(TextRole role, const QString &name = {}) {
    auto *text = new AppText(QString(), role);
    if (!name.isEmpty()) text->setObjectName(name);
    return text;
}

}  // namespace

// The form is built inside the loader's callback, so it starts with a settings snapshot in hand
// and needs no state of its own for settings that have not arrived.
QWidget *makeTaxSettingsPage(const ScreenContext &context) {
    return new SettingsLoader(context, posSettingsProvider,
                              [](const ScreenContext &c, const PosSettingsSnapshot &snapshot) -> QWidget * {
                                  return new TaxSettingsForm(c, snapshot);
                              });
}

// The order matters towards the end: the flow is opened with the snapshot before the watcher
// starts, so a render finds a loaded draft. The input callbacks use `watcher_`, which is set after
// the widgets, and so must not run while the widgets are being built.
TaxSettingsForm::TaxSettingsForm(ScreenContext context, const PosSettingsSnapshot &snapshot, QWidget *parent)
    : SettingsScreen(context, parent), opening_(context.openFlow(taxFlowProvider)) {
    setObjectName(u"tax-settings-page"_s);
    enabled_ = new SettingsSwitchRow;
    enabled_->setObjectName(u"tax-enabled"_s);
    enabledCard_ = new SettingsCard(enabled_);
    cards()->addWidget(enabledCard_);

    rates_ = new PosSegmented<QString>;
    rates_->setObjectName(u"tax-rates"_s);
    rates_->setControlHeight(kTaxSegmentHeight);
    // The segment value is text: "other" is a fixed word that does not change with the language,
    // and a preset comes back as `formatTaxRate` wrote it, so "18" is parsed to 18 before it goes
    // to the flow.
    rates_->onChanged = [this](const QString &value) {
        if (value == u"other"_s)
            flow()->chooseOther();
        else
            flow()->choosePreset(parseTaxRate(value).value_or(0));
        watcher_->renderNow();
    };
    other_ = new AmountPadField;
    other_->setObjectName(u"tax-other"_s);
    other_->setMaxDecimals(2);
    other_->setSuffix(u"%"_s);
    // An edit in the field reaches the draft even when it does not read as a rate, so that the
    // error and the save button can follow the typing.
    wireAmountPad(this, this->context(), other_, [this](const QString &text) {
        flow()->setOtherText(text);
        watcher_->renderNow();
    });
    otherError_ = new AppText(QString(), PosType::text(TypeSize::caption, 500), &AppColors::danger);
    otherError_->setObjectName(u"tax-other-error"_s);
    otherError_->setMaxLines(0);
    rateCard_ = new SettingsCard(colWidget(Space::m, {rates_, other_, otherError_}));
    cards()->addWidget(rateCard_);

    included_ = new SettingsOptionCard([this] {
        flow()->setIncludes(true);
        watcher_->renderNow();
    });
    included_->setObjectName(u"tax-included"_s);
    added_ = new SettingsOptionCard([this] {
        flow()->setIncludes(false);
        watcher_->renderNow();
    });
    added_->setObjectName(u"tax-added"_s);
    howCard_ = new SettingsCard(colWidget(Space::m, {included_, added_}));
    cards()->addWidget(howCard_);

    applies_ = new AppText(QString(), TextRole::caption);
    applies_->setMaxLines(0);
    cards()->addWidget(rowWidget(
        Space::s, {aligned(new AppIcon(u"info"_s, kTaxInfoIcon, &AppColors::muted), Qt::AlignTop), grow(applies_)}));

    // The sample ticket: the business, one product, the subtotal, the tax, the total.
    previewLabel_ = taxPreviewText(TextRole::caps);
    businessName_ = taxPreviewText(TextRole::caps);
    businessName_->setAlignment(Qt::AlignHCenter);
    sampleName_ = taxPreviewText(TextRole::body);
    samplePrice_ = taxPreviewText(TextRole::moneySmall);
    subtotalLabel_ = taxPreviewText(TextRole::secondary);
    subtotal_ = taxPreviewText(TextRole::moneySmall, u"tax-preview-subtotal"_s);
    taxLabel_ = taxPreviewText(TextRole::secondary);
    tax_ = taxPreviewText(TextRole::moneySmall, u"tax-preview-tax"_s);
    taxRow_ = rowWidget(Space::s, {grow(taxLabel_), tax_});
    totalLabel_ = taxPreviewText(TextRole::bodyStrong);
    total_ = taxPreviewText(TextRole::money, u"tax-preview-total"_s);
    auto *paper = new ReceiptPaper(
        colWidget(Space::s, {businessName_, rowWidget(Space::s, {grow(sampleName_), samplePrice_}), new DashedDivider,
                             rowWidget(Space::s, {grow(subtotalLabel_), subtotal_}), taxRow_, new DashedDivider,
                             rowWidget(Space::s, {grow(totalLabel_), total_})}));
    caption_ = taxPreviewText(TextRole::caption);
    caption_->setAlignment(Qt::AlignHCenter);
    caption_->setMaxLines(0);
    setPreview(colWidget(Space::m, {previewLabel_, paper, caption_, stretch()}));

    bindSettingsFormLeave<TaxForm>(this, [this] { return flow(); });
    // Matters only when the snapshot's rate is 0; `openTaxForm` otherwise fills the form with the
    // saved rate.
    const double lastRate = this->context().read(lastItbisRateProvider);
    flow()->open(this->context().scope(), snapshot, lastRate);
    watcher_ = new ScreenWatcher(this, this->context(), [this] { render_(); });
    watcher_->watch(opening_.cell());
    // The session supplies the business name and the currency and takes part in the right to edit,
    // so a change there has to redraw the page even when the draft has not moved.
    watcher_->watch(posContextProvider);
    watcher_->start();
}

std::shared_ptr<TaxFlow> TaxSettingsForm::flow() const {
    return opening_.notifier();
}

void TaxSettingsForm::save() {
    auto flow = this->flow();
    if (!flow->canSave() || !flow->draft().canSend()) return;
    const AppLocalizations &l10n = context().texts();
    // Stays empty for a ticket without lines, and then the save starts with no question.
    std::optional<ConfirmFirst> confirm;
    // A ticket with products that is not charged yet takes the new tax at once: say so first.
    if (!context().read(ticketProvider).lines.empty())
        confirm = ConfirmFirst{.title = l10n.tr(texts::openTicketTitle),
                               .confirmLabel = l10n.tr(texts::saveTaxes),
                               .cancelLabel = l10n.tr(texts::keepEditing),
                               .icon = u"receipt_long"_s,
                               .sheet = {.body = l10n.tr(texts::openTicketBody),
                                         .points = {{.icon = u"check_circle"_s, .text = l10n.tr(texts::chargedStay)}}}};
    // The first lambda holds the flow by shared pointer, so the flow lives as long as the action
    // keeps that lambda. The toast text is translated now, not after the reply.
    startAction(this, [flow] { return flow->save(); },
                {.confirm = confirm, .busyButton = button(), .onSuccess = [this, done = l10n.tr(texts::taxesSaved)] {
                     AppToast::of(this).success(done);
                 }});
    watcher_->renderNow();
}

void TaxSettingsForm::render_() {
    const AppLocalizations &l10n = context().texts();
    const FormState<TaxForm> form = opening_.state();
    const TaxForm &s = form.draft;
    const std::optional<PosContext> session = context().read(posContextProvider.notifier())->current();
    const FormAccess access = formAccess(session, s.baseline.offline);
    const bool editable = access.editable();

    header()->setTitle(l10n.tr(texts::taxTitle));
    header()->setSubtitle(l10n.tr(texts::taxSubtitle));
    notice()->setNotice(settingsNotice(l10n, access.canEdit, access.offline));
    // The settings form's button; changed, the kit's badge; saved, a badge that names the rate in force.
    const bool saves = editable && !form.busy && form.dirty() && s.canSend();
    // An empty handler is passed unless the form can be saved. A rate that does not read differs
    // from the baseline but cannot be sent, so the button then has nothing to run.
    setButton(l10n.tr(texts::saveTaxes), saves ? [this] { save(); } : std::function<void()>{}, form.busy);
    if (form.dirty()) {
        // Forgotten here so that the next unchanged render builds and sets a new pill, even if the
        // rate is the one shown before.
        ratePill_ = nullptr;
        setStatus(SettingsFormStatus::unsaved);
    } else {
        const bool charges = s.baseline.itbisRate > 0;
        const QString label =
            charges ? l10n.tr(texts::vatPill).arg(formatTaxRate(s.baseline.itbisRate)) : l10n.tr(texts::noVat);
        // Rebuilds the pill only when its wording changes. `shownText` is compared with the label
        // in capitals: "No VAT" has to be tested as "NO VAT", or each unchanged render would make
        // a new pill.
        if (!ratePill_ || ratePill_->shownText() != label.toUpper()) {
            ratePill_ = new StatusPill(label, charges ? StatusTone::success : StatusTone::neutral,
                                       charges ? u"percent"_s : u"block"_s);
            ratePill_->setObjectName(u"settings-status"_s);
            setOwnStatus(ratePill_);
        }
    }

    enabledCard_->setLabel(l10n.tr(texts::chargeVat));
    enabled_->setTexts(l10n.tr(texts::chargeVat), l10n.tr(texts::chargeVatHint));
    enabled_->setValue(s.enabled);
    enabled_->setOnChanged(editable ? std::function<void(bool)>([this](bool on) {
        flow()->setEnabled(on);
        watcher_->renderNow();
    })
                                    : std::function<void(bool)>());

    rateCard_->setLabel(l10n.tr(texts::rate));
    rateCard_->setCardEnabled(s.enabled);
    std::vector<PosSegment<QString>> segments;
    for (const double preset : kTaxPresets)
        segments.push_back({.value = formatTaxRate(preset), .label = formatTaxRate(preset) + u" %"_s});
    segments.push_back({.value = u"other"_s, .label = l10n.tr(texts::otherSegment)});
    rates_->setSegments(std::move(segments));
    rates_->setValue(s.useOther ? u"other"_s : formatTaxRate(s.rate));
    rates_->setSemanticsLabel(l10n.tr(texts::rate));
    rates_->setEnabled(editable && s.enabled);
    other_->setVisible(s.useOther);
    other_->setLabel(l10n.tr(texts::otherRate));
    other_->setPlaceholder(l10n.tr(texts::betweenZeroAndHundred));
    // Text that came from the field is not written back to it, which leaves the entry being typed
    // alone; only a draft that was changed elsewhere, such as by loading, is copied in.
    if (other_->text() != s.otherText) other_->setText(s.otherText);
    other_->setEnabled(editable && s.enabled);
    otherError_->setVisible(s.useOther && s.otherRateInvalid());
    otherError_->setText(l10n.tr(texts::rateInvalid));

    howCard_->setLabel(l10n.tr(texts::howWorkedOut));
    included_->setTexts(l10n.tr(texts::includedTitle), l10n.tr(texts::includedHint));
    added_->setTexts(l10n.tr(texts::addedTitle), l10n.tr(texts::addedHint));
    included_->setSelected(s.includes);
    added_->setSelected(!s.includes);
    // These depend on edit access alone: the way of pricing can be changed while the tax is off,
    // and `TaxForm::changes` sends it under its own key.
    included_->setTappable(editable);
    added_->setTappable(editable);
    applies_->setText(l10n.tr(texts::appliesToNew));

    // The sample ticket follows the form as it stands.
    const double rate = s.effectiveRate().value_or(0);
    // A rate that does not read is previewed as 0, so the sample then shows no tax row instead of
    // an amount from an earlier entry.
    const PosTotals totals = taxPreviewTotals(s.includes, rate);
    // Without a session the amounts are still formatted, with DOP as the currency, and the line
    // for the business name is hidden.
    const QString currency = session ? session->bootstrap.business.currencyCode : u"DOP"_s;
    const QString name = session ? session->bootstrap.business.name : QString();
    previewLabel_->setText(l10n.tr(texts::taxPreviewLabel).toUpper());
    businessName_->setText(name.toUpper());
    businessName_->setVisible(!name.isEmpty());
    sampleName_->setText(l10n.tr(texts::sampleProduct));
    samplePrice_->setText(formatMoney(kTaxPreviewPriceMinor, currency));
    subtotalLabel_->setText(l10n.tr(texts::subtotal));
    subtotal_->setText(formatMoney(totals.subtotalMinor, currency));
    taxRow_->setVisible(rate > 0);
    taxLabel_->setText(l10n.tr(texts::itbis));
    tax_->setText(formatMoney(totals.taxMinor, currency));
    totalLabel_->setText(l10n.tr(texts::total).toUpper());
    total_->setText(formatMoney(totals.totalMinor, currency));
    caption_->setText(l10n.tr(texts::taxPreviewCaption).arg(formatMoney(kTaxPreviewPriceMinor, currency)));
}

}  // namespace ovra
