#!/usr/bin/env python3
"""The screen contract as a check: reads the sources and prints one line per fault, naming file:line and what to do.

Rules (docs/screens.md, "The contract check", shows the sound form of each):
  layers    a page or sheet under src/features reaches the API client, a repository or the database (by include or
            by type name); flows and cells may
  texts     `pick(` with a sentence outside the text layer (src/l10n); the sentence belongs in a text table
  spacing   a literal layout number other than 0 in feature code (setSpacing, setContentsMargins, addSpacing,
            QMargins) instead of the `Space` scale; areas not yet converted are listed in
            scripts/contract_spacing_pending.txt
  type      a literal text size in feature code instead of a `TextRole` (same pending list as spacing)
  co_await  a lambda, a braced list or a std::function made inside a `co_await` expression
  format    a file that differs from .clang-format

Usage: check_contract.py [--root DIR] [--rule NAME ...]. Exits 1 when a rule finds a fault.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

CLANG_FORMAT = "clang-format-16"
PENDING_FILE = os.path.join("scripts", "contract_spacing_pending.txt")
SOURCE_SUFFIXES = (".cpp", ".h")
# Folders the format rule reads; the check's own fixture files are faults on purpose.
FORMAT_ROOTS = ("src", "tests", "bench")
FORMAT_SKIP = (os.path.join("tests", "contract", "fixtures"),)


def source_files(root, top):
    base = os.path.join(root, top)
    found = []
    for folder, dirs, files in os.walk(base):
        dirs.sort()
        rel_folder = os.path.relpath(folder, root)
        if any(rel_folder == skip or rel_folder.startswith(skip + os.sep) for skip in FORMAT_SKIP):
            dirs[:] = []
            continue
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return found


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        return f.read()


def blank_comments(text, strings=False):
    """The text with comments (and, if asked, the insides of string literals) replaced by spaces, newlines
    kept, so offsets and line numbers stay those of the file."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            # A string or character literal (a digit separator like 1'000 is not one).
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            if strings and c == '"':
                out.append('"' + " " * (j - i - 2) + '"')
            else:
                out.append(text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


class Report:
    def __init__(self):
        self.faults = []

    def add(self, rule, path, line, message):
        self.faults.append((rule, path, line, message))


# --- layers ------------------------------------------------------------------------------------------------------

FORBIDDEN_INCLUDES = re.compile(
    r'#\s*include\s*[<"]((?:core/api/(?:api_client|http_transport)|core/data/\w*repository|core/db/\w+)\.h)[>"]')
FORBIDDEN_TYPES = re.compile(
    r"\b(ApiClient|HttpTransport|PosRepository|TeamRepository|PosDatabase|SqlWorker|SqlConnection)\b")
CELL_DECLARATION = re.compile(r"\bextern\s+const\s+(?:Async|Notifier|State)?Cell<|\bextern\s+const\s+Family<")


def state_layer_file(root, rel):
    """Flows and cells may reach the lower layers: a file whose name says flow, or which (or whose header)
    declares cells."""
    stem = os.path.splitext(os.path.basename(rel))[0]
    if "flow" in stem:
        return True
    for candidate in {rel, os.path.splitext(rel)[0] + ".h"}:
        if os.path.exists(os.path.join(root, candidate)) and CELL_DECLARATION.search(read(root, candidate)):
            return True
    return False


def check_layers(root, report):
    for rel in source_files(root, os.path.join("src", "features")):
        if state_layer_file(root, rel):
            continue
        text = blank_comments(read(root, rel), strings=False)
        for m in FORBIDDEN_INCLUDES.finditer(text):
            report.add("layers", rel, line_of(text, m.start()),
                       f'a page or sheet includes "{m.group(1)}": reach it through a cell or the page\'s flow '
                       "in the state layer, and include that instead")
        code = blank_comments(read(root, rel), strings=True)
        for m in FORBIDDEN_TYPES.finditer(code):
            if code[max(0, code.rfind("\n", 0, m.start())):m.start()].lstrip().startswith("#"):
                continue
            report.add("layers", rel, line_of(code, m.start()),
                       f"a page or sheet names {m.group(1)}: move that call into a cell or the page's flow "
                       "and watch its state")


# --- texts -------------------------------------------------------------------------------------------------------

PICK_CALL = re.compile(r"(?:\.|->)\s*pick\s*\(\s*(?:QStringLiteral|QLatin1String|u8?\"|\"|tr\()")


def check_texts(root, report):
    for rel in source_files(root, "src"):
        if rel.startswith(os.path.join("src", "l10n") + os.sep):
            continue
        text = blank_comments(read(root, rel), strings=False)
        for m in PICK_CALL.finditer(text):
            report.add("texts", rel, line_of(text, m.start()),
                       "a sentence picked in place: put it in the area's text table (<area>_texts.h, or "
                       "l10n/common_texts.h for a common word) and read it with l10n.tr(...)")


# --- spacing and type --------------------------------------------------------------------------------------------

SPACING_CALL = re.compile(r"\b(setSpacing|setContentsMargins|addSpacing|QMargins)\s*[({]([^(){};]*)[)}]")
NONZERO_NUMBER = re.compile(r"(?<![\w.])(?:[1-9]\d*(?:\.\d*)?|0\.\d*[1-9]\d*)(?![\w.])")
TYPE_SIZE = re.compile(
    r"\b(?:PosType::(?:text|money|title)|withSize|setPixelSize|setPointSizeF?)\s*\(\s*\d|font-size\s*:\s*\d")


def pending_areas(root, report):
    path = os.path.join(root, PENDING_FILE)
    areas = {}
    if not os.path.exists(path):
        return areas
    for number, raw in enumerate(read(root, PENDING_FILE).splitlines(), start=1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        area, _, reason = line.partition(" ")
        if not reason.strip():
            report.add("spacing", PENDING_FILE, number, f'"{area}" has no reason: write why it is not converted yet')
        areas[area] = number
    return areas


def check_spacing(root, report):
    pending = pending_areas(root, report)
    seen = set()
    features = os.path.join("src", "features")
    for rel in source_files(root, features):
        area = rel.split(os.sep)[2]
        code = blank_comments(read(root, rel), strings=True)
        faults = []
        for m in SPACING_CALL.finditer(code):
            if NONZERO_NUMBER.search(m.group(2)):
                faults.append((line_of(code, m.start()),
                               f"literal spacing in {m.group(1)}: take a step of the Space scale "
                               "(core/theme/spacing.h), e.g. Space::m or Space::all(Space::l)"))
        raw = blank_comments(read(root, rel), strings=False)
        for m in TYPE_SIZE.finditer(raw):
            faults.append((line_of(raw, m.start()),
                           "literal text size: give the text a TextRole (core/theme/app_theme.h) instead of a size"))
        if faults and area in pending:
            seen.add(area)
            continue
        for line, message in faults:
            report.add("spacing", rel, line, message)
    for area, number in sorted(pending.items()):
        if area not in seen:
            report.add("spacing", PENDING_FILE, number,
                       f'"{area}" follows the scales now: remove its line from the list')


# --- co_await ----------------------------------------------------------------------------------------------------

CO_AWAIT = re.compile(r"\bco_await\b")
LAMBDA = re.compile(r"\[[^\[\]]*\]\s*(?:\(|\{|mutable\b|->)")


def await_expression(code, start):
    """The awaited expression that starts at `start`: up to the `;` or `,` that ends it, or the bracket that
    closes around it."""
    depth = 0
    i = start
    while i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c in ";," and depth == 0:
            break
        elif c == "?" and depth == 0:
            break
        i += 1
    return code[start:i]


def check_co_await(root, report):
    for rel in source_files(root, "src"):
        code = blank_comments(read(root, rel), strings=True)
        for m in CO_AWAIT.finditer(code):
            if code[:m.start()].rstrip().endswith("operator"):
                continue  # an awaitable's own operator co_await
            expression = await_expression(code, m.end())
            what = None
            if LAMBDA.search(expression):
                what = "a lambda"
            elif "{" in expression:
                what = "a braced list"
            elif "std::function" in expression:
                what = "a std::function"
            if what:
                report.add("co_await", rel, line_of(code, m.start()),
                           f"{what} made inside a co_await expression: name it in a local first, then "
                           "co_await the local (GCC 12 destroys such temporaries twice)")


# --- format ------------------------------------------------------------------------------------------------------

DRY_RUN_LINE = re.compile(r"^(.*?):(\d+):(\d+): (?:warning|error): code should be clang-formatted")


def check_format(root, report):
    tool = shutil.which(CLANG_FORMAT)
    if not tool:
        report.add("format", ".clang-format", 1, f"{CLANG_FORMAT} is missing: run scripts/setup.sh")
        return
    files = []
    for top in FORMAT_ROOTS:
        files.extend(source_files(root, top))
    for chunk in range(0, len(files), 200):
        batch = files[chunk:chunk + 200]
        done = subprocess.run([tool, "--dry-run", "--ferror-limit=1", *batch], cwd=root, capture_output=True,
                              text=True)
        reported = set()
        for line in done.stderr.splitlines():
            m = DRY_RUN_LINE.match(line)
            if m and m.group(1) not in reported:
                reported.add(m.group(1))
                rel = os.path.relpath(os.path.join(root, m.group(1)), root)
                line, column = int(m.group(2)), int(m.group(3))
                # A change that starts in the blank end of a line is one of the next line's indentation.
                lines = read(root, rel).splitlines()
                if line <= len(lines) and not lines[line - 1][column - 1:].strip():
                    line += 1
                report.add("format", rel, line,
                           f"differs from .clang-format: run {CLANG_FORMAT} -i {rel}")


RULES = {
    "layers": check_layers,
    "texts": check_texts,
    "spacing": check_spacing,
    "co_await": check_co_await,
    "format": check_format,
}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--rule", action="append", choices=sorted(RULES), help="run only this rule (repeatable)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    report = Report()
    for name in args.rule or RULES:
        RULES[name](root, report)
    for rule, path, line, message in report.faults:
        print(f"{path}:{line}: [{rule}] {message}")
    if report.faults:
        print(f"{len(report.faults)} contract fault(s); docs/screens.md, \"The contract check\", shows each sound form.")
        return 1
    print(f"contract check: {', '.join(args.rule or RULES)} pass ({CLANG_FORMAT})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
