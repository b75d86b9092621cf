/*
 * Builds the business profile page: edit cards on one side and, beside them, a live preview of the
 * receipt head and the customer screen. The constructor opens the flow, creates the widgets and
 * then starts a watcher whose render_() fills them from the flow's state and the session. Input
 * handlers write to the flow first and then ask the watcher to render, so the preview, the
 * messages and the save button follow the draft rather than the widgets. The phone and RNC pad is
 * the part that is rebuilt, by renderPad_(), when its mode or the right to edit changes.
 */
#include "features/settings_business/business_settings_page.h"

#include "core/router/router_nav.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/phone_keys.h"
#include "features/settings/settings_form.h"
#include "features/settings_business/business_form_kit.h"
#include "features/settings_business/settings_business_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/phone_pad_field.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_business_texts;

namespace {

// The logo in its card, on the receipt and on the customer screen.
constexpr double kBusinessLogoCard = 96;
constexpr double kBusinessLogoReceipt = 56;
constexpr double kBusinessLogoScreen = 72;
// The phone / RNC segments.
constexpr int kBusinessSegmentHeight = 48;

// Created empty; render_() supplies the text and decides whether optional lines are visible.
AppText *businessPreviewLine(TextRole role) {
    auto *text = new AppText(QString(), role);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaxLines(0);
    return text;
}

}  // namespace

// The form receives the loaded snapshot in its constructor, so it can open its flow there and has
// no state without a profile.
QWidget *makeBusinessSettingsPage(const ScreenContext &context) {
    return new SetupLoader<BusinessInfo>(
        context, businessInfoProvider,
        [](const ScreenContext &c, const BusinessSetupSnapshot<BusinessInfo> &snapshot) -> QWidget * {
            return new BusinessSettingsForm(c, snapshot);
        });
}

// The shape travels as an int and is cast back to BusinessLogoShape in show(). The row starts
// empty until the first show().
LogoSlot::LogoSlot(double size, int shape, QWidget *parent) : QWidget(parent), size_(size), shape_(shape) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
}

// This overload hides QWidget::show() for callers holding a LogoSlot, so visibility is switched
// with setVisible(). The key holds the size and hash of the picture instead of its bytes, which
// keeps it short; two pictures equal in both count as the same one. Line breaks keep the parts
// apart.
void LogoSlot::show(const QString &name, const QString &url, const QByteArray &bytes) {
    const QString key =
        name + u'\n' + url + u'\n' + QString::number(bytes.size()) + u'\n' + QString::number(qHash(bytes));
    // render_() runs on every keystroke, and this return keeps a logo in place when, for instance,
    // only the address was edited.
    if (logo_ && key == key_) return;
    key_ = key;
    // Deletion is left to the event loop, and the old logo drops out of the layout when it is
    // destroyed.
    if (logo_) logo_->deleteLater();
    logo_ = new BusinessLogo(
        {.bytes = bytes, .url = url, .name = name, .size = size_, .shape = static_cast<BusinessLogoShape>(shape_)});
    static_cast<QHBoxLayout *>(layout())->addWidget(logo_, 0, Qt::AlignHCenter);
}

