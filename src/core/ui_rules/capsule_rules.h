#pragma once

namespace ovra {

// The capsule bottom bar's response to scrolling: it collapses while the content moves down and expands when it
// moves up or comes back near the top. Moves smaller than one pixel accumulate until they reach one.
struct CapsuleScrollState {
    bool expanded = true;
    double lastOffset = 0;
    bool operator==(const CapsuleScrollState &) const = default;
};
[[nodiscard]] CapsuleScrollState nextCapsuleState(bool expanded, double lastOffset, double offset);

// Width of the expanded capsule for a window width: 78 % of it, kept between 260 and 340.
[[nodiscard]] double capsuleExpandedWidth(double windowWidth);
// The collapsed capsule is this fraction of the expanded width.
inline constexpr double kCapsuleCollapsedFactor = 0.82;

// Bottom padding a scrolling page adds so its last content clears the floating bar.
[[nodiscard]] double capsuleScrollBottomInset(double bottomSafeArea);

}  // namespace ovra
