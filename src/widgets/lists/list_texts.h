#pragma once

#include "l10n/text.h"

// The sentences of the list kit's own parts (the row after the last one of a paged list).
namespace ovra::list_texts {
inline constexpr Text loadMore{u"Load more", u"Cargar más"};
inline constexpr Text moreFailed{u"The next rows could not be loaded.", u"No se pudieron cargar las filas siguientes."};
}  // namespace ovra::list_texts
