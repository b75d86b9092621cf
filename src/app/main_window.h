#pragma once

#include <QMainWindow>

namespace ovra::app {

// The register's one main window: titled, sized and centred on the screen it opens on.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 1024;
    static constexpr int kMinHeight = 680;
    static constexpr int kInitialWidth = 1366;
    static constexpr int kInitialHeight = 860;

    explicit MainWindow(QWidget *parent = nullptr);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
};

}  // namespace ovra::app
