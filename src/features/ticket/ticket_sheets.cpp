/*
 * Builds the sheets that change the open ticket: one line's quantity, discount, price and note,
 * the discount on the whole ticket, the coupon, parking it, and the list of parked ones. A
 * DiscountSection keeps the typed discount and its approval, and calls back to the body that owns
 * it, which works out whether a supervisor is needed and renders it again. The line editor writes
 * nothing to the ticket: it closes with a LineEdit for the caller to apply. The ticket discount
 * and coupon sheets write through the ticket notifier and then dismiss themselves. The park sheet
 * yields a label, and the parking follows once it has closed.
 */
#include "features/ticket/ticket_sheets.h"

#include "core/money/money.h"
#include "core/state/parked_tickets.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/approval/approval.h"
#include "features/ticket/parked_list.h"
#include "features/ticket/ticket_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/kit/pill_row.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace ovra {

namespace {

constexpr int kDiscountModeWidth = 150;  // the percent and currency segments side by side
constexpr int kDiscountLockIcon = 22;
constexpr int kParkedIcon = 44;        // a held ticket's icon square
constexpr int kParkedCardHeight = 72;  // a held ticket's card, as its placeholder
constexpr double kParkedCardRadius = 14;
constexpr int kParkedEmptyHeight = 220;  // the empty state's icon and two lines

// The position of a value is also the index of its pill: 15 sits at index 2, so tapping pill 2
// types "15" and typing "15" selects pill 2.
const std::vector<int> kQuickPercents{5, 10, 15, 20};

// The approval sheet over `screen` as an outcome action: the approval given, or none when it was dismissed.
auto supervisorApprovalAction(QWidget *screen, const ScreenContext &context, const ApprovalContext &info) {
    // Everything is captured by value because the caller's info is a local that is gone by the
    // time the action runs. The request takes its action from the info itself, so the two can't
    // disagree.
    return [screen, context, info] {
        return requestSupervisorApproval(screen, context, ApprovalRequest{.action = info.action, .info = info});
    };
}

// May be none when there is no session. Callers pass the optional on as it is to currencyOf and
// discountRulesOf instead of unwrapping it here.
std::optional<PosContext> sessionOf(const ScreenContext &context) {
    return context.read(posContextProvider.notifier())->current();
}

AppButton *dangerTextButton(const QString &icon, const QString &label) {
    auto *button = new AppButton(icon, label, kTextButton.withForeground(&AppColors::danger).withExpand(true));
    return button;
}

// The percent-or-amount choice, the discount field, the quick percents, and the approval card or pill. The
// owner says whether the typed discount needs a supervisor (render) and asks for one (onAsk); every change of
// the value drops the approval held.
class DiscountSection final : public QWidget {
public:
    // Opens in percent mode unless the discount being edited is an amount. The constructor doesn't
    // fill the field, select a pill or hide the notices: that is left to render, which the owner
    // must call once the section is built.
    DiscountSection(ScreenContext context, const QString &currency, std::optional<Discount> initial)
        : l10n_(context.texts()),
          percent_(!initial || initial->type == DiscountType::percent),
          text_(discountFieldText(initial)) {
        const AppLocalizations &l10n = l10n_;
        mode_ = new PosSegmented<bool>;
        mode_->setObjectName(QStringLiteral("discount-mode"));
        mode_->setSegments({{true, QStringLiteral("%")}, {false, currencySymbol(currency).trimmed()}});
        mode_->setValue(percent_);
        mode_->setFixedWidth(kDiscountModeWidth);
        // The text is cleared with the mode, so that a "15" typed as 15 % doesn't turn into an
        // amount of 15. The approval goes too, since it was given for the earlier value.
        mode_->onChanged = [this](const bool &percent) {
            percent_ = percent;
            mode_->setValue(percent);
            text_.clear();
            dropApproval_();
        };
        field_ = new AmountPadField;
        field_->setObjectName(QStringLiteral("discount-field"));
        field_->setLabel(l10n.tr(ticket_texts::discount));
        field_->setPlaceholder(l10n.tr(ticket_texts::noDiscount));
        field_->setMaxDecimals(2);
        openAmountPadOnTap(field_, context);
        // text_ is updated before dropApproval_, because that call makes the owner render, and
        // render judges and rewrites the field from text_.
        connect(field_, &AmountPadField::changed, this, [this] {
            text_ = field_->text();
            dropApproval_();
        });
        chips_ = new PosPillRowView;
        chips_->setObjectName(QStringLiteral("discount-chips"));
        std::vector<PillItem> pills;
        for (int p : kQuickPercents) pills.push_back({QString::number(p) + QStringLiteral(" %")});
        chips_->setPills(std::move(pills));
        // A pill only writes text_, as if the value had been typed. The owner's render, reached
        // through dropApproval_, then puts it in the field and marks the pill.
        connect(chips_, &PosPillRowView::pillTapped, this, [this](int index) {
            text_ = QString::number(kQuickPercents.at(static_cast<std::size_t>(index)));
            dropApproval_();
        });

        auto *warnText = new AppText(l10n.tr(ticket_texts::aboveLimit), TextRole::label);
        warnText->setMaxLines(0);
        ask_ = new AppButton(QStringLiteral("lock_open"), l10n.tr(ticket_texts::askAuthorization), kTextButton);
        ask_->setObjectName(QStringLiteral("discount-ask"));
        // The section only reports the wish. The owner knows the price or total the discount
        // applies to, so it builds the request and hands the result back through setApproval.
        connect(ask_, &QAbstractButton::clicked, this, [this] {
            if (onAsk) onAsk();
        });
        auto *warnBox = rowWidget(
            Space::s,
            {aligned(new AppIcon(QStringLiteral("lock"), kDiscountLockIcon, &AppColors::warning), Qt::AlignTop),
             grow(col(Space::xs, {warnText, aligned(ask_, Qt::AlignLeft)}))});
        warning_ = new AppCard(warnBox, QMargins(Space::m, Space::m, Space::m, Space::s),
                               AppCardOptions{.color = &AppColors::warningSoft, .borderColor = &AppColors::warning});
        warning_->setObjectName(QStringLiteral("discount-warning"));
        approved_ = new StatusPill(QString(), StatusTone::success, QStringLiteral("verified_user"));
        approved_->setObjectName(QStringLiteral("discount-approved"));
        // The stretch takes the spare width beside the pill. render shows and hides this whole
        // row, not the pill alone.
        approvedBox_ = rowWidget(Space::none, {approved_, stretch()});
        tooLarge_ =
            new AppText(l10n.tr(ticket_texts::percentAboveHundred), textRoleStyle(TextRole::label), &AppColors::danger);
        tooLarge_->setObjectName(QStringLiteral("discount-too-large"));
        tooLarge_->setMaxLines(0);
        // The column must stay a QVBoxLayout with warning_ directly in it, because
        // insertBeforeApproval casts the layout and looks that card up to find its place.
        setLayout(col(Space::s, {row(Space::s, {mode_, grow(field_)}), tooLarge_, chips_, warning_, approvedBox_}));
    }

