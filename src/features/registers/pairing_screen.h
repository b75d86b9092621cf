#pragma once

// The pairing code screen: a short-lived code and its QR with which another device links to a register. The code
// is issued when the screen opens and again on request, and counts down each second to its expiry. Opened full
// screen from the register sheet; it completes when it closes.

#include "core/models/team.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QBoxLayout;

namespace ovra {

class AppButton;
class AppText;
class ErrorState;
class PairingCodeFlow;
class QrCodeView;
class ScreenWatcher;
class Skeleton;
class StatusPill;

QCoro::Task<> showPairingScreen(QWidget *over, ScreenContext context, RegisterEntry entry);

class PairingScreen final : public QWidget {
    Q_OBJECT
public:
    PairingScreen(ScreenContext context, RegisterEntry entry, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render_();
    void issue_();
    void close_();
    [[nodiscard]] std::shared_ptr<PairingCodeFlow> flow_() const;

    ScreenContext context_;
    RegisterEntry entry_;
    ScreenWatcher *screen_;
    bool issuedOnce_ = false;
    AppText *title_;
    AppText *text_;
    QWidget *blocks_;
    QBoxLayout *blocksLayout_;
    ErrorState *error_ = nullptr;
    AppText *codeCaption_;
    Skeleton *codeSkeleton_;
    AppText *code_;
    StatusPill *pill_;
    StatusPill *expiredPill_;
    Skeleton *qrSkeleton_;
    QrCodeView *qr_;
    QWidget *qrCard_;
    AppButton *main_;
    AppButton *renew_;
    QWidget *closeButton_;
};

}  // namespace ovra
