#!/usr/bin/env python3
"""The screen contract as a check: reads the sources and prints one line per fault, naming file:line and what to do.

Rules (docs/screens.md, "The contract check", shows the sound form of each):
  layers    a page or sheet under src/features reaches the API client, a repository or the database (by include, by
            type name, or by a wire cell such as posApiProvider); flows and cells may: a file that declares a
            Notifier, a FormNotifier, a paged controller or a cell (itself or its header), whatever its name
  texts     `pick(` with a sentence outside the text layer (src/l10n); the sentence belongs in a text table
  spacing   a literal layout number other than 0 (setSpacing, setContentsMargins, addSpacing, QMargins) instead of the
            `Space` scale, in src/features, src/widgets and src/app; areas and files not yet converted are listed in
            scripts/contract_spacing_pending.txt
  type      a literal text size in the same code instead of a `TextRole` (same pending list as spacing)
  co_await  a lambda, a braced list or a std::function made inside a `co_await` expression
  format    a file that differs from .clang-format
  forms     a feature or state file that keeps its own dirty rule or writes its own "Unsaved changes" instead of
            FormNotifier and the settings form kit
  writes    a flow or state file that calls a repository method which POSTs (a record or a payment) outside a
            KeyedWrite's write (the lambda that takes the key), i.e. not through KeyedWrite, FormCreate or the
            submit session
  openings  a counter or a made-up key per opening (`static int openings`, `++nextFormSerial`, `nextXOpening()`)
            instead of `context.openFlow`
  guards    a hand-written QPointer guard (`QPointer<T> self = this`, `QPointer<T>(this)`) in a page or sheet instead
            of startAction, afterSheet, whileThere and PageFlow
  includes  a feature that includes another feature's header that is not its public face (a sheet's entry, a seam,
            a shared area, the settings kit)
  repeats   the same English and Spanish sentence written in two text tables instead of named once through
            l10n/common_texts.h (scripts/find_common_texts.py lists them)

Every rule but texts, co_await and format keeps its faults of today in an allow list (scripts/contract_*_allow.txt,
scripts/contract_spacing_pending.txt): one entry a line, then why. The check fails on an entry without a reason and
on one that has become clean, so a list only shrinks; --prune-allow removes the clean entries of every list that ran.

Usage: check_contract.py [--root DIR] [--rule NAME ...] [--prune-allow]. Exits 1 when a rule finds a fault.
"""

import argparse
import functools
import os
import re
import shutil
import subprocess
import sys

CLANG_FORMAT = "clang-format-16"
PENDING_FILE = os.path.join("scripts", "contract_spacing_pending.txt")
# Each rule's list of the faults it still allows, one entry a line with its reason.
ALLOW_FILES = {rule: os.path.join("scripts", f"contract_{rule}_allow.txt")
               for rule in ("layers", "forms", "writes", "openings", "guards", "includes", "repeats")}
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


@functools.lru_cache(maxsize=None)
def code_of(root, rel, strings=False):
    """The file's text with its comments (and, if asked, its strings' insides) blanked; read once per run."""
    return blank_comments(read(root, rel), strings=strings)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


class Report:
    def __init__(self):
        self.faults = []
        self.allow_lists = []

    def add(self, rule, path, line, message):
        self.faults.append((rule, path, line, message))


ALLOW_ENTRY = re.compile(r'^("(?:[^"\\]|\\.)*"(?:\s*/\s*"(?:[^"\\]|\\.)*")?|\S+)\s*(.*)$')


