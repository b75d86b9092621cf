#!/usr/bin/env python3
"""Lists the English+Spanish pairs written in more than one text table (src/features/**/*_texts.h, the kit's, the state
layer's and the shared one), with where each is: the candidates for l10n/common_texts.h. Usage: find_common_texts.py [--root DIR]"""

import argparse
import collections
import glob
import os
import re

ENTRY = re.compile(r'inline\s+constexpr\s+Text\s+(\w+)\s*\{\s*u"((?:[^"\\]|\\.)*)"\s*,\s*u"((?:[^"\\]|\\.)*)"\s*\}')
COMMON_TABLE = os.path.join("src", "l10n", "common_texts.h")


def text_tables(root):
    """The text tables, relative to `root`: every area's, the kit's, the lower layers', then the shared one."""
    tables = sorted(glob.glob(os.path.join(root, "src", "features", "**", "*_texts.h"), recursive=True))
    tables += sorted(glob.glob(os.path.join(root, "src", "widgets", "**", "*_texts.h"), recursive=True))
    tables += sorted(glob.glob(os.path.join(root, "src", "core", "**", "*_texts.h"), recursive=True))
    tables += [os.path.join(root, COMMON_TABLE)]
    return [os.path.relpath(path, root) for path in tables if os.path.exists(path)]


def repeated_pairs(root):
    """{(English, Spanish): [(table, name, line)]} for the pairs written in more than one table. An entry that names
    another (`inline constexpr Text close = common_texts::close;`) writes nothing and is not counted."""
    seen = collections.defaultdict(list)
    for rel in text_tables(root):
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            text = f.read()
        for m in ENTRY.finditer(text):
            seen[(m.group(2), m.group(3))].append((rel, m.group(1), text.count("\n", 0, m.start()) + 1))
    return {pair: where for pair, where in seen.items() if len({table for table, _, _ in where}) > 1}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    root = os.path.abspath(parser.parse_args().root)
    repeated = repeated_pairs(root)
    for (en, es), where in sorted(repeated.items(), key=lambda kv: (-len(kv[1]), kv[0])):
        print(f'{len(where)}  "{en}" / "{es}"  {" ".join(f"{table}:{name}" for table, name, _ in where)}')
    print(f"{len(repeated)} pairs written in more than one table")


if __name__ == "__main__":
    main()
