#pragma once

// What every QR payment page shares, whatever it pays (a sale, a credit account): the code inside the ring that
// counts down to the charge's expiry, and the page's frame around it (the flows share qr_wait_timers.h). Each
// payment keeps its own flow, texts and outcomes; the frame only lays out and shows what it is given.
//
//   close  header title
//          amount
//          ring with the code (or why there is none)
//          waiting… / countdown / cancel          while the charge is live
//          expired pill / another QR / change method   once it expired

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

namespace ovra {

class AppButton;
class AppText;
class StatusPill;

// m:ss of what is left; 0:00 once it is over.
[[nodiscard]] QString qrCountdownText(qint64 secondsLeft);
// The ring's share of a fixed 10-minute scale, 0 .. 1.
[[nodiscard]] double qrRingFraction(qint64 secondsLeft);
// The code of `text` at error-correction level H, `side` pixels square, black on white, with the brand mark in
// the middle. A null image when the text cannot be encoded.
[[nodiscard]] QImage renderQrImage(const QString &text, int side);

// The countdown ring with the code in its white card.
class QrRing final : public QWidget {
public:
    void setLink(const QString &link);
    void setState(double fraction, bool expired);
    void setSide(int side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString link_;
    QImage cached_;
    int side_ = 300;
    double fraction_ = 1;
    bool expired_ = false;
};

// What the cashier can do on a QR wait page; each payment decides what it means.
struct QrWaitActions {
    std::function<void()> close;         // the round close button in the header
    std::function<void()> cancel;        // "Cancel charge" while it is live
    std::function<void()> another;       // a new QR once it expired
    std::function<void()> changeMethod;  // back to the methods once it expired
};

// The words of one render, in the payment's own texts.
struct QrWaitWords {
    QString waiting;
    QString cancel;
    QString expired;
    QString another;
    QString changeMethod;
    QString noCharge;
};

// What one render shows.
struct QrWaitView {
    qint64 secondsLeft = 0;
    bool expired = false;
    bool cancelling = false;
    bool hasCharge = false;
};

// The widgets of a QR wait page, laid out on `page`. Object names are `prefix` + "-close", "-amount", "-code",
// "-countdown", "-cancel", "-expired", "-another", "-change-method".
struct QrWaitFrame {
    AppText *title = nullptr;
    AppText *amount = nullptr;
    QrRing *ring = nullptr;
    AppText *noCharge = nullptr;
    QWidget *live = nullptr;
    AppText *waiting = nullptr;
    AppText *countdown = nullptr;
    AppButton *cancel = nullptr;
    QWidget *expiredBox = nullptr;
    StatusPill *expiredPill = nullptr;
    AppButton *another = nullptr;
    AppButton *changeMethod = nullptr;

    static QrWaitFrame build(QWidget *page, const QString &prefix, const QString &amountText, const QString &link,
                             QrWaitActions actions);
    void render(const QrWaitView &view, const QrWaitWords &words) const;
    // The ring leaves room for the amount and the buttons in the smallest window.
    void fit(QSize pageSize) const;
};

}  // namespace ovra
