#pragma once

// "/pair/code": the 8-character pairing code typed or pasted into boxes, then redeemed. The text lives in a
// hidden one-line field that holds the keyboard focus; the boxes show it. Opened from a link, the page starts
// filled in and waits for "Pair".

#include "features/pairing/pair_flow.h"

#include <QWidget>

#include <optional>

namespace ovra {

class AppButton;
class CodeBoxes;
class PairHeading;
class PairNotice;
class PairScaffold;
class PosTextField;

class PairCodePage final : public QWidget {
    Q_OBJECT
public:
    // `initialCode` is already a valid pairing code when given.
    PairCodePage(PairDeps deps, std::optional<QString> initialCode, QWidget *parent = nullptr);
    ~PairCodePage() override;

    // What the keyboard's Enter and the "Pair" button do.
    void submit();
    // What "Paste code" does.
    void paste();

    [[nodiscard]] QString code() const;
    [[nodiscard]] bool complete() const;
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] const std::optional<QString> &error() const { return error_; }
    [[nodiscard]] PosTextField *field() const { return field_; }
    [[nodiscard]] CodeBoxes *boxes() const { return boxes_; }
    [[nodiscard]] AppButton *pairButton() const { return pair_; }
    [[nodiscard]] AppButton *pasteButton() const { return paste_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> redeem_(QString code);
    void refresh_();

    PairDeps deps_;
    bool busy_ = false;
    std::optional<QString> error_;

    PairScaffold *scaffold_ = nullptr;
    PairHeading *heading_ = nullptr;
    CodeBoxes *boxes_ = nullptr;
    PosTextField *field_ = nullptr;
    PairNotice *notice_ = nullptr;
    AppButton *paste_ = nullptr;
    AppButton *pair_ = nullptr;
};

}  // namespace ovra
