#include "app/customer_display_host.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

// The display keeps the dark look whatever the register's appearance is.
QColor displayBackground() {
    return AppColors::of(AppColors::Token::paper, Brightness::dark);
}

class DisplayPlaceholder final : public QWidget {
public:
    DisplayPlaceholder() {
        setObjectName(u"customer-display"_s);
        setAttribute(Qt::WA_DeleteOnClose);
        resize(1024, 600);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), displayBackground());
        p.setPen(AppColors::of(AppColors::Token::paper, Brightness::light));
        QFont f = font();
        f.setPixelSize(28);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, u"Ovra POS"_s);
    }
};

}  // namespace

bool isCustomerDisplayEngine(const QStringList &arguments) {
    if (arguments.size() < 4 || arguments.at(1) != QLatin1String("multi_window")) return false;
    const QJsonDocument doc = QJsonDocument::fromJson(arguments.at(3).toUtf8());
    return doc.isObject() && doc.object().value(u"type"_s).toString() == QLatin1String("customer_display");
}

DisplayWindowChannel::DisplayWindowChannel(QWidget *window, QObject *parent) : QObject(parent), window_(window) {
    setObjectName(QString::fromLatin1(kName));
}

ChannelReply DisplayWindowChannel::handle(const QString &method, const QVariant &argument) {
    if (method == QLatin1String("close")) {
        if (window_) window_->close();
        return {ChannelReply::Kind::value, true};
    }
    if (method == QLatin1String("setTitle")) {
        if (window_ && argument.typeId() == QMetaType::QString) window_->setWindowTitle(argument.toString());
        return {ChannelReply::Kind::none, {}};
    }
    return {ChannelReply::Kind::notImplemented, {}};
}

void decorateDisplayWindow(QWidget *window) {
    window->setWindowTitle(u"Ovra POS · Cliente"_s);
    // A window with the maximise button can take a full-screen space of its own.
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, displayBackground());
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

MultiWindowHost &MultiWindowHost::instance() {
    static MultiWindowHost host;
    return host;
}

QWidget *MultiWindowHost::createDisplayWindow() {
    auto *window = new DisplayPlaceholder;
    if (created_) created_(window);
    return window;
}

int runCustomerDisplay() {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) return 1;
    QWidget *window = MultiWindowHost::instance().createDisplayWindow();
    app->setQuitOnLastWindowClosed(true);
    window->show();
    return app->exec();
}

}  // namespace ovra
