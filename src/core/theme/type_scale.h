#pragma once

namespace ovra {

// The type scale: text sizes in logical pixels. A screen picks a text role (TextRole) where one fits, and
// otherwise a step of this scale, never a size of its own. The roles are built from these steps.
struct TypeSize final {
    TypeSize() = delete;
    static constexpr double caps = 12;        // section captions, badges
    static constexpr double small = 13;       // dense metadata
    static constexpr double caption = 14;     // hints and small print
    static constexpr double label = 15;       // control labels, short lines
    static constexpr double body = 16;        // running text, amounts on rows
    static constexpr double item = 17;        // the name on a row, tile or card
    static constexpr double section = 20;     // a heading inside a page
    static constexpr double heading = 26;     // a sheet's heading
    static constexpr double total = 28;       // totals, a page bar's title
    static constexpr double pageTitle = 34;   // a page's heading, an amount being typed
    static constexpr double display = 48;     // hero headings, the amount a page is about
    static constexpr double moneyLarge = 56;  // the amount due
    static constexpr double hero = 72;        // the one figure a confirmation is about
};

}  // namespace ovra
