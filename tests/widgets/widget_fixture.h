/*
 * Gives each widget test a fresh navigator on a fake clock and takes it down again afterwards. The
 * theme state is a process-wide singleton, so it is reset on both sides of a test to keep changes
 * from leaking into the next one.
 */
#pragma once

#include "support/clock/fake_clock.h"
#include "core/theme/theme_state.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/navigation/overlay_entry.h"
#include "widgets/navigation/root_navigator.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QTest>

#include <memory>

namespace ovra::test {

// A shown root navigator with a fake clock and a blank page, reduced motion off, light theme.
class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        bindApplicationTheme();
        ThemeState::instance().reset();
        navigator = std::make_unique<RootNavigator>(lookupAppLocalizations(QStringLiteral("en")));
        navigator->setClock(clock);
        navigator->resize(1366, 860);
        page = new QWidget;
        navigator->push(page);
        navigator->show();
        QApplication::setActiveWindow(navigator.get());
    }
    void TearDown() override {
        for (OverlayEntry *e : navigator->entries()) e->removeNow();
        // Deletions queued by the removals run here, while the navigator still exists.
        flush();
        navigator.reset();
        flush();
        ThemeState::instance().reset();
    }

    // Runs queued calls and deferred deletions.
    static void flush() {
        // Handlers and destructors can post further events, hence several rounds. Deferred deletes
        // are sent explicitly because processEvents() alone does not deliver them.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Ends the running motions below the navigator at once.
    void settle() {
        // Jumping to the total duration finishes a motion through its normal end. Looping ones are
        // left running, since an endless loop reports a total duration of -1.
        for (QAbstractAnimation *a : navigator->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running && a->loopCount() == 1) a->setCurrentTime(a->totalDuration());
        flush();
    }
    template <typename T>
    QList<T *> live(const QString &name = {}) const {
        // A widget under a hidden parent counts as not visible.
        QList<T *> out;
        for (T *w : navigator->findChildren<T *>(name))
            if (w->isVisible()) out.append(w);
        return out;
    }
    void useSpanish() { navigator->setLocalizations(lookupAppLocalizations(QStringLiteral("es"))); }

    // Declared before the navigator, so it is destroyed after it.
    FakeClock clock;
    std::unique_ptr<RootNavigator> navigator;
    QWidget *page = nullptr;
};

}  // namespace ovra::test
