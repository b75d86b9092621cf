/*
 * Shows the register as closed, with a way to open it, or as a column of cards about the open
 * shift. Both widgets are made once in the constructor, and a ScreenWatcher calls render_ for the
 * shift, its summary and the session context. render_ picks the widget to show and packs what the
 * cards depend on into a Shown value; only when that differs from the last one does build_ replace
 * the whole content. The card builders read currency, rights and names from shown_, so it must be
 * set before they run. Button handlers run later and so work on copies or read the providers
 * afresh.
 */
#include "features/shift/shift_page.h"

#include "core/api/api_error.h"
#include "core/hardware/printer/printer_service.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/shift_summary.h"
#include "core/theme/type_scale.h"
#include "features/shift/shift_rules.h"
#include "features/shift/shift_sheets.h"
#include "features/shift/shift_texts.h"
#include "features/shift/shift_views.h"
#include "features/shift/transfers_block.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

#include <memory>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = shift_texts;

namespace {

constexpr int kShiftColumn = 760;

// Builds one line of the totals card: icon, label with an optional second line, and the amount at
// the right. A missing amount means the figure is not there yet and draws a Skeleton in its place,
// while a missing sub only leaves its line out. The object names of the sub line and the amount
// derive from key, for example "shift-stat-sales-amount".
QWidget *statRow(const QString &icon, const QString &label, const std::optional<QString> &sub,
                 const std::optional<QString> &amount, const QString &key) {
    auto *row = new QWidget;
    row->setObjectName(key);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Space::m);
    h->addWidget(new IconBox(icon, 40));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(Space::xxs);
    lines->addWidget(new AppText(label, PosType::text(TypeSize::label, 600), &AppColors::ink));
    if (sub) {
        auto *s = new AppText(*sub, PosType::text(TypeSize::small, 500), &AppColors::muted);
        s->setObjectName(key + u"-sub"_s);
        lines->addWidget(s);
    }
    // The stretch of 1 gives the text lines all spare width, which keeps the amounts of the rows
    // aligned at the right edge.
    h->addLayout(lines, 1);
    if (amount) {
        auto *value = new AppText(*amount, PosType::money(TypeSize::section, 800), &AppColors::ink);
        value->setObjectName(key + u"-amount"_s);
        h->addWidget(value);
    } else {
        h->addWidget(new Skeleton(96, 22, 6));
    }
    return row;
}

}  // namespace

// Creates both states side by side in one layout; render_ later shows exactly one of them. Only
// the fixed frame is built here, since the cards need a shift.
ShiftPage::ShiftPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"shift-page"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    openRegister_ = new AppButton(u"lock_open"_s, QString(), kFilledButton);
    openRegister_->setObjectName(u"shift-open-register"_s);
    openRegister_->setExpand(false);
    connect(openRegister_, &QAbstractButton::clicked, this, [this] { context_.nav().go(u"/shift/open"_s); });
    // Title, message and button text stay empty here because render_ sets them on each run, in the
    // language that is current then.
    closed_ = new EmptyState(u"point_of_sale"_s, QString(), QString(), openRegister_);
    closed_->setObjectName(u"shift-closed"_s);
    layout->addWidget(closed_);

    open_ = new QWidget;
    open_->setObjectName(u"shift-open"_s);
    body_ = scrolledColumn(open_, kShiftColumn, Space::hv(Space::xxl, Space::x3));
    // This stretch stays the last item of the column: build_ inserts the content at index 0, above
    // it, so short content sits at the top instead of spreading over the height.
    body_->addStretch(1);
    layout->addWidget(open_);

    // The watcher comes last because render_ uses closed_, open_ and openRegister_ without a null
    // check, and build_ does the same with body_. A provider that render_ starts to read should be
    // watched here too, or its changes will not reach the page by themselves.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(shiftProvider);
    screen_->watch(shiftSummaryProvider);
    screen_->watch(posContextProvider);
    screen_->start();
}