    // Parsed again from the text and the mode at each call, so there is no stored discount that
    // could fall behind what is typed. None means that no discount is to be applied.
    [[nodiscard]] std::optional<Discount> candidate() const { return discountFromText(text_, percent_); }
    // An amount is typed that is not one clean amount: refused, never applied as no discount.
    [[nodiscard]] bool unclean() const { return !percent_ && uncleanMoney(text_); }
    // For a control that belongs to the owner, such as the reason field of the ticket discount. It
    // lands after the quick percents and before the warning card, whether or not that card is
    // visible.
    void insertBeforeApproval(QWidget *widget) {
        auto *column = static_cast<QVBoxLayout *>(layout());
        column->insertWidget(column->indexOf(warning_), widget);
    }
    [[nodiscard]] const std::optional<Approval> &approval() const { return approval_; }
    // Doesn't call onChanged, so the owner has to render afterwards for the pill to appear and
    // Apply to be enabled.
    void setApproval(const Approval &approval) { approval_ = approval; }

    // Shows the field, the chips and the approval state; `needed`: the typed discount needs a supervisor.
    void render(bool needed) {
        // Writes the state back to the field, so that a pill tap or a change of mode, which touch
        // only text_, show up there.
        field_->setText(text_);
        field_->setSuffix(percent_ ? QStringLiteral("%") : QString());
        chips_->setVisible(percent_);
        // -1 stands for no pill. The comparison is on text, not on value: " 10 " marks the 10 %
        // pill once trimmed, but "10.0" marks none.
        int chosen = -1;
        for (std::size_t i = 0; i < kQuickPercents.size(); ++i)
            if (percent_ && text_.trimmed() == QString::number(kQuickPercents[i])) chosen = static_cast<int>(i);
        chips_->setSelectedIndex(chosen);
        tooLarge_->setVisible(tooLarge());
        // At "150" in percent mode only the sentence about 100 % shows. Offering the supervisor
        // would lead nowhere, as blocks refuses that value even with an approval.
        warning_->setVisible(missing(needed) && !tooLarge());
        approvedBox_->setVisible(approval_.has_value());
        if (approval_) approved_->setLabel(l10n_.tr(ticket_texts::authorizedBy).arg(approval_->approvedByName));
    }
    // An approval held is enough here whatever it was given for. That works because each change of
    // text or mode goes through dropApproval_ first.
    [[nodiscard]] bool missing(bool needed) const { return needed && !approval_; }
    // A percent above 100 is refused with a sentence, never applied as 100.
    [[nodiscard]] bool tooLarge() const { return percentTextAboveHundred(text_, percent_); }
    // Whether Apply stays off: a refused value, or a supervisor still to ask.
    [[nodiscard]] bool blocks(bool needed) const { return tooLarge() || missing(needed); }

