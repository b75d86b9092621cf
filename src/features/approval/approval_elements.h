#pragma once

// The supervisor sheet's own pieces: the voucher that says what is being authorised (with its stamp), the strip of
// people who may authorise, and the PIN boxes with their shake.

#include "core/models/staff.h"
#include "widgets/kit/kit_paint.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ovra {

class AppText;
class AppLocalizations;

struct ApprovalVoucherLine {
    QString kind;
    QString detail;
};

struct ApprovalVoucherData {
    QString kind;
    QString detail;
    std::optional<QString> askedBy{};
    std::optional<std::int64_t> totalMinor{};
    QString currencyCode = QStringLiteral("DOP");
    std::vector<ApprovalVoucherLine> lines{};
};

// "APPROVED" in a double rounded frame, tilted; fades in and settles from 1.15 to 1 when approved. It never takes
// touches and is laid over its parent's corner, so it takes no room.
class AuthorizedStamp final : public QWidget {
    Q_OBJECT
public:
    AuthorizedStamp(const QString &word, QWidget *parent = nullptr);
    void setApproved(bool approved);
    [[nodiscard]] bool approved() const { return approved_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString word_;
    bool approved_ = false;
    kit::Tween *fade_;
    kit::Tween *settle_;
};

// The receipt-paper card of what is being authorised.
//   WHAT IS BEING AUTHORIZED
//   DISCOUNT
//   Jabón · 20 % · RD$7.00 off        (22, or 19 with further lines)
//   - - - - - - - - - - - - - - - - -
//   PRICE CHANGE / detail              (each further line)
//   RD$1,250.00                        (when there is an amount)
//   - - - - - - - - - - - - - - - - -
//   Asked by: María · Caja 1     [stamp]
class ApprovalVoucher final : public QWidget {
    Q_OBJECT
public:
    ApprovalVoucher(const ApprovalVoucherData &data, const AppLocalizations &l10n, QWidget *parent = nullptr);
    void setApproved(bool approved);
    [[nodiscard]] AuthorizedStamp *stamp() const { return stamp_; }
    // What assistive technology reads: "<kind>. <detail>" of each context, joined by spaces.
    [[nodiscard]] QString semanticsLabel() const { return label_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeStamp_();
    QWidget *paper_;
    AuthorizedStamp *stamp_;
    QString label_;
};

// One person of the strip: avatar in a ring, a check badge when chosen, the name under it.
class SupervisorChip final : public QAbstractButton {
    Q_OBJECT
public:
    SupervisorChip(const RosterEntry &entry, bool selected, const AppLocalizations &l10n, QWidget *parent = nullptr);
    [[nodiscard]] const RosterEntry &entry() const { return entry_; }
    [[nodiscard]] bool selected() const { return selected_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RosterEntry entry_;
    bool selected_;
    QWidget *avatar_;
    kit::Tween *badge_;
};

// The people who may authorise, in the given order, scrolling sideways; a tap reports the person when enabled.
class SupervisorStrip final : public QScrollArea {
    Q_OBJECT
public:
    SupervisorStrip(std::vector<RosterEntry> candidates, std::optional<QString> chosenId, bool enabled,
                    const AppLocalizations &l10n, std::function<void(const RosterEntry &)> onPick,
                    QWidget *parent = nullptr);
    [[nodiscard]] QList<SupervisorChip *> chips() const;
};

// One box per PIN digit; the row shakes on a refusal.
class PinBoxes final : public QWidget {
    Q_OBJECT
public:
    explicit PinBoxes(QWidget *parent = nullptr);
    void setState(int digits, std::optional<int> length, bool error, bool success, const QString &semantics);
    void shake();
    [[nodiscard]] int boxCount() const;
    [[nodiscard]] int currentBox() const;  // -1 when none
    [[nodiscard]] bool shaking() const { return shake_.state() == QAbstractAnimation::Running; }
    // Sideways offset at animation value t (0..1): about two and a half swings that die out.
    [[nodiscard]] static double shakeOffset(double t);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int digits_ = 0;
    std::optional<int> length_;
    bool error_ = false;
    bool success_ = false;
    QVariantAnimation shake_{this};
};

}  // namespace ovra
