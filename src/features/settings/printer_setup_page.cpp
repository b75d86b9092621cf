/*
 * Builds the printer settings page once, then repaints it from the stored configuration and a few
 * local flags. A choice of connection, device, address, paper or drawer goes through store_, which
 * hands a complete new configuration to the controller, and render_ reads the configuration back
 * to set texts, visibility and enabled states. The Bluetooth search, the test print and the drawer
 * test run as asynchronous actions; the first two also raise a flag that the repaint turns into a
 * disabled button. The watcher that repaints is created last, so nothing in the constructor may
 * ask for a render before it.
 */
#include "features/settings/printer_setup_page.h"

#include "core/hardware/printer/printer_config.h"
#include "core/hardware/printer/printer_transport.h"
#include "core/hardware/printer/receipt_labels.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/settings/printer_setup_rules.h"
#include "features/settings/settings_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_texts;

namespace {
constexpr int kPageWidth = 640;
}  // namespace

namespace {

// No background is given, so the button shows as text in the danger colour, lighter than the
// filled test button above it.
constexpr ButtonStyle kForgetButton{.background = nullptr,
                                    .foreground = &AppColors::danger,
                                    .disabledForeground = &AppColors::muted,
                                    .label = &button_styles::secondaryLabel,
                                    .minHeight = 48,
                                    .minWidth = 48,
                                    .horizontalPadding = 12};

constexpr ButtonStyle kTestButton{.background = &AppColors::accent,
                                  .foreground = &AppColors::onAccent,
                                  .disabledBackground = &AppColors::sunken,
                                  .disabledForeground = &AppColors::muted,
                                  .label = &button_styles::filledLabel,
                                  .minHeight = 56,
                                  .minWidth = 64,
                                  .horizontalPadding = 20,
                                  .expand = true};

// The values carried by the connection control, which works on plain ints. They are translated to
// PrinterKind in its onChanged and back in render_, and both places treat anything that is not
// network as Bluetooth.
enum Kind { bluetoothKind = 0, networkKind = 1 };

}  // namespace