    // Set by the owner after construction. Both callbacks are tested before use, so a section
    // without them still takes input.
    std::function<void()> onAsk;
    std::function<void()> onChanged;

private:
    // The approval is cleared before the callback because the owner renders inside it. In the
    // other order Apply would still be judged with the approval of the previous value.
    void dropApproval_() {
        approval_.reset();
        if (onChanged) onChanged();
    }

    // A reference, not a copy: the texts behind the context must outlive this widget, since render
    // still translates the approval label with them.
    const AppLocalizations &l10n_;
    bool percent_;
    // The typed value as text, and the one source for the field, the selected pill, the candidate
    // and the refusals. Code that changes it should go through dropApproval_ afterwards.
    QString text_;
    std::optional<Approval> approval_;
    PosSegmented<bool> *mode_;
    AmountPadField *field_;
    PosPillRowView *chips_;
    AppText *tooLarge_;
    AppCard *warning_;
    StatusPill *approved_;
    QWidget *approvedBox_;
    AppButton *ask_;
};

// The body of a sheet, inside the sheet's side margins.
QWidget *padded(QWidget *child) {
    // The child becomes part of the returned column, so the caller hands only the column to the
    // sheet.
    return colWidget(Space::none, {child}, {.margins = Space::hv(Space::xxl, Space::l)});
}

QWidget *labelled(const QString &caption, QWidget *control) {
    return rowWidget(Space::s, {grow(new AppText(caption, TextRole::bodyStrong)), control});
}

// ---- Line editor ----

class LineEditorBody final : public QWidget {
public:
    // Apply and remove are created by the caller, because the sheet shows them as its actions
    // outside this body, while the body decides what they do. The line is moved into line_, so
    // everything after that must read line_ and not the parameter.
    LineEditorBody(ScreenContext context, TicketLine line, AppButton *apply, AppButton *remove)
        : context_(context),
          line_(std::move(line)),
          apply_(apply),
          quantity_(line_.quantity),
          price_(line_.priceOverrideMinor ? formatAmount(*line_.priceOverrideMinor) : QString()) {
        const AppLocalizations &l10n = context.texts();
        const QString currency = currencyOf(sessionOf(context));
        QVBoxLayout *column = col(Space::m, {});
        setLayout(column);
        // A line with a measure gets neither a stepper nor a price field. Its quantity_ and price_
        // keep the values the line came with, so the edit hands the same quantity and any existing
        // override back unchanged.
        const bool weighed = line_.measure.has_value();
        if (!weighed) {
            stepper_ = new Stepper2;
            stepper_->setObjectName(QStringLiteral("line-editor-quantity"));
            stepper_->setMin(1);
            // quantity_ is 64 bits wide and the stepper takes an int, so the value is brought into
            // range before the cast. Without the clamp a huge count could show up as a negative
            // one.
            stepper_->setValue(static_cast<int>(std::clamp<std::int64_t>(quantity_, 1, INT32_MAX)));
            // The stepper asks for a change and is then set to the accepted value. A request for 0
            // becomes 1: taking the line away is the remove button's job. Rendering follows
            // because the quantity is part of what the approval rule judges.
            connect(stepper_, &Stepper2::changeRequested, this, [this](int value) {
                quantity_ = std::max(1, value);
                stepper_->setValue(static_cast<int>(quantity_));
                render_();
            });
            column->addWidget(labelled(l10n.tr(ticket_texts::quantity), stepper_));
        }
        column->addWidget(new SectionLabel(l10n.tr(ticket_texts::discount)));
        discount_ = new DiscountSection(context, currency, line_.lineDiscount);
        // Both callbacks are set before the watcher starts and before input can arrive, so the
        // first change of the discount already reaches render_.
        discount_->onChanged = [this] { render_(); };
        discount_->onAsk = [this] { askDiscount_(); };
        column->addWidget(discount_);
        if (!weighed) {
            priceField_ = new AmountPadField;
            priceField_->setObjectName(QStringLiteral("line-editor-price"));
            priceField_->setLabel(l10n.tr(ticket_texts::price));
            // The usual price is only a placeholder. An empty field therefore reads as no
            // override, not as an override equal to the usual price.
            priceField_->setPlaceholder(formatAmount(line_.unitPriceMinor));
            priceField_->setMaxDecimals(2);
            openAmountPadOnTap(priceField_, context);
            // The price is part of the draft that needsApproval_ judges, so a new price can change
            // whether the discount needs a supervisor even when the discount itself stays the
            // same.
            connect(priceField_, &AmountPadField::changed, this, [this] {
                price_ = priceField_->text();
                render_();
            });
            column->addWidget(priceField_);
            askPrice_ = new AppButton(QStringLiteral("lock"), l10n.tr(ticket_texts::askAuthorization), kTextButton);
            askPrice_->setObjectName(QStringLiteral("line-editor-ask-price"));
            connect(askPrice_, &QAbstractButton::clicked, this, [this] { askPriceApproval_(); });
            column->addWidget(askPrice_, 0, Qt::AlignLeft);
        }
        note_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(ticket_texts::note)});
        note_->setObjectName(QStringLiteral("line-editor-note"));
        note_->setText(line_.note.value_or(QString()));
        column->addWidget(note_);