BusinessSettingsForm::BusinessSettingsForm(ScreenContext context, const BusinessSetupSnapshot<BusinessInfo> &snapshot,
                                           QWidget *parent)
    : SettingsScreen(context, parent), opening_(context.openFlow(businessFlowProvider)) {
    setObjectName(u"business-settings-page"_s);
    // Has to come before the draft is read, since open() is what loads the snapshot into the flow.
    flow()->open(this->context().scope(), snapshot.value, snapshot.fromCache);
    const BusinessForm start = flow()->draft();

    logo_ = new LogoSlot(kBusinessLogoCard, static_cast<int>(BusinessLogoShape::rounded));
    logo_->setObjectName(u"business-logo"_s);
    logoHelp_ = new AppText(QString(), TextRole::caption);
    logoHelp_->setMaxLines(0);
    choose_ = new AppButton(u"photo_library"_s, QString(), kSecondaryButton.withExpand(false));
    choose_->setObjectName(u"business-logo-choose"_s);
    connect(choose_, &QAbstractButton::clicked, this, [this] { pick(PhotoSource::gallery); });
    camera_ = new AppButton(u"photo_camera"_s, QString(), kSecondaryButton.withExpand(false));
    camera_->setObjectName(u"business-logo-camera"_s);
    // Decided once here; render_() later changes only whether the button is enabled, not whether
    // it is visible.
    camera_->setVisible(logoCameraAvailable());
    connect(camera_, &QAbstractButton::clicked, this, [this] { pick(PhotoSource::camera); });
    remove_ = new AppButton(QString(), kTextButton.withForeground(&AppColors::danger).withExpand(false));
    remove_->setObjectName(u"business-logo-remove"_s);
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        flow()->removeLogo();
        watcher_->renderNow();
    });
    logoCard_ = new SettingsCard(
        rowWidget(Space::l, {aligned(logo_, Qt::AlignTop),
                             grow(colWidget(Space::s, {logoHelp_, rowWidget(Space::s, {choose_, camera_, stretch()}),
                                                       aligned(remove_, Qt::AlignLeft)}))}));
    cards()->addWidget(logoCard_);

    const AppLocalizations &l10n = this->context().texts();
    name_ = new PosTextField({.label = l10n.tr(texts::businessName), .autofocus = true, .maxLength = kBusinessNameMax});
    name_->setObjectName(u"business-name"_s);
    // Filled before textChanged is connected: the handler uses watcher_, which is still null at
    // this point. The address field below follows the same order.
    name_->setText(start.name);
    connect(name_, &PosTextField::textChanged, this, [this](const QString &text) {
        flow()->setName(text);
        watcher_->renderNow();
    });
    nameError_ = new AppText(QString(), PosType::text(TypeSize::caption, 500), &AppColors::danger);
    nameError_->setObjectName(u"business-name-error"_s);
    address_ = new PosTextField({.label = l10n.tr(texts::address),
                                 .hint = l10n.tr(texts::addressHint),
                                 .maxLines = 2,
                                 .minLines = 1,
                                 .maxLength = kBusinessAddressMax});
    address_->setObjectName(u"business-address"_s);
    address_->setText(start.address);
    connect(address_, &PosTextField::textChanged, this, [this](const QString &text) {
        flow()->setAddress(text);
        watcher_->renderNow();
    });
    detailsCard_ = new SettingsCard(colWidget(Space::s, {name_, nameError_, gap(Space::xs), address_}));
    cards()->addWidget(detailsCard_);

    mode_ = new PosSegmented<bool>;
    mode_->setObjectName(u"business-contact-mode"_s);
    mode_->setControlHeight(kBusinessSegmentHeight);
    // The mode is view state kept outside the form, so switching it leaves the draft unchanged,
    // and the digits of the hidden side stay in the draft.
    mode_->onChanged = [this](const bool &rnc) {
        rncMode_ = rnc;
        watcher_->renderNow();
    };
    // Stays empty here; renderPad_() puts the current pad into its layout.
    padSlot_ = new QWidget;
    auto *padColumn = new QVBoxLayout(padSlot_);
    padColumn->setContentsMargins(0, 0, 0, 0);
    rncWarning_ = new AppText(QString(), PosType::text(TypeSize::caption, 500), &AppColors::warning);
    rncWarning_->setObjectName(u"business-rnc-warning"_s);
    rncWarning_->setMaxLines(0);
    phoneFactLabel_ = new AppText(QString(), TextRole::secondary);
    phoneFact_ = new AppText(QString(), TextRole::moneySmall);
    phoneFact_->setObjectName(u"business-phone-fact"_s);
    rncFactLabel_ = new AppText(QString(), TextRole::secondary);
    rncFact_ = new AppText(QString(), TextRole::moneySmall);
    rncFact_->setObjectName(u"business-rnc-fact"_s);
    // The read-only counterpart of the pad: render_() shows these two rows when the form cannot be
    // edited.
    facts_ = colWidget(Space::m, {rowWidget(Space::s, {grow(phoneFactLabel_), phoneFact_}), new Hairline,
                                  rowWidget(Space::s, {grow(rncFactLabel_), rncFact_})});
    contactCard_ = new SettingsCard(colWidget(Space::m, {mode_, padSlot_, rncWarning_, facts_}));
    cards()->addWidget(contactCard_);

    // The preview: the head of the receipt, then the customer screen.
    receiptLabel_ = new AppText(QString(), TextRole::caps);
    receiptLogo_ = new LogoSlot(kBusinessLogoReceipt, static_cast<int>(BusinessLogoShape::circle));
    receiptName_ = businessPreviewLine(TextRole::caps);
    receiptName_->setObjectName(u"business-preview-name"_s);
    receiptRnc_ = businessPreviewLine(TextRole::small);
    receiptAddress_ = businessPreviewLine(TextRole::caption);
    receiptPhone_ = businessPreviewLine(TextRole::caption);
    logoOff_ = new AppText(QString(), TextRole::caption);
    logoOff_->setMaxLines(0);
    goToReceipt_ = new AppButton(QString(), kTextButton.withExpand(false));
    goToReceipt_->setObjectName(u"business-go-to-receipt"_s);
    connect(goToReceipt_, &QAbstractButton::clicked, this,
            [this] { this->context().nav().push(u"/settings/receipt"_s); });
    // Explains a missing receipt logo and leads to the page for receipt settings; shown when the
    // session's settings turn that logo off.
    logoOffRow_ = rowWidget(Space::s, {grow(logoOff_), goToReceipt_});
    screenLabel_ = new AppText(QString(), TextRole::caps);
    screenLogo_ = new LogoSlot(kBusinessLogoScreen, static_cast<int>(BusinessLogoShape::circle));
    screenName_ = businessPreviewLine(TextRole::heading);
    auto *paper = new ReceiptPaper(colWidget(
        Space::xs, {receiptLogo_, receiptName_, receiptRnc_, receiptAddress_, receiptPhone_, new DashedDivider}));
    auto *screenCard = new AppCard(colWidget(Space::s, {screenLogo_, screenName_}), Space::all(Space::xxl));
    setPreview(
        colWidget(Space::m, {receiptLabel_, paper, logoOffRow_, gap(Space::s), screenLabel_, screenCard, stretch()}));

    bindSettingsFormLeave<BusinessForm>(this, [this] { return flow(); });
    // Created after the widgets because render_() touches nearly all of them without null checks.
    watcher_ = new ScreenWatcher(this, this->context(), [this] { render_(); });
    watcher_->watch(opening_.cell());
    // The session is watched as well as the flow, because the edit permission and the receipt logo
    // switch are read from it.
    watcher_->watch(posContextProvider);
    watcher_->start();
}

