#pragma once

#include "widgets/kit/kit_paint.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ovra {

// One option of a segmented control, by position. The typed PosSegmented<T> below maps values onto these.
struct SegmentItem {
    QString label = {};
    QString icon = {};  // icon name; empty for none
    bool enabled = true;
    QString keyHint = {};  // shortcut shown under the label in the stacked layout
};

// Picks one of a few options. Controlled: it shows the index it is given and reports taps with segmentTapped;
// the owner decides and sets the index again. −1 shows no thumb. Tab reaches it; Left and Right report the
// neighbouring enabled option as a tap.
//   ┌───────────────────────────────┐  track: sunken, radius 12, 4 px inset
//   │ ┌─────────┐                   │  thumb: surfaceRaised, radius 9, minimal shadow
//   │ │  Cash   │  Card    Transfer │
//   │ └─────────┘                   │
//   └───────────────────────────────┘
class PosSegmentedView : public QWidget {
    Q_OBJECT
public:
    explicit PosSegmentedView(QWidget *parent = nullptr);

    void setItems(std::vector<SegmentItem> items);
    void setSelectedIndex(int index);  // the thumb slides there
    void setControlHeight(int height);
    void setStacked(bool stacked);
    void setSemanticsLabel(const QString &label);

    [[nodiscard]] int selectedIndex() const { return selected_; }
    [[nodiscard]] const std::vector<SegmentItem> &items() const { return items_; }
    // The tappable area of option `index`, in this widget's coordinates.
    [[nodiscard]] QRectF segmentRect(int index) const;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    // An enabled option other than the chosen one was tapped.
    void segmentTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintSegment(QPainter &p, int index, const QRectF &slot) const;
    [[nodiscard]] int segmentAt_(QPointF point) const;

    std::vector<SegmentItem> items_;
    int selected_ = -1;
    int hovered_ = -1;
    int pressed_ = -1;
    int height_ = 48;
    bool stacked_ = false;
    kit::Tween *thumb_;  // x position of the thumb in slots
};

// The position of the first option whose value equals `value`, or −1.
template <typename T>
struct PosSegment {
    T value;
    QString label = {};
    QString icon = {};
    bool enabled = true;
    QString keyHint = {};
};

template <typename T>
[[nodiscard]] int indexOfValue(const std::vector<PosSegment<T>> &segments, const T &value) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].value == value) return static_cast<int>(i);
    }
    return -1;
}

// The segmented control over the caller's own value type.
template <typename T>
class PosSegmented final : public PosSegmentedView {
public:
    explicit PosSegmented(QWidget *parent = nullptr) : PosSegmentedView(parent) {
        connect(this, &PosSegmentedView::segmentTapped, this, [this](int index) {
            if (onChanged && index >= 0 && index < static_cast<int>(segments_.size()))
                onChanged(segments_[index].value);
        });
    }
    void setSegments(std::vector<PosSegment<T>> segments) {
        segments_ = std::move(segments);
        std::vector<SegmentItem> items;
        for (const auto &s : segments_) items.push_back({s.label, s.icon, s.enabled, s.keyHint});
        setItems(std::move(items));
        if (value_) setSelectedIndex(indexOfValue(segments_, *value_));
    }
    void setValue(const T &value) {
        value_ = value;
        setSelectedIndex(indexOfValue(segments_, value));
    }
    std::function<void(const T &)> onChanged;

private:
    std::vector<PosSegment<T>> segments_;
    std::optional<T> value_;
};

// An on/off switch. Controlled: a tap reports the opposite of the shown value with toggleRequested; a disabled
// switch (setEnabled(false)) ignores taps and looks the same.
class PosSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PosSwitch(QWidget *parent = nullptr);
    void setValue(bool on);
    [[nodiscard]] bool value() const { return on_; }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void toggleRequested(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool on_ = false;
    kit::Tween *position_;
};

// The ring that marks the chosen row of a list; the row takes the taps.
class PosRadioDot final : public QWidget {
    Q_OBJECT
public:
    explicit PosRadioDot(QWidget *parent = nullptr);
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return selected_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool selected_ = false;
    kit::Tween *fill_;
};

// Minus, value, plus for whole quantities. Minus works only above `min`; plus has no upper bound.
class Stepper2 final : public QWidget {
    Q_OBJECT
public:
    explicit Stepper2(QWidget *parent = nullptr);
    void setValue(int value);
    void setMin(int min);
    [[nodiscard]] int value() const { return value_; }
    [[nodiscard]] QAbstractButton *minusButton() const { return minus_; }
    [[nodiscard]] QAbstractButton *plusButton() const { return plus_; }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void changeRequested(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh_();

    int value_ = 0;
    int min_ = 0;
    QAbstractButton *minus_;
    QAbstractButton *plus_;
};

}  // namespace ovra