        // The values are checked again at the click, so a percent above 100 or an unclean amount
        // can't leave the sheet even if the button's state were out of date.
        connect(apply, &QAbstractButton::clicked, this, [this] {
            if (!discount_->tooLarge() && !unclean_()) closeSheet(this, edit_());
        });
        // Removal skips the checks and carries no discount, price or note, so a half-typed value
        // doesn't stand in the way of taking the line out.
        connect(remove, &QAbstractButton::clicked, this,
                [this] { closeSheet(this, LineEdit{.quantity = quantity_, .remove = true}); });
        // Comes last because render_ uses the controls created above. The session and the ticket
        // are watched because permissions, discount limits and the need for approval are read from
        // them and can change while the sheet is open.
        watcher_ = new ScreenWatcher(this, context_, [this] { render_(); });
        watcher_->watch(posContextProvider);
        watcher_->watch(ticketProvider);
        watcher_->start();
    }

private:
    // Read from the text at each call, so the approval rule, the supervisor's details and the
    // stored edit all see the same price.
    [[nodiscard]] std::optional<std::int64_t> override_() const { return priceFromText(price_); }

    [[nodiscard]] bool needsApproval_() const {
        // Judged on exactly what Apply stores: a cleared price field is no override.
        return lineDiscountNeedsApproval(context_.read(ticketProvider), discountRulesOf(sessionOf(context_)),
                                         LineDraft{.key = line_.key,
                                                   .quantity = quantity_,
                                                   .discount = discount_->candidate(),
                                                   .priceOverrideMinor = override_()});
    }

    // Holds the complete state of the line, not the differences. A discount, price or note left
    // empty here is handed over as none.
    LineEdit edit_() const {
        LineEdit edit{.quantity = quantity_, .discount = discount_->candidate(), .priceOverrideMinor = override_()};
        // A note made only of spaces is treated as no note.
        const QString note = note_->text().trimmed();
        if (!note.isEmpty()) edit.note = note;
        // The two approvals are independent, so the list can hold none, either one or both. Each
        // is paired with the wire name of its action to tell them apart.
        if (discount_->approval())
            edit.approvals.emplace_back(wireOf(ApprovalAction::discount), *discount_->approval());
        if (priceApproval_) edit.approvals.emplace_back(wireOf(ApprovalAction::priceOverride), *priceApproval_);
        return edit;
    }

    [[nodiscard]] bool unclean_() const { return discount_->unclean() || uncleanMoney(price_); }

    // Runs after each change made through the controls except the note, which has no bearing on
    // approval. The need for approval is worked out once and passed on, so the warning card and
    // the Apply button follow the same answer.
    void render_() {
        const bool needed = needsApproval_();
        discount_->render(needed);
        // A price or discount that is not one clean amount is refused, never stored as the usual price or none.
        apply_->setText(context_.texts().tr(unclean_() ? ticket_texts::amountUnclean : ticket_texts::apply));
        apply_->setEnabled(!discount_->blocks(needed) && !unclean_());
        if (priceField_) {
            // Typing a price takes either the permission of the session or a supervisor's approval
            // given in this sheet. The permission is read at each render, so a session change
            // takes effect at once.
            const bool mayPrice = canDo(context_.read(posContextProvider), QStringLiteral("pos.price.override"));
            priceField_->setText(price_);
            priceField_->setEnabled(mayPrice || priceApproval_.has_value());
            // Asking is offered exactly when the field is locked, so it disappears as soon as the
            // approval arrives.
            askPrice_->setVisible(!priceField_->isEnabled());
        }
    }

    // Gives the supervisor the discount together with the amount it is taken from. For a line at
    // 1200 with a typed override of 1000 and a quantity of 3, the base is 1000 * 3 = 3000, not
    // 3600. All of these are in minor units.
    void askDiscount_() {
        const auto candidate = discount_->candidate();
        if (!candidate) return;
        const QString currency = currencyOf(sessionOf(context_));
        // The price the edit stores: the typed one, else the line's own (a cleared field is no override).
        const std::int64_t base = effectiveUnitPrice(line_, override_()) * quantity_;
        const ApprovalContext info =
            ApprovalDetails::discount(context_.texts(), base, currency, *candidate, line_.name);
        startAction(this, supervisorApprovalAction(this, context_, info), {},
                    [this](const std::optional<Approval> &approval) {
                        // A dismissed approval sheet changes nothing: the typed discount stays and
                        // the warning keeps showing.
                        if (!approval) return;
                        discount_->setApproval(*approval);
                        render_();
                    });
    }

    // The supervisor is asked before a price can be typed, so override_() is often none at this
    // point. The approval unlocks the field, not one given price, and so it stays held while the
    // cashier types.
    void askPriceApproval_() {
        const QString currency = currencyOf(sessionOf(context_));
        const ApprovalContext info =
            ApprovalDetails::price(context_.texts(), currency, line_.unitPriceMinor, line_.name, override_());
        startAction(this, supervisorApprovalAction(this, context_, info), {},
                    [this](const std::optional<Approval> &approval) {
                        if (!approval) return;
                        priceApproval_ = approval;
                        render_();
                    });
    }

    ScreenContext context_;
    // Must stay declared before quantity_ and price_: members are initialised in the order of
    // declaration, and those two are read from line_.
    TicketLine line_;
    AppButton *apply_;
    std::int64_t quantity_;
    QString price_;
    std::optional<Approval> priceApproval_;
    // Stays null for a weighed line, as do priceField_ and askPrice_. Code outside the
    // constructor's branches has to test for that, as render_ does with priceField_.
    Stepper2 *stepper_ = nullptr;
    DiscountSection *discount_;
    AmountPadField *priceField_ = nullptr;
    AppButton *askPrice_ = nullptr;
    PosTextField *note_;
    ScreenWatcher *watcher_;
};

