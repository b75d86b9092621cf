#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <optional>

namespace ovra {

struct PosTextFieldOptions {
    QString label{};  // floats above the text once the field has focus or text
    QString hint{};   // shown while empty
    QString prefixIcon{};
    std::function<void(const QString &)> onChanged{};
    std::function<void(const QString &)> onSubmitted{};
    bool autofocus = false;
    bool autocorrect = true;
    std::optional<bool> enabled{};  // enabled unless told otherwise
    int maxLines = 1;
    std::optional<int> minLines{};
    std::optional<int> maxLength{};  // no limit when absent
};

// The one text field of the system: filled with surfaceRaised, 16 px inside, radius 12 with a 1-px line
// border that becomes 2 px accent while focused; a floating label and a hint in muted. One line is a
// QLineEdit, more a QPlainTextEdit. A press anywhere outside the field while it has focus takes the focus
// away (as the keyboard dismisser does). Desktop keyboards have no soft-keyboard types, capitalisation or
// suggestions, so those settings have nothing to change here.
class PosTextField final : public QWidget {
    Q_OBJECT
public:
    explicit PosTextField(PosTextFieldOptions options = {}, QWidget *parent = nullptr);
    ~PosTextField() override;

    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    [[nodiscard]] QLineEdit *lineEdit() const { return line_; }
    [[nodiscard]] QPlainTextEdit *textEdit() const { return multi_; }
    [[nodiscard]] QWidget *editor() const;
    [[nodiscard]] bool multiLine() const { return multi_ != nullptr; }

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void textChanged(const QString &text);
    void submitted(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] bool floating_() const;
    void relayout_();

    PosTextFieldOptions options_;
    QLineEdit *line_ = nullptr;
    QPlainTextEdit *multi_ = nullptr;
    bool autofocusDone_ = false;
};

}  // namespace ovra
