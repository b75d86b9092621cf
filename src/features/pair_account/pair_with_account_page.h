#pragma once

// The account pairing page ("/pair/account"): the business owner signs in with the e-mail of an existing account
// and the 8-digit code the service e-mails, picks one of the account's businesses and one of its free registers
// (or a new register), and the device is paired with the owner's token. The owner's session exists only for
// this page: it is ended on this device as soon as the pairing succeeds. No account is ever created here.
//
//   unavailable   the owner sign-in is not set up in this build     -> "Type the code" ("/pair/code")
//   email         step 1                                            -> a sent code
//   code          step 2, the code on the page's own keypad          -> a verified code
//   skeleton      the business list is loading                      -> picker, no businesses, or back
//   noBusinesses  the account owns none
//   picker        business and register                            -> "/pair/done"

#include "core/async/clock.h"
#include "core/config/app_config.h"
#include "core/models/staff.h"
#include "core/state/cells/cells.h"
#include "features/pairing/pair_choice.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class AppButton;
class AppLocalizations;
class AppText;
class AmountKeypad;
class CodeBoxes;
class OwnerAuth;
class PairNotice;
class PairScaffold;
class PosRepository;
class PosTextField;
class RouterNav;

struct PairWithAccountDeps {
    Scope &scope;    // reads ownerAuthProvider, repositoryProvider and appConfigProvider
    RouterNav &nav;  // back to the pairing page, on to "/pair/code" and (through the pairing flow) "/pair/done"
    Clock &clock;    // the resend countdown
    std::function<bool(const QUrl &)> openUrl{};  // the system browser unless a test gives another
};

class PairWithAccountPage final : public QWidget {
    Q_OBJECT
public:
    enum class View { none, unavailable, skeleton, email, code, noBusinesses, picker };

    explicit PairWithAccountPage(PairWithAccountDeps deps, QWidget *parent = nullptr);
    ~PairWithAccountPage() override;

    // The actions of the page's buttons, keypad and fields; each starts its work and returns.
    void sendCode();
    void verify();
    void changeEmail();
    void pressKey(const QString &key);
    void chooseBusiness(const QString &businessId);
    void chooseRegister(const QString &registerId);
    void chooseNewRegister();
    void pair();
    void closePage();
    void openOvra();

    // What the page shows and holds.
    [[nodiscard]] View view() const { return shown_; }
    [[nodiscard]] const std::optional<QString> &error() const { return error_; }
    [[nodiscard]] bool offerSite() const { return offerSite_; }
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] bool loading() const { return loading_; }
    [[nodiscard]] bool codeSent() const { return codeSent_; }
    [[nodiscard]] const QString &codeDigits() const { return codeDigits_; }
    [[nodiscard]] int secondsLeft() const { return secondsLeft_; }
    [[nodiscard]] const std::optional<std::vector<PairBusiness>> &businesses() const { return businesses_; }
    // The choice as the picker resolves it now (meaningful once a non-empty list is held).
    [[nodiscard]] PairChoice choice() const;
    [[nodiscard]] PosTextField *emailField() const { return emailField_; }
    [[nodiscard]] PosTextField *registerNameField() const { return registerNameField_; }
    [[nodiscard]] PairScaffold *scaffold() const { return scaffold_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] const AppLocalizations &l10n_() const;
    [[nodiscard]] View wanted_() const;
    [[nodiscard]] bool wide_() const;
    [[nodiscard]] QString authError_(std::exception_ptr error) const;
    [[nodiscard]] QString webAddress_() const;
    [[nodiscard]] PairChoice resolve_(bool withTypedName) const;

    // Builds the view the state asks for when it is not the one shown, then brings its parts up to date.
    void render_(bool rebuild = false);
    void build_(View view);
    void sync_();
    void parkFields_();
    void makeFields_(const AppLocalizations &l10n);
    [[nodiscard]] QWidget *buildUnavailable_(const QString &icon, const QString &text, bool withButton);
    [[nodiscard]] QWidget *buildSkeleton_();
    [[nodiscard]] QWidget *buildEmailStep_();
    [[nodiscard]] QWidget *buildCodeStep_();
    [[nodiscard]] QWidget *buildCodeFooter_();
    [[nodiscard]] QWidget *buildPicker_();
    [[nodiscard]] QWidget *buildPickerFooter_();
    [[nodiscard]] QWidget *stepIndicator_(int step);

    void startCountdown_();
    void syncName_();
    QCoro::Task<> sendCode_();
    QCoro::Task<> verify_();
    QCoro::Task<> adoptToken_(QString token);
    QCoro::Task<> adoptFromService_(QString token);
    QCoro::Task<> loadBusinesses_();
    QCoro::Task<> pair_(PairChoice choice);

    PairWithAccountDeps deps_;
    std::shared_ptr<OwnerAuth> auth_;
    std::shared_ptr<PosRepository> repository_;
    AppConfig config_;

    // State (the text fields live as long as the page and move between views).
    PosTextField *emailField_ = nullptr;
    PosTextField *registerNameField_ = nullptr;
    TimerHandle countdownTimer_;
    std::optional<QString> ownerToken_;
    QString codeDigits_;
    bool codeSent_ = false;
    int secondsLeft_ = 0;
    bool busy_ = false;
    bool loading_ = false;
    std::optional<QString> error_;
    bool offerSite_ = false;
    std::optional<std::vector<PairBusiness>> businesses_;
    std::optional<QString> businessId_;
    std::optional<QString> registerId_;
    bool newRegister_ = false;
    bool nameEdited_ = false;
    bool settingName_ = false;  // the page itself is writing the register-name field
    bool started_ = false;

    // The view on screen and its live parts.
    PairScaffold *scaffold_;
    View shown_ = View::none;
    bool shownWide_ = false;
    int lastStep_ = 0;
    QString pickerKey_;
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
