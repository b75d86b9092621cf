/*
 * Gathers the staff picker's wording: two entries shared with common_texts and one written here,
 * English first.
 */
#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::staff_pick_texts {

inline constexpr Text sellsOnly = common_texts::sellsOnly;
inline constexpr Text nobody = common_texts::nobody;
inline constexpr Text nobodySold{u"No professional sold it.", u"No lo vendió ningún profesional."};

}  // namespace ovra::staff_pick_texts
