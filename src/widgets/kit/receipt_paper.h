#pragma once

#include "widgets/kit/kit_paint.h"

#include <QMargins>
#include <QWidget>

#include <optional>

namespace ovra {

// A strip of thermal paper: a raised card whose bottom edge is torn into teeth, holding the caller's content.
class ReceiptPaper final : public QWidget {
    Q_OBJECT
public:
    // Screens use 22 left, top and right and 18 at the bottom.
    explicit ReceiptPaper(QWidget *content, QMargins insets = {22, 22, 22, 18}, QWidget *parent = nullptr);
    [[nodiscard]] QWidget *content() const { return content_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *content_;
};

// A full-width dashed rule, 1 px high: 4 px dashes every 7 px in the line colour.
class DashedDivider final : public QWidget {
    Q_OBJECT
public:
    explicit DashedDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A round rubber stamp on a completed receipt: two rings, an icon and a word in upper case, tilted 8° to the left.
struct PaidStampOptions {
    QString label;
    double size = 88;
    ColorRole color = &AppColors::accent;
    QString icon = QStringLiteral("check");
};

class PaidStamp final : public QWidget {
    Q_OBJECT
public:
    explicit PaidStamp(const PaidStampOptions &options, QWidget *parent = nullptr);
    [[nodiscard]] const PaidStampOptions &options() const { return options_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaidStampOptions options_;
};

}  // namespace ovra