// ---- Ticket discount ----

class TicketDiscountBody final : public QWidget {
public:
    // Unlike the line editor, this body changes the ticket itself and closes without a result. The
    // ticket is read once to fill in the discount and the reason, and later ticket changes don't
    // overwrite what the cashier is typing.
    TicketDiscountBody(ScreenContext context, AppButton *apply, AppButton *remove) : context_(context), apply_(apply) {
        const AppLocalizations &l10n = context.texts();
        const TicketState ticket = context.read(ticketProvider);
        QVBoxLayout *column = col(Space::m, {});
        setLayout(column);
        discount_ = new DiscountSection(context, currencyOf(sessionOf(context)), ticket.ticketDiscount);
        discount_->onChanged = [this] { render_(); };
        discount_->onAsk = [this] { ask_(); };
        column->addWidget(discount_);
        reason_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(ticket_texts::reason)});
        reason_->setObjectName(QStringLiteral("ticket-discount-reason"));
        reason_->setText(ticket.ticketDiscountReason.value_or(QString()));
        discount_->insertBeforeApproval(reason_);  // under the chips, over the approval card
        connect(apply, &QAbstractButton::clicked, this, [this] { apply_now_(); });
        // Takes the discount off the ticket at once, whatever is typed in the sheet.
        connect(remove, &QAbstractButton::clicked, this, [this] {
            context_.read(ticketProvider.notifier())->setTicketDiscount(std::nullopt);
            dismissSheet(this);
        });
        // The remove button follows the discount stored on the ticket, not the one being typed, so
        // it is refreshed here and not in render_, which also runs while typing.
        watcher_ = new ScreenWatcher(this, context_, [this, remove] {
            render_();
            remove->setVisible(context_.read(ticketProvider).ticketDiscount.has_value());
        });
        watcher_->watch(posContextProvider);
        watcher_->watch(ticketProvider);
        watcher_->start();
    }