// Creates the widgets with empty texts and wires their handlers; render_ supplies the words, so a
// later repaint can change them without rebuilding the page. The handlers read the configuration
// again when they run instead of keeping the one seen here.
PrinterSetupPage::PrinterSetupPage(ScreenContext context, QWidget *parent) : SettingsFrame(context, parent) {
    setObjectName(u"printer-setup-page"_s);
    setContentMaxWidth(kPageWidth);
    header_ = new PageHeader;
    column()->addWidget(header_);

    auto *connection = new QWidget;
    auto *cv = new QVBoxLayout(connection);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(Space::m);
    connectionLabel_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
    cv->addWidget(connectionLabel_);
    kind_ = new PosSegmented<int>;
    kind_->setObjectName(u"printer-kind"_s);
    // Switching the kind is stored at once. Only the kind is passed to copyWith, so the rest of
    // the configuration is carried over from the one just read.
    kind_->onChanged = [this](const int &kind) {
        const PrinterConfig config = this->context().read(printerConfigProvider);
        store_(config.copyWith(kind == networkKind ? PrinterKind::network : PrinterKind::bluetooth));
    };
    cv->addWidget(kind_);

    // A snapshot used only to fill the address field and to decide its focus: the field takes the
    // focus on opening when the printer is already a network one.
    const PrinterConfig initial = context.read(printerConfigProvider);
    host_ = new PosTextField({.label = context.texts().tr(texts::hostLabel),
                              .hint = u"192.168.1.50:9100"_s,
                              .autofocus = initial.kind == PrinterKind::network,
                              .autocorrect = false});
    host_->setObjectName(u"printer-host"_s);
    // Filled once, from the configuration as the page opens. A keystroke only checks the text (the sentence under
    // the field); the address is stored when the owner confirms it, with Enter or by leaving the field, so a
    // half-typed address ("127.0.0.1:7000" on the way to ":70000") never becomes the printer.
    host_->setText(hostFieldText(initial));
    // Connected after the setText above on purpose: this handler uses screen_, which is not
    // created until the end of the constructor, so the initial fill must not reach it.
    connect(host_, &PosTextField::textChanged, this, [this] { screen_->renderNow(); });
    connect(host_->lineEdit(), &QLineEdit::editingFinished, this, [this] { saveNetwork_(host_->text()); });
    cv->addWidget(host_);
    hostProblem_ = new AppText(QString(), PosType::text(TypeSize::caption, 500), &AppColors::danger);
    hostProblem_->setObjectName(u"printer-host-problem"_s);
    hostProblem_->setMaxLines(0);
    cv->addWidget(hostProblem_);

    bluetoothBox_ = new QWidget;
    auto *bv = new QVBoxLayout(bluetoothBox_);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(Space::m);
    search_ = new AppButton(u"bluetooth_searching"_s, QString(), kSecondaryButton);
    search_->setObjectName(u"printer-search"_s);
    connect(search_, &QAbstractButton::clicked, this, [this] { search(); });
    bv->addWidget(search_);
    // A placeholder the height of a row, shown in place of results while a search runs.
    searching_ = new Skeleton(std::nullopt, 56, 14);
    searching_->setObjectName(u"printer-searching"_s);
    bv->addWidget(searching_);
    nothingFound_ = new AppText(QString(), PosType::text(TypeSize::label, 400), &AppColors::muted);
    nothingFound_->setObjectName(u"printer-none-found"_s);
    nothingFound_->setMaxLines(0);
    bv->addWidget(nothingFound_);
    // Starts empty; renderFound_ fills its layout and clears it again when the results or the
    // choice change.
    foundList_ = new QWidget;
    auto *fv = new QVBoxLayout(foundList_);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->setSpacing(Space::s);
    bv->addWidget(foundList_);
    cv->addWidget(bluetoothBox_);
    column()->addWidget(connection);

    auto *paper = new QWidget;
    auto *pv = new QVBoxLayout(paper);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(Space::m);
    paperLabel_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
    pv->addWidget(paperLabel_);
    paper_ = new PosSegmented<int>;
    paper_->setObjectName(u"printer-paper"_s);
    // The arguments of copyWith go by position: kind, address, port, name, paper width, drawer.
    // The four empty ones leave the connection alone, so a choice of 80 changes the paper width
    // and nothing else.
    paper_->onChanged = [this](const int &mm) {
        store_(this->context()
                   .read(printerConfigProvider)
                   .copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, mm));
    };
    pv->addWidget(paper_);
    drawer_ = new SettingsSwitchRow;
    drawer_->setObjectName(u"printer-drawer"_s);
    // As with the paper width, but the flag is the sixth argument, so five empty ones come before
    // it.
    drawer_->setOnChanged([this](bool on) {
        store_(this->context()
                   .read(printerConfigProvider)
                   .copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, on));
    });
    pv->addSpacing(Space::s);
    pv->addWidget(drawer_);
    column()->addWidget(paper);

    auto *actions = new QWidget;
    auto *av = new QVBoxLayout(actions);
    av->setContentsMargins(0, 0, 0, 0);
    av->setSpacing(Space::m);
    test_ = new AppButton(u"print"_s, QString(), kTestButton);
    test_->setObjectName(u"printer-test"_s);
    connect(test_, &QAbstractButton::clicked, this, [this] { printTest(); });
    av->addWidget(test_);
    drawerTest_ = new AppButton(u"point_of_sale"_s, QString(), kSecondaryButton);
    drawerTest_->setObjectName(u"printer-drawer-test"_s);
    connect(drawerTest_, &QAbstractButton::clicked, this, [this] { testDrawer(); });
    av->addWidget(drawerTest_);
    forget_ = new AppButton(QString(), kForgetButton);
    forget_->setObjectName(u"printer-forget"_s);
    // Forgetting stores a default configuration in place of the whole current one, so the paper
    // width and the drawer choice return to their defaults along with the address.
    connect(forget_, &QAbstractButton::clicked, this, [this] { store_(PrinterConfig{}); });
    av->addWidget(forget_, 0, Qt::AlignHCenter);
    column()->addWidget(actions);
    column()->addStretch(1);

    // Must stay after the widgets are built, because render_ touches all of them without checking
    // that they exist.
    screen_ = new ScreenWatcher(this, this->context(), [this] { render_(); });
    screen_->watch(printerConfigProvider);
    screen_->watch(posContextProvider);
    screen_->start();
}

