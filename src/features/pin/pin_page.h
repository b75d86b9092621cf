#pragma once

// The PIN sign-in page: who is signing in, the dots, a status line and the pad. A 4- to 6-digit PIN comes
// from the pad or the keyboard; the sign-in state machine opens the staff session, and the router leaves the
// page when the phase becomes shift. Failures stay on the page: a wrong PIN, a lock until a time the server
// gives, an inactive employee (blocking), or any other error.

#include "core/models/staff.h"
#include "core/ui_rules/pin_rules.h"
#include "widgets/navigation/screen_context.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QVariantAnimation;

namespace ovra {

class AppText;
class PinDots;
class PinFlow;
class PinPad;
class ScreenWatcher;

class PinPage final : public QWidget {
    Q_OBJECT
public:
    PinPage(ScreenContext context, QString employeeId, std::optional<RosterEntry> entry, QWidget *parent = nullptr);

    // The same operations the pad and the keyboard use.
    void typeDigit(const QString &digit);
    void erase();
    void submit();
    void back();

    [[nodiscard]] std::shared_ptr<PinFlow> flow() const;
    [[nodiscard]] const QString &pin() const;
    [[nodiscard]] bool busy() const;
    [[nodiscard]] std::optional<PinProblem> problem() const;
    [[nodiscard]] PinPad *pad() const { return pad_; }
    [[nodiscard]] PinDots *dots() const { return dots_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render_();
    void renderIdentity_(const std::optional<RosterEntry> &entry, const AppLocalizations &l10n);
    void placeDots_(double offset);

    ScreenContext context_;
    QString employeeId_;
    ScreenWatcher *screen_ = nullptr;
    // Who the identity block shows, so that it is built again only when that changes.
    struct IdentityShown {
        std::optional<RosterEntry> entry;
        QString language;
        bool operator==(const IdentityShown &) const = default;
    };
    std::optional<IdentityShown> identityShown_;

    QWidget *back_ = nullptr;
    QBoxLayout *halves_ = nullptr;
    QWidget *identity_ = nullptr;
    QWidget *dotsHolder_ = nullptr;
    PinDots *dots_ = nullptr;
    QWidget *statusIcon_ = nullptr;
    AppText *status_ = nullptr;
    PinPad *pad_ = nullptr;
    QVariantAnimation *shake_ = nullptr;
};

}  // namespace ovra
