#pragma once

// "/pair": the first screen of an unpaired device. Three ways to pair (scan the dashboard's QR, type the code,
// sign in with the owner's account), the how-to receipt, and on wide windows a dark brand panel. Only the scan
// road makes this page busy: it redeems the code the scanner hands back. Opened from a link with a valid
// code, it moves on to the code-entry page filled in.

#include "features/pairing/pair_flow.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <optional>

class QBoxLayout;

namespace ovra {

class PairMark;
class PairNotice;
class PairOptionRow;
class PairProgressBar;
class PairHeading;
class PairStepsReceipt;
class ScreenWatcher;

class PairPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;

    // `linkCode`: the valid pairing code of the link that opened the page, if any.
    PairPage(ScreenContext context, std::optional<QString> linkCode, QWidget *parent = nullptr);
    ~PairPage() override;

    // The scan road: opens the scanner; a code it hands back is redeemed here.
    void scan();
    // Redeems a code read by the scanner (what the scanner's result runs).
    void redeemScanned(const QString &code);

    // The scan road's redemption (busy, last failure).
    [[nodiscard]] std::shared_ptr<CodePairing> flow() const;
    [[nodiscard]] bool busy() const;
    [[nodiscard]] std::optional<QString> error() const;
    [[nodiscard]] bool wide() const { return wide_; }
    [[nodiscard]] PairOptionRow *scanOption() const { return scan_; }
    [[nodiscard]] PairOptionRow *typeOption() const { return type_; }
    [[nodiscard]] PairOptionRow *accountOption() const { return account_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render_();

    ScreenContext context_;
    ScreenWatcher *screen_ = nullptr;
    std::optional<QString> linkCode_;
    bool linkHandled_ = false;
    bool wide_ = false;

    QWidget *brandPanel_ = nullptr;
    PairMark *narrowMark_ = nullptr;
    PairHeading *heading_ = nullptr;
    PairOptionRow *scan_ = nullptr;
    PairOptionRow *type_ = nullptr;
    PairOptionRow *account_ = nullptr;
    QWidget *status_ = nullptr;
    PairProgressBar *progress_ = nullptr;
    PairNotice *notice_ = nullptr;
    PairStepsReceipt *steps_ = nullptr;
};

}  // namespace ovra