// Brings the page in line with the providers. The closed state is cheap and gets its texts on
// every run; the open state is rebuilt only when the new Shown differs from shown_.
void ShiftPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const std::optional<Shift> shift = context_.read(shiftProvider);
    closed_->setVisible(!shift);
    open_->setVisible(shift.has_value());
    closed_->titleText()->setText(l10n.tr(texts::closedTitle));
    closed_->messageText()->setText(l10n.tr(texts::closedMessage));
    openRegister_->setText(l10n.tr(texts::openRegister));
    if (!shift) {
        // Forgetting what was shown makes the next open shift differ from shown_ in any case, so
        // it is built afresh. The old content_ stays in place until then, hidden along with open_.
        shown_.reset();
        return;
    }
    const AsyncValue<ShiftSummary> summary = context_.read(shiftSummaryProvider);
    const PosContextValue pos = context_.read(posContextProvider);
    // Two levels of optional are flattened here: the outer one is empty while the context has no
    // value, the inner one when the value holds no context. Either way ctx is empty, credit counts
    // as disabled and the staff name is blank.
    const std::optional<PosContext> ctx = pos.value() ? *pos.value() : std::nullopt;
    // Everything the cards draw from the providers has to be a field here. A value that build_
    // uses but Shown lacks would stay outdated on the screen until some other field changes. The
    // language is included because the cards' texts are set only when they are built.
    Shown now{.shift = shift,
              .summary = summary.value(),
              .loading = !summary.hasValue() && !summary.hasError(),
              .failed = summary.hasError(),
              .cash = canDo(pos, QString::fromLatin1(perm::kCashManage)),
              .creditEnabled = ctx && ctx->bootstrap.settings.creditEnabled,
              .currency = currencyOf(pos),
              .staffName = ctx ? ctx->employeeName : QString(),
              .language = l10n.localeName()};
    if (shown_ == now) return;
    // Has to be stored before build_, whose helpers dereference shown_ for the currency, the cash
    // right and the staff name.
    shown_ = now;
    build_(*shift, summary);
}

// Replaces the whole content with new widgets rather than updating the old ones, so focus or any
// other state held inside the cards does not survive a change. Call it only from render_, after
// shown_ is set.
void ShiftPage::build_(const Shift &shift, const AsyncValue<ShiftSummary> &summary) {
    const AppLocalizations &l10n = context_.texts();
    // The old content is deleted from the event loop, not at once: a rebuild may be set off while
    // a handler of one of its own buttons is still running, and deleting that button directly
    // would pull it away under its signal.
    if (content_) content_->deleteLater();
    content_ = new QWidget;
    auto *v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::l);
    auto *title = new AppText(l10n.tr(texts::shiftTitle), PosType::title(TypeSize::total, 800), &AppColors::ink);
    title->setObjectName(u"shift-title"_s);
    v->addWidget(title);
    auto *subtitle = new AppText(l10n.tr(texts::shiftSubtitle), PosType::text(TypeSize::body, 400), &AppColors::muted);
    subtitle->setMaxLines(2);
    v->addWidget(subtitle);
    v->addWidget(headerCard_(shift, summary));

    const std::optional<ShiftSummary> &data = summary.value();
    // An error takes the place of the figures only when no summary is there. If the value carries
    // both, the known figures stay visible. The retry callback invalidates the provider, just as
    // F5 does.
    if (summary.hasError() && !data) {
        auto *error = new ErrorState([this] { context_.scope().invalidate(shiftSummaryProvider); },
                                     describeError(summary.error(), l10n));
        error->setObjectName(u"shift-summary-error"_s);
        error->setMinimumHeight(280);
        v->addWidget(error);
    } else {
        // Called without data too: stats_ then draws its rows with placeholders, so the card
        // already has its shape while the summary loads.
        v->addWidget(stats_(data));
        if (data) {
            // Credit that was sold or paid back in this shift stays visible even when the setting
            // is off. With creditEnabled false and a salesCount of 2, the card is still shown;
            // with no credit activity at all it is left out.
            const bool credit = shown_->creditEnabled || data->credit.salesCount > 0 || data->creditPayments.count > 0;
            if (credit) v->addWidget(credit_(*data));
            if (!data->transfers.byAccount.empty())
                v->addWidget(new TransfersBlock(l10n, data->transfers, shown_->currency));
            if (!data->byMethod.empty()) v->addWidget(methods_(*data));
        }
    }
    // The actions are added after a failed or unfinished summary as well, so the register can
    // still be worked and closed; only the X report depends on the data.
    v->addWidget(actions_(shift, data));
    body_->insertWidget(0, content_);
}

