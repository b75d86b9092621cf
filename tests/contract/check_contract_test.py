#!/usr/bin/env python3
"""The contract check on small source trees: each rule finds its fault at the right file:line and passes the sound
form. Every case writes its files into a fresh folder (with the repository's .clang-format) and runs one rule."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(REPO, "scripts", "check_contract.py")

PAGE = "src/features/demo/demo_page.cpp"
FLOW = "src/features/demo/demo_flow.cpp"
PENDING = "scripts/contract_spacing_pending.txt"

# (name, rule, files, the faults expected as "path:line"; none for a sound form)
CASES = [
    ("page includes a repository", "layers",
     {PAGE: '#include "features/demo/demo_page.h"\n#include "core/data/pos_repository.h"\n'}, [f"{PAGE}:2"]),
    ("page includes the api client", "layers", {PAGE: '#include "core/api/api_client.h"\n'}, [f"{PAGE}:1"]),
    ("page includes the database", "layers", {PAGE: '#include "core/db/pos_database.h"\n'}, [f"{PAGE}:1"]),
    ("page names the api client", "layers",
     {PAGE: "void DemoPage::load() {\n    auto api = scope.read(apiClientProvider);\n    ApiClient *client = api;\n}\n"},
     [f"{PAGE}:3"]),
    ("sound: the page reads the flow, the flow the repository", "layers",
     {PAGE: '#include "features/demo/demo_flow.h"\n#include "core/api/api_error.h"\n'
            "// ApiClient is reached by the flow\n",
      FLOW: '#include "core/data/pos_repository.h"\nstd::shared_ptr<PosRepository> repository;\n'}, []),
    ("sound: a cells file may name the database", "layers",
     {"src/features/demo/demo_sync.h": '#include "core/db/pos_database.h"\n'
                                       "extern const AsyncCell<std::vector<OutboxItem>> unsentProvider;\n"}, []),

    ("sentence picked in place", "texts",
     {PAGE: 'void f(const AppLocalizations &l10n) {\n    title->setText(\n        l10n.pick(QStringLiteral("Save"), '
            'QStringLiteral("Guardar")));\n}\n'}, [f"{PAGE}:3"]),
    ("sentence picked in the kit", "texts",
     {"src/widgets/kit/demo.cpp": 'QString f(const AppLocalizations *l) { return l->pick(u"Done"_s, u"Listo"_s); }\n'},
     ["src/widgets/kit/demo.cpp:1"]),
    ("sound: the text table, and pick inside the text layer", "texts",
     {PAGE: "void f(const AppLocalizations &l10n) { title->setText(l10n.tr(demo_texts::save)); }\n"
            "void g(ReportRangeController &c) { c.pick(ReportPreset::thisWeek); }\n",
      "src/l10n/app_localizations.h": 'QString x() { return pick(QStringLiteral("a"), QStringLiteral("b")); }\n'}, []),

    ("literal spacing", "spacing",
     {PAGE: "void f() {\n    row->setSpacing(12);\n    column->setContentsMargins(16, 0, 16, 0);\n"
            "    column->addSpacing(Space::s);\n    box->setContentsMargins(QMargins(0, 8, 0, 0));\n}\n"},
     [f"{PAGE}:2", f"{PAGE}:3", f"{PAGE}:5"]),
    ("literal text size", "spacing",
     {PAGE: "void f() {\n    label->setStyle(PosType::text(17, 600));\n    font.setPixelSize(13);\n}\n"},
     [f"{PAGE}:2", f"{PAGE}:3"]),
    ("sound: the Space scale, zero and text roles", "spacing",
     {PAGE: "void f() {\n    row->setSpacing(Space::m);\n    column->setContentsMargins(0, 0, 0, 0);\n"
            "    card->setContentsMargins(Space::all(Space::l));\n    label->setRole(TextRole::itemTitle);\n"
            "    // setSpacing(12) in a comment is no layout\n}\n"}, []),
    ("sound: an area on the pending list", "spacing",
     {PAGE: "void f() { row->setSpacing(12); }\n", PENDING: "# areas\ndemo 1 literal layout number left\n"}, []),
    ("pending list line whose area is clean", "spacing",
     {PAGE: "void f() { row->setSpacing(Space::m); }\n", PENDING: "# areas\ndemo 1 literal layout number left\n"},
     [f"{PENDING}:2"]),
    ("pending list line with no reason", "spacing", {PAGE: "void f() { row->setSpacing(12); }\n", PENDING: "demo\n"},
     [f"{PENDING}:1"]),

    ("lambda inside co_await", "co_await",
     {PAGE: "QCoro::Task<> f(QWidget *w) {\n    co_await showAppSheet<QString>(w, [] { return new QWidget; });\n}\n"},
     [f"{PAGE}:2"]),
    ("braced list inside co_await", "co_await",
     {PAGE: "QCoro::Task<> f() {\n    const bool ok =\n        co_await confirm(self, Options{.destructive = true});\n}\n"},
     [f"{PAGE}:3"]),
    ("std::function made inside co_await", "co_await",
     {PAGE: "QCoro::Task<> f() { co_await run(std::function<void()>(g)); }\n"}, [f"{PAGE}:1"]),
    ("sound: named before the co_await", "co_await",
     {PAGE: "QCoro::Task<> f(QWidget *w) {\n    auto build = [] { return new QWidget; };\n"
            "    auto asking = showAppSheet<QString>(w, std::move(build));\n"
            "    const auto answer = co_await std::move(asking);\n    if (co_await flow->save()) {\n    }\n"
            "    call(co_await next(), [] {});\n}\nAwaiter operator co_await() const { return Awaiter{state_}; }\n"},
     []),

    ("file that differs from .clang-format", "format",
     {PAGE: "int main() {\n  int x=1;\n    return x;\n}\n"}, [f"{PAGE}:2"]),
    ("sound: a formatted file", "format", {PAGE: "int main() {\n    int x = 1;\n    return x;\n}\n"}, []),
]


def run_check(root, rule):
    done = subprocess.run([sys.executable, CHECK, "--root", root, "--rule", rule], capture_output=True, text=True)
    return done.returncode, done.stdout


class ContractCheckTest(unittest.TestCase):
    def test_each_rule_finds_its_fault_and_passes_the_sound_form(self):
        for name, rule, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                shutil.copy(os.path.join(REPO, ".clang-format"), root)
                for rel, text in files.items():
                    os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                    with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                        f.write(text)
                code, out = run_check(root, rule)
                found = [line.split(": [")[0] for line in out.splitlines() if ": [" in line]
                self.assertEqual(found, expected, out)
                self.assertEqual(code, 1 if expected else 0, out)
                if expected:
                    # Every fault says what to do.
                    self.assertTrue(all(" [" + rule + "] " in line for line in out.splitlines() if ": [" in line))


if __name__ == "__main__":
    unittest.main()
