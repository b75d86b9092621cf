#include "support/screenshots/screenshots.h"

#include "support/clock/fake_clock.h"
#include "core/theme/theme_state.h"
#include "widgets/base/app_theme_binding.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QPainter>

#include <map>

namespace ovra::test {
namespace {

struct Registered {
    ScreenshotFn render;
    bool page = false;
};

std::map<QString, Registered> &registry() {
    static std::map<QString, Registered> shots;
    return shots;
}

class PaperPage final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::paper());
    }
};

QString outputDir() {
    const QString build = qEnvironmentVariable("OVRA_BUILD_DIR", QDir::currentPath());
    return QDir(build).filePath(QStringLiteral("screenshots"));
}

}  // namespace

void registerScreenshot(const QString &name, ScreenshotFn render, bool page) {
    registry()[name] = Registered{std::move(render), page};
}

void settleAnimations(QWidget *root) {
    for (int round = 0; round < 3; ++round) {  // ending one motion may start another
        for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>()) {
            if (a->state() == QAbstractAnimation::Running && a->loopCount() == 1) a->setCurrentTime(a->totalDuration());
        }
        QCoreApplication::processEvents();
    }
}

std::vector<QString> renderRegisteredScreenshots() {
    bindApplicationTheme();
    QDir().mkpath(outputDir());
    std::vector<QString> written;
    for (const auto &[shot, entry] : registry()) {
        std::vector<std::pair<QSize, QString>> sizes{{QSize(1366, 860), shot}};
        if (entry.page) sizes.emplace_back(QSize(1024, 680), shot + QStringLiteral("-1024"));
        for (const auto &[size, name] : sizes)
            for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
                for (const char *language : {"es", "en"}) {
                    ThemeState::instance().reset();
                    ThemeState::instance().setMode(brightness == Brightness::dark ? AppThemeMode::dark
                                                                                  : AppThemeMode::light);
                    FakeClock clock;
                    const auto l10n = lookupAppLocalizations(QString::fromLatin1(language));
                    RootNavigator navigator(l10n);
                    navigator.setClock(clock);
                    navigator.resize(size);
                    auto *page = new PaperPage;
                    auto *column = new QVBoxLayout(page);
                    column->setContentsMargins(32, 32, 32, 32);
                    column->setSpacing(16);
                    column->setAlignment(Qt::AlignTop);
                    navigator.push(page);
                    navigator.setAttribute(Qt::WA_DontShowOnScreen);
                    navigator.show();
                    ScreenshotScene scene{navigator, *l10n, brightness, *page, *column, clock};
                    entry.render(scene);
                    QCoreApplication::processEvents();
                    settleAnimations(&navigator);
                    QCoreApplication::processEvents();
                    const QString file =
                        QDir(outputDir())
                            .filePath(QStringLiteral("%1-%2-%3.png")
                                          .arg(name,
                                               brightness == Brightness::dark ? QStringLiteral("dark")
                                                                              : QStringLiteral("light"),
                                               QString::fromLatin1(language)));
                    navigator.grab().save(file);
                    written.push_back(file);
                    // Routes and toasts finish on the next turns; clear them before the navigator goes.
                    for (OverlayEntry *e : navigator.entries()) e->removeNow();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    // What waited on them (a sheet's opener) ends now, while the page and its scope are still there.
                    QCoreApplication::sendPostedEvents();
                }
            }
    }
    ThemeState::instance().reset();
    return written;
}

}  // namespace ovra::test