// Shows the shift's number, opening time and opener, then the expected cash in one of three ways:
// the summary's figure, the opening float if the summary failed, or a placeholder while it loads.
QWidget *ShiftPage::headerCard_(const Shift &shift, const AsyncValue<ShiftSummary> &summary) {
    const AppLocalizations &l10n = context_.texts();
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::s);
    auto *pill = new StatusPill(l10n.tr(texts::registerOpen), StatusTone::success, u"lock_open"_s);
    v->addWidget(pill, 0, Qt::AlignLeft);
    // The time is converted to the device's time zone but formatted by the app's language, not the
    // system's locale.
    const QString time = QLocale(l10n.localeName()).toString(shift.openedAt.toLocalTime().time(), QLocale::ShortFormat);
    // A shift without an opener's name shows the name of the current session's employee instead,
    // which may be blank.
    const QString name = shift.openedByName.value_or(shown_->staffName);
    // The number fills the lowest place marker, then time and name fill the next two in a single
    // pass. With separate arg calls, a time or name containing something like "%1" would have been
    // taken for a marker.
    auto *line = new AppText(l10n.tr(texts::shiftLine).arg(shift.number).arg(time, name),
                             PosType::text(TypeSize::label, 500), &AppColors::muted);
    line->setObjectName(u"shift-line"_s);
    v->addWidget(line);
    v->addSpacing(Space::s);
    v->addWidget(new AppText(l10n.tr(texts::expectedCash).toUpper(), PosType::caps(), &AppColors::muted));
    const std::optional<ShiftSummary> &data = summary.value();
    if (data || summary.hasError()) {
        const std::int64_t expected = data ? data->expectedCashMinor : shift.openingFloatMinor;
        auto *amount = new AppText(formatMoney(expected, shown_->currency), PosType::money(TypeSize::pageTitle, 800),
                                   &AppColors::money);
        amount->setObjectName(u"shift-expected"_s);
        v->addWidget(amount);
    } else {
        auto *placeholder = new Skeleton(220, 44, 10);
        placeholder->setObjectName(u"shift-expected-loading"_s);
        v->addWidget(placeholder);
    }
    return new AppCard(body, Space::all(Space::xl));
}

QWidget *ShiftPage::stats_(const std::optional<ShiftSummary> &summary) {
    const AppLocalizations &l10n = context_.texts();
    const QString &currency = shown_->currency;
    // Turns a member picker into the text for statRow: no summary gives no amount, and so a
    // placeholder. This way a figure still loading is never shown as a zero, although the sales
    // count next to it does read 0 until the summary is there.
    auto amount = [&](auto pick) -> std::optional<QString> {
        if (!summary) return std::nullopt;
        return compactMoney(pick(*summary), currency);
    };
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::m);
    v->addWidget(statRow(u"receipt_long"_s, l10n.tr(texts::sales),
                         l10n.tr(texts::salesCount, summary ? summary->salesOrders : 0),
                         amount([](const ShiftSummary &s) { return s.salesTotalMinor; }), u"shift-stat-sales"_s));
    v->addWidget(new Hairline);
    v->addWidget(statRow(u"payments"_s, l10n.tr(texts::cash), std::nullopt,
                         amount([](const ShiftSummary &s) { return s.cashSalesMinor; }), u"shift-stat-cash"_s));
    v->addWidget(new Hairline);
    v->addWidget(statRow(u"credit_card"_s, l10n.tr(texts::otherMethods), std::nullopt,
                         amount([](const ShiftSummary &s) { return s.otherMethodsMinor(); }), u"shift-stat-other"_s));
    return new AppCard(body, Space::all(Space::l));
}

