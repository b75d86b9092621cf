#pragma once

#include "widgets/kit/kit_paint.h"

#include <QScrollArea>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace ovra {

struct PillItem {
    QString label = {};
    QString icon = {};
};

// One line of rounded choices that scrolls sideways when they do not fit and keeps the chosen pill in view.
// Controlled: it shows the index it is given and reports taps on the other pills with pillTapped.
class PosPillRowView : public QScrollArea {
    Q_OBJECT
public:
    explicit PosPillRowView(QWidget *parent = nullptr);
    void setPills(std::vector<PillItem> pills);
    void setSelectedIndex(int index);  // −1: none chosen
    [[nodiscard]] int selectedIndex() const { return selected_; }
    [[nodiscard]] QAbstractButton *pill(int index) const;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void pillTapped(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reveal_();

    std::vector<QAbstractButton *> pills_;
    int selected_ = -1;
    QWidget *strip_;
    QVariantAnimation *scroll_;
};

template <typename T>
struct PosPill {
    T value;
    QString label = {};
    QString icon = {};
};

// The pill row over the caller's own value type.
template <typename T>
class PosPillRow final : public PosPillRowView {
public:
    explicit PosPillRow(QWidget *parent = nullptr) : PosPillRowView(parent) {
        connect(this, &PosPillRowView::pillTapped, this, [this](int index) {
            if (onChanged && index >= 0 && index < static_cast<int>(pills_.size())) onChanged(pills_[index].value);
        });
    }
    void setPills(std::vector<PosPill<T>> pills) {
        pills_ = std::move(pills);
        std::vector<PillItem> items;
        for (const auto &p : pills_) items.push_back({p.label, p.icon});
        PosPillRowView::setPills(std::move(items));
        if (value_) setValue(*value_);
    }
    void setValue(const T &value) {
        value_ = value;
        int index = -1;
        for (std::size_t i = 0; i < pills_.size(); ++i) {
            if (pills_[i].value == value) {
                index = static_cast<int>(i);
                break;
            }
        }
        setSelectedIndex(index);
    }
    std::function<void(const T &)> onChanged;

private:
    std::vector<PosPill<T>> pills_;
    std::optional<T> value_;
};

}  // namespace ovra