// Brings every widget in line with the configuration and the flags searchingNow_, testing_ and
// found_. It may run at any time and often, for instance on each keystroke in the address field,
// so it never writes that field's text: doing so would overwrite what is being typed.
void PrinterSetupPage::render_() {
    const AppLocalizations &l10n = context().texts();
    const PrinterConfig config = context().read(printerConfigProvider);
    const bool configured = config.configured();
    const bool network = config.kind == PrinterKind::network;

    setTopTitle(l10n.tr(texts::printer));
    header_->setTitle(l10n.tr(configured ? texts::ready : texts::notSetUp));
    header_->setSubtitle(l10n.tr(texts::printerSubtitle));
    if (configured) {
        // A printer without a name is shown by its address.
        const QString shown = config.name.isEmpty() ? config.address : config.name;
        // The pill is made on the first configured render and reused afterwards, with only its
        // label changed. When the printer is forgotten the header lets go of it and pill_ is
        // cleared, so the next configured render makes a new one instead of touching the removed
        // one.
        if (!pill_) {
            pill_ = new StatusPill(shown, StatusTone::success, u"print"_s);
            pill_->setObjectName(u"printer-pill"_s);
            header_->setStatus(pill_);
        }
        pill_->setLabel(shown);
    } else if (pill_) {
        header_->setStatus(nullptr);
        pill_ = nullptr;
    }

    connectionLabel_->setText(l10n.tr(texts::connection).toUpper());
    kind_->setSegments({{.value = bluetoothKind, .label = l10n.tr(texts::bluetooth), .icon = u"bluetooth"_s},
                        {.value = networkKind, .label = l10n.tr(texts::network), .icon = u"wifi"_s}});
    kind_->setValue(network ? networkKind : bluetoothKind);
    host_->setVisible(network);
    // Judges the text in the field, not the stored address, so the sentence can complain about a
    // half-typed address while the last confirmed one is still in use. It is hidden for Bluetooth,
    // where the field is hidden too.
    const std::optional<HostFieldProblem> problem = checkHostField(host_->text()).problem;
    hostProblem_->setVisible(network && problem.has_value());
    if (problem)
        hostProblem_->setText(l10n.tr(*problem == HostFieldProblem::port ? texts::portInvalid : texts::hostInvalid));
    host_->setToolTip(l10n.tr(texts::hostLabel));
    host_->setAccessibleName(l10n.tr(texts::hostLabel));
    bluetoothBox_->setVisible(!network);
    search_->setText(l10n.tr(texts::searchPrinters));
    search_->setEnabled(!searchingNow_);
    searching_->setVisible(searchingNow_);
    nothingFound_->setText(l10n.tr(texts::noPrintersFound));
    // found_ has no value until a search has ended, so the sentence appears only after a search
    // that returned an empty list, not when the page opens.
    nothingFound_->setVisible(!searchingNow_ && found_ && found_->empty());
    renderFound_();

    paperLabel_->setText(l10n.tr(texts::paperWidth).toUpper());
    paper_->setSegments({{.value = 58, .label = l10n.tr(texts::paperMm).arg(58)},
                         {.value = 80, .label = l10n.tr(texts::paperMm).arg(80)}});
    // The control has two choices, so any stored width other than 58 is shown as 80. This affects
    // the display only; nothing is stored until a choice is made.
    paper_->setValue(config.paperMm == 58 ? 58 : 80);
    drawer_->setTexts(l10n.tr(texts::drawerConnected), QString());
    drawer_->setValue(config.hasDrawer);

    test_->setText(l10n.tr(texts::printTest));
    test_->setEnabled(configured && !testing_);
    drawerTest_->setText(l10n.tr(texts::openDrawer));
    // Needs both a configured printer and the drawer switch on, since the pulse is sent through
    // the printer.
    drawerTest_->setEnabled(configured && config.hasDrawer);
    forget_->setText(l10n.tr(texts::forgetPrinter));
    forget_->setVisible(configured);
}

