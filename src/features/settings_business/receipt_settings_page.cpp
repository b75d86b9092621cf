/*
 * Edits the receipt settings beside a live sample of the receipt. Each edit goes from its widget
 * into the flow's draft, and render_ then writes the draft back into the counters, the switches
 * and the preview, so the draft and not the widgets is what gets saved. The constructor opens the
 * flow on the snapshot, builds the widgets and only then starts the watcher that runs render_. The
 * form, the session and the printer settings are watched, as the page shows something from each.
 */
#include "features/settings_business/receipt_settings_page.h"

#include "core/hardware/printer/printer_config.h"
#include "core/hardware/printer/receipt_labels.h"
#include "core/hardware/printer/receipt_layout.h"
#include "core/router/router_nav.h"
#include "core/state/session_context.h"
#include "core/state/settings/pos_settings.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/settings/settings_form.h"
#include "features/settings_business/business_form_kit.h"
#include "features/settings_business/receipt_items_view.h"
#include "features/settings_business/settings_business_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_business_texts;

namespace {

// The round logo at the top of the sample receipt.
constexpr double kReceiptLogoSize = 56;

// Made empty, because render_ writes the count on each pass.
AppText *receiptCounter(const QString &name) {
    auto *count = new AppText(QString(), TextRole::small);
    count->setObjectName(name);
    count->setAlignment(Qt::AlignRight);
    return count;
}

}  // namespace

// The form is built from a snapshot handed to the callback, so ReceiptSettingsForm has no case for
// settings that are not there yet.
QWidget *makeReceiptSettingsPage(const ScreenContext &context) {
    return new SettingsLoader(context, posSettingsProvider,
                              [](const ScreenContext &c, const PosSettingsSnapshot &snapshot) -> QWidget * {
                                  return new ReceiptSettingsForm(c, snapshot);
                              });
}

ReceiptSettingsForm::ReceiptSettingsForm(ScreenContext context, const PosSettingsSnapshot &snapshot, QWidget *parent)
    : SettingsScreen(context, parent), opening_(context.openFlow(receiptFlowProvider)) {
    setObjectName(u"receipt-settings-page"_s);
    // Must come before draft() is read below: the start texts of both fields are taken from the
    // draft this call loads.
    flow()->open(this->context().scope(), snapshot);
    const AppLocalizations &l10n = this->context().texts();
    const ReceiptForm start = flow()->draft();

    header_ = new PosTextField({.label = l10n.tr(texts::header),
                                .hint = l10n.tr(texts::headerHint),
                                .autofocus = true,
                                .maxLines = 3,
                                .minLines = 2});
    header_->setObjectName(u"receipt-header"_s);
    // Set before textChanged is connected: the handler uses watcher_, which is still null here,
    // and the first fill is not an edit.
    header_->setText(start.header);
    connect(header_, &PosTextField::textChanged, this, [this](const QString &text) {
        // The flow may shorten the text, so the draft is read back and compared. If setText emits
        // textChanged again, the second pass finds both texts equal and goes no further.
        flow()->setHeader(text);
        // Past the limit the field keeps only what fits.
        if (flow()->draft().header != text) header_->setText(flow()->draft().header);
        watcher_->renderNow();
    });
    headerCount_ = receiptCounter(u"receipt-header-count"_s);
    headerCard_ = new SettingsCard(colWidget(Space::xs, {header_, headerCount_}));
    cards()->addWidget(headerCard_);

    footer_ = new PosTextField(
        {.label = l10n.tr(texts::footer), .hint = l10n.tr(texts::footerHint), .maxLines = 3, .minLines = 2});
    footer_->setObjectName(u"receipt-footer"_s);
    footer_->setText(start.footer);
    connect(footer_, &PosTextField::textChanged, this, [this](const QString &text) {
        // Works as for the header: the draft decides what the field may keep.
        flow()->setFooter(text);
        if (flow()->draft().footer != text) footer_->setText(flow()->draft().footer);
        watcher_->renderNow();
    });
    footerCount_ = receiptCounter(u"receipt-footer-count"_s);
    footerCard_ = new SettingsCard(colWidget(Space::xs, {footer_, footerCount_}));
    cards()->addWidget(footerCard_);

    showLogo_ = new SettingsSwitchRow;
    showLogo_->setObjectName(u"receipt-show-logo"_s);
    noLogo_ = new AppText(QString(), TextRole::caption);
    uploadLogo_ = new AppButton(QString(), kTextButton.withExpand(false));
    uploadLogo_->setObjectName(u"receipt-upload-logo"_s);
    // Opens the business page whatever the permission: there the logo is set.
    connect(uploadLogo_, &QAbstractButton::clicked, this,
            [this] { this->context().nav().push(u"/settings/business"_s); });
    noLogoRow_ = rowWidget(Space::s, {grow(noLogo_), uploadLogo_});
    autoPrint_ = new SettingsSwitchRow;
    autoPrint_->setObjectName(u"receipt-auto-print"_s);
    receiptCard_ = new SettingsCard(colWidget(Space::m, {showLogo_, noLogoRow_, new Hairline, autoPrint_}));
    cards()->addWidget(receiptCard_);

    previewLabel_ = new AppText(QString(), TextRole::caps);
    // A lasting place above the receipt lines; renderLogo_ swaps the logo inside it without
    // touching the rest of the preview.
    logoSlot_ = new QWidget;
    auto *logoRow = new QHBoxLayout(logoSlot_);
    logoRow->setContentsMargins(0, 0, 0, 0);
    items_ = new ReceiptItemsView;
    items_->setObjectName(u"receipt-preview"_s);
    setPreview(
        colWidget(Space::m, {previewLabel_, new ReceiptPaper(colWidget(Space::s, {logoSlot_, items_})), stretch()}));

    bindSettingsFormLeave<ReceiptForm>(this, [this] { return flow(); });
    // Created after the widgets, since render_ writes to nearly all of them through plain
    // pointers.
    watcher_ = new ScreenWatcher(this, this->context(), [this] { render_(); });
    watcher_->watch(opening_.cell());
    watcher_->watch(posContextProvider);
    // The paper width in the printer settings decides how the preview is laid out.
    watcher_->watch(printerConfigProvider);
    watcher_->start();
}

