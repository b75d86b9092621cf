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
PROVIDERS = "src/core/state/providers.h"
PROVIDERS_TEXT = "extern const Cell<std::shared_ptr<PosApi>> posApiProvider;\n"
# A repository with recording POSTs (one through a helper), a PATCH and a sign-in POST, and the cell that hands it out.
REPOSITORY = {
    PROVIDERS: PROVIDERS_TEXT,
    "src/core/data/pos_repository.cpp":
        "QCoro::Task<StaffPayout> PosRepository::createPayout(QString id, Json body) {\n"
        "    co_return co_await client_.postMap(route, std::move(options));\n}\n"
        "QCoro::Task<StaffMember> PosRepository::updateStaff(QString id, Json body) {\n"
        "    co_return co_await client_.patchMap(route, body);\n}\n"
        "QCoro::Task<StaffSession> PosRepository::openSession(QString id, QString pin) {\n"
        "    co_return co_await client_.postMap(route, std::move(options));\n}\n"
        "QCoro::Task<Sale> PosRepository::voidSale(QString id, SaleVoidRequest request) {\n"
        "    return keyedSaleWrite(id, u\"/void\"_s, request.toJson(), request.refundId);\n}\n"
        "QCoro::Task<Sale> PosRepository::keyedSaleWrite(QString id, QString action, Json body, QString key) {\n"
        "    data = co_await client_.request(QStringLiteral(\"POST\"), path, std::move(options));\n}\n",
}


