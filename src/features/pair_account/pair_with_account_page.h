#pragma once

// "/pair/account": pairing this device from the business owner's account (see pair_account_flow.h for the steps).
// The page renders the flow's state: one view per step, built when the step (or, in the picker, the choice)
// changes and brought up to date in place otherwise. Its buttons, keypad, keyboard and fields send the flow
// intents; its requests go through runAction, with the failure shown in the step's notice and the keyboard
// focus back in the step's field.

#include "features/pair_account/pair_account_flow.h"
#include "widgets/navigation/screen_context.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace ovra {

class AppButton;
class AppText;
class AmountKeypad;
struct ActionOptions;
class CodeBoxes;
class PairNotice;
class PairScaffold;
class PosTextField;
class ScreenWatcher;

class PairWithAccountPage final : public QWidget {
    Q_OBJECT
public:
    explicit PairWithAccountPage(ScreenContext context, QWidget *parent = nullptr);
    ~PairWithAccountPage() override;

    // What the page's buttons, keys and fields do.
    void sendCode();
    void verify();
    void pair();
    void openSite();
    void close();

    [[nodiscard]] std::shared_ptr<AccountPairing> flow() const;
    [[nodiscard]] PosTextField *emailField() const { return emailField_; }
    [[nodiscard]] PosTextField *registerNameField() const { return registerNameField_; }
    [[nodiscard]] PairScaffold *scaffold() const { return scaffold_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What decides which view is built.
    struct Shape {
        AccountStep step = AccountStep::unavailable;
        bool wide = false;
        bool compact = false;  // a short window: the code step's keypad is smaller
        QString language{};
        QString picker{};  // the picker's business and register, as a key
        std::vector<PairBusiness> businesses{};
        bool operator==(const Shape &) const = default;
    };

    void render_();
    void build_(const Shape &shape, const AccountPairingState &state);
    void sync_(const AccountPairingState &state);
    void makeFields_();
    void parkFields_();
    [[nodiscard]] ActionOptions options_(AccountFailure::During during);
    [[nodiscard]] PairChoice choice_(const AccountPairingState &state) const;
    [[nodiscard]] QString webAddress_() const;
    [[nodiscard]] bool wideWindow_() const;
    [[nodiscard]] bool shortWindow_() const;
    [[nodiscard]] QWidget *buildMessage_(const QString &icon, const QString &text, bool typeTheCode);
    [[nodiscard]] QWidget *buildSkeleton_();
    [[nodiscard]] QWidget *buildEmailStep_(bool wide);
    [[nodiscard]] QWidget *buildCodeStep_(const AccountPairingState &state);
    [[nodiscard]] QWidget *buildCodeFooter_(bool compact);
    [[nodiscard]] QWidget *buildPicker_(const AccountPairingState &state);
    [[nodiscard]] QWidget *buildPickerFooter_();

    ScreenContext context_;
    ScreenWatcher *screen_;
    PairScaffold *scaffold_;
    std::optional<Shape> shown_;
    int lastStep_ = 0;
    bool settingName_ = false;  // the page itself writes the register-name field
    bool refocus_ = false;      // a failure was shown: the step's field takes the focus again

    // Kept across views (what was typed stays).
    PosTextField *emailField_ = nullptr;
    PosTextField *registerNameField_ = nullptr;
    QString fieldsLanguage_;

    // The live parts of the view shown.
    QPointer<PairNotice> notice_;
    QPointer<QWidget> siteButton_;
    QPointer<AppButton> primary_;
    QPointer<AppButton> changeEmail_;
    QPointer<AppButton> resend_;
    QPointer<AppText> countdown_;
    QPointer<CodeBoxes> boxes_;
    QPointer<AmountKeypad> keypad_;
};

}  // namespace ovra
