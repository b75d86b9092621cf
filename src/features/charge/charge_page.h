#pragma once

// "/charge": what the open ticket costs and how it is paid. The cashier picks the method (cash, card,
// transfer, the QR payment, credit), types or taps what the customer handed over, may split the charge into
// several payments, choose the fiscal receipt and a tip, and charges; the charge flow's loop does the rest.
//
//   wide (>= 760)                               narrow
//   +--------------+-----------------------+   +------------------+
//   | receipt card | method selector       |   | receipt card     |
//   | customer     | method entry          |   | customer, tip    |
//   | tip, payments| (keypad, tenders...)  |   | payments, method |
//   | NCF, split   |                       |   | entry, NCF, split|
//   +--------------+-----------------------+   +------------------+
//   | Missing ...                  [ Charge RD$... Intro ]         |
//
// The entry lives in the page's flow cell (chargeFlowProvider); every render derives the rest (deriveCharge) and
// first does what the charge's newest step asks (followStep_).

#include "core/models/bank.h"
#include "features/charge/charge_flow.h"
#include "features/charge/charge_seams.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <tuple>

class QBoxLayout;
class QScrollArea;
class QStackedWidget;

namespace ovra {

class AmountKeypad;
class CellWatcher;
class CreditEntry;
class CustomerFlash;
class AppButton;
class AppIcon;
class KeyChip;
class AppText;
class EmptyState;
class PosTextField;
class ProofAttachField;
class ScreenWatcher;
class TipSection;
class WrapRow;

class ChargePage final : public QWidget {
    Q_OBJECT
public:
    explicit ChargePage(ScreenContext context, QWidget *parent = nullptr);
    ~ChargePage() override;

