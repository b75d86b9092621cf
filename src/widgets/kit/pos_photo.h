#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QNetworkReply;

namespace ovra {

// A product photo or business logo from a file on the device ("file://…") or a network address, covering its
// box. While a cached picture loads it shows the placeholder; when it cannot be loaded, the error view. Cached network
// pictures come from the app's ImageCache, so a picture a painted view already shows appears at once.
class PosPhoto final : public QWidget {
    Q_OBJECT
public:
    using ViewBuilder = std::function<QWidget *(QWidget *parent)>;
    struct Options {
        QString url = {};
        bool cached = true;            // network pictures through the persistent image cache
        ViewBuilder placeholder = {};  // while a cached picture loads
        ViewBuilder errorView = {};    // instead of the picture when it cannot be loaded
        double radius = 0;             // rounded corners, the picture clipped to them
    };
    explicit PosPhoto(Options options, QWidget *parent = nullptr);

    enum class State { loading, loaded, failed };
    [[nodiscard]] State state() const { return state_; }

    [[nodiscard]] static bool isLocal(const QString &url);

signals:
    void stateChanged(ovra::PosPhoto::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setState_(State state);
    void showOverlay_(const ViewBuilder &builder);
    void loadNetwork_();
    void takeFromCache_();

    Options options_;
    State state_ = State::loading;
    QImage image_;
    QPointer<QWidget> overlay_;
};

}  // namespace ovra
