#pragma once

#include "l10n/app_localizations.h"
#include "widgets/kit/kit_paint.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace ovra {

class PosRadioDot;
class PosTextField;

// Asks for the reason of an operation: preset reasons with radio dots, then "Another reason", which opens a
// free-text field. Stateless: the screen keeps the choice and calls setChoice after each report.
class ReasonPicker final : public QWidget {
    Q_OBJECT
public:
    ReasonPicker(const AppLocalizations &l10n, QStringList reasons, QWidget *parent = nullptr);
    void setChoice(const std::optional<QString> &selected, bool otherSelected);
    [[nodiscard]] QString otherText() const;
    void setOtherText(const QString &text);
    // Row `index` of the presets; reasons().size() is "Another reason".
    [[nodiscard]] QAbstractButton *row(int index) const;
    [[nodiscard]] bool rowSelected(int index) const;
    [[nodiscard]] PosTextField *otherField() const { return other_; }

signals:
    void presetTapped(const QString &reason);
    void otherTapped();
    void otherChanged();

private:
    QStringList reasons_;
    std::vector<QAbstractButton *> rows_;
    QWidget *otherArea_;
    PosTextField *other_;
    QVariantAnimation *grow_;
};

// One value as a share of a total: a thin bar filled from the left.
class ShareBar final : public QWidget {
    Q_OBJECT
public:
    explicit ShareBar(double fraction = 0, double height = 8, QWidget *parent = nullptr);
    void setFraction(double fraction);
    [[nodiscard]] double fillWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double fraction_;
    double height_;
};

// The brand mark: a receipt ticket with a rounded top, a torn bottom, three lines and a dot, in one colour.
class TicketMark final : public QWidget {
    Q_OBJECT
public:
    explicit TicketMark(double size, ColorRole color = &AppColors::accent, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double size_;
    ColorRole color_;
};

}  // namespace ovra