    // The primary button as of the last render (tests press it).
    [[nodiscard]] AppButton *primaryButton() const { return primary_; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The page draws nothing that shows it has the keyboard: taking or giving it up (a tap on one of its buttons) does
    // not paint the whole page again.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] std::shared_ptr<ChargeFlow> flow() const;
    [[nodiscard]] ChargeView view_() const;
    void render_();
    void renderReceipt_(const ChargeView &view);
    void renderEntry_(const ChargeView &view);
    void renderPayments_(const ChargeView &view);
    void renderCustomer_();
    void arrange_(bool wide);
    void fitHeight_();
    bool onKey_(QKeyEvent *event);
    void runPrimary_();
    void charge_(ChargePlan plan);
    // Does once what the charge's newest step asks (the supervisor sheet, the QR page, the done page, a toast,
    // back to the ticket) and hands the answer back to the flow; true when the page is leaving.
    bool followStep_();
    void selectMethod_(PayMethod method);
    void pickNcf_(NcfType type);
    void pickCustomer_();
    void close_();
    void syncDisplay_(const std::optional<DisplayTransferInfo> &transfer);
    // The credit account of the ticket's customer, as loaded (credit in effect only).
    [[nodiscard]] CreditAccountState creditState_(const std::optional<PosCustomer> &customer) const;
    // Follows the account of the customer while credit is in effect, and nothing otherwise.
    void followCredit_(const ChargeView &view);
    void ensureAccount_(const PosCustomer &customer);
    void openAccount_(const PosCustomer &customer, bool revertOnCancel = false);
    void openShortcuts_();
    void fadeIn_(QWidget *widget);
    // The change panel or the cash hint painted at that opacity, and the change panels that come while it fades.
    void fadeOpacity_(QWidget *widget, double opacity);
    // The parts a sale may never need are built the first time a render shows them.
    EmptyState *pausedState_();
    EmptyState *emptyState_();
    void buildQrHint_();
    void buildSplitCard_();
    void buildCashBlock_();
    void buildCardBlock_();
    void buildCredit_();
    // Puts a block built late into the method entry at its place in the reading order.
    void addEntryBlock_(QWidget *block, int place);
    // Sizes a block built after the page fitted its height the way fitHeight_ sized the others.
    void fitBlock_(QWidget *block);
    void fitCashPad_();
    // Fits the cash keypad once the renders of this turn are done (several keys typed in one turn change the bottom
    // bar and the cash column back and forth), ahead of the layout requests they posted.
    void scheduleFit_();
    // Shows the bottom bar's lines as the last render asked.
    void showBarLines_();
    // Puts the focusable widgets of a part built late back where the page's reading order has them in the Tab
    // chain: after the last focusable widget before `container`, or in one of the `before` parts.
    void keepTabOrder_(QWidget *part, QWidget *container, std::initializer_list<QWidget *> before);

    ScreenContext context_;
    ScreenWatcher *screen_ = nullptr;
    std::shared_ptr<ChargeFlow> keep_;  // the flow lives as long as the page
    int stepFollowed_ = 0;              // the number of the charge's last step the page did

    AppText *title_;
    QStackedWidget *stack_;
    EmptyState *paused_ = nullptr;
    EmptyState *empty_ = nullptr;
    QWidget *body_;
    QScrollArea *scroll_;
    QWidget *columns_;
    QBoxLayout *left_;
    QBoxLayout *right_;
    bool wide_ = true;
    bool arranged_ = false;
    bool compact_ = false;
    bool heightFitted_ = false;
    int cashKey_ = 0;  // the cash keypad's key height now
    bool fittingPad_ = false;
    bool fitPosted_ = false;
    struct BarLines {
        bool missing = false;  // "Missing RD$…"
        bool slow = false;     // the slow server's note
    };
    BarLines barLines_;

    // Sections, in the narrow order.
    QWidget *receiptCard_;
    AppText *receiptCaption_;
    AppText *receiptTotal_;
    AppText *receiptItems_;
    AppText *receiptExtras_;
    QWidget *progress_;
    AppText *progressText_;
    QWidget *customerRow_;
    CustomerFlash *customerFlash_;
    AppIcon *customerIcon_;
    AppText *customerText_;
    AppText *customerTaxId_;
    QWidget *customerRemove_;
    TipSection *tips_;
    QWidget *payments_;
    PosSegmented<PayMethod> *methods_;
    QWidget *entry_;
    QWidget *ncf_;
    AppText *ncfLabel_;
    PosSegmented<NcfType> *ncfSelector_;
    AppText *ncfNote_;
    AppButton *splitToggle_;

    // The method entry.
    QWidget *qrHint_ = nullptr;
    AppText *qrHintText_ = nullptr;
    QWidget *splitCard_ = nullptr;
    AppText *splitCaption_ = nullptr;
    AppText *splitAmount_ = nullptr;
    AppText *splitLeft_ = nullptr;
    AmountKeypad *splitPad_ = nullptr;
    QWidget *cashBlock_ = nullptr;
    QWidget *tenders_ = nullptr;
    QWidget *tenderStrip_ = nullptr;
    AppText *receivedCaption_ = nullptr;
    AppText *received_ = nullptr;
    QWidget *changeHolder_ = nullptr;
    AppText *cashHint_ = nullptr;
    AmountKeypad *cashPad_ = nullptr;
    QWidget *cardBlock_ = nullptr;
    QWidget *banks_ = nullptr;
    AppText *banksCaption_ = nullptr;
    WrapRow *bankCards_ = nullptr;
    PosTextField *reference_ = nullptr;
    AppButton *addBanks_ = nullptr;
    ProofAttachField *proof_ = nullptr;
    CreditEntry *credit_ = nullptr;

    // Bottom bar.
    AppText *missing_;
    AppText *slowNote_;
    AppButton *primary_;
    KeyChip *enterChip_;
    QWidget *bottom_;

    // What the rebuilt parts show now.
    std::optional<std::tuple<std::int64_t, QString, QString>> shownTenders_;  // amount, currency, language
    std::optional<std::int64_t> shownChange_;
    double changeOpacity_ = 1;  // of the change panels, below 1 while they fade in
    std::optional<ChargePlan> shownPlan_;
    struct BanksShown {
        QString language;
        std::optional<QString> selected;
        std::vector<BankAccount> accounts;
        bool operator==(const BanksShown &) const = default;
    };
    std::optional<BanksShown> shownBanks_;
    std::vector<PosSegment<PayMethod>> shownMethods_;
    std::optional<PayMethod> shownMethod_;
    std::vector<PosSegment<NcfType>> shownNcfs_;
    std::optional<NcfType> shownNcf_;
    std::optional<DisplayTransferInfo> shownTransfer_;
    bool transferShown_ = false;
    ChargeView last_{};
    CellWatcher *creditWatch_ = nullptr;
    std::optional<QString> creditWatched_;
};

}  // namespace ovra