private:
    // Judges the typed discount against the current ticket, so the answer can change with the
    // lines as well as with the discount.
    [[nodiscard]] bool needsApproval_() const {
        return ticketDiscountNeedsApproval(context_.read(ticketProvider), discountRulesOf(sessionOf(context_)),
                                           discount_->candidate());
    }
    void render_() {
        const bool needed = needsApproval_();
        discount_->render(needed);
        apply_->setText(context_.texts().tr(discount_->unclean() ? ticket_texts::amountUnclean : ticket_texts::apply));
        apply_->setEnabled(!discount_->blocks(needed) && !discount_->unclean());
    }
    // With an empty field there is no candidate, so the clearing call is the only one that takes
    // effect and Apply works as a removal. The approval is recorded after the discount it belongs
    // to.
    void apply_now_() {
        if (discount_->tooLarge() || discount_->unclean()) return;
        const auto ticket = context_.read(ticketProvider.notifier());
        const QString reason = reason_->text().trimmed();
        const auto candidate = discount_->candidate();
        // Exactly this discount and this reason: a blank reason leaves the ticket without one.
        ticket->setTicketDiscount(std::nullopt);
        if (candidate)
            ticket->setTicketDiscount(candidate, reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));
        if (discount_->approval()) ticket->rememberApproval(wireOf(ApprovalAction::discount), *discount_->approval());
        dismissSheet(this);
    }
    // With a gross of 10000 and line discounts of 1500 the base is 8500, so a 10 % ticket discount
    // is shown to the supervisor as part of 8500 and not of 10000.
    void ask_() {
        const auto candidate = discount_->candidate();
        if (!candidate) return;
        const QString currency = currencyOf(sessionOf(context_));
        // The ticket discount is taken from what remains after the line discounts: the supervisor reads the amount
        // that will be applied.
        const PosTotals totals = context_.read(ticketTotalsProvider).totals;
        const std::int64_t base = totals.grossMinor - totals.lineDiscountsMinor;
        const ApprovalContext info = ApprovalDetails::discount(context_.texts(), base, currency, *candidate);
        startAction(this, supervisorApprovalAction(this, context_, info), {},
                    [this](const std::optional<Approval> &approval) {
                        if (!approval) return;
                        discount_->setApproval(*approval);
                        render_();
                    });
    }

    ScreenContext context_;
    AppButton *apply_;
    DiscountSection *discount_;
    PosTextField *reason_;
    ScreenWatcher *watcher_;
};

}  // namespace