// Rebuilds the cards of the found devices, marking the one in use. The last drawn list and chosen
// address are remembered in shownFound_ and compared first.
void PrinterSetupPage::renderFound_() {
    const PrinterConfig config = context().read(printerConfigProvider);
    const std::vector<BluetoothDevice> found = found_.value_or(std::vector<BluetoothDevice>{});
    // Empty for a network printer, so switching the kind also counts as a change of choice and
    // leads to a redraw.
    const QString chosen = config.kind == PrinterKind::bluetooth ? config.address : QString();
    // Renders come with every keystroke and flag change; without this return the cards would be
    // destroyed and rebuilt each time, even under a press in progress.
    if (shownFound_ && shownFound_->first == found && shownFound_->second == chosen) return;
    shownFound_ = std::make_pair(found, chosen);
    auto *layout = foundList_->layout();
    // takeAt hands over the layout item but not its widget, so both need deleting. The widget goes
    // through deleteLater because a tap on a card leads through store_ and a render back to here,
    // and the card must outlive its own tap handler.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const BluetoothDevice &device : found) {
        const bool selected = device.address == config.address;
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Space::m);
        h->addWidget(new AppIcon(u"print"_s, 22, &AppColors::ink));
        auto *name =
            new AppText(device.name.isEmpty() ? device.address : device.name, PosType::text(TypeSize::body, 600));
        h->addWidget(name, 1);
        if (selected) h->addWidget(new AppIcon(u"check"_s, 22, &AppColors::accent));
        auto *card =
            new AppCard(row, Space::hv(Space::l, Space::m),
                        AppCardOptions{.onTap =
                                           [this, device] {
                                               // The device is captured by value, as the loop's
                                               // reference is gone by the time of a tap. The port
                                               // is left as it was, and the name is stored with the
                                               // address so the pill can show it.
                                               store_(context()
                                                          .read(printerConfigProvider)
                                                          .copyWith(PrinterKind::bluetooth, device.address,
                                                                    std::nullopt, device.name));
                                           },
                                       .color = selected ? ColorRole(&AppColors::accentSoft) : ColorRole(),
                                       .borderColor = selected ? ColorRole(&AppColors::accentBorder) : ColorRole()});
        // The address is part of the element key, which tells apart two devices that share a name.
        card->setObjectName(u"printer-found-"_s + device.address);
        card->setAccessibleName(device.name);
        card->setCursor(Qt::PointingHandCursor);
        layout->addWidget(card);
    }
}

// The one way this page changes the configuration. The action's closure holds its own copies of
// the controller handle and the configuration, so it does not depend on the caller's reference,
// which may be to a temporary.
void PrinterSetupPage::store_(const PrinterConfig &config) {
    auto controller = context().read(printerConfigProvider.notifier());
    startAction(this, [controller, config] { return controller->set(config); });
    screen_->renderNow();
}

