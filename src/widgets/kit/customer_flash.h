#pragma once

// Lights up the customer area of the ticket header and the charge page when the customer changes: a soft accent
// background that fades out over 600 ms. At rest it is transparent, so the first display and a change to no
// customer do not flash.

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace ovra {

class CustomerFlash final : public QWidget {
    Q_OBJECT
public:
    CustomerFlash(QWidget *child, std::optional<QString> customerId, double radius = 16, QWidget *parent = nullptr);

    void setCustomerId(const std::optional<QString> &customerId);
    // The background's opacity now: 1 at the start of a flash, 0 at rest.
    [[nodiscard]] double flashOpacity() const;
    [[nodiscard]] bool flashing() const { return flash_.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> customerId_;
    double radius_;
    QVariantAnimation flash_{this};
};

}  // namespace ovra