std::shared_ptr<BusinessFlow> BusinessSettingsForm::flow() const {
    return opening_.notifier();
}

// Runs the picker as an action and hands its bytes to the flow; the upload waits for save(). The
// flow is held by a shared pointer, so it can still be asked whether it is mounted when the answer
// comes.
void BusinessSettingsForm::pick(PhotoSource source) {
    const BusinessLogoPicker picker = context().read(businessLogoPickerProvider);
    auto flow = this->flow();
    startAction(
        this, [this, picker, source]() { return picker(this, source); },
        {.describe = [](const std::exception_ptr &error, const AppLocalizations &l10n) -> std::optional<QString> {
            // An oversized picture gets its own message; other failures share the general one.
            if (const auto *bad = failureAs<LogoImageError>(error))
                return l10n.tr(bad->kind() == LogoImageError::Kind::tooBig ? texts::imageTooBig : texts::badImage);
            return l10n.tr(texts::badImage);
        }},
        [this, flow](const std::optional<std::optional<QByteArray>> &picked) {
            // Either level of the optional may be empty, meaning there is no picture, and the
            // draft then stays as it was.
            if (!picked || !*picked || !flow->mounted()) return;
            flow->pickLogo(**picked);
            watcher_->renderNow();
        });
}

void BusinessSettingsForm::save() {
    saveSettingsForm(this, flow(), context().texts().tr(texts::businessSaved));
    watcher_->renderNow();
}

// Keeps the pad in step with three wanted states: none when not editable, false for the phone,
// true for the RNC.
void BusinessSettingsForm::renderPad_(bool editable, bool rncMode) {
    const std::optional<bool> wanted = editable ? std::optional<bool>(rncMode) : std::nullopt;
    // Each digit typed triggers a render that comes back here. Without this return the pad would
    // be replaced under the user's finger at every key.
    if (wanted == padMode_ && (pad_ || !wanted)) return;
    padMode_ = wanted;
    if (pad_) pad_->deleteLater();
    pad_ = nullptr;
    // The old pad is already on its way out, so a form that may not be edited ends up with no pad.
    if (!wanted) return;
    const BusinessForm s = flow()->draft();
    // A fresh field for each mode, started with that mode's digits.
    pad_ = new PhonePadField(context().texts(), {.mode = rncMode ? PhonePadMode::taxId : PhonePadMode::phone,
                                                 .initial = rncMode ? s.rnc : s.phone});
    pad_->setObjectName(rncMode ? u"business-pad-true"_s : u"business-pad-false"_s);
    // The mode is captured by value, so digits from this pad go to the field it was made for,
    // whatever rncMode_ says later.
    connect(pad_, &PhonePadField::digitsChanged, this, [this, rncMode](const QString &digits) {
        if (rncMode)
            flow()->setRnc(digits);
        else
            flow()->setPhone(digits);
        watcher_->renderNow();
    });
    padSlot_->layout()->addWidget(pad_);
}