std::shared_ptr<ReceiptFlow> ReceiptSettingsForm::flow() const {
    return opening_.notifier();
}

void ReceiptSettingsForm::save() {
    saveSettingsForm(this, flow(), context().texts().tr(texts::changesSaved));
    // Renders straight after the call so that the page shows the form's state as the save leaves
    // it at this point.
    watcher_->renderNow();
}

// Runs on each render, thus on each typed character, so the logo widget is kept until the name,
// the URL or the switch changes.
void ReceiptSettingsForm::renderLogo_(const BusinessInfo &business, bool show) {
    // The newline keeps name and URL apart, so moving a character from one to the other still
    // changes the key. A shown logo's key holds at least that newline and cannot equal the empty
    // key of a hidden one.
    const QString key = show ? business.name + u'\n' + business.logoUrl.value_or(QString()) : QString();
    logoSlot_->setVisible(show);
    if (key == logoKey_ && (logo_ || !show)) return;
    logoKey_ = key;
    // The old logo is deleted once control is back in the event loop; clearing the pointer keeps
    // later passes from using it.
    if (logo_) logo_->deleteLater();
    logo_ = nullptr;
    if (!show) return;
    logo_ = new BusinessLogo({.url = business.logoUrl.value_or(QString()),
                              .name = business.name,
                              .size = kReceiptLogoSize,
                              .shape = BusinessLogoShape::circle});
    logo_->setObjectName(u"receipt-preview-logo"_s);
    // The cast holds because the constructor gives logoSlot_ a QHBoxLayout; change both together.
    static_cast<QHBoxLayout *>(logoSlot_->layout())->addWidget(logo_, 0, Qt::AlignHCenter);
}