// The builder keeps its own copies of the context and the line, because it may run after this
// function's arguments are gone. A dismissed sheet gives none, which differs from an edit that
// changes nothing.
QCoro::Task<std::optional<LineEdit>> showLineEditor(QWidget *screen, ScreenContext context, TicketLine line) {
    return showAppSheet<LineEdit>(screen, [context, line]() -> QWidget * {
        const AppLocalizations &l10n = context.texts();
        auto *apply = new AppButton(l10n.tr(ticket_texts::apply), kFilledButton);
        apply->setObjectName(QStringLiteral("line-editor-apply"));
        auto *remove = dangerTextButton(QStringLiteral("delete_outline"), l10n.tr(ticket_texts::removeLine));
        remove->setObjectName(QStringLiteral("line-editor-remove"));
        // The body takes its own copy of the line, so the title and the subtitle below can still
        // read from this one.
        auto *body = new LineEditorBody(context, line, apply, remove);
        return new AppSheet(AppSheetOptions{.icon = QStringLiteral("tune"),
                                            .title = line.name,
                                            .subtitle = line.variantLabel.value_or(QString()),
                                            .child = padded(body),
                                            .actions = {apply, remove},
                                            .maxHeightFactor = 0.94});
    });
}

// The bool is only a type for the sheet's result, which is discarded: the body has already written
// to the ticket by the time the sheet closes. Awaiting it lets the caller know when the sheet is
// gone.
QCoro::Task<> showTicketDiscountSheet(QWidget *screen, ScreenContext context) {
    auto sheet = showAppSheet<bool>(screen, [context]() -> QWidget * {
        const AppLocalizations &l10n = context.texts();
        auto *apply = new AppButton(l10n.tr(ticket_texts::apply), kFilledButton);
        apply->setObjectName(QStringLiteral("ticket-discount-apply"));
        auto *remove = dangerTextButton(QStringLiteral("delete_outline"), l10n.tr(ticket_texts::removeDiscount));
        remove->setObjectName(QStringLiteral("ticket-discount-remove"));
        auto *body = new TicketDiscountBody(context, apply, remove);
        return new AppSheet(AppSheetOptions{.icon = QStringLiteral("percent"),
                                            .title = l10n.tr(ticket_texts::ticketDiscount),
                                            .child = padded(body),
                                            .actions = {apply, remove},
                                            .maxHeightFactor = 0.94});
    });
    (void)co_await std::move(sheet);
}