// Takes a loaded summary, as build_ calls it only with data. Credit sold is in the warning color
// and credit paid back in the success color, to keep money still owed apart from money received.
QWidget *ShiftPage::credit_(const ShiftSummary &summary) {
    const AppLocalizations &l10n = context_.texts();
    const QString &currency = shown_->currency;
    auto *body = new QWidget;
    body->setObjectName(u"shift-credit"_s);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::s);
    auto *head = new QHBoxLayout;
    head->setSpacing(Space::s);
    head->addWidget(new AppIcon(u"menu_book"_s, 22, &AppColors::warning));
    head->addWidget(new AppText(l10n.tr(texts::creditTitle), PosType::text(TypeSize::body, 700), &AppColors::ink), 1);
    v->addLayout(head);
    auto *sold = new AppText(compactMoney(summary.credit.soldMinor, currency) + u" · "_s +
                                 l10n.tr(texts::salesCount, summary.credit.salesCount),
                             PosType::money(TypeSize::body, 700), &AppColors::warning);
    sold->setObjectName(u"shift-credit-sold"_s);
    v->addWidget(sold);
    auto *paid =
        new AppText(l10n.tr(texts::creditPayments).arg(compactMoney(summary.creditPayments.totalMinor, currency)),
                    PosType::money(TypeSize::body, 700), &AppColors::success);
    paid->setObjectName(u"shift-credit-paid"_s);
    v->addWidget(paid);
    auto *note = new AppText(l10n.tr(texts::creditNote), PosType::text(TypeSize::small, 500), &AppColors::muted);
    note->setMaxLines(2);
    v->addWidget(note);
    return new AppCard(body, Space::all(Space::l));
}

QWidget *ShiftPage::methods_(const ShiftSummary &summary) {
    const AppLocalizations &l10n = context_.texts();
    auto *holder = new QWidget;
    holder->setObjectName(u"shift-methods"_s);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SectionLabel(l10n.tr(texts::byMethod)));
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::l);
    // The rows keep the order of byMethod. Their object names end in the method's wire name, which
    // does not change with the language, unlike the label.
    for (const MethodTotal &m : summary.byMethod) {
        auto *row = new QWidget;
        row->setObjectName(u"shift-method-"_s + wire(m.method));
        auto *r = new QVBoxLayout(row);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(Space::s);
        auto *h = new QHBoxLayout;
        h->setSpacing(Space::s);
        h->addWidget(new AppIcon(payMethodIcon(m.method), 20, &AppColors::muted));
        h->addWidget(new AppText(payMethodLabel(m.method, l10n), PosType::text(TypeSize::label, 600), &AppColors::ink),
                     1);
        h->addWidget(new AppText(compactMoney(m.totalMinor, shown_->currency), PosType::money(TypeSize::body, 700),
                                 &AppColors::ink));
        r->addLayout(h);
        // The bar is the method's part of the sales total: 2500 of 10000 gives 0.25. Without
        // sales, or with a total below 0, the share is 0.0, which avoids a division by zero and a
        // meaningless sign.
        const double share = summary.salesTotalMinor > 0 ? double(m.totalMinor) / double(summary.salesTotalMinor) : 0.0;
        auto *bar = new ShareBar(share, 6);
        bar->setObjectName(u"shift-method-bar"_s);
        r->addWidget(bar);
        v->addWidget(row);
    }
    outer->addWidget(new AppCard(body, Space::all(Space::l)));
    return holder;
}

