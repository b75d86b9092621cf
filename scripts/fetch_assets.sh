#!/usr/bin/env bash
# Fetches the app's fonts from the npm registry's font packages and converts them into the TrueType files that
# the build embeds (.cache/assets/fonts/, which git ignores): the text family "Schibsted Grotesk", "Archivo" with
# its width axis baked at 118 (Qt cannot set a variation axis) in one plain and one tabular-figure instance per
# weight, and the rounded icon font. Idempotent: does nothing when every file is there. Without a network it
# says so and leaves the build to fall back to the system font.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
assets="${OVRA_ASSET_DIR:-$root/.cache/assets}"
fonts="$assets/fonts"
packs="$root/.cache/npm"

weights_text=(400 500 600 700 800 900)
weights_display=(400 500 600 700 800 900)

expected=()
for w in "${weights_text[@]}"; do expected+=("schibsted-grotesk-$w.ttf"); done
for w in "${weights_display[@]}"; do expected+=("archivo-118-$w.ttf" "archivo-118-tabular-$w.ttf"); done
expected+=("material-icons-round.ttf")

all_there=1
for f in "${expected[@]}"; do [ -s "$fonts/$f" ] || all_there=0; done
if [ "$all_there" = 1 ]; then exit 0; fi

# fontTools from Debian's package; a python3 from elsewhere on the PATH may not have it.
python=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import fontTools, brotli' 2>/dev/null; then
    python="$candidate"
    break
  fi
done
if [ -z "$python" ]; then
  echo "fetch_assets: fontTools with brotli is missing (Debian packages fonttools, python3-brotli); fonts skipped" >&2
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "fetch_assets: npm is missing; fonts skipped" >&2
  exit 0
fi

packages=(
  "@fontsource/schibsted-grotesk@5.3.0"
  "@fontsource-variable/archivo@5.3.0"
  "@fontsource/material-icons-round@5.3.0"
)
mkdir -p "$packs"
for spec in "${packages[@]}"; do
  name="${spec%@*}"
  version="${spec##*@}"
  base="$(echo "${name#@}" | tr '/' '-')-$version"
  tarball="$packs/$base.tgz"
  if [ ! -s "$tarball" ]; then
    if ! (cd "$packs" && npm pack "$spec" --silent >/dev/null 2>&1); then
      echo "fetch_assets: could not fetch $spec (no network?); fonts skipped" >&2
      exit 0
    fi
  fi
  dir="$packs/$base"
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir.tmp"
    tar xzf "$tarball" -C "$dir.tmp" --strip-components=1
    mv "$dir.tmp" "$dir"
  fi
done

mkdir -p "$fonts"
PACKS="$packs" FONTS="$fonts" "$python" - <<'PY'
import os
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

packs = os.environ["PACKS"]
out = os.environ["FONTS"]
names = {400: "Regular", 500: "Medium", 600: "SemiBold", 700: "Bold", 800: "ExtraBold", 900: "Black"}


def save(font, name):
    font.flavor = None  # plain TrueType: Qt reads it without WOFF support
    tmp = os.path.join(out, name + ".tmp")
    font.save(tmp)
    os.replace(tmp, os.path.join(out, name))


def rename(font, family, weight):
    style = names[weight]
    table = font["name"]
    for rec in list(table.names):
        if rec.nameID in (1, 2, 3, 4, 6, 16, 17, 21, 22, 25):
            table.removeNames(nameID=rec.nameID)
    postscript = family.replace(" ", "") + "-" + style
    for name_id, text in ((1, family), (2, "Regular"), (3, postscript), (4, family + " " + style), (6, postscript),
                          (16, family), (17, style)):
        table.setName(text, name_id, 3, 1, 0x409)
        table.setName(text, name_id, 1, 0, 0)
    font["OS/2"].usWeightClass = weight
    font["OS/2"].fsSelection = (font["OS/2"].fsSelection & ~0b1100001) | 0b1000000  # regular, not bold/italic
    font["head"].macStyle = 0


def bake_tabular(font):
    """Points every character at its tabular-figure glyph, so the plain font has tabular figures."""
    gsub = font["GSUB"].table
    lookups = set()
    for rec in gsub.FeatureList.FeatureRecord:
        if rec.FeatureTag == "tnum":
            lookups.update(rec.Feature.LookupListIndex)
    mapping = {}
    for index in sorted(lookups):
        lookup = gsub.LookupList.Lookup[index]
        for sub in lookup.SubTable:
            if lookup.LookupType == 7:
                sub = sub.ExtSubTable
            if hasattr(sub, "mapping"):
                mapping.update(sub.mapping)
    if not mapping:
        raise SystemExit("the display font has no tabular figures")
    for table in font["cmap"].tables:
        for code, glyph in list(table.cmap.items()):
            if glyph in mapping:
                table.cmap[code] = mapping[glyph]


grotesk = os.path.join(packs, "fontsource-schibsted-grotesk-5.3.0", "files")
for w in (400, 500, 600, 700, 800, 900):
    f = TTFont(os.path.join(grotesk, "schibsted-grotesk-latin-%d-normal.woff" % w))
    save(f, "schibsted-grotesk-%d.ttf" % w)

archivo = os.path.join(packs, "fontsource-variable-archivo-5.3.0", "files", "archivo-latin-wdth-normal.woff2")
for w in (400, 500, 600, 700, 800, 900):
    for tabular in (False, True):
        f = instancer.instantiateVariableFont(TTFont(archivo), {"wght": w, "wdth": 118})
        family = "Archivo 118 Tabular" if tabular else "Archivo 118"
        if tabular:
            bake_tabular(f)
        rename(f, family, w)
        save(f, "archivo-118-%s%d.ttf" % ("tabular-" if tabular else "", w))

icons = os.path.join(packs, "fontsource-material-icons-round-5.3.0", "files", "material-icons-round-latin-400-normal.woff")
save(TTFont(icons), "material-icons-round.ttf")
PY
echo "fetch_assets: fonts written to $fonts"
