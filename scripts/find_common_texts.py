#!/usr/bin/env python3
"""Lists the English+Spanish pairs written in more than one text table (src/features/*/*_texts.h, the kit's and the
shared one), with where each is: the candidates for l10n/common_texts.h. Usage: find_common_texts.py [--root DIR]"""

import argparse
import collections
import glob
import os
import re

ENTRY = re.compile(r'inline\s+constexpr\s+Text\s+(\w+)\s*\{\s*u"((?:[^"\\]|\\.)*)"\s*,\s*u"((?:[^"\\]|\\.)*)"\s*\}')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    root = os.path.abspath(parser.parse_args().root)
    tables = sorted(glob.glob(os.path.join(root, "src", "features", "*", "*_texts.h")))
    tables += sorted(glob.glob(os.path.join(root, "src", "widgets", "*", "*_texts.h")))
    tables += [os.path.join(root, "src", "l10n", "common_texts.h")]
    seen = collections.defaultdict(list)
    for path in tables:
        if not os.path.exists(path):
            continue
        text = open(path, encoding="utf-8").read()
        for m in ENTRY.finditer(text):
            seen[(m.group(2), m.group(3))].append(f"{os.path.relpath(path, root)}:{m.group(1)}")
    repeated = {pair: where for pair, where in seen.items() if len({w.split(':')[0] for w in where}) > 1}
    for (en, es), where in sorted(repeated.items(), key=lambda kv: (-len(kv[1]), kv[0])):
        print(f'{len(where)}  "{en}" / "{es}"  {" ".join(where)}')
    print(f"{len(repeated)} pairs written in more than one table")


if __name__ == "__main__":
    main()
