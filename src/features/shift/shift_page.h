#pragma once

// "/shift", the register section of the shell. With no open shift: the register is closed, and "Open register"
// leads to the open-shift page. With one: who opened it and when, the expected cash, the sales totals, credit,
// transfers and the share of each payment method, and the register's actions (cash in and out, X report,
// drawer, close), the cash ones only for people who manage cash.
//
// The page keeps no state of its own: it renders from the open shift, its summary and the session context.

#include "core/models/shift.h"
#include "core/state/cells/async_value.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ovra {

class AppButton;
class EmptyState;
class ScreenWatcher;

class ShiftPage final : public QWidget {
    Q_OBJECT
public:
    explicit ShiftPage(ScreenContext context, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render_();
    void build_(const Shift &shift, const AsyncValue<ShiftSummary> &summary);
    [[nodiscard]] QWidget *headerCard_(const Shift &shift, const AsyncValue<ShiftSummary> &summary);
    [[nodiscard]] QWidget *stats_(const std::optional<ShiftSummary> &summary);
    [[nodiscard]] QWidget *credit_(const ShiftSummary &summary);
    [[nodiscard]] QWidget *methods_(const ShiftSummary &summary);
    [[nodiscard]] QWidget *actions_(const Shift &shift, const std::optional<ShiftSummary> &summary);
    void openDrawer_(AppButton *button);

    ScreenContext context_;
    ScreenWatcher *screen_;
    EmptyState *closed_;
    AppButton *openRegister_;
    QWidget *open_;
    QVBoxLayout *body_;
    QWidget *content_ = nullptr;

    // What the open state shows, so that it is built again only when that changes.
    struct Shown {
        std::optional<Shift> shift{};
        std::optional<ShiftSummary> summary{};
        bool loading = false;
        bool failed = false;
        bool cash = false;
        bool creditEnabled = false;
        QString currency{};
        QString staffName{};
        QString language{};
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> shown_;
};

}  // namespace ovra