// Lays out the buttons by right: the X report is there for everyone, while cash in and out, the
// drawer and the close need the cash right. That right is read from shown_, so a change of it
// rebuilds the buttons.
QWidget *ShiftPage::actions_(const Shift &shift, const std::optional<ShiftSummary> &summary) {
    const AppLocalizations &l10n = context_.texts();
    const bool cash = shown_->cash;
    auto *holder = new QWidget;
    auto *v = new QVBoxLayout(holder);
    v->setContentsMargins(0, Space::s, 0, 0);
    v->setSpacing(Space::m);
    const QString currency = shown_->currency;
    if (cash) {
        auto *row = new QHBoxLayout;
        row->setSpacing(Space::m);
        for (const QString &kind : {u"in"_s, u"out"_s}) {
            const bool in = kind == u"in"_s;
            auto *button = new AppButton(in ? u"add"_s : u"remove"_s, l10n.tr(in ? texts::cashIn : texts::cashOut),
                                         kSecondaryButton);
            button->setObjectName(in ? u"shift-cash-in"_s : u"shift-cash-out"_s);
            // currency and kind are captured by copy because the click comes long after the loop's
            // list and this method's locals are gone. The sheet runs detached, so the handler
            // returns at once.
            connect(button, &QAbstractButton::clicked, this, [this, currency, kind] {
                detach(showCashMovementSheet(this, context_, currency, kind), u"Cash movement sheet"_s);
            });
            row->addWidget(button);
        }
        v->addLayout(row);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(Space::m);
    auto *report = new AppButton(u"receipt_long"_s, l10n.tr(texts::xReport), kSecondaryButton);
    report->setObjectName(u"shift-x-report"_s);
    // Disabled until a summary is there; its arrival changes Shown, and the rebuild then makes an
    // enabled button.
    report->setEnabled(summary.has_value());
    // The shift is copied into the handler, since the reference points to a local of render_ that
    // ends with that call. The summary is read again at the click instead, so the report shows the
    // latest figures, and nothing opens if there are none at that moment.
    connect(report, &QAbstractButton::clicked, this, [this, shift] {
        const AsyncValue<ShiftSummary> now = context_.read(shiftSummaryProvider);
        if (!now.value()) return;
        detach(showShiftReportSheet(this, context_, shift, *now.value()), u"X report sheet"_s);
    });
    row->addWidget(report);
    if (cash) {
        auto *drawer = new AppButton(u"inbox"_s, l10n.tr(texts::openDrawer), kSecondaryButton);
        drawer->setObjectName(u"shift-drawer"_s);
        connect(drawer, &QAbstractButton::clicked, this, [this, drawer] { openDrawer_(drawer); });
        row->addWidget(drawer);
    }
    v->addLayout(row);
    if (cash) {
        auto *close = new AppButton(u"lock"_s, l10n.tr(texts::closeRegister), kFilledButton);
        close->setObjectName(u"shift-close"_s);
        connect(close, &QAbstractButton::clicked, this, [this] { context_.nav().push(u"/shift/count"_s, {}); });
        v->addWidget(close);
    }
    return holder;
}

// Sends the drawer pulse through the printer service and reports the result as a toast. A click
// while the button is still busy is dropped, so one run does not overlap another.
void ShiftPage::openDrawer_(AppButton *button) {
    if (button->isBusy()) return;
    const auto printer = context_.read(printerServiceProvider);
    // Shared between the coroutine, which writes it, and onSuccess, which reads it after this
    // method has returned; a local variable would be gone by then.
    auto outcome = std::make_shared<PrintOutcome>(PrintOutcome::ok);
    // Finishing without an exception does not mean that the drawer opened: openDrawer also returns
    // notConfigured and failed as plain outcomes. That is why onSuccess picks the toast from the
    // outcome, with a missing printer shown as information and not as an error.
    startAction(this, [printer, outcome]() -> QCoro::Task<> { *outcome = co_await printer->openDrawer(); },
                {.busyButton = button, .onSuccess = [this, outcome] {
                     const AppLocalizations &l10n = context_.texts();
                     if (*outcome == PrintOutcome::notConfigured)
                         AppToast::of(this).info(l10n.tr(texts::drawerNoPrinter));
                     if (*outcome == PrintOutcome::failed) AppToast::of(this).error(l10n.tr(texts::drawerFailed));
                     // The drawer may sit out of sight, or stay shut with the pulse sent: say what was done.
                     if (*outcome == PrintOutcome::ok) AppToast::of(this).success(l10n.tr(texts::drawerOpened));
                 }});
}

void ShiftPage::keyPressEvent(QKeyEvent *event) {
    // F5 fetches the summary again (the touch screens' pull to refresh).
    if (event->key() == Qt::Key_F5 && open_->isVisible()) {
        // Returning without the base call leaves the key event accepted, so F5 does not travel on
        // to the parent widget. While the register is closed there is no summary to fetch, and the
        // key takes the normal way below.
        context_.scope().invalidate(shiftSummaryProvider);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Fills the background itself and asks for the paper color at each paint, so a repaint picks up
// the color valid at that time.
void ShiftPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
