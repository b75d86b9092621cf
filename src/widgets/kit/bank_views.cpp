/*
 * Paints a bank as a square tile, by picture or by monogram, and sets out a transfer's details on
 * a card of text labels. The card is first built at its full scale; on a resize the width picks a
 * scale, and a different one makes build_ throw away the child widgets and make new ones.
 * Spacings, the logo and the values' text follow that scale, while the caps labels and the painted
 * frame do not. A pointer to one of the card's children therefore lasts only until the next
 * rebuild.
 */
#include "widgets/kit/bank_views.h"
#include "widgets/kit/kit_texts.h"

#include "core/models/bank.h"
#include "core/money/money.h"
#include "core/ui_rules/bank_rules.h"
#include "widgets/kit/receipt_paper.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace ovra {

namespace {

constexpr double kLogoRadius = 0.24;
constexpr double kLogoPadding = 0.08;
constexpr double kMonogramSize = 0.36;
constexpr double kNarrowCard = 420;
constexpr double kNarrowFactor = 0.72;
constexpr double kCardRadius = 14;

AppText *text(QWidget *parent, const QString &value, const TextStyle &style, ColorRole role, const QString &key = {}) {
    auto *t = new AppText(parent);
    t->setStyle(style, role);
    t->setText(value);
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

}  // namespace

QColor BankLogo::toneOf(const std::optional<QString> &bankName) {
    // A missing name counts as an empty one. The index is used as it comes, so bankToneIndex must
    // stay within the palette.
    return AppColors::categoryPalette[static_cast<std::size_t>(bankToneIndex(bankName.value_or(QString())))];
}

BankLogo::BankLogo(const std::optional<QString> &bankName, double size, QWidget *parent)
    : QWidget(parent), bankName_(bankName), size_(size), monogram_(bankMonogram(bankName)) {
    // A fractional side is rounded up so the tile is not cut: 43.2 gives a 44 px widget, while
    // painting keeps to 43.2.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAccessibleName(bankName.value_or(QString()));
    // Logo pictures ship as resources of the app; without one the monogram tile stands in.
    if (const auto asset = bankLogoAsset(bankName)) picture_.load(QStringLiteral(":/") + *asset);
}

void BankLogo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel off each side centres the 1 px outline on whole pixels and keeps it inside the
    // widget.
    const QRectF box = QRectF(0, 0, size_, size_).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = kLogoRadius * size_;
    QPainterPath tile;
    tile.addRoundedRect(box, r, r);
    if (!picture_.isNull()) {
        p.fillPath(tile, AppColors::surfaceRaised());
        const QRectF inner =
            box.adjusted(kLogoPadding * size_, kLogoPadding * size_, -kLogoPadding * size_, -kLogoPadding * size_);
        // The whole picture is kept: in a 64 px tile `inner` is 52.76 px square, so a 200 x 100
        // picture comes out 52.76 x 26.38, centred.
        const QSizeF fit = QSizeF(picture_.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        // The clip is for the picture alone; left on, it would cut the outer half off the outline
        // drawn along the same path.
        p.save();
        p.setClipPath(tile);
        p.drawImage(QRectF(inner.center().x() - fit.width() / 2, inner.center().y() - fit.height() / 2, fit.width(),
                           fit.height()),
                    picture_);
        p.restore();
    } else {
        p.fillPath(tile, AppColors::categoryTint(toneOf(bankName_)));
        paintText(p, box, monogram_, PosType::title(kMonogramSize * size_), AppColors::ink(),
                  {.fit = TextFit::shrink, .alignment = Qt::AlignCenter});
    }
    p.setPen(QPen(AppColors::line(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
}

BankTransferCard::BankTransferCard(const AppLocalizations &l10n, const BankTransferInfo &info, QWidget *parent)
    : QWidget(parent), l10n_(l10n), info_(info) {
    // The translations are held by reference and read again on each rebuild, so they must outlive
    // the card.
    build_(info.scale);
}

void BankTransferCard::resizeEvent(QResizeEvent *event) {
    const double s = event->size().width() >= kNarrowCard ? info_.scale : info_.scale * kNarrowFactor;
    // The scale depends on the width alone, so a height change caused by a rebuild finds the same
    // scale and stops here.
    if (std::abs(s - effective_) > 1e-9) build_(s);
}

void BankTransferCard::build_(double s) {
    effective_ = s;
    // Direct children only: a child deletes its own children, and a list holding those too would
    // delete them twice.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // A widget refuses a second layout while it still has one. On the first build there is none,
    // and deleting null does nothing.
    delete layout();
    // Layouts take whole pixels: at scale 0.432 a margin of 32 is 13.824, rounded to 14.
    auto px = [s](double v) { return static_cast<int>(std::lround(v * s)); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(32), px(32), px(32), px(32));
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(px(18));
    head->addWidget(new BankLogo(info_.bankName, 72 * s, this), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(text(this, l10n_.tr(kit_texts::transferTo), PosType::caps(), &AppColors::muted));
    names->addSpacing(px(4));
    AppText *bank = text(this, bankDisplayName(l10n_, info_.bankName), PosType::title(34 * s), &AppColors::ink,
                         QStringLiteral("transfer-bank"));
    bank->setMaxLines(2);
    names->addWidget(bank);
    names->addWidget(text(this, bankKindLabel(l10n_, info_.kind), PosType::text(20 * s), &AppColors::muted));
    head->addLayout(names, 1);
    column->addLayout(head);

    auto divider = [&] {
        column->addSpacing(px(22));
        column->addWidget(new DashedDivider(this));
        column->addSpacing(px(22));
    };
    divider();
    column->addWidget(text(this, l10n_.tr(kit_texts::accountNumber), PosType::caps(), &AppColors::muted));
    column->addSpacing(px(6));
    AppText *number = text(this, info_.accountNumber, PosType::money(52 * s, 800), &AppColors::ink,
                           QStringLiteral("transfer-number"));
    number->setFit(TextFit::shrink);
    column->addWidget(number);
    column->addSpacing(px(22));
    column->addWidget(text(this, l10n_.tr(kit_texts::accountHolder), PosType::caps(), &AppColors::muted));
    column->addSpacing(px(6));
    AppText *holder = text(this, info_.holderName, PosType::text(26 * s, {.weight = 600, .height = 1.2}),
                           &AppColors::ink, QStringLiteral("transfer-holder"));
    holder->setMaxLines(2);
    column->addWidget(holder);
    // A missing tax ID and one made of blanks both end up empty, so the prefix is not shown alone.
    const QString taxId = info_.holderTaxId.value_or(QString()).trimmed();
    if (!taxId.isEmpty()) {
        column->addSpacing(px(4));
        column->addWidget(text(this, QStringLiteral("RNC ") + taxId, PosType::money(20 * s), &AppColors::muted,
                               QStringLiteral("transfer-tax-id")));
    }
    // Tests for presence, not value: an amount of 0 still gets its divider and line.
    if (info_.amountMinor) {
        divider();
        column->addWidget(text(this, l10n_.tr(kit_texts::amountToTransfer), PosType::caps(), &AppColors::muted));
        column->addSpacing(px(8));
        AppText *amount = text(this, formatMoney(*info_.amountMinor, info_.currency), PosType::money(80 * s, 800),
                               &AppColors::money, QStringLiteral("transfer-amount"));
        amount->setFit(TextFit::shrink);
        column->addWidget(amount);
    }
    // Widgets made under a parent that is already visible start hidden, so a rebuild has to show
    // them.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) child->show();
}

void BankTransferCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::line(), 1));
    p.setBrush(AppColors::surfaceRaised());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

}  // namespace ovra