def allow(rule):
    return f"scripts/contract_{rule}_allow.txt"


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
      FLOW: '#include "core/data/pos_repository.h"\nstd::shared_ptr<PosRepository> repository;\n'
            "class DemoFlow final : public Notifier<DemoState> {};\n"}, []),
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
    ("literal spacing and size in the kit and the app", "spacing",
     {"src/widgets/kit/demo.cpp": "void f() {\n    row->setSpacing(6);\n    label->setStyle(PosType::money(40));\n}\n",
      "src/app/demo.cpp": "void f() { v->setContentsMargins(32, 32, 32, 32); }\n"},
     ["src/widgets/kit/demo.cpp:2", "src/widgets/kit/demo.cpp:3", "src/app/demo.cpp:1"]),
    ("sound: a kit file on the pending list by its path", "spacing",
     {"src/widgets/kit/demo.cpp": "void f() { row->setSpacing(6); }\n",
      PENDING: "src/widgets/kit/demo.cpp the keypad's own gaps\n"}, []),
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

    ("page names a wire cell", "layers",
     {PROVIDERS: PROVIDERS_TEXT, PAGE: "void DemoPage::load() {\n    auto api = context_.read(posApiProvider);\n}\n"},
     [f"{PAGE}:2"]),
    ("a file named flow that is no flow", "layers",
     {"src/features/demo/demo_flow_view.cpp": '#include "core/data/pos_repository.h"\n'},
     ["src/features/demo/demo_flow_view.cpp:1"]),
    ("sound: a flow class may read a wire cell, whatever its file's name", "layers",
     {PROVIDERS: PROVIDERS_TEXT,
      "src/features/demo/demo_saving.h": "class DemoSaving final : public Notifier<DemoState> {};\n",
      "src/features/demo/demo_saving.cpp": "void DemoSaving::go() { ref().read(posApiProvider)->ping(); }\n"}, []),
    ("allowed: a page on the layers list", "layers",
     {PAGE: '#include "core/db/pos_database.h"\n', allow("layers"): f"{PAGE} reads the database until its flow does\n"},
     []),

    ("a form's own dirty rule and badge text", "forms",
     {FLOW: "struct DemoState {\n    bool dirty() const { return a != b; }\n};\nbool memberDirty(int a);\n",
      "src/features/demo/demo_texts.h": 'inline constexpr Text unsaved{u"Unsaved changes", u"Cambios sin guardar"};\n'},
     [f"{FLOW}:2", f"{FLOW}:4", "src/features/demo/demo_texts.h:1"]),
    ("sound: the form kit says dirty", "forms",
     {FLOW: "class DemoForm final : public FormNotifier<DemoValues> {};\nbool ok = form.dirty();\n",
      PAGE: "void f(bool dirty) { renderSettingsForm(this, form, access, label, save); }\n",
      "src/core/state/form_state.h": "bool dirty() const { return !(draft == saved); }\n"}, []),
    ("allowed: a form on the forms list", "forms",
     {FLOW: "bool DemoState::dirty() const { return true; }\n", allow("forms"): f"{FLOW} its own cycle\n"}, []),

    ("a recording write sent by hand", "writes",
     {**REPOSITORY, FLOW: "QCoro::Task<> f() {\n    auto api = ref().read(posApiProvider);\n"
                         "    auto later = [api] { return api->createPayout(id, body); };\n"
                         "    co_await client->postMap(u\"/pos/notes\"_s, std::move(options));\n"
                         "    co_await api->voidSale(id, request);\n}\n"},
     [f"{FLOW}:3", f"{FLOW}:4", f"{FLOW}:5"]),  # a lambda that takes no key is no keyed write
    ("sound: the write a KeyedWrite sends, and a write that records nothing", "writes",
     {**REPOSITORY, FLOW: "QCoro::Task<> f() {\n    auto api = ref().read(posApiProvider);\n"
                         "    KeyedWrite<StaffPayout>::Write paying = [api, body](QString key) {\n"
                         "        if (body.empty()) {\n            return api->createPayout(id, {}, std::move(key));\n"
                         "        }\n        return api->createPayout(id, body, std::move(key));\n    };\n"
                         "    co_await api->updateStaff(id, body);\n    co_await api->openSession(id, pin);\n}\n"}, []),
    ("allowed: a file on the writes list", "writes",
     {**REPOSITORY, FLOW: "void f(std::shared_ptr<PosApi> api) { api->createPayout(id, body); }\n",
      allow("writes"): f"{FLOW} its own lost-answer round\n"}, []),

    ("a counter and a made-up key per opening", "openings",
     {PAGE: "int DemoPage::next() {\n    static int openings = 0;\n    return ++openings;\n}\n"
            "QString k = nextDemoOpening();\n"}, [f"{PAGE}:2", f"{PAGE}:5"]),
    ("sound: the context counts, a static that is no counter", "openings",
     {PAGE: "DemoPage::DemoPage(ScreenContext c) : flow_(c.openFlow(demoFlowProvider)) {\n"
            "    static int width = 3;\n    ++next.pickSerial;\n}\n",
      "src/widgets/navigation/screen_context.cpp": "int f() {\n    static int openings = 0;\n    return ++openings;\n}\n"},
     []),
    ("allowed: a file on the openings list", "openings",
     {PAGE: "QString k = nextDemoOpening();\n", allow("openings"): f"{PAGE} keys its sheet by hand\n"}, []),

    ("hand-written guards in a page", "guards",
     {PAGE: "DemoPage::DemoPage(ScreenContext context) {}\nvoid DemoPage::save() {\n"
            "    QPointer<DemoPage> self = this;\n    detach(run(QPointer<QWidget>(this)), u\"x\"_s);\n"
            "    auto f = [guard = QPointer<QWidget>(screen)] {};\n}\n"}, [f"{PAGE}:3", f"{PAGE}:4", f"{PAGE}:5"]),
    ("sound: a member QPointer, and a file that is no page", "guards",
     {"src/features/demo/demo_page.h": "class DemoPage {\n    DemoPage(ScreenContext context);\n"
                                       "    QPointer<AppButton> add_;\n    void run(QPointer<QWidget> over);\n};\n",
      "src/features/demo/demo_host.cpp": "void Host::start() { QPointer<Host> self = this; }\n"}, []),
    ("allowed: a page on the guards list", "guards",
     {PAGE: "DemoPage::DemoPage(ScreenContext c) { QPointer<DemoPage> self = this; }\n",
      allow("guards"): f"{PAGE} guards itself\n"}, []),

    ("includes another feature's inside", "includes",
     {PAGE: '#include "features/demo/demo_flow.h"\n#include "features/other/other_rules.h"\n',
      "src/features/other/other_rules.h": "int otherRule();\n"}, [f"{PAGE}:2"]),
    ("sound: a sheet's entry, a seam, a shared area, the settings kit", "includes",
     {PAGE: '#include "features/other/other_sheet.h"\n#include "features/other/other_seams.h"\n'
            '#include "features/checkout/go_to_charge.h"\n#include "features/settings/settings_form.h"\n',
      "src/features/other/other_sheet.h":
          "QCoro::Task<std::optional<Pick>> showOtherSheet(QWidget *over, ScreenContext context, Ask ask);\n",
      "src/features/demo/demo_seams.cpp": '#include "features/other/other_rules.h"\n'}, []),
    ("allowed: an include on the includes list", "includes",
     {PAGE: '#include "features/other/other_rules.h"\n',
      allow("includes"): f"{PAGE}:features/other/other_rules.h shares a rule\n"}, []),

    ("a sentence written in two tables", "repeats",
     {"src/features/demo/demo_texts.h": 'inline constexpr Text close{u"Close", u"Cerrar"};\n'
                                        'inline constexpr Text keep{u"Keep", u"Guardar"};\n',
      "src/features/other/other_texts.h": 'inline constexpr Text shut{u"Close", u"Cerrar"};\n'
                                         'inline constexpr Text keep{u"Keep", u"Mantener"};\n',
      "src/l10n/common_texts.h": 'inline constexpr Text close{u"Close", u"Cerrar"};\n'},
     ["src/features/demo/demo_texts.h:1", "src/features/other/other_texts.h:1"]),
    ("sound: a table names the common text", "repeats",
     {"src/features/demo/demo_texts.h": "inline constexpr Text close = common_texts::close;\n",
      "src/l10n/common_texts.h": 'inline constexpr Text close{u"Close", u"Cerrar"};\n'}, []),
    ("allowed: a sentence on the repeats list", "repeats",
     {"src/features/demo/demo_texts.h": 'inline constexpr Text a{u"Sale", u"Venta"};\n',
      "src/features/other/other_texts.h": 'inline constexpr Text b{u"Sale", u"Venta"};\n',
      allow("repeats"): '# sentences\n"Sale" / "Venta" two areas say it alike\n'}, []),
    ("allow list line that is sound now, and one with no reason", "repeats",
     {"src/features/demo/demo_texts.h": 'inline constexpr Text a{u"Sale", u"Venta"};\n',
      "src/features/other/other_texts.h": 'inline constexpr Text b{u"Sale", u"Venta"};\n',
      allow("repeats"): '"Sale" / "Venta"\n"Close" / "Cerrar" was repeated\n'},
     [f"{allow('repeats')}:1", f"{allow('repeats')}:2"]),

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

    def test_prune_removes_only_the_entries_that_became_sound(self):
        files = {
            "src/features/demo/demo_texts.h": 'inline constexpr Text a{u"Sale", u"Venta"};\n',
            "src/features/other/other_texts.h": 'inline constexpr Text b{u"Sale", u"Venta"};\n',
            allow("repeats"): '# sentences\n"Close" / "Cerrar" was repeated\n"Sale" / "Venta" two areas say it\n',
            PAGE: "void f() { row->setSpacing(Space::m); }\n",
            PENDING: "# areas\ndemo literal layout numbers left\n",
        }
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECK, "--root", root, "--rule", "repeats", "--rule", "spacing",
                                   "--prune-allow"], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout)
            with open(os.path.join(root, allow("repeats")), encoding="utf-8") as f:
                self.assertEqual(f.read(), '# sentences\n"Sale" / "Venta" two areas say it\n')
            with open(os.path.join(root, PENDING), encoding="utf-8") as f:
                self.assertEqual(f.read(), "# areas\n")
            # A second run finds nothing to prune and passes as it stands.
            code, out = run_check(root, "repeats")
            self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