// Writes the whole page from the current state, so it can run at any time after construction and
// in any number. Texts are set here and not in the constructor, so each pass takes them from the
// current localizations.
void ReceiptSettingsForm::render_() {
    const AppLocalizations &l10n = context().texts();
    // A copy, so s stays the same through the whole pass even if a setText below reaches the flow.
    const FormState<ReceiptForm> form = opening_.state();
    const ReceiptForm &s = form.draft;
    const std::optional<PosContext> session = context().read(posContextProvider.notifier())->current();
    const FormAccess access = formAccess(session, s.baseline.offline);
    const bool editable = access.editable();

    header()->setTitle(l10n.tr(texts::receiptTitle));
    header()->setSubtitle(l10n.tr(texts::receiptSubtitle));
    notice()->setNotice(settingsNotice(l10n, access.canEdit, access.offline));
    renderSettingsForm(this, form, access.canEdit, editable, l10n.tr(texts::saveReceipt), [this] { save(); });
    // Once the form holds no change (a save's reply, the edits given up), the fields show the saved texts.
    if (!form.dirty()) {
        // Compared first, so that a pass with nothing to change does not call setText and set off
        // the textChanged handler.
        if (header_->text() != s.header) header_->setText(s.header);
        if (footer_->text() != s.footer) footer_->setText(s.footer);
    }

    headerCard_->setLabel(l10n.tr(texts::header));
    footerCard_->setLabel(l10n.tr(texts::footer));
    header_->setEnabled(editable);
    footer_->setEnabled(editable);
    // Counts what the user sees, not QString's units: a flag emoji counts as 1 though it takes
    // four UTF-16 units. It reads the draft, which is already cut to the limit.
    headerCount_->setText(l10n.tr(texts::counter).arg(graphemeCount(s.header)).arg(kReceiptTextMax));
    footerCount_->setText(l10n.tr(texts::counter).arg(graphemeCount(s.footer)).arg(kReceiptTextMax));

    receiptCard_->setLabel(l10n.tr(texts::receiptTitle));
    showLogo_->setTexts(l10n.tr(texts::showLogo), l10n.tr(texts::showLogoHint));
    showLogo_->setValue(s.showLogo);
    // When the form may not be edited an empty function replaces the handler, so the switch has no
    // way to change the draft. It is set anew on each pass because access can change while the
    // page is open.
    showLogo_->setOnChanged(editable ? std::function<void(bool)>([this](bool on) {
        flow()->setShowLogo(on);
        watcher_->renderNow();
    })
                                     : std::function<void(bool)>());
    autoPrint_->setTexts(l10n.tr(texts::autoPrint), l10n.tr(texts::autoPrintHint));
    autoPrint_->setValue(s.autoPrint);
    autoPrint_->setOnChanged(editable ? std::function<void(bool)>([this](bool on) {
        flow()->setAutoPrint(on);
        watcher_->renderNow();
    })
                                      : std::function<void(bool)>());

    BusinessInfo business = session ? session->bootstrap.business : BusinessInfo{};
    // Without a session, whatever name a default BusinessInfo starts with is cleared, so that the
    // sample does not print it.
    if (!session) business.name.clear();
    // A URL of blanks alone counts as no logo. The row below follows the business and not the
    // switch, so it can show while the logo is switched off.
    const bool hasLogo = !business.logoUrl.value_or(QString()).trimmed().isEmpty();
    noLogoRow_->setVisible(!hasLogo);
    noLogo_->setText(l10n.tr(texts::noLogoYet));
    uploadLogo_->setText(l10n.tr(texts::uploadLogo));

    previewLabel_->setText(l10n.tr(texts::preview).toUpper());
    renderLogo_(business, s.showLogo);
    // A width other than 58 is treated as 80. The same value goes to the layout and to
    // receiptColumns, because lines laid out for one paper would not fit the columns of the other.
    const int paperMm = context().read(printerConfigProvider).paperMm == 58 ? 58 : 80;
    const bool includes = session ? session->bootstrap.settings.pricesIncludeTax : true;
    // Built from the draft, so edits show before they are saved.
    items_->setItems(receiptPreviewItems(business, includes, s, receiptLabelsOf(l10n), l10n.tr(texts::sampleProduct),
                                         context().clock().now(), paperMm),
                     receiptColumns(paperMm));
}

}  // namespace ovra