void PrinterSetupPage::saveNetwork_(const QString &text) {
    // Only an address that reads whole is stored; otherwise the last confirmed one stays and the field says why.
    const std::optional<HostPort> parsed = parseHostPort(text);
    if (!parsed) {
        screen_->renderNow();
        return;
    }
    const PrinterConfig now = context().read(printerConfigProvider);
    // Leaving the field without changing a stored address ends here, so nothing is written again.
    // The kind is compared as well, because the same address under the Bluetooth kind is still a
    // change.
    if (now.kind == PrinterKind::network && now.address == parsed->host && now.port == parsed->port) return;
    // The host is passed as the name too; otherwise the name of an earlier Bluetooth printer would
    // stay and the pill would show it for the network one.
    store_(
        context().read(printerConfigProvider).copyWith(PrinterKind::network, parsed->host, parsed->port, parsed->host));
}

// The flag goes up and is rendered before the discovery starts, which disables the button and
// shows the placeholder; a second call meanwhile returns at once.
void PrinterSetupPage::search() {
    if (searchingNow_) return;
    searchingNow_ = true;
    screen_->renderNow();
    auto link = context().read(bluetoothPrinterLinkProvider);
    startAction(
        this, [link] { return BtPrinter::discover(link); }, {},
        [this](std::vector<BluetoothDevice> found) {
            // The results and the flag are both set before the render, so the placeholder gives
            // way to the cards or to the "none found" sentence in a single step.
            found_ = std::move(found);
            searchingNow_ = false;
            screen_->renderNow();
        });
}

// Gathers the configuration, texts and receipt lines first and then prints in an action that works
// on these copies. A change of settings during the print does not affect the page being printed.
void PrinterSetupPage::printTest() {
    const AppLocalizations &l10n = context().texts();
    const PrinterConfig config = context().read(printerConfigProvider);
    auto link = context().read(bluetoothPrinterLinkProvider);
    // The configuration yields no transport when it has no printer to reach; the person is told so
    // and no action starts.
    if (!config.transport(link)) {
        showAppToast(this, l10n.tr(texts::noPrinter));
        return;
    }
    if (testing_) return;
    // The business name heads the test page. Without a session a fixed name is used, so a printer
    // can be tested before the context is there.
    const std::optional<PosContext> session = context().read(posContextProvider.notifier())->current();
    const QString business = session ? session->bootstrap.business.name : u"Ovra POS"_s;
    std::vector<ReceiptItem> items = testPageItems(business, l10n.tr(texts::printerTest), receiptLabelsOf(l10n));
    const QString ok = l10n.tr(texts::printerReady);
    const QString failed = l10n.tr(texts::couldNotPrint);
    // Said on the window: the printer answers even when the page was left meanwhile.
    const AppToast window = AppToast::of(&context().navigator());
    startAction(this,
                [window, config, link, items, ok, failed]() -> QCoro::Task<> {
                    const PrinterTestOutcome outcome = co_await printTestPage(config, link, items);
                    if (outcome == PrinterTestOutcome::ok)
                        window.success(ok);
                    else
                        window.error(failed);
                },
                {.busy = [this](bool on) {
                    // testing_ is set from the action's busy signal, and the render disables the
                    // test button while it is on.
                    testing_ = on;
                    screen_->renderNow();
                }});
}

// Works like printTest, with its own copies and the window's toast, but speaks only on failure: a
// drawer that opens needs no message.
void PrinterSetupPage::testDrawer() {
    const AppLocalizations &l10n = context().texts();
    const PrinterConfig config = context().read(printerConfigProvider);
    auto link = context().read(bluetoothPrinterLinkProvider);
    if (!config.transport(link)) {
        showAppToast(this, l10n.tr(texts::noPrinter));
        return;
    }
    const QString failed = l10n.tr(texts::drawerDidNotOpen);
    const AppToast window = AppToast::of(&context().navigator());
    startAction(this, [window, config, link, failed]() -> QCoro::Task<> {
        const PrinterTestOutcome outcome = co_await pulseDrawer(config, link);
        if (outcome != PrinterTestOutcome::ok) window.error(failed);
    });
}

}  // namespace ovra
