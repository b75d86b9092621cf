#pragma once

// The transfer proofs of a sale, one card per transfer payment that has one, with "View": an image opens in a
// viewer that zooms and pans, a PDF in the desktop's own application. A proof known only on this register opens
// from its file; once the payment reached the server, from the server's link. Nothing is asked of the server
// for a payment it cannot name, and a file address from the server is only followed inside the proofs folder.

#include "core/models/sale.h"
#include "features/sales/sales_flow.h"
#include "widgets/navigation/screen_context.h"

#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace ovra {

class AppButton;

// The transfer payments of a sale that carry a proof (on the server or on this register), in payment order.
[[nodiscard]] std::vector<SalePayment> proofPayments(const Sale &sale);

class SaleProofSection final : public QWidget {
    Q_OBJECT
public:
    SaleProofSection(ScreenContext context, Sale sale, QWidget *parent = nullptr);

private:
    void open_(const SalePayment &payment, AppButton *button);

    ScreenContext context_;
    Sale sale_;
    bool loading_ = false;  // one open at a time, also while the viewer is shown
};

// The picture of a proof, scaled to fit, zoomed with the wheel and panned by dragging; "Couldn't load the proof."
// when it cannot be read.
class ProofImageView final : public QWidget {
    Q_OBJECT
public:
    ProofImageView(const ProofView &view, QString failedText, QWidget *parent = nullptr);
    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] bool loaded() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void take_();

    QString url_;
    QString failedText_;
    QImage image_;
    bool failed_ = false;
    double zoom_ = 1;
    QPointF pan_;
    QPointF dragFrom_;
};

QCoro::Task<> showProofViewer(QWidget *over, ScreenContext context, ProofView view);

}  // namespace ovra
