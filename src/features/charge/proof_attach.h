#pragma once

// The transfer proof block of the charge page: choose a file, paste a screenshot (button or Ctrl+V anywhere on
// the page while no text field has the keyboard), or drop a photo or PDF on it. It shows the attached proof with
// its kind and size, and lets the cashier change or remove it. It keeps no proof: it renders the charge flow's
// (chargeFlowProvider) and sets a new one (or none) there; whether a pick is running is proofAttachFlowProvider's.

#include "core/models/bank.h"
#include "core/state/cells/cells.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <optional>

namespace ovra {

class AppButton;
class AppText;
class ScreenWatcher;

struct ProofAttachState {
    bool busy = false;  // a file, the clipboard or a dropped path is being read
    bool operator==(const ProofAttachState &) const = default;
};

class ProofAttachFlow final : public Notifier<ProofAttachState> {
public:
    void setBusy(bool busy);
};
extern const NotifierCell<ProofAttachFlow> proofAttachFlowProvider;  // Life::AutoDispose: lives with the block

// "PDF · 2 KB", "JPG · 12 KB": the kind and the size in KB, rounded up.
[[nodiscard]] QString proofDescription(const ProofFile &proof);

class ProofAttachField final : public QWidget {
    Q_OBJECT
public:
    explicit ProofAttachField(ScreenContext context, QWidget *parent = nullptr);
    ~ProofAttachField() override;

    [[nodiscard]] bool busy() const;

    // One picker operation at a time; a second one while busy is ignored.
    void chooseFile();
    void paste();
    void dropPath(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename Run>
    void run_(Run action);
    void render_();

    ScreenContext context_;
    ScreenWatcher *screen_;
    bool dragging_ = false;

    AppText *heading_;
    QWidget *empty_;
    AppText *hint_;
    AppButton *choose_;
    AppButton *paste_;
    QWidget *attached_;
    QWidget *thumb_;
    AppText *name_;
    AppText *info_;
    AppButton *change_;
    AppButton *remove_;
};

}  // namespace ovra
