/*
 * Paints one customer of the list straight onto a QPainter, using only what the arguments hold.
 * The initials disc goes at the left and the money column at the right, and the name, meta line
 * and pills are centred vertically between them. customerRowPills decides which pills an account
 * gets and in which order, and the painter relies on that order when it picks the pill colours.
 */
#include "features/customers/customer_row_paint.h"

#include "core/money/money.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/initials.h"
#include "features/customers/customers_rules.h"
#include "features/customers/customers_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/text_paint.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ovra {

namespace texts = customers_texts;

namespace {
constexpr double kRowDisc = 44;        // the initials disc
constexpr double kRowTrailing = 150;   // the amount column: fits "RD$100,000.00"
constexpr double kRowBarHeight = 6;    // the usage bar under a balance
constexpr double kRowPillHeight = 20;  // a state pill under the meta line
}  // namespace

// Gives nothing for a customer without credit, so code that gets a pill may read row.credit.
// Overdue goes in before blocked, and paintCustomerRow counts on that order.
QStringList customerRowPills(const AppLocalizations &l10n, const CustomerRow &row) {
    QStringList pills;
    if (!row.credit) return pills;
    // The overdue amount decides, not the days; a negative day count is shown as 0.
    if (row.credit->overdueMinor > 0)
        pills << l10n.tr(texts::overduePill).arg(std::max<std::int64_t>(row.credit->oldestOverdueDays, 0));
    if (row.credit->blocked) pills << l10n.tr(texts::blockedPill);
    return pills;
}

void paintCustomerRow(QPainter &p, const CustomerRow &row, const QRectF &box, const ItemState &state,
                      const AppLocalizations &l10n, const QString &currency, const QDateTime &now) {
    // Paired with the restore at the end, so that the antialiasing, pen and brush set here do not
    // leak into the next row.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintItemFeedback(p, box.adjusted(0, Space::xxs, 0, -Space::xxs), 12, state);
    const QRectF inner = box.adjusted(Space::m, 0, -Space::m, 0);

    // The disc with the initials.
    const QRectF disc(inner.left(), box.center().y() - kRowDisc / 2, kRowDisc, kRowDisc);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::sunken());
    p.drawEllipse(disc);
    paintText(p, disc, initialsOf(row.name), PosType::title(TypeSize::label, 700), AppColors::ink(),
              {.alignment = Qt::AlignCenter});

    // The trailing column.
    const double trailingLeft = inner.right() - kRowTrailing;
    const TextStyle moneyStyle = PosType::money(TypeSize::body, 700);
    // A credit account paid down to 0 falls through to the amount spent, like a customer without
    // an account.
    if (row.credit && row.credit->balanceMinor > 0) {
        const QRectF amount(trailingLeft, box.center().y() - 18, kRowTrailing, 22);
        paintText(p, amount, formatMoney(row.credit->balanceMinor, currency), moneyStyle, AppColors::money(),
                  {.fit = TextFit::shrink, .alignment = Qt::AlignRight | Qt::AlignVCenter});
        const double barWidth = kRowTrailing * 0.6;
        const QRectF track(inner.right() - barWidth, amount.bottom() + Space::xs, barWidth, kRowBarHeight);
        p.setBrush(AppColors::line());
        p.drawRoundedRect(track, kRowBarHeight / 2, kRowBarHeight / 2);
        // The share of the limit in use, held between 0 and 1 so that the fill stays inside its
        // track. A balance of 45,000 on a limit of 50,000 gives 0.9: the warning colour and 81 of
        // the track's 90 units. A limit of 0 or less cannot be divided by and counts as full, in
        // the danger colour.
        const double ratio =
            row.credit->limitMinor > 0
                ? std::clamp(double(row.credit->balanceMinor) / double(row.credit->limitMinor), 0.0, 1.0)
                : 1.0;
        const QColor fill = ratio >= 1.0   ? AppColors::danger()
                            : ratio >= 0.8 ? AppColors::warning()
                                           : AppColors::accent();
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * ratio, track.height())), kRowBarHeight / 2,
                          kRowBarHeight / 2);
    } else if (row.stats.spentMinor > 0) {
        const QRectF amount(trailingLeft, box.center().y() - 20, kRowTrailing, 22);
        paintText(p, amount, compactMoney(row.stats.spentMinor, currency), moneyStyle, AppColors::ink(),
                  {.fit = TextFit::shrink, .alignment = Qt::AlignRight | Qt::AlignVCenter});
        paintText(p, QRectF(trailingLeft, amount.bottom(), kRowTrailing, 18), l10n.tr(texts::spentCaption),
                  PosType::text(TypeSize::small, 500), AppColors::muted(),
                  {.alignment = Qt::AlignRight | Qt::AlignVCenter});
    }

    // The name, the meta line and the pills.
    const double textLeft = disc.right() + Space::m;
    // Held at 0, because a narrow box would otherwise give the name and meta line a negative
    // width.
    const double columnWidth = std::max(0.0, trailingLeft - Space::m - textLeft);
    const QStringList pills = customerRowPills(l10n, row);
    const TextStyle nameStyle = PosType::text(TypeSize::item, 600);
    const TextStyle metaStyle = PosType::text(TypeSize::label, 400);
    const double nameHeight = lineHeight(nameStyle);
    const double metaHeight = lineHeight(metaStyle);
    // The pills add their height only when there are some, so the text is centred on the row
    // either way.
    const double block = nameHeight + metaHeight + (pills.isEmpty() ? 0 : Space::xs + kRowPillHeight);
    double y = box.center().y() - block / 2;
    paintText(p, QRectF(textLeft, y, columnWidth, nameHeight), row.name, nameStyle, AppColors::ink());
    y += nameHeight;
    paintText(p, QRectF(textLeft, y, columnWidth, metaHeight), customerMeta(l10n, row, now), metaStyle,
              AppColors::muted());
    y += metaHeight + Space::xs;
    double x = textLeft;
    const TextStyle pillStyle = PosType::caps();
    for (qsizetype i = 0; i < pills.size(); ++i) {
        const QString label = pills[i].toUpper();
        const double w = textWidth(label, pillStyle) + 2 * Space::s;
        const QRectF shape(x, y, w, kRowPillHeight);
        // Late first (warning), then blocked (danger).
        const bool late = i == 0 && row.credit->overdueMinor > 0;
        // A lone blocked pill also has index 0, which is why the overdue amount is tested too.
        // row.credit is set whenever this loop runs, because customerRowPills returns nothing
        // without it.
        const QColor tint = late ? AppColors::warning() : AppColors::danger();
        QColor soft = tint;
        soft.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawRoundedRect(shape, kRowPillHeight / 2, kRowPillHeight / 2);
        paintText(p, shape, label, pillStyle, tint, {.alignment = Qt::AlignCenter});
        x += w + Space::xs;
    }
    p.restore();
}

}  // namespace ovra
