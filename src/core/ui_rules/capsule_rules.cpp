/*
 * Computes the capsule bar's scroll response and sizes; the caller keeps the returned state and
 * passes it back with the next offset.
 */
#include "core/ui_rules/capsule_rules.h"

#include <algorithm>
#include <cmath>

namespace ovra {

namespace {

constexpr double kNearTop = 8;
constexpr double kMinMove = 1;
constexpr double kBarBoxHeight = 64;
constexpr double kBarGap = 16;

}  // namespace

CapsuleScrollState nextCapsuleState(bool expanded, double lastOffset, double offset) {
    if (offset < kNearTop) return {.expanded = true, .lastOffset = offset};
    if (std::abs(offset - lastOffset) >= kMinMove) return {.expanded = offset < lastOffset, .lastOffset = offset};
    // Keeping the old lastOffset lets small moves add up: from 100, 100.6 changes nothing and
    // 101.2 collapses the bar.
    return {.expanded = expanded, .lastOffset = lastOffset};
}

double capsuleExpandedWidth(double windowWidth) {
    return std::clamp(windowWidth * 0.78, 260.0, 340.0);
}

double capsuleScrollBottomInset(double bottomSafeArea) {
    return bottomSafeArea + kBarBoxHeight + kBarGap;
}

}  // namespace ovra
