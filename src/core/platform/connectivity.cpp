/*
 * Translates Qt's network information into a list holding one connection type, sent by signal on a
 * change and returned on request. The backend is loaded after the first paint; until then, or when
 * none loads, the answer is "other" and not "none", so missing knowledge is not taken for being
 * offline.
 */
#include "core/platform/connectivity.h"

#include "core/platform/first_paint.h"

#include <QNetworkInformation>
#include <QPointer>

namespace ovra {

namespace {

ConnectionType typeOf(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
        case QNetworkInformation::TransportMedium::WiFi:
            return ConnectionType::wifi;
        case QNetworkInformation::TransportMedium::Ethernet:
            return ConnectionType::ethernet;
        case QNetworkInformation::TransportMedium::Cellular:
            return ConnectionType::mobile;
        case QNetworkInformation::TransportMedium::Bluetooth:
            return ConnectionType::bluetooth;
        // A connected medium without a match, or an unknown one, still counts as a connection.
        default:
            return ConnectionType::other;
    }
}

}  // namespace

SystemConnectivityMonitor::SystemConnectivityMonitor(QObject *parent) : ConnectivityMonitor(parent) {
    // Loading the backend loads its plug-ins and asks the system bus: after the first window has painted.
    first_paint::after(this, [this] { loadBackend_(); });
}

void SystemConnectivityMonitor::loadBackend_() {
    // The instance is process-wide; loading it twice is harmless.
    hasBackend_ = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend();
    auto *info = QNetworkInformation::instance();
    if (!hasBackend_ || !info) {
        // current_() relies on this flag and answers "other" from then on.
        hasBackend_ = false;
        return;
    }
    // Both signals read the whole state afresh, so one network change may be reported twice with
    // the same value.
    auto report = [this] { Q_EMIT connectivityChanged(current_()); };
    connect(info, &QNetworkInformation::reachabilityChanged, this, report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, report);
}

QList<ConnectionType> SystemConnectivityMonitor::current_() const {
    const auto *info = QNetworkInformation::instance();
    if (!hasBackend_ || !info) return {ConnectionType::other};
    switch (info->reachability()) {
        // Only a definite disconnect gives "none"; reaching just the local network still reports
        // the medium.
        case QNetworkInformation::Reachability::Disconnected:
            return {ConnectionType::none};
        case QNetworkInformation::Reachability::Unknown:
            return {ConnectionType::other};
        default:
            return {typeOf(info->transportMedium())};
    }
}

QCoro::Task<QList<ConnectionType>> SystemConnectivityMonitor::checkConnectivity() {
    if (first_paint::held()) {
        // The monitor may be destroyed during the wait, so the pointer is tested before any member
        // is used.
        const QPointer<SystemConnectivityMonitor> self(this);
        co_await first_paint::done();
        if (!self) co_return QList<ConnectionType>{ConnectionType::other};
    }
    co_return current_();
}

}  // namespace ovra