QCoro::Task<> showCouponSheet(QWidget *screen, ScreenContext context) {
    auto sheet = showAppSheet<bool>(screen, [context]() -> QWidget * {
        const AppLocalizations &l10n = context.texts();
        const TicketState ticket = context.read(ticketProvider);
        auto *field =
            new PosTextField(PosTextFieldOptions{.label = l10n.tr(ticket_texts::couponCode), .autofocus = true});
        field->setObjectName(QStringLiteral("coupon-field"));
        field->setText(ticket.couponCode.value_or(QString()));
        // Codes are kept in capitals while typing: "ab1" is replaced by "AB1". The comparison ends
        // the cycle, because a further change signal then finds the text already in capitals.
        QObject::connect(field, &PosTextField::textChanged, field, [field](const QString &text) {
            const QString upper = text.toUpper();
            if (upper != text) field->setText(upper);
        });
        auto *apply = new AppButton(l10n.tr(ticket_texts::apply), kFilledButton);
        apply->setObjectName(QStringLiteral("coupon-apply"));
        // Shared by the button and by submitting the field, so both store the same parsed code.
        // Nothing here checks that the coupon exists.
        const auto applyNow = [context, field] {
            context.read(ticketProvider.notifier())->setCoupon(couponFromText(field->text()));
            dismissSheet(field);
        };
        QObject::connect(apply, &QAbstractButton::clicked, field, applyNow);
        QObject::connect(field, &PosTextField::submitted, field, applyNow);
        QList<QWidget *> actions{apply};
        // Decided once, when the sheet is built: without a coupon on the ticket there is nothing
        // to remove and Apply stands alone.
        if (ticket.couponCode) {
            auto *remove = dangerTextButton(QStringLiteral("delete_outline"), l10n.tr(ticket_texts::removeCoupon));
            remove->setObjectName(QStringLiteral("coupon-remove"));
            QObject::connect(remove, &QAbstractButton::clicked, field, [context, field] {
                context.read(ticketProvider.notifier())->setCoupon(std::nullopt);
                dismissSheet(field);
            });
            actions << remove;
        }
        return new AppSheet(AppSheetOptions{.icon = QStringLiteral("local_offer"),
                                            .title = l10n.tr(ticket_texts::coupon),
                                            .subtitle = l10n.tr(ticket_texts::couponSubtitle),
                                            .child = padded(field),
                                            .actions = actions});
    });
    (void)co_await std::move(sheet);
}

// The context is taken by value so that it lives in the coroutine and can still be used after the
// sheet has closed.
QCoro::Task<bool> showParkSheet(QWidget *screen, ScreenContext context) {
    auto sheet = showAppSheet<QString>(screen, [context]() -> QWidget * {
        const AppLocalizations &l10n = context.texts();
        auto *field = new PosTextField(PosTextFieldOptions{.label = l10n.tr(ticket_texts::label), .autofocus = true});
        field->setObjectName(QStringLiteral("park-label"));
        QObject::connect(field, &PosTextField::submitted, field,
                         [field](const QString &text) { closeSheet(field, text); });
        auto *park = new AppButton(l10n.tr(ticket_texts::putOnHold), kFilledButton);
        park->setObjectName(QStringLiteral("park-confirm"));
        // Closes with the text even when it is empty. An empty label is still an answer and the
        // ticket is parked, whereas dismissing the sheet gives none.
        QObject::connect(park, &QAbstractButton::clicked, field, [field] { closeSheet(field, field->text()); });
        return new AppSheet(AppSheetOptions{.icon = QStringLiteral("pause_circle"),
                                            .title = l10n.tr(ticket_texts::putOnHold),
                                            .subtitle = l10n.tr(ticket_texts::parkSubtitle),
                                            .child = padded(field),
                                            .actions = {park}});
    });
    const std::optional<QString> label = co_await std::move(sheet);
    if (!label) co_return false;
    // Parking starts only after the sheet has closed with a label. It is awaited before true is
    // returned, so a failure comes out of this task as an exception instead of a false success.
    auto parking = parkCurrentTicket(context.scope(), *label);
    co_await std::move(parking);
    co_return true;
}

// The list does its own work on the parked tickets, so this sheet has no actions and its result is
// discarded.
QCoro::Task<> showParkedSalesSheet(QWidget *screen, ScreenContext context) {
    auto sheet = showAppSheet<bool>(screen, [context]() -> QWidget * {
        const AppLocalizations &l10n = context.texts();
        return new AppSheet(AppSheetOptions{.icon = QStringLiteral("pause_circle"),
                                            .title = l10n.tr(ticket_texts::salesOnHold),
                                            .child = padded(makeParkedList(context))});
    });
    (void)co_await std::move(sheet);
}

}  // namespace ovra
