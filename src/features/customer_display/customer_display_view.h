#pragma once

// The one screen of the customer display: shows one snapshot full-window in the display's own language, with a
// screen for each phase (idle, ticket, awaiting a QR payment, paid, thanks). A change of phase cross-fades the
// screens; a new snapshot in the same phase updates the screen in place, so the highlighted line moves visibly.
// It takes no input but the scrolling of the ticket's lines.

#include "core/async/clock.h"
#include "core/customer_display/customer_display_snapshot.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QNetworkAccessManager;
class QVariantAnimation;

namespace ovra {

class AppLocalizations;

// Initials of a product: two letters of a single word, the first letters of the first two words; words that do not
// start with a letter are skipped; without such words the first character, "?" for an empty name.
[[nodiscard]] QString productInitials(const QString &name);
// A measured amount with at most 3 decimals and no trailing zeros: 1.5, 2, 0.25.
[[nodiscard]] QString trimAmount(double amount);
// "lb", "kg", "L", "gal"; the empty text for any other unit.
[[nodiscard]] QString unitLabel(const QString &unit);
// Whole minutes, ":", two-digit seconds: 4:05, 0:59.
[[nodiscard]] QString countdownText(qint64 remainingMs);
// The display's texts in its own language: English for "en", Spanish otherwise.
[[nodiscard]] const AppLocalizations &displayTexts(const QString &locale);

// Pictures named by the snapshot (a logo, product photos): a path or file:// address on this computer, or a
// network address. Loaded once; `changed` tells the screens to repaint.
class DisplayPictures final : public QObject {
    Q_OBJECT
public:
    explicit DisplayPictures(QObject *parent = nullptr);
    // The picture when loaded; a null image while loading or when it cannot be loaded.
    [[nodiscard]] QImage image(const QString &address);

signals:
    void changed();

private:
    std::map<QString, QImage> images_;  // a null image marks a failed or pending load
    QNetworkAccessManager *network_ = nullptr;
};

class DisplayPhaseScreen;

class CustomerDisplayView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 260;

    explicit CustomerDisplayView(Clock &clock, QWidget *parent = nullptr);
    ~CustomerDisplayView() override;

    void setSnapshot(const CustomerDisplaySnapshot &snapshot);
    [[nodiscard]] const CustomerDisplaySnapshot &snapshot() const { return snapshot_; }
    // The screen of the current phase ("display-idle", "display-ticket", ...).
    [[nodiscard]] QWidget *currentScreen() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Clock &clock_;
    DisplayPictures *pictures_;
    CustomerDisplaySnapshot snapshot_;
    QPointer<DisplayPhaseScreen> current_;
    QPointer<QVariantAnimation> fade_;
};

}  // namespace ovra
