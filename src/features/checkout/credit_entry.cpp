/*
 * Turns the state of a customer's credit account into a panel for selling on credit. The data goes
 * one way: creditAccountStateOf folds the loaded value and the cached row into one state,
 * creditEntryContent decides from it what to say, and CreditEntry::setValues puts that content
 * into widgets built once in the constructor. The decisions sit in the two free functions, which
 * touch no widget. The initials disc and the usage bar paint themselves from the last name and row
 * they were given.
 */
#include "features/checkout/credit_entry.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/initials.h"
#include "features/checkout/checkout_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/text_paint.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"

#include <QBoxLayout>
#include <QPainter>

#include <cmath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = checkout_texts;

// Folds loading, value and failure into one state. They are not exclusive: a failed load may still
// carry a row, from the earlier value or from the cache, and the panel then shows the account
// instead of the error.
CreditAccountState creditAccountStateOf(const AsyncValue<std::optional<CreditAccount>> &value,
                                        const std::optional<CreditAccountRow> &cachedRow) {
    CreditAccountState s;
    s.loading = value.isLoading();
    // Two levels of emptiness: no value at all, or a value saying that the customer has no
    // account. Both leave the row empty; the loading and error fields tell them apart.
    if (value.value() && *value.value()) s.row = (*value.value())->row;
    if (value.hasError()) {
        s.error = value.error();
        // Any other failure is shown as a server error: only the client's "OFFLINE" counts as offline.
        const auto *api = failureAs<ApiException>(s.error);
        s.offline = api && api->isOffline();
        // The cached row only stands in after a failure. When the load succeeds and finds no
        // account, an old cached row must not bring one back.
        if (!s.row) s.row = cachedRow;
    }
    return s;
}

// Picks one body by the order of the tests: loading, an account that will open offline, an account
// or its absence, then the two failures without a row. Each test relies on the earlier ones having
// returned, so moving one changes what is shown.
CreditEntryContent creditEntryContent(const CreditEntryData &data, const AppLocalizations &l10n) {
    CreditEntryContent c;
    if (data.customer) {
        c.name = data.customer->name;
        // A phone of spaces only counts as none; otherwise it is kept as stored, not trimmed.
        if (data.customer->phone && !data.customer->phone->trimmed().isEmpty()) c.phone = data.customer->phone;
    }
    const CreditAccountState &state = data.accountState;
    const CreditCheck check = data.assessment.check;
    // Loading wins even when a row is already known, so the skeleton replaces the account during a
    // reload.
    if (state.loading) {
        c.body = CreditEntryBody::loading;
        return c;
    }
    // Has to come before the failure branches: offline with no row, the panel would otherwise say
    // that no account can be opened.
    if (check == CreditCheck::offlineOpensAccount) {
        c.body = CreditEntryBody::willOpenOffline;
        c.notice = CreditNotice{u"cloud_off"_s, CreditNoticeTone::warning, l10n.tr(texts::creditWillOpenOffline)};
        return c;
    }
    // A known row outranks an error. With neither row nor error, the load did succeed and the
    // customer simply has no account.
    if (!state.error || state.row) {
        if (!state.row) {
            c.body = CreditEntryBody::noAccount;
            c.noAccountTitle = l10n.tr(texts::creditNoAccount).arg(c.name);
            c.noAccountMessage = l10n.tr(texts::creditOpenOne);
            c.openButton = true;
            return c;
        }
        c.body = CreditEntryBody::account;
        // Both amounts go into one arg() call, which replaces the placeholders in a single pass,
        // so nothing inside the first amount can be taken for a placeholder.
        c.availableLine = l10n.tr(texts::creditAvailableLine)
                              .arg(formatMoney(state.row->availableMinor, data.currencyCode),
                                   formatMoney(state.row->balanceMinor, data.currencyCode));
        c.barRow = state.row;
        if (data.partial) c.partialText = l10n.tr(texts::creditRestOnAccount);
        // Going over the limit and overdue debts can still be authorized, so they warn; a blocked
        // account and going over the limit offline use the error tone.
        switch (check) {
            case CreditCheck::exceeds:
                c.notice = CreditNotice{
                    u"warning"_s, CreditNoticeTone::warning,
                    l10n.tr(texts::creditExceeds).arg(formatMoney(data.assessment.excessMinor, data.currencyCode))};
                break;
            case CreditCheck::overdueNeedsApproval:
                c.notice = CreditNotice{u"schedule"_s, CreditNoticeTone::warning, l10n.tr(texts::creditOverdue)};
                break;
            case CreditCheck::blocked:
                c.notice = CreditNotice{u"lock"_s, CreditNoticeTone::error, l10n.tr(texts::creditBlocked)};
                break;
            case CreditCheck::offlineOverLimit:
                c.notice = CreditNotice{u"wifi_off"_s, CreditNoticeTone::error, l10n.tr(texts::creditOfflineOverLimit)};
                break;
            // These add no notice over an account. They are listed instead of covered by a
            // default, so the compiler can point here when the enum gains a value.
            case CreditCheck::ok:
            case CreditCheck::noAccount:
            case CreditCheck::offlineNoAccount:
            case CreditCheck::offlineOpensAccount:
                break;
        }
        return c;
    }
    // From here on there is an error and no row to fall back on.
    if (state.offline) {
        c.body = CreditEntryBody::offlineNoAccount;
        c.notice = CreditNotice{u"wifi_off"_s, CreditNoticeTone::warning, l10n.tr(texts::creditOfflineNoAccount)};
        return c;
    }
    // The only body that offers a retry; the offline one above explains itself without it.
    c.body = CreditEntryBody::error;
    c.notice = CreditNotice{u"wifi_off"_s, CreditNoticeTone::warning, describeError(state.error, l10n)};
    c.retryButton = true;
    return c;
}

