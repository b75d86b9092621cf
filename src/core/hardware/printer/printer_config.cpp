/*
 * Converts the printer configuration to preference text and back, and picks the byte transport
 * that fits it. Reading falls back field by field, so one unusable value does not cost the others.
 * The controller reads the stored text once, when it is built; from then on its state leads, and
 * each set() writes the whole configuration again.
 */
#include "core/hardware/printer/printer_config.h"

#include "core/state/preferences.h"

#include <cmath>
#include <limits>

namespace ovra {

namespace {

// Matching is exact and case-sensitive. The names must stay those printerKindName writes, or a
// stored printer reads back as none.
PrinterKind kindFromName(const Json &value) {
    if (!value.is_string()) return PrinterKind::none;
    const auto &name = value.get_ref<const std::string &>();
    if (name == "bluetooth") return PrinterKind::bluetooth;
    if (name == "network") return PrinterKind::network;
    return PrinterKind::none;
}

QString textOrEmpty(const Json &value) {
    return value.is_string() ? toQString(value) : QString();
}

// The integer part of a number that fits an int; nothing for anything else.
std::optional<int> integerPart(const Json &value) {
    if (!value.is_number()) return std::nullopt;
    const double number = std::trunc(value.get<double>());
    // Checked before the cast, because converting a double outside int's range is undefined
    // behaviour. The fraction is already gone: 2147483647.5 passes as 2147483647, while 2147483648
    // gives nothing.
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

PrinterConfig readStored(const SharedPreferences &preferences) {
    const auto text = preferences.getString(PreferenceKeys::printerConfig);
    if (!text) return PrinterConfig{};
    const std::string utf8 = text->toStdString();
    // The false turns parse exceptions off: malformed text comes back as a discarded value instead
    // of throwing out of the controller's constructor.
    const Json parsed = Json::parse(utf8, nullptr, false);
    if (parsed.is_discarded()) return PrinterConfig{};
    return PrinterConfig::fromJson(parsed);
}

}  // namespace

QString printerKindName(PrinterKind kind) {
    switch (kind) {
        case PrinterKind::none:
            return QStringLiteral("none");
        case PrinterKind::bluetooth:
            return QStringLiteral("bluetooth");
        case PrinterKind::network:
            return QStringLiteral("network");
    }
    return QStringLiteral("none");
}

bool PrinterConfig::configured() const {
    return kind != PrinterKind::none && !address.isEmpty();
}

std::shared_ptr<ReceiptPrinter> PrinterConfig::transport(const std::shared_ptr<BluetoothPrinterLink> &bluetooth) const {
    // Past this check the address is not empty. The port is not checked here:
    // NetPrinter::printBytes rejects one outside 1 to 65535. A null `bluetooth` still gives a
    // BtPrinter, whose printBytes then throws PrinterException.
    if (!configured()) return nullptr;
    switch (kind) {
        case PrinterKind::network:
            return std::make_shared<NetPrinter>(address, port, kNetworkPrinterTimeout);
        case PrinterKind::bluetooth:
            return std::make_shared<BtPrinter>(address, bluetooth);
        case PrinterKind::none:
            break;
    }
    return nullptr;
}

// An absent argument keeps the current value, but an empty QString counts as a value: passing one
// clears the address and makes configured() false.
PrinterConfig PrinterConfig::copyWith(std::optional<PrinterKind> kind, std::optional<QString> address,
                                      std::optional<int> port, std::optional<QString> name, std::optional<int> paperMm,
                                      std::optional<bool> hasDrawer) const {
    return PrinterConfig{
        .kind = kind.value_or(this->kind),
        .address = address.value_or(this->address),
        .port = port.value_or(this->port),
        .name = name.value_or(this->name),
        .paperMm = paperMm.value_or(this->paperMm),
        .hasDrawer = hasDrawer.value_or(this->hasDrawer),
    };
}

Json PrinterConfig::toJson() const {
    Json j = Json::object();
    j["kind"] = printerKindName(kind).toStdString();
    j["address"] = address.toStdString();
    j["port"] = port;
    j["name"] = name.toStdString();
    j["paper_mm"] = paperMm;
    j["has_drawer"] = hasDrawer;
    return j;
}

PrinterConfig PrinterConfig::fromJson(const Json &j) {
    if (!j.is_object()) return PrinterConfig{};
    PrinterConfig c;
    c.kind = kindFromName(rules::field(j, "kind"));
    c.address = textOrEmpty(rules::field(j, "address"));
    c.port = integerPart(rules::field(j, "port")).value_or(9100);
    c.name = textOrEmpty(rules::field(j, "name"));
    // An absent value never equals 58, so it becomes 80; 58.7 is first cut to 58 and stays 58.
    c.paperMm = integerPart(rules::field(j, "paper_mm")) == 58 ? 58 : 80;
    c.hasDrawer = rules::flagFalseUnlessTrue(j, "has_drawer");
    return c;
}

// The base is initialised before preferences_, so readStored uses the pointer before it is moved
// from. It must not be null.
PrinterConfigController::PrinterConfigController(std::shared_ptr<SharedPreferences> preferences)
    : Notifier(readStored(*preferences)), preferences_(std::move(preferences)) {}

QCoro::Task<> PrinterConfigController::set(PrinterConfig config) {
    setState(config);
    // This copy lives in the coroutine's frame and keeps the preferences alive across the wait,
    // even if the controller goes meanwhile.
    const auto preferences = preferences_;
    co_await preferences->setString(PreferenceKeys::printerConfig, QString::fromStdString(config.toJson().dump()));
}

const NotifierCell<PrinterConfigController> printerConfigProvider{
    QStringLiteral("printerConfigProvider"),
    [](Ref &ref) { return std::make_shared<PrinterConfigController>(ref.watch(sharedPreferencesProvider)); }};

}  // namespace ovra