// Rewrites the page from one copy of the form state, so it can be called at any time after
// construction. The copy also keeps the draft reference valid if a handler changes the flow during
// the render.
void BusinessSettingsForm::render_() {
    const AppLocalizations &l10n = context().texts();
    const FormState<BusinessForm> form = opening_.state();
    const BusinessForm &s = form.draft;
    const std::optional<PosContext> session = context().read(posContextProvider.notifier())->current();
    const FormAccess access = formAccess(session, flow()->fromCache());
    const bool editable = access.editable();

    header()->setTitle(l10n.tr(texts::businessTitle));
    header()->setSubtitle(l10n.tr(texts::businessSubtitle));
    notice()->setNotice(settingsNotice(l10n, access.canEdit, access.offline));
    // Sending needs the right to edit, a profile from the server and a valid name. An odd RNC
    // length does not take part; it only brings up the warning further down.
    renderSettingsForm(this, form, access.canEdit, editable && s.nameOk(), l10n.tr(texts::saveBusiness),
                       [this] { save(); });
    // Once the form holds no change (a save's reply, the edits given up), the fields show the saved profile.
    if (!form.dirty()) {
        // Compared first, so a field that already shows the right text is not written again.
        if (name_->text() != s.name) name_->setText(s.name);
        if (address_->text() != s.address) address_->setText(s.address);
    }

    const QString logoUrl = s.logoUrl.value_or(QString());
    // An empty array stands for no pick. After a pick both the bytes and the stored address may be
    // present, and both are passed on.
    const QByteArray picked = s.pickedLogo.value_or(QByteArray());
    logo_->show(s.name.trimmed(), logoUrl, picked);
    logoCard_->setLabel(l10n.tr(texts::logo));
    // The help text changes while a picked logo is waiting to be saved.
    logoHelp_->setText(l10n.tr(s.pickedLogo ? texts::logoPending : texts::logoHelp));
    choose_->setText(l10n.tr(s.hasLogo() ? texts::changeLogo : texts::chooseLogo));
    choose_->setEnabled(editable);
    camera_->setEnabled(editable);
    remove_->setText(l10n.tr(texts::removeLogo));
    remove_->setVisible(s.hasLogo());
    remove_->setEnabled(editable);

    detailsCard_->setLabel(l10n.tr(texts::details));
    name_->setEnabled(editable);
    address_->setEnabled(editable);
    nameError_->setText(l10n.tr(texts::nameMissing));
    nameError_->setVisible(!s.nameOk());

    contactCard_->setLabel(l10n.tr(texts::contact));
    mode_->setSegments(
        {{.value = false, .label = l10n.tr(texts::phone)}, {.value = true, .label = l10n.tr(texts::rnc)}});
    mode_->setValue(rncMode_);
    mode_->setVisible(editable);
    // Losing the right to edit removes the pad here, and the fact rows below take its place.
    renderPad_(editable, rncMode_);
    padSlot_->setVisible(editable);
    rncWarning_->setText(l10n.tr(texts::rncLength));
    // With 10 digits the warning shows; with 0, 9 or 11 it does not.
    rncWarning_->setVisible(editable && s.rncLengthOdd());
    facts_->setVisible(!editable);
    phoneFactLabel_->setText(l10n.tr(texts::phone));
    phoneFact_->setText(s.phone.isEmpty() ? l10n.tr(texts::emptyFact) : formatPhone(s.phone));
    rncFactLabel_->setText(l10n.tr(texts::rnc));
    rncFact_->setText(s.rnc.isEmpty() ? l10n.tr(texts::emptyFact) : s.rnc);

    // Without a session the logo is shown, as if the setting were on.
    const bool showLogo = session ? session->bootstrap.settings.showLogoOnReceipt : true;
    receiptLabel_->setText(l10n.tr(texts::onReceipt).toUpper());
    receiptLogo_->setVisible(showLogo);
    // Skipped while hidden; the first render after the setting is turned on brings the slot up to
    // date.
    if (showLogo) receiptLogo_->show(s.name.trimmed(), logoUrl, picked);
    receiptName_->setText(s.name.trimmed().toUpper());
    receiptRnc_->setText(l10n.tr(texts::rncPrefix).arg(s.rnc));
    receiptRnc_->setVisible(!s.rnc.isEmpty());
    // The same cleaning as in the save, so an address of spaces alone takes no line on the
    // receipt.
    const std::optional<QString> address = cleanText(s.address);
    receiptAddress_->setText(address.value_or(QString()));
    receiptAddress_->setVisible(address.has_value());
    // Formatted as the save sends it, although the draft holds bare digits.
    receiptPhone_->setText(formatPhone(s.phone));
    receiptPhone_->setVisible(!s.phone.isEmpty());
    logoOffRow_->setVisible(!showLogo);
    logoOff_->setText(l10n.tr(texts::logoSwitchedOff));
    goToReceipt_->setText(l10n.tr(texts::goToReceipt));
    screenLabel_->setText(l10n.tr(texts::onCustomerScreen).toUpper());
    // The receipt's logo setting has no effect on the customer screen.
    screenLogo_->show(s.name.trimmed(), logoUrl, picked);
    screenName_->setText(s.name);
}

}  // namespace ovra