// ---- Small credit views ----

CreditInitials::CreditInitials(double size, QWidget *parent) : QWidget(parent), size_(size) {
    // Rounded up so that a fractional size is not cut off: 43.5 gives a widget of 44 pixels, while
    // the disc is still drawn 43.5 wide.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setObjectName(u"credit-initials"_s);
}

void CreditInitials::setName(const QString &name) {
    if (name == name_) return;
    name_ = name;
    // Read after `name_` is stored, because initials() works from the field.
    setAccessibleName(initials());
    update();
}

QString CreditInitials::initials() const {
    return initialsOf(name_);
}

QSize CreditInitials::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void CreditInitials::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::sunken());
    p.drawEllipse(QRectF(0, 0, size_, size_));
    // The letters scale with the disc: at 44 the type size is 15.84. The text box is one line high
    // and centred by hand, so a line of 20 starts at 12.
    const TextStyle style = PosType::title(size_ * 0.36, 700);
    const double h = lineHeight(style);
    paintText(p, QRectF(0, (size_ - h) / 2, size_, h), initials(), style, AppColors::ink(),
              TextLayoutOptions{.maxLines = 1, .alignment = Qt::AlignHCenter});
}

namespace {
QColor usageColor(CreditUsageTone tone) {
    switch (tone) {
        case CreditUsageTone::ok:
            return AppColors::success();
        case CreditUsageTone::warn:
            return AppColors::warning();
        case CreditUsageTone::danger:
            return AppColors::danger();
    }
    // Reached only by a value outside the enum; the switch covers the named tones.
    return AppColors::success();
}
}  // namespace

