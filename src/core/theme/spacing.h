#pragma once

#include <QMargins>

namespace ovra {

// The spacing scale, in logical pixels. Gaps between elements, paddings inside them and page margins take one
// of these steps instead of a number of their own, so screens keep one rhythm.
struct Space final {
    Space() = delete;
    static constexpr int none = 0;
    static constexpr int xxs = 2;   // hairline gaps: a caption under its value
    static constexpr int xs = 4;    // inside small controls
    static constexpr int s = 8;     // between a label and its field, icon and text
    static constexpr int m = 12;    // between rows of a list, items of a form
    static constexpr int l = 16;    // inside cards, between groups
    static constexpr int xl = 20;   // page side padding on narrow windows
    static constexpr int xxl = 24;  // between sections, sheet padding
    static constexpr int x3 = 32;   // page padding on wide windows
    static constexpr int x4 = 48;   // around hero blocks

    // Equal margins on every side, or horizontal / vertical pairs.
    [[nodiscard]] static constexpr QMargins all(int step) { return {step, step, step, step}; }
    [[nodiscard]] static constexpr QMargins hv(int horizontal, int vertical) {
        return {horizontal, vertical, horizontal, vertical};
    }
};

}  // namespace ovra
