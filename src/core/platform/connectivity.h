#pragma once

// The operating system's view of the network link, behind a small interface so tests can drive it.

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ovra {

// One kind of link the system reports; `none` means there is no connection at all.
enum class ConnectionType { none, wifi, ethernet, mobile, bluetooth, other };

class ConnectivityMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ConnectivityMonitor() override = default;

    // The current links: {none} when there is no connection. May throw when the system cannot be asked.
    virtual QCoro::Task<QList<ConnectionType>> checkConnectivity() = 0;

Q_SIGNALS:
    // The links after each change of the network.
    void connectivityChanged(const QList<ovra::ConnectionType> &types);
    // The change stream met an error; the next change is reported as usual.
    void connectivityFailed(const QString &error);
};

// The Linux monitor over Qt's network information (NetworkManager). On a machine without a backend it reports one
// link of type `other` and never changes: the app then counts as online and follows what its own requests learn.
// The backend is loaded once the first window has painted (first_paint.h); a check asked before waits for it.
class SystemConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT

public:
    explicit SystemConnectivityMonitor(QObject *parent = nullptr);
    QCoro::Task<QList<ConnectionType>> checkConnectivity() override;
    [[nodiscard]] bool hasBackend() const { return hasBackend_; }

private:
    void loadBackend_();
    [[nodiscard]] QList<ConnectionType> current_() const;
    bool hasBackend_ = false;
};

}  // namespace ovra