CreditUsageBar::CreditUsageBar(double height, QWidget *parent) : QWidget(parent), height_(height) {
    setFixedHeight(static_cast<int>(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(u"credit-usage-bar"_s);
    setAccessibleName(u"0 %"_s);
}

// The share of the limit in use, not capped: 2500 of 10000 gives 0.25 and 15000 of 10000 gives
// 1.5. Without a positive limit there is nothing to divide by, so any debt counts as full and no
// debt as empty.
double CreditUsageBar::ratioOf(const CreditAccountRow &row) {
    if (row.limitMinor > 0) return static_cast<double>(row.balanceMinor) / static_cast<double>(row.limitMinor);
    return row.balanceMinor > 0 ? 1.0 : 0.0;
}

void CreditUsageBar::setRow(const CreditAccountRow &row) {
    row_ = row;
    // Spoken uncapped, unlike the drawing: at a ratio of 1.5 the accessible name says 150 % while
    // the bar is just full.
    setAccessibleName(QString::number(std::llround(ratioOf(row) * 100)) + u" %"_s);
    update();
}

QColor CreditUsageBar::fillColor() const {
    // The tone comes from usageTone on the row, not from the ratio that sets the length.
    return usageColor(usageTone(row_));
}

void CreditUsageBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(0, 0, width(), height_);
    // A radius of the full height would round past the middle: the painter caps it at half.
    const double radius = height_ / 2;
    p.setBrush(AppColors::line());
    p.drawRoundedRect(track, radius, radius);
    // Keeps the fill inside the track: debts above the limit stop at full width, and a negative
    // balance draws no fill.
    const double fraction = std::clamp(ratioOf(row_), 0.0, 1.0);
    if (fraction <= 0) return;
    p.setBrush(fillColor());
    // The fill is at least as wide as it is high, so its rounded ends keep their shape: 1% of a
    // 200 pixel bar would be 2 pixels, and is drawn as 8 when the bar is 8 high.
    p.drawRoundedRect(QRectF(0, 0, std::max(height_, width() * fraction), height_), radius, radius);
}

// ---- The panel ----

namespace {

constexpr double kCreditInitials = 44;   // the customer's initials disc
constexpr int kCreditSkeletonLine = 14;  // a skeleton line as high as a text line
constexpr int kCreditBarHeight = 8;      // the usage bar's thickness
constexpr int kCreditNoticeIcon = 22;
constexpr double kCreditCardRadius = 14;  // the kit card's corner

// A tinted rounded box with the tone's icon and a semibold text.
class NoticeBox final : public QWidget {
public:
    NoticeBox(AppIcon *icon, AppText *text) {
        setLayout(row(Space::s, {aligned(icon, Qt::AlignTop), grow(text)}, {.margins = Space::hv(Space::m, Space::s)}));
    }
    // Changes the background only; setValues colours the icon separately, so both must be given
    // the same tone.
    void setTone(CreditNoticeTone tone) {
        tone_ = tone;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tone_ == CreditNoticeTone::error ? AppColors::dangerSoft() : AppColors::warningSoft());
        p.drawRoundedRect(QRectF(rect()), kCreditCardRadius, kCreditCardRadius);
    }

private:
    CreditNoticeTone tone_ = CreditNoticeTone::warning;
};

// The secondary button in the accent's soft tone, at the regular height and as wide as its label.
constexpr ButtonStyle kCreditTonalButton = kSecondaryButton.withFill(&AppColors::accentSoft, &AppColors::accent)
                                               .withHeight(ButtonHeight::regular)
                                               .withExpand(false);

// Makes a label without text, which setValues fills in later. The name and the phone then narrow
// the line limit to one.
AppText *textOf(const TextStyle &style, ColorRole role, const QString &key = {}) {
    auto *t = new AppText;
    t->setStyle(style, role);
    t->setMaxLines(0);
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

}  // namespace

// Builds all the body parts at once, so later updates only change texts and visibility. Nothing is
// hidden here: setValues has to run before the panel is shown, or the parts would appear together.
CreditEntry::CreditEntry(QWidget *parent) : QWidget(parent) {
    setObjectName(u"charge-credit"_s);

    initials_ = new CreditInitials(kCreditInitials);
    name_ = textOf(PosType::text(TypeSize::item, 700), &AppColors::ink, u"charge-credit-name"_s);
    name_->setMaxLines(1);
    phone_ = textOf(PosType::text(TypeSize::small, 500), &AppColors::muted, u"charge-credit-phone"_s);
    phone_->setMaxLines(1);
    auto *header =
        rowWidget(Space::m, {initials_, LayoutItem(colWidget(Space::xxs, {name_, phone_}), 1, Qt::AlignVCenter)});

    // Each body part keeps the same gap from the header, and the notice from what precedes it, hidden or not.
    const QMargins bodyGap(Space::none, Space::m, Space::none, Space::none);
    placeholder_ = new Skeleton(std::nullopt, kCreditSkeletonLine, kCreditSkeletonLine / 2.0);
    placeholder_->setObjectName(u"credit-loading"_s);
    loading_ = colWidget(Space::none, {placeholder_}, {.margins = bodyGap});

    noAccountTitle_ = textOf(PosType::text(TypeSize::body, 700), &AppColors::ink, u"credit-no-account"_s);
    noAccountMessage_ = textOf(PosType::text(TypeSize::caption, 500), &AppColors::muted);
    openButton_ = new AppButton(u"menu_book"_s, QString(), kCreditTonalButton);
    openButton_->setObjectName(u"credit-open-account"_s);
    // The callback is looked up at the click, so it may be set or replaced after construction, and
    // a missing one does nothing.
    connect(openButton_, &QAbstractButton::clicked, this, [this] {
        if (onOpenAccount) onOpenAccount();
    });
    noAccount_ =
        colWidget(Space::xs, {noAccountTitle_, noAccountMessage_, gap(Space::xs), aligned(openButton_, Qt::AlignLeft)},
                  {.margins = bodyGap});

    availableLine_ = textOf(PosType::text(TypeSize::label, 600), &AppColors::ink, u"credit-available-line"_s);
    bar_ = new CreditUsageBar(kCreditBarHeight);
    partial_ = textOf(PosType::text(TypeSize::caption, 500), &AppColors::muted, u"credit-partial"_s);
    account_ = colWidget(Space::s, {availableLine_, bar_, partial_}, {.margins = bodyGap});

    noticeIcon_ = new AppIcon(u"warning"_s, kCreditNoticeIcon, &AppColors::warning);
    noticeText_ = textOf(PosType::text(TypeSize::caption, 600), &AppColors::ink, u"credit-notice"_s);
    noticeBox_ = new NoticeBox(noticeIcon_, noticeText_);
    notice_ = colWidget(Space::none, {noticeBox_}, {.margins = bodyGap});
    retry_ = new AppButton(QString(), kTextButton);
    retry_->setObjectName(u"credit-retry"_s);
    connect(retry_, &QAbstractButton::clicked, this, [this] {
        if (onRetry) onRetry();
    });

    auto *inner =
        colWidget(Space::none, {header, loading_, noAccount_, account_, notice_, aligned(retry_, Qt::AlignLeft)});
    auto *card = new AppCard(
        inner, Space::all(Space::l),
        AppCardOptions{.radius = kCreditCardRadius, .color = &AppColors::paper, .borderColor = &AppColors::line});
    setLayout(col(Space::none, {card}));
}

// Works out the new content and touches the widgets only if it differs from what is shown, so it
// can be called again with unchanged data at little cost.
void CreditEntry::setValues(const AppLocalizations &l10n, const CreditEntryData &data) {
    CreditEntryContent c = creditEntryContent(data, l10n);
    // Done before the early return because `onOpenAccount` is not part of the compared content: a
    // callback set or removed since the last call must still show or hide the button.
    openButton_->setVisible(c.openButton && onOpenAccount);
    // `shown_` lets the first call through even if its content equals the default one, since the
    // widgets have not been set up yet.
    if (shown_ && c == content_) return;
    shown_ = true;
    content_ = std::move(c);

    initials_->setName(content_.name);
    name_->setText(content_.name);
    phone_->setVisible(content_.phone.has_value());
    phone_->setText(content_.phone.value_or(QString()));

    // At most one of the three body parts is visible. For willOpenOffline, offlineNoAccount and
    // error none is, and the notice stands alone under the header.
    loading_->setVisible(content_.body == CreditEntryBody::loading);
    noAccount_->setVisible(content_.body == CreditEntryBody::noAccount);
    noAccountTitle_->setText(content_.noAccountTitle);
    noAccountMessage_->setText(content_.noAccountMessage);
    openButton_->setText(l10n.tr(texts::creditOpenAccount));
    openButton_->setVisible(content_.openButton && onOpenAccount);

    account_->setVisible(content_.body == CreditEntryBody::account);
    availableLine_->setText(content_.availableLine);
    // Without a row the bar keeps its previous one, unseen, because the account part around it is
    // hidden.
    if (content_.barRow) bar_->setRow(*content_.barRow);
    partial_->setVisible(!content_.partialText.isEmpty());
    partial_->setText(content_.partialText);

    notice_->setVisible(content_.notice.has_value());
    if (content_.notice) {
        const bool error = content_.notice->tone == CreditNoticeTone::error;
        // The field holds the box as a plain widget because its type is private to this file; the
        // constructor always puts a NoticeBox there, which is what the cast relies on.
        static_cast<NoticeBox *>(noticeBox_)->setTone(content_.notice->tone);
        noticeIcon_->setName(content_.notice->icon);
        noticeIcon_->setColor(error ? ColorRole(&AppColors::danger) : ColorRole(&AppColors::warning));
        noticeText_->setText(content_.notice->text);
    }
    retry_->setVisible(content_.retryButton);
    retry_->setText(l10n.tr(texts::tryAgain));
}

}  // namespace ovra
