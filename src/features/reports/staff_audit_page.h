#pragma once

// The change history of staff pay: who changed a plan or a percentage, moved a sale between professionals, or
// recorded or voided a payout, and why; for one professional or the whole business, fetched page by page.

#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

class ScreenWatcher;
class StatusPill;
template <typename Row>
class ListSection;

// Opens the history full screen; completes when it is closed. No staff id: the whole business.
QCoro::Task<> showStaffAudit(QWidget *over, ScreenContext context, std::optional<QString> staffId);

class StaffAuditScreen final : public QWidget {
    Q_OBJECT
public:
    StaffAuditScreen(ScreenContext context, std::optional<QString> staffId, QWidget *parent = nullptr);

    struct Row;  // one change of the list

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render_();
    void load_(bool more);

    [[nodiscard]] QWidget *row_(const Row &row);

    ScreenContext context_;
    QString key_;
    StatusPill *count_;
    ListSection<Row> *list_;
    ScreenWatcher *screen_;
};

}  // namespace ovra
