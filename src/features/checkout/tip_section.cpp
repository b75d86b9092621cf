/*
 * Builds the tip chooser afresh from the values the page hands in. setValues returns early when
 * values and language are unchanged; otherwise it stores them and calls rebuild_, which empties
 * the layout and creates the heading, the choice cards and, for a positive tip, the part about who
 * gets it. A tap leaves values_ as it is: it reports through onChoice or onRecipient, and the page
 * has to pass the new choice back through setValues. The other-amount card first opens a keypad
 * sheet and reads the typed text as money.
 */
#include "features/checkout/tip_section.h"

#include "core/money/money.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/checkout/checkout_texts.h"
#include "widgets/kit/wrap_row.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/kit/pill_row.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = checkout_texts;

// The tip goes to explainTips as one entry with just its amount set, and the line then follows the
// order of `staff`, so a professional without a share is still listed, with a zero amount.
QString tipSharesLine(std::int64_t tipMinor, const std::vector<Professional> &staff, const QString &currency) {
    QStringList parts;
    const auto shares = explainTips({TipEntry{.amountMinor = tipMinor}}, staff);
    for (const auto &p : staff) {
        std::int64_t amount = 0;
        // Summing by id makes the result independent of the order of the shares and of how many
        // one professional has.
        for (const auto &s : shares)
            if (s.staffId == p.id) amount += s.amountMinor;
        parts << p.name + u" "_s + formatMoney(amount, currency);
    }
    return parts.join(u" · "_s);
}

namespace {

constexpr int kTipIcon = 18;          // the icon before a choice's label
constexpr QSize kTipCardMin{96, 60};  // a percentage and its worth under it

// One choice: a rounded card with its label and, under it, what it is worth.
QWidget *tipButton(const QString &key, const QString &icon, const QString &label, const QString &second, bool selected,
                   bool enabled, std::function<void()> onTap) {
    const ColorRole ink = selected ? ColorRole(&AppColors::accent) : ColorRole(&AppColors::ink);
    // A missing icon or worth is passed on as nullptr, so row and colWidget have to accept null
    // entries.
    QWidget *iconView = icon.isEmpty() ? nullptr : new AppIcon(icon, kTipIcon, ink);
    QWidget *worth =
        second.isEmpty() ? nullptr : new AppText(second, PosType::money(TypeSize::small, 500), &AppColors::muted);
    auto *inner = colWidget(
        Space::xxs,
        {row(Space::xs, {iconView, grow(new AppText(label, PosType::text(TypeSize::label, 700), ink))}), worth});
    auto *card =
        new AppCard(inner, Space::hv(Space::m, Space::s),
                    AppCardOptions{.onTap = enabled ? std::move(onTap) : std::function<void()>{},
                                   .color = selected ? ColorRole(&AppColors::accentSoft) : &AppColors::paper,
                                   .borderColor = selected ? ColorRole(&AppColors::accent) : &AppColors::line});
    card->setObjectName(key);
    card->setProperty("selected", selected);
    card->setMinimumSize(kTipCardMin);
    // Label and worth are separate child texts, so the card itself needs one name that holds both.
    card->setAccessibleName(second.isEmpty() ? label : label + u", "_s + second);
    if (enabled) card->setCursor(Qt::PointingHandCursor);
    card->setEnabled(enabled);
    return card;
}

}  // namespace

TipSection::TipSection(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"tip-section"_s);
    // rebuild_ casts this layout to QVBoxLayout, so it must stay a vertical column and exist
    // before the first setValues.
    setLayout(col(Space::s, {}));
}

void TipSection::setValues(const AppLocalizations &l10n, const TipSectionValues &values) {
    // built_ lets the first call through even when its values equal a default TipSectionValues.
    // The language is compared on its own because the texts come from l10n and not from the
    // values.
    if (built_ && values_ == values && language_ == l10n.localeName()) return;
    values_ = values;
    language_ = l10n.localeName();
    built_ = true;
    rebuild_(l10n);
}

