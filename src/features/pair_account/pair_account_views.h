#pragma once

// The small views of the account pairing page: the step indicator, the sentence that names the e-mail in bold,
// and a register row of the picker.

#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace ovra {

class AppLocalizations;

// "Step <n> of 2" over two short bars; a bar is accent up to the step, else line, and a change of colour eases
// in over 210 ms from the step shown before.
class AccountStepIndicator final : public QWidget {
    Q_OBJECT
public:
    AccountStepIndicator(int step, int fromStep, const AppLocalizations &l10n, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int step_;
    int from_;
    double t_ = 0;
    QWidget *bars_;
    QVariantAnimation anim_{this};
};

// A muted sentence whose one part is bold (the e-mail the code went to). The colour is looked up at paint time.
class MutedRichText final : public QLabel {
    Q_OBJECT
public:
    explicit MutedRichText(const QString &html, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A row of the register list: radio dot, optional icon, title over subtitle, a lock at the end when the register
// is taken. Without a tap action it is drawn at 60 % and does nothing.
class RegisterRow final : public QWidget {
    Q_OBJECT
public:
    RegisterRow(const QString &title, const QString &subtitle, bool selected, bool free, const QString &icon,
                std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> onTap_;
};

}  // namespace ovra