class AllowList:
    """A rule's faults of today, to be made sound one by one: one entry a line (a key, then why), `#` starts a
    comment line. A key is a word without spaces (an area, a path, path:header) or a quoted sentence ("English" /
    "Spanish"). An entry whose faults are gone is a fault itself, so the list only shrinks."""

    def __init__(self, root, rel, rule, report):
        self.root, self.rel, self.rule, self.report = root, rel, rule, report
        self.entries = {}
        self.used = set()
        self.clean = []
        report.allow_lists.append(self)
        if not os.path.exists(os.path.join(root, rel)):
            return
        for number, raw in enumerate(read(root, rel).splitlines(), start=1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            key, reason = ALLOW_ENTRY.match(line).groups()
            if not reason.strip():
                report.add(rule, rel, number, f"{key} has no reason: write why it is not sound yet")
            self.entries[key] = number

    def allows(self, key):
        if key in self.entries:
            self.used.add(key)
            return True
        return False

    def close(self):
        for key, number in sorted(self.entries.items(), key=lambda kv: kv[1]):
            if key not in self.used:
                self.clean.append(number)
                self.report.add(self.rule, self.rel, number,
                                f"{key} is sound now: remove its line from the list (or run --prune-allow)")

    def prune(self):
        """Removes the clean entries' lines from the file; gives the faults it settled."""
        if not self.clean:
            return set()
        lines = read(self.root, self.rel).splitlines(keepends=True)
        kept = [line for number, line in enumerate(lines, start=1) if number not in self.clean]
        with open(os.path.join(self.root, self.rel), "w", encoding="utf-8") as f:
            f.writelines(kept)
        return {(self.rule, self.rel, number) for number in self.clean}


def allow_list(root, rule, report):
    return AllowList(root, ALLOW_FILES[rule], rule, report)


def report_or_allow(report, allowed, rule, key, faults):
    """Reports `faults` ([(path, line, message)]) unless the allow list holds `key`."""
    if faults and allowed.allows(key):
        return
    for path, line, message in faults:
        report.add(rule, path, line, message)


def header_and_source(root, rel):
    stem = os.path.splitext(rel)[0]
    return [c for c in dict.fromkeys([rel, stem + ".h", stem + ".cpp"]) if os.path.exists(os.path.join(root, c))]


# --- layers ------------------------------------------------------------------------------------------------------

FORBIDDEN_INCLUDES = re.compile(
    r'#\s*include\s*[<"]((?:core/api/(?:api_client|http_transport)|core/data/\w*repository|core/db/\w+)\.h)[>"]')
WIRE_TYPES = ("ApiClient", "HttpTransport", "PosApi", "PosRepository", "TeamApi", "TeamRepository", "PosDatabase",
              "SqlWorker", "SqlConnection")
FORBIDDEN_TYPES = re.compile(r"\b(" + "|".join(WIRE_TYPES) + r")\b")
# A cell whose value is one of the wire types: the cells that hand out the client, a repository or the database.
WIRE_CELL = re.compile(r"\bextern\s+const\s+\w*Cell<[^;]*\b(?:" + "|".join(WIRE_TYPES) + r")\b[^;]*>\s*(\w+)\s*;")
CELL_DECLARATION = re.compile(
    r"^[ \t]*(?:extern[ \t]+)?const[ \t]+(?:(?:Async|Notifier|State)?Cell|Family)<", re.MULTILINE)
FLOW_CLASS = re.compile(r"\bclass\s+\w+(?:\s+final)?\s*:\s*public\s+(?:Notifier|FormNotifier|PagedController)<")


def wire_cells(root):
    """The names of the cells, declared under src/core, that hand out a wire type."""
    names = set()
    for rel in source_files(root, os.path.join("src", "core")):
        if rel.endswith(".h"):
            names.update(WIRE_CELL.findall(code_of(root, rel)))
    return names


def state_layer_file(root, rel):
    """Flows and cells may reach the lower layers: a file that (itself, or its header or source) declares a flow
    class (a Notifier, a FormNotifier, a paged controller) or a cell, whatever its name."""
    for candidate in header_and_source(root, rel):
        code = code_of(root, candidate)
        if CELL_DECLARATION.search(code) or FLOW_CLASS.search(code):
            return True
    return False


def check_layers(root, report):
    allowed = allow_list(root, "layers", report)
    cells = wire_cells(root)
    wire_names = re.compile(r"\b(" + "|".join(sorted(cells)) + r")\b") if cells else None
    for rel in source_files(root, os.path.join("src", "features")):
        if state_layer_file(root, rel):
            continue
        faults = []
        text = code_of(root, rel, False)
        for m in FORBIDDEN_INCLUDES.finditer(text):
            faults.append((rel, line_of(text, m.start()),
                           f'a page or sheet includes "{m.group(1)}": reach it through a cell or the page\'s flow '
                           "in the state layer, and include that instead"))
        code = code_of(root, rel, True)
        for pattern in filter(None, (FORBIDDEN_TYPES, wire_names)):
            for m in pattern.finditer(code):
                if code[max(0, code.rfind("\n", 0, m.start())):m.start()].lstrip().startswith("#"):
                    continue
                faults.append((rel, line_of(code, m.start()),
                               f"a page or sheet names {m.group(1)}: move that call into a cell or the page's flow "
                               "and watch its state"))
        report_or_allow(report, allowed, "layers", rel, sorted(faults, key=lambda f: f[1]))
    allowed.close()


# --- texts -------------------------------------------------------------------------------------------------------

PICK_CALL = re.compile(r"(?:\.|->)\s*pick\s*\(\s*(?:QStringLiteral|QLatin1String|u8?\"|\"|tr\()")


def check_texts(root, report):
    for rel in source_files(root, "src"):
        if rel.startswith(os.path.join("src", "l10n") + os.sep):
            continue
        text = code_of(root, rel, False)
        for m in PICK_CALL.finditer(text):
            report.add("texts", rel, line_of(text, m.start()),
                       "a sentence picked in place: put it in the area's text table (<area>_texts.h, or "
                       "l10n/common_texts.h for a common word) and read it with l10n.tr(...)")


# --- spacing and type --------------------------------------------------------------------------------------------

SPACING_CALL = re.compile(r"\b(setSpacing|setContentsMargins|addSpacing|QMargins)\s*[({]([^(){};]*)[)}]")
NONZERO_NUMBER = re.compile(r"(?<![\w.])(?:[1-9]\d*(?:\.\d*)?|0\.\d*[1-9]\d*)(?![\w.])")
TYPE_SIZE = re.compile(
    r"\b(?:PosType::(?:text|money|title)|withSize|setPixelSize|setPointSizeF?)\s*\(\s*\d|font-size\s*:\s*\d")


SPACING_ROOTS = (os.path.join("src", "features"), os.path.join("src", "widgets"), os.path.join("src", "app"))


def spacing_key(rel):
    """A feature's pending entry is its area (as `intro`); a file of the kit or the app is its own (its path)."""
    parts = rel.split(os.sep)
    return parts[2] if parts[1] == "features" else "/".join(parts)


def check_spacing(root, report):
    pending = AllowList(root, PENDING_FILE, "spacing", report)
    faults_by_key = {}
    for top in SPACING_ROOTS:
        for rel in source_files(root, top):
            code = code_of(root, rel, True)
            faults = faults_by_key.setdefault(spacing_key(rel), [])
            for m in SPACING_CALL.finditer(code):
                if NONZERO_NUMBER.search(m.group(2)):
                    faults.append((rel, line_of(code, m.start()),
                                   f"literal spacing in {m.group(1)}: take a step of the Space scale "
                                   "(core/theme/spacing.h), e.g. Space::m or Space::all(Space::l)"))
            raw = code_of(root, rel, False)
            for m in TYPE_SIZE.finditer(raw):
                faults.append((rel, line_of(raw, m.start()),
                               "literal text size: give the text a TextRole (core/theme/app_theme.h) or a TypeSize "
                               "step (core/theme/type_scale.h) instead of a number"))
    for key, faults in faults_by_key.items():
        report_or_allow(report, pending, "spacing", key, faults)
    pending.close()


# --- forms -------------------------------------------------------------------------------------------------------

# The form kit: the form state and the settings form kit, which alone decide "dirty" and say "Unsaved changes".
FORM_KIT = {os.path.join("src", "core", "state", "form_state.h"),
            os.path.join("src", "features", "settings", "settings_form.h"),
            os.path.join("src", "features", "settings", "settings_scaffold.h"),
            os.path.join("src", "features", "settings", "settings_scaffold.cpp"),
            os.path.join("src", "features", "settings", "settings_texts.h")}
# A bool of its own that says the form differs from what is saved: a member function, a field or a local named
# dirty, …Dirty or unsaved… (a parameter handed to the kit is not one).
OWN_DIRTY = re.compile(r"\bbool\s+(?:\w+::)?(dirty|\w+Dirty|unsaved\w*)\s*(?:\(|=|;|\{)")
UNSAVED_TEXT = re.compile(r'"Unsaved changes"')


def check_forms(root, report):
    allowed = allow_list(root, "forms", report)
    for top in (os.path.join("src", "features"), os.path.join("src", "core", "state")):
        for rel in source_files(root, top):
            if rel in FORM_KIT:
                continue
            faults = []
            code = code_of(root, rel, True)
            for m in OWN_DIRTY.finditer(code):
                faults.append((rel, line_of(code, m.start()),
                               f"a form's own dirty rule ({m.group(1)}): keep the saved value and the draft in a "
                               "FormNotifier (core/state/form_state.h), which says dirty(), and render it with the "
                               "settings form kit (features/settings/settings_form.h)"))
            text = code_of(root, rel, False)
            for m in UNSAVED_TEXT.finditer(text):
                faults.append((rel, line_of(text, m.start()),
                               'a form\'s own "Unsaved changes": renderSettingsForm shows the kit\'s badge'))
            report_or_allow(report, allowed, "forms", rel, sorted(faults, key=lambda f: f[1]))
    allowed.close()


# --- writes ------------------------------------------------------------------------------------------------------

REPOSITORY_TYPES = ("PosApi", "PosRepository", "TeamApi", "TeamRepository")
REPOSITORY_METHOD = re.compile(r"^[^\s/#][^;{}]*?\b(?:" + "|".join(REPOSITORY_TYPES) + r")::(\w+)\s*\(", re.MULTILINE)
POSTS = re.compile(r"\bpostMap\s*\(|\brequest\s*\(\s*(?:QStringLiteral\s*\(\s*)?u?\"POST\"")
# POSTs that record nothing of the business: signing in and pairing, a supervisor's approval, a pairing code, a
# picture sent ahead of the record that names it; and those that set a state a repeat leaves as it is (a PIN, a
# register unpaired).
POSTS_RECORDING_NOTHING = {"openSession", "pair", "pairWithAccount", "unpairDevice", "createApproval", "pairingCode",
                           "uploadReceipt", "uploadProductPhoto", "uploadBusinessLogo", "upgradeRole", "setPin",
                           "unpairRegister"}
# The write a KeyedWrite or a FormCreate sends: a lambda that takes the key.
KEYED_LAMBDA = re.compile(r"\]\s*\(\s*(?:const\s+)?QString\s*&?\s*\w*\s*\)\s*(?:mutable\s*)?(?:->[^{;]*)?$")
ANY_LAMBDA = re.compile(r"\]\s*(?:\([^()]*\))?\s*(?:mutable\s*)?(?:->[^{;]*)?$")
# The submit session and the keyed write themselves, the outbox's sender and the repositories are the roads.
WRITES_ROOTS = (os.path.join("src", "features"), os.path.join("src", "core", "state"))
WRITES_SKIP = (os.path.join("src", "core", "state", "checkout") + os.sep,)


def posting_methods(root):
    """The repository methods that send a POST (directly or through another of their methods) and record
    something: a sale, a payment, a return, a create."""
    bodies = {}
    for rel in source_files(root, os.path.join("src", "core", "data")):
        if not rel.endswith(".cpp"):
            continue
        code = code_of(root, rel)
        starts = list(REPOSITORY_METHOD.finditer(code))
        for i, m in enumerate(starts):
            end = starts[i + 1].start() if i + 1 < len(starts) else len(code)
            bodies.setdefault(m.group(1), "")
            bodies[m.group(1)] += code[m.end():end]
    posting = {name for name, body in bodies.items() if POSTS.search(body)}
    grown = True
    while grown:
        grown = False
        for name, body in bodies.items():
            if name not in posting and any(re.search(r"\b" + p + r"\s*\(", body) for p in posting):
                posting.add(name)
                grown = True
    return posting - POSTS_RECORDING_NOTHING


def repository_cells(root):
    names = set()
    pattern = re.compile(r"\bextern\s+const\s+\w*Cell<[^;]*\b(?:" + "|".join(REPOSITORY_TYPES) + r")\b[^;]*>\s*(\w+)\s*;")
    for rel in source_files(root, os.path.join("src", "core")):
        if rel.endswith(".h"):
            names.update(pattern.findall(code_of(root, rel)))
    return names


def enclosing_opening(code, offset):
    """The offset of the innermost `{` that is still open at `offset` (-1 when none is)."""
    depth = 0
    for i in range(offset - 1, -1, -1):
        c = code[i]
        if c == "}":
            depth += 1
        elif c == "{":
            if depth == 0:
                return i
            depth -= 1
    return -1


def in_keyed_write(code, offset):
    """Whether `offset` lies in the body of a keyed write's lambda: the innermost lambda around it (an `if` or a
    loop inside the lambda is no lambda) takes the key."""
    opening = enclosing_opening(code, offset)
    while opening >= 0:
        before = code[max(0, opening - 300):opening]
        if KEYED_LAMBDA.search(before):
            return True
        if ANY_LAMBDA.search(before):
            return False
        opening = enclosing_opening(code, opening)
    return False


def check_writes(root, report):
    allowed = allow_list(root, "writes", report)
    methods = posting_methods(root)
    cells = repository_cells(root)
    if not methods:
        allowed.close()
        return
    method_names = "|".join(sorted(methods))
    typed = re.compile(r"\b(?:" + "|".join(REPOSITORY_TYPES) + r")\s*>?\s*[&*]?\s*(\w+)\s*[=;,){]")
    for top in WRITES_ROOTS:
        for rel in source_files(root, top):
            if rel.startswith(WRITES_SKIP):
                continue
            code = code_of(root, rel, True)
            faults = []
            text = code_of(root, rel, False)
            for m in POSTS.finditer(text):
                faults.append((rel, line_of(text, m.start()),
                               "a POST sent on the API client itself: give the repository the call, and send it "
                               "as a KeyedWrite<T> the flow owns"))
            receivers = set(typed.findall(code))
            if cells:
                bound = re.compile(r"\b(\w+)\s*=\s*[^;]*?\bread\s*\(\s*(?:" + "|".join(sorted(cells)) + r")\b")
                receivers.update(bound.findall(code))
                receivers.add(r"read\s*\(\s*(?:" + "|".join(sorted(cells)) + r")\s*\)")
            receivers.discard("")
            if not receivers:
                report_or_allow(report, allowed, "writes", rel, faults)
                continue
            call = re.compile(r"(?:\b|(?<=\W))(?:" + "|".join(sorted(receivers, key=len, reverse=True)) +
                              r")\s*(?:->|\.)\s*(" + method_names + r")\s*\(")
            for m in call.finditer(code):
                if in_keyed_write(code, m.start()):
                    continue
                faults.append((rel, line_of(code, m.start()),
                               f"{m.group(1)} sent by hand: send it as a KeyedWrite<T> (core/state/checkout/"
                               "keyed_write.h) the flow owns for the opening, a create through its FormCreate, a "
                               "sale through the SubmitSession, so a lost answer is asked again under the same key"))
            report_or_allow(report, allowed, "writes", rel, sorted(faults, key=lambda f: f[1]))
    allowed.close()


# --- openings ----------------------------------------------------------------------------------------------------

# The screen context alone counts openings (ScreenContext::openFlow).
OPENINGS_KIT = {os.path.join("src", "widgets", "navigation", "screen_context.cpp"),
                os.path.join("src", "widgets", "navigation", "screen_context.h")}
STATIC_COUNTER = re.compile(
    r"\bstatic\s+(?:(?:std::)?(?:u?int(?:8|16|32|64)?_t|size_t)|q?u?int(?:64)?|qint64|unsigned|long|int|"
    r"std::atomic<[^>]*>)\s+(\w+)\s*(?:=|;|\{)")
OPENING_KEY = re.compile(r"\b(next\w*(?:Opening|Serial)\w*)\b")
OPENINGS_ROOTS = (os.path.join("src", "features"), os.path.join("src", "core", "state"), os.path.join("src", "widgets"))


def check_openings(root, report):
    allowed = allow_list(root, "openings", report)
    for top in OPENINGS_ROOTS:
        for rel in source_files(root, top):
            if rel in OPENINGS_KIT:
                continue
            code = code_of(root, rel, True)
            faults = []
            for m in STATIC_COUNTER.finditer(code):
                name = re.escape(m.group(1))
                if re.search(r"\+\+\s*" + name + r"\b|\b" + name + r"\s*(?:\+\+|\+=)", code):
                    faults.append((rel, line_of(code, m.start()),
                                   f"a counter of openings ({m.group(1)}): keep the PageFlow that "
                                   "context.openFlow(family) returns as a member; it picks a key no opening had"))
            for m in OPENING_KEY.finditer(code):
                faults.append((rel, line_of(code, m.start()),
                               f"a key made up per opening ({m.group(1)}): keep the PageFlow that "
                               "context.openFlow(family) returns as a member; it picks a key no opening had"))
            report_or_allow(report, allowed, "openings", rel, sorted(faults, key=lambda f: f[1]))
    allowed.close()


# --- guards ------------------------------------------------------------------------------------------------------

# A QPointer made from a pointer to see whether a widget is still there after a wait: a local or a capture
# (`QPointer<T> self = this;`, `[self = QPointer<T>(this)]`, `QPointer<QWidget>(page)` handed to a coroutine). A
# member QPointer to a part of the widget is no guard.
QPOINTER_GUARD = re.compile(r"\bQPointer<[^;()]*?>\s*(?:\w+\s*=(?!=)|\w+\s*\{\s*\w|\(\s*[\w&*])")
# The kit guards for every page: startAction, afterSheet, whileThere and PageFlow, and the settings form kit.
GUARDS_KIT = {os.path.join("src", "features", "settings", "settings_form.h"),
              os.path.join("src", "features", "settings", "settings_scaffold.h"),
              os.path.join("src", "features", "settings", "settings_scaffold.cpp")}


def check_guards(root, report):
    allowed = allow_list(root, "guards", report)
    for rel in source_files(root, os.path.join("src", "features")):
        if rel in GUARDS_KIT:
            continue
        # A page or a sheet: a file (or its header) built with a ScreenContext.
        if not any("ScreenContext" in read(root, c) for c in header_and_source(root, rel)):
            continue
        code = code_of(root, rel, True)
        faults = [(rel, line_of(code, m.start()),
                   "a hand-written QPointer guard: act through startAction or runAction, await a sheet with "
                   "afterSheet, bind a callback another page calls back with whileThere, keep the flow in a "
                   "PageFlow; they run nothing once the page is gone")
                  for m in QPOINTER_GUARD.finditer(code)]
        report_or_allow(report, allowed, "guards", rel, faults)
    allowed.close()


# --- includes ----------------------------------------------------------------------------------------------------

FEATURE_INCLUDE = re.compile(r'^[ \t]*#\s*include\s*[<"](features/(\w+)/[\w/]+\.h)[>"]', re.MULTILINE)
# The areas that exist to be shared (docs/screens.md, "One way across features"), and the settings kit: the form
# kit, the frame every settings form and management page is built on, and the management pages' frame on top of it.
SHARED_AREAS = ("checkout", "sale_actions", "shortcuts")
SHARED_HEADERS = {"features/settings/settings_form.h", "features/settings/settings_scaffold.h",
                  "features/settings/admin_screen.h"}
# A sheet's entry: a function over a widget of the page that opens it, with the page's context.
SHEET_ENTRY = re.compile(r"\bQCoro::Task<[^;{}]*>\s+\w+\s*\(\s*(?:QWidget\s*\*|QPointer<QWidget>)\s*\w*\s*,\s*"
                         r"(?:const\s+)?ScreenContext\b")


def public_face(root, header, area):
    if area in SHARED_AREAS or header in SHARED_HEADERS or header.endswith("_seams.h"):
        return True
    path = os.path.join(root, "src", header)
    return os.path.exists(path) and bool(SHEET_ENTRY.search(blank_comments(read(root, os.path.join("src", header)))))


def check_includes(root, report):
    allowed = allow_list(root, "includes", report)
    faces = {}
    for rel in source_files(root, os.path.join("src", "features")):
        own = rel.split(os.sep)[2]
        # A seam cell's default is the real sheet or the real call: its file includes them.
        if re.search(r"_seams?$", os.path.splitext(os.path.basename(rel))[0]):
            continue
        text = code_of(root, rel)
        for m in FEATURE_INCLUDE.finditer(text):
            header, area = m.group(1), m.group(2)
            if area == own:
                continue
            if header not in faces:
                faces[header] = public_face(root, header, area)
            if faces[header]:
                continue
            report_or_allow(report, allowed, "includes", f"{rel}:{header}", [
                (rel, line_of(text, m.start()),
                 f'includes "{header}", an inside of the {area} area: reach a page by its route, a sheet by its '
                 "show function, a test's stand-in through a seam cell; move what both areas need into a shared "
                 "area or the kit")])
    allowed.close()


# --- repeats -----------------------------------------------------------------------------------------------------


def check_repeats(root, report):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import find_common_texts  # the same reading of the tables as the listing

    allowed = allow_list(root, "repeats", report)
    for (en, es), where in sorted(find_common_texts.repeated_pairs(root).items()):
        common = [name for table, name, _ in where if table == find_common_texts.COMMON_TABLE]
        if common:
            todo = f"name common_texts::{common[0]} in its place (inline constexpr Text x = common_texts::{common[0]};)"
        else:
            todo = "write it once in l10n/common_texts.h and name it from each table"
        faults = [(table, line, f'"{en}" / "{es}" is written in {len(where)} tables: {todo}')
                  for table, name, line in where if table != find_common_texts.COMMON_TABLE]
        report_or_allow(report, allowed, "repeats", f'"{en}" / "{es}"', faults)
    allowed.close()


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
        code = code_of(root, rel, True)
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
    "forms": check_forms,
    "writes": check_writes,
    "openings": check_openings,
    "guards": check_guards,
    "includes": check_includes,
    "repeats": check_repeats,
}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--rule", action="append", choices=sorted(RULES), help="run only this rule (repeatable)")
    parser.add_argument("--prune-allow", action="store_true",
                        help="remove the entries that have become sound from the allow lists of the rules run")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    report = Report()
    for name in args.rule or RULES:
        RULES[name](root, report)
    if args.prune_allow:
        settled = set()
        for allowed in report.allow_lists:
            settled |= allowed.prune()
        report.faults = [f for f in report.faults if f[:3] not in settled]
        for rule, path, line in sorted(settled):
            print(f"{path}:{line}: [{rule}] removed: it is sound now")
    for rule, path, line, message in report.faults:
        print(f"{path}:{line}: [{rule}] {message}")
    if report.faults:
        print(f"{len(report.faults)} contract fault(s); docs/screens.md, \"The contract check\", shows each sound form.")
        return 1
    print(f"contract check: {', '.join(args.rule or RULES)} pass ({CLANG_FORMAT})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
