/*
 * Shows the keyboard help as a sheet with two sections, one for selling and one for charging.
 * shortcutSections builds the data, makeShortcutsSheet turns it into cards, and showShortcutsSheet
 * opens the result and waits until it closes. The section for the place the user came from is put
 * first. These lists are only for display: no key is bound here, so a change to a real shortcut
 * has to be repeated in the rows.
 */
#include "features/shortcuts/shortcuts_sheet.h"

#include "features/shortcuts/shortcuts_texts.h"
#include "core/theme/spacing.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/key_chips.h"
#include "widgets/overlay/app_sheet.h"

#include <QBoxLayout>
#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = shortcuts_texts;

namespace {

// Both gaps count in measuring as well as in painting; sizes and drawing stay in step because they
// use the same constants.
constexpr double kChipGap = 6;
constexpr double kLineGap = 4;

// Key caps right-aligned, wrapping onto further lines when they do not fit.
class KeyChipsWrap final : public QWidget {
public:
    // The caps are painted, not built as child widgets, so the accessible name carries the keys as
    // text, for example "F1, ?".
    explicit KeyChipsWrap(QStringList keys) : keys_(std::move(keys)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setObjectName(u"shortcut-keys"_s);
        setAccessibleName(keys_.join(u", "_s));
    }
    // Prefers a single line. Caps 30, 40 and 20 wide ask for 30 + 6 + 40 + 6 + 20 = 102; the gap
    // is added only from the second cap on. Rounding up keeps the last cap from being pushed to a
    // new line by a fraction.
    [[nodiscard]] QSize sizeHint() const override {
        double width = 0, height = 0;
        for (const QString &k : keys_) {
            const QSizeF cap = KeyChip::capSize(k);
            width += cap.width() + (width > 0 ? kChipGap : 0);
            height = std::max(height, cap.height());
        }
        return {int(std::ceil(width)), int(std::ceil(height))};
    }
    // The narrowest useful width is that of the widest cap, with the height that the wrapped lines
    // need at that width.
    [[nodiscard]] QSize minimumSizeHint() const override {
        double widest = 0;
        for (const QString &k : keys_) widest = std::max(widest, KeyChip::capSize(k).width());
        return {int(std::ceil(widest)), heightForWidth(int(std::ceil(widest)))};
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Adds up the line heights with a gap between lines: three lines of 24 need 24 + 4 + 24 + 4 +
    // 24 = 80. It uses the same line breaking as paintEvent, so the space asked for matches what
    // is drawn.
    [[nodiscard]] int heightForWidth(int width) const override {
        const auto lines = lines_(width);
        double h = 0;
        for (const auto &line : lines) h += lineHeight_(line) + (h > 0 ? kLineGap : 0);
        return int(std::ceil(h));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        double y = 0;
        for (const auto &line : lines_(width())) {
            double lineWidth = 0;
            for (const QString &k : line) lineWidth += KeyChip::capSize(k).width() + (lineWidth > 0 ? kChipGap : 0);
            double x = width() - lineWidth;
            const double h = lineHeight_(line);
            for (const QString &k : line) {
                const QSizeF cap = KeyChip::capSize(k);
                KeyChip::paintCap(p, QRectF(QPointF(x, y), cap), k, kKeyChipPlain);
                x += cap.width() + kChipGap;
            }
            y += h + kLineGap;
        }
    }

private:
    // Fills lines greedily in key order. With a width of 80, caps of 30 and 40 use 76; a third of
    // 20 would make 102, so it opens a new line. A cap wider than the whole width still gets a
    // line of its own, and the check on used keeps an empty line from appearing before it. No keys
    // give no lines.
    [[nodiscard]] std::vector<QStringList> lines_(int width) const {
        std::vector<QStringList> lines;
        double used = 0;
        for (const QString &k : keys_) {
            const double w = KeyChip::capSize(k).width();
            if (lines.empty() || (used > 0 && used + kChipGap + w > width)) {
                lines.emplace_back();
                used = 0;
            }
            used += (used > 0 ? kChipGap : 0) + w;
            lines.back() << k;
        }
        return lines;
    }
    [[nodiscard]] static double lineHeight_(const QStringList &line) {
        double h = 0;
        for (const QString &k : line) h = std::max(h, KeyChip::capSize(k).height());
        return h;
    }

    QStringList keys_;
};

// The label and the keys share the width 3 to 2, so the key column lines up from row to row while
// long labels and key lists wrap within their own part.
QWidget *rowView(const ShortcutRow &row, const AppLocalizations &l10n) {
    auto *label = new AppText(l10n.tr(row.label), TextRole::label);
    label->setObjectName(u"shortcut-label"_s);
    label->setMaxLines(0);
    auto *w = rowWidget(Space::l, {grow(label, 3), grow(new KeyChipsWrap(row.keys), 2)},
                        {.margins = Space::hv(Space::l, Space::m)});
    w->setObjectName(u"shortcut-row"_s);
    return w;
}

}  // namespace

std::vector<ShortcutSection> shortcutSections(const AppLocalizations &l10n, ShortcutsContext from) {
    // The trailing space belongs to the prefix, so the modifier and its key, as in mod + "K", form
    // one cap with a space between them.
    const QString mod = modifierKeyLabel() + u' ';
    // The keys printed on the keyboards of each language.
    const QString enter = l10n.tr(texts::keyEnter);
    const QString del = l10n.tr(texts::keyDelete);
    // Within a row, each string in the braces becomes its own cap. Alternatives such as F3 and "/"
    // are separate strings, while a combination is joined into one.
    ShortcutSection sell{.first = from == ShortcutsContext::sell,
                         .title = texts::sectionSell,
                         .rows = {
                             {{u"A…Z"_s, u"0…9"_s}, texts::rowType},
                             {{u"F3"_s, mod + u"K"_s, u"/"_s}, texts::rowJump},
                             {{enter}, texts::rowEnter},
                             {{u"3*"_s, enter}, texts::rowQuantity},
                             {{u"↑"_s, u"↓"_s, u"←"_s, u"→"_s}, texts::rowArrows},
                             {{u"+"_s, u"−"_s}, texts::rowPlusMinus},
                             {{del}, texts::rowDelete},
                             {{u"F2"_s}, texts::rowDiscount},
                             {{u"F4"_s}, texts::rowCustomer},
                             {{u"F6"_s}, texts::rowPark},
                             {{u"F7"_s}, texts::rowParked},
                             {{u"F9"_s, mod + enter}, texts::rowCharge},
                             {{u"Esc"_s}, texts::rowEscape},
                             {{u"F1"_s, u"?"_s}, texts::rowHelp},
                         }};
    ShortcutSection charge{.first = from == ShortcutsContext::charge,
                           .title = texts::sectionCharge,
                           .rows = {
                               {{u"0…9"_s, u"."_s}, texts::rowAmount},
                               {{u"⌫"_s}, texts::rowBackspace},
                               {{enter, u"F9"_s}, texts::rowConfirm},
                               {{mod + u"1…5"_s}, texts::rowMethod},
                               {{u"Tab"_s}, texts::rowTab},
                               {{u"Esc"_s}, texts::rowBackToTicket},
                               {{u"F1"_s}, texts::rowHelp},
                           }};
    // Both sections are returned whatever the starting place; only the order differs. Any origin
    // other than charge puts selling first.
    if (charge.first) return {charge, sell};
    return {sell, charge};
}

// Needs only the texts and the origin, so the sheet can be built without being shown. The caller
// receives a widget without a parent.
QWidget *makeShortcutsSheet(const AppLocalizations &l10n, ShortcutsContext from) {
    const auto sections = shortcutSections(l10n, from);
    {
        auto *content = new QWidget;
        QVBoxLayout *v = col(Space::none, {}, {.margins = QMargins(Space::xxl, Space::l, Space::xxl, 0)});
        content->setLayout(v);
        for (const ShortcutSection &section : sections) {
            v->addWidget(new SectionLabel(l10n.tr(section.title).toUpper()));
            auto *rows = colWidget(Space::none, {});
            // The cast is unchecked and relies on colWidget installing a QVBoxLayout; a different
            // layout there would make this undefined behaviour.
            auto *rv = static_cast<QVBoxLayout *>(rows->layout());
            // Puts a line before each row but the first, so a card with seven rows has six lines
            // and none at its edges.
            bool first = true;
            for (const ShortcutRow &row : section.rows) {
                if (!first) rv->addWidget(new Hairline);
                first = false;
                rv->addWidget(rowView(row, l10n));
            }
            auto *card = new AppCard(rows, Space::all(Space::none));
            card->setObjectName(u"shortcuts-section"_s);
            v->addWidget(card);
            v->addSpacing(Space::xl);
        }
        v->addStretch(1);  // spare height goes under the sections, not between a heading and its card
        auto *back = new AppButton(l10n.tr(texts::backToRegister), kSecondaryButton);
        back->setObjectName(u"shortcuts-back"_s);
        // The button is passed as the widget from which the sheet to dismiss is found, and as
        // context object it also limits the connection to its own lifetime.
        QObject::connect(back, &QAbstractButton::clicked, back, [back] { dismissSheet(back); });
        auto *sheet = new AppSheet({.icon = u"keyboard"_s,
                                    .title = l10n.tr(texts::shortcutsTitle),
                                    .titleKey = u"shortcuts-title"_s,
                                    .subtitle = l10n.tr(texts::shortcutsSubtitle),
                                    .child = content,
                                    .actions = {back},
                                    .maxHeightFactor = 0.84});
        sheet->setObjectName(u"shortcuts-sheet"_s);
        return sheet;
    }
}

QCoro::Task<> showShortcutsSheet(QWidget *over, ScreenContext context, ShortcutsContext from) {
    // Captures by value, because the builder is handed over to showAppSheet. The texts are read
    // when it runs, not when it is made.
    std::function<QWidget *()> builder = [context, from] { return makeShortcutsSheet(context.texts(), from); };
    // The sheet type carries a bool result, but nothing here uses it; awaiting the task only marks
    // the moment of closing.
    QCoro::Task<std::optional<bool>> showing = showAppSheet<bool>(over, std::move(builder));
    co_await std::move(showing);
}

}  // namespace ovra