void TipSection::rebuild_(const AppLocalizations &l10n) {
    auto *v = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = v->takeAt(0)) {
        // deleteLater rather than delete: a tap on one of these cards can lead through onChoice
        // and the page back to this loop while that card's handler is still running. The layout
        // item belongs to the caller after takeAt, so it is deleted here.
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    const TipSectionValues &s = values_;
    const std::int64_t tip = s.choice.amountOn(s.baseMinor);

    QWidget *trailing = nullptr;
    if (tip >= 1) {
        auto *amount =
            new AppText(u"+"_s + formatMoney(tip, s.currency), PosType::money(TypeSize::label, 700), &AppColors::money);
        amount->setObjectName(u"tip-amount"_s);
        trailing = amount;
    }
    v->addWidget(new SectionLabel(l10n.tr(texts::tip), trailing));

    // The choices wrap onto a further row where the column is too narrow for all of them.
    auto *row = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
    row->setObjectName(u"tip-buttons"_s);
    // A fixed amount counts from one minor unit up. With an amount of 0 and no percentage, "no
    // tip" is the selected card.
    const bool fixed = s.choice.amountMinor && *s.choice.amountMinor >= 1;
    auto choose = [this](TipChoice c) {
        if (onChoice) onChoice(c);
    };
    row->add(tipButton(u"tip-none"_s, {}, l10n.tr(texts::noTip), {}, !s.choice.bp && !fixed, s.enabled,
                       [choose] { choose(TipChoice{}); }));
    for (std::int64_t bp : s.presetsBp) {
        // Basis points of the base in whole minor units, halves rounded up; doubling both sides
        // keeps the half an integer. A base of 3335 at 1000 bp gives (6670000 + 10000) / 20000 =
        // 334, while 3334 gives 333.
        const std::int64_t worth = (s.baseMinor * bp * 2 + 10000) / 20000;
        // The tap reports the rate and not the worth shown, so the tip is worked out again
        // whenever the base changes.
        row->add(tipButton(u"tip-%1"_s.arg(bp), {}, formatBp(bp) + u" %"_s, formatMoney(worth, s.currency),
                           s.choice.bp == bp, s.enabled, [choose, bp] { choose(TipChoice{.bp = bp}); }));
    }
    // The keypad starts from the present fixed amount without grouping commas, so 1,500 opens as
    // 1500. This text and the two below are copied into the tap handler because l10n is borrowed
    // for this call alone.
    const QString prefill = fixed ? formatAmount(*s.choice.amountMinor).remove(QLatin1Char(',')) : QString();
    const QString padTitle = l10n.tr(texts::tip);
    const QString refused = l10n.tr(texts::amountUnclean);
    row->add(tipButton(u"tip-other"_s, u"dialpad"_s, l10n.tr(texts::otherAmount),
                       fixed ? formatMoney(*s.choice.amountMinor, s.currency) : QString(), fixed, s.enabled,
                       [this, prefill, padTitle, refused, choose] {
                           QCoro::Task<std::optional<QString>> sheet = showAmountPadSheet(
                               this, context_, AmountPadRequest{.initialText = prefill, .title = padTitle});
                           afterSheet(this, std::move(sheet),
                                      [this, choose, refused](const std::optional<QString> &typed) {
                                          // No text at all means the sheet gave no answer, so the
                                          // choice stays. A text read as `missing` is different:
                                          // it passes the check below and clears the tip.
                                          if (!typed) return;
                                          const AmountReading reading = readMoney(*typed);
                                          // Not one clean amount: the tip stays as it was, and the cashier is told.
                                          if (reading.problem && *reading.problem != AmountProblem::missing) {
                                              AppToast::of(this).error(refused);
                                              return;
                                          }
                                          const auto minor = reading.value;
                                          // Without an amount of at least one minor unit the
                                          // choice becomes empty, so typing 0 selects "no tip"
                                          // instead of a fixed tip of nothing.
                                          choose(minor && *minor >= 1 ? TipChoice{.amountMinor = *minor} : TipChoice{});
                                      });
                       }));
    v->addWidget(row);

    // With no tip there is nothing to hand out, so the recipient part is left off. An empty staff
    // list adds nothing either.
    if (tip <= 0) return;
    if (s.staff.size() > 1) {
        v->addWidget(new AppText(l10n.tr(texts::forWhom), PosType::text(TypeSize::caption, 600), &AppColors::muted));
        auto *pills = new PosPillRow<QString>;
        pills->setObjectName(u"tip-recipient"_s);
        // The empty id stands for the split among all: an unset recipientId becomes it in
        // setValue, and onChanged turns it back into nullopt. A professional's id must therefore
        // not be empty.
        std::vector<PosPill<QString>> items{{QString(), l10n.tr(texts::splitAmongAll), u"call_split"_s}};
        for (const auto &p : s.staff) items.push_back({p.id, p.name});
        pills->setPills(std::move(items));
        pills->setValue(s.recipientId.value_or(QString()));
        pills->onChanged = [this](const QString &id) {
            if (onRecipient) onRecipient(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        };
        v->addWidget(pills);
        // A chosen recipient gets the whole tip, so the line of shares belongs to the split alone.
        if (!s.recipientId) {
            auto *shares = new AppText(tipSharesLine(tip, s.staff, s.currency), PosType::text(TypeSize::small, 500),
                                       &AppColors::muted);
            shares->setObjectName(u"tip-shares"_s);
            shares->setMaxLines(3);
            v->addWidget(shares);
        }
    } else if (s.staff.size() == 1) {
        // Uses the same object name as the line of shares; the two branches exclude each other, so
        // one build adds at most one of them.
        auto *full = new AppText(l10n.tr(texts::goesInFull).arg(s.staff.front().name),
                                 PosType::text(TypeSize::small, 500), &AppColors::muted);
        full->setObjectName(u"tip-shares"_s);
        v->addWidget(full);
    }
}

}  // namespace ovra
