#pragma once

// One user text in both languages, written once in its feature's table and read through the catalogue in
// force:
//   namespace roster_texts { inline constexpr Text title{u"Who is selling?", u"¿Quién va a vender?"}; }
//   title->setText(l10n.tr(roster_texts::title));
// A text with a part filled in at run time marks it "%1" (QString::arg): l10n.tr(pairWith).arg(name).

namespace ovra {

struct Text {
    const char16_t *en;
    const char16_t *es;
};

// A counted text: the "one" form for exactly 1, the "other" form for every other count (0 included). The count
// goes in as "%1".
struct PluralText {
    Text one;
    Text other;
};

}  // namespace ovra
