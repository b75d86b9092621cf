/*
 * Shows one editable card for each of two receipt number ranges and keeps the screen in step with
 * a draft held in NcfFlow. The loader supplies a snapshot, the constructor opens the flow with it
 * and then builds the cards, the default switch and the paper preview. From there control runs in
 * a loop: a widget's callback edits the draft and asks the watcher to render, and render_ writes
 * the form state back into the widgets. Saving asks for a confirmation when a next number moves
 * back. The flow must be open before the cards are built, and the watcher comes last.
 */
#include "features/settings_business/ncf_settings_page.h"

#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/settings/settings_form.h"
#include "features/settings_business/business_form_kit.h"
#include "features/settings_business/settings_business_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLocale>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_business_texts;

namespace {

// The expiry box is dimmed this much while the form cannot be edited.
constexpr double kNcfExpiryDimmed = 0.55;

// The day has no leading zero and the month is the locale's short name: 5 March 2025 reads "5 Mar
// 2025" in English.
QString ncfDayText(const AppLocalizations &l10n, const QDate &day) {
    return l10n.locale().toString(day, u"d MMM yyyy"_s);
}

// Expects zero or more days. A negative count would fall through to the last sentence with its
// minus sign, so the expiry note checks for a past date before it calls this.
QString ncfDaysText(const AppLocalizations &l10n, std::int64_t days) {
    if (days == 0) return l10n.tr(texts::expiresToday);
    if (days == 1) return l10n.tr(texts::expiresTomorrow);
    return l10n.tr(texts::expiresInDays).arg(days);
}

// Built without a sentence: renderCard_ writes the text and decides on each render whether the
// label shows.
AppText *ncfErrorText(const QString &name) {
    auto *text = new AppText(QString(), PosType::text(TypeSize::caption, 500), &AppColors::danger);
    text->setObjectName(name);
    text->setMaxLines(0);
    return text;
}

// The expiry box: a tappable field that opens the day calendar.
class NcfExpiryBox final : public QWidget {
public:
    NcfExpiryBox(std::function<void()> onTap, QWidget *content) : onTap_(std::move(onTap)) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppCard(content, Space::hv(Space::l, Space::m),
                                      {.onTap =
                                           [this] {
                                               // The card inside has its own tap handler, so the
                                               // box checks its own enabled state here before it
                                               // opens anything.
                                               if (onTap_ && isEnabled()) onTap_();
                                           },
                                       .color = &AppColors::surfaceRaised,
                                       .borderColor = &AppColors::line}));
        // The widget takes ownership of the effect, so dim_ is a plain pointer that stays valid
        // while the box lives. Setting another effect on the box would delete this one and leave
        // dim_ dangling.
        auto *dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(1);
        setGraphicsEffect(dim);
        dim_ = dim;
    }
    // Changes the tap lock and the look together, so a box that ignores taps is also drawn at 0.55
    // opacity.
    void setEditable(bool editable) {
        setEnabled(editable);
        dim_->setOpacity(editable ? 1 : kNcfExpiryDimmed);
    }

private:
    std::function<void()> onTap_;
    QGraphicsOpacityEffect *dim_;
};

}  // namespace

// The form is built inside the callback, with a snapshot already in hand, so its constructor needs
// no waiting state. No parent is passed here: the caller has to place the returned widget in its
// own tree.
QWidget *makeNcfSettingsPage(const ScreenContext &context) {
    return new SetupLoader<NcfOverview>(
        context, ncfOverviewProvider,
        [](const ScreenContext &c, const BusinessSetupSnapshot<NcfOverview> &snapshot) -> QWidget * {
            return new NcfSettingsForm(c, snapshot);
        });
}

NcfSettingsForm::NcfSettingsForm(ScreenContext context, const BusinessSetupSnapshot<NcfOverview> &snapshot,
                                 QWidget *parent)
    : SettingsScreen(context, parent), opening_(context.openFlow(ncfFlowProvider)) {
    setObjectName(u"ncf-settings-page"_s);
    // Has to run before buildCard_, which reads the prefix out of the flow's draft.
    // `this->context()` is spelled out because the parameter of the same name hides the accessor.
    flow()->open(this->context().scope(), snapshot.value, snapshot.fromCache);
    alerts_ = new QWidget;
    auto *alertColumn = new QVBoxLayout(alerts_);
    alertColumn->setContentsMargins(0, 0, 0, 0);
    alertColumn->setSpacing(Space::s);
    // Places the warnings directly under the notice: with the notice at index 1 they go in at 2,
    // ahead of whatever followed it.
    column()->insertWidget(column()->indexOf(notice()) + 1, alerts_);

    // buildCard_ appends its card to cards(), so the order of these calls is the order on the
    // screen.
    b02_ = buildCard_(NcfType::b02);
    b01_ = buildCard_(NcfType::b01);
    defaultB02_ = new SettingsSwitchRow;
    defaultB02_->setObjectName(u"ncf-default-b02"_s);
    defaultCard_ = new SettingsCard(defaultB02_);
    cards()->addWidget(defaultCard_);

    previewLabel_ = new AppText(QString(), TextRole::caps);
    auto previewLine = [](const RangeCard &c) {
        return colWidget(Space::xxs, {c.previewTitle, c.previewNumber, c.previewExpires, c.previewLeft});
    };
    // Uses the preview labels that buildCard_ created, so both cards must exist by now. The labels
    // sit on the paper, yet stay in the same RangeCard, which lets renderCard_ update a card and
    // its preview in one pass.
    setPreview(colWidget(
        Space::m,
        {previewLabel_,
         new ReceiptPaper(colWidget(Space::m, {previewLine(b02_), new DashedDivider, previewLine(b01_)})), stretch()}));

    bindSettingsFormLeave<NcfForm>(this, [this] { return flow(); });
    // Created after all the widgets, because render_ writes to them without null checks. It
    // watches the two sources render_ depends on: the form state and the session that decides who
    // may edit.
    watcher_ = new ScreenWatcher(this, this->context(), [this] { render_(); });
    watcher_->watch(opening_.cell());
    watcher_->watch(posContextProvider);
    watcher_->start();
}

// Creates the widgets of one range and returns their pointers. Most texts are left empty for
// renderCard_ to fill. The callbacks capture the type and not `c`, which is a local that is gone
// once the struct has been returned.
NcfSettingsForm::RangeCard NcfSettingsForm::buildCard_(NcfType type) {
    const QString code = ncfCode(type);
    RangeCard c;
    c.pill = new StatusPill(QString(), StatusTone::neutral);
    c.pill->setObjectName(u"ncf-pill-"_s + code);
    c.active = new SettingsSwitchRow;
    c.active->setObjectName(u"ncf-active-"_s + code);
    c.prefix = new PosTextField({.label = context().texts().tr(texts::prefix),
                                 .onChanged =
                                     [this, type](const QString &text) {
                                         flow()->edit(type, [&text](NcfDraft &d) { d.prefix = text; });
                                         // The cards are built before the watcher exists, so a
                                         // change reported while the constructor is still filling
                                         // this field must not reach a null pointer.
                                         if (watcher_) watcher_->renderNow();
                                     },
                                 .autocorrect = false,
                                 .maxLength = 6});
    c.prefix->setObjectName(u"ncf-prefix-"_s + code);
    c.prefix->setText(flow()->draft().draft(type).prefix);
    c.prefixError = ncfErrorText(u"ncf-prefix-error-"_s + code);
    c.next = new AmountPadField;
    c.next->setObjectName(u"ncf-next-"_s + code);
    // Receipt numbers are whole, hence no decimals. The draft keeps what was entered as text, and
    // nextOk() judges it at render time.
    c.next->setMaxDecimals(0);
    wireAmountPad(this, context(), c.next, [this, type](const QString &text) {
        flow()->edit(type, [&text](NcfDraft &d) { d.next = text; });
        watcher_->renderNow();
    });
    c.nextError = ncfErrorText(u"ncf-next-error-"_s + code);
    c.last = new AmountPadField;
    c.last->setObjectName(u"ncf-max-"_s + code);
    c.last->setMaxDecimals(0);
    wireAmountPad(this, context(), c.last, [this, type](const QString &text) {
        flow()->edit(type, [&text](NcfDraft &d) { d.last = text; });
        watcher_->renderNow();
    });
    c.rangeError = ncfErrorText(u"ncf-range-error-"_s + code);
    c.expiryLabel = new AppText(QString(), TextRole::caps);
    c.expiryValue = new AppText(QString(), TextRole::bodyStrong);
    c.expiryValue->setObjectName(u"ncf-expires-value"_s);
    auto *box =
        new NcfExpiryBox([this, type] { pickExpiry(type); }, colWidget(Space::xxs, {c.expiryLabel, c.expiryValue}));
    box->setObjectName(u"ncf-expires-"_s + code);
    // Stored as a plain QWidget because the box's class is local to this source file and the
    // header cannot name it. renderCard_ casts it back.
    c.expiryBox = box;
    c.expiryNote = new AppText(QString(), TextRole::caption);
    c.expiryNote->setObjectName(u"ncf-expires-note"_s);
    c.expiryNote->setMaxLines(0);
    c.expiryClear = new AppButton(QString(), kTextButton.withExpand(false));
    c.expiryClear->setObjectName(u"ncf-expires-clear"_s);
    // Drops the date from the draft. The render that follows finds no day count and hides both the
    // note and this button.
    connect(c.expiryClear, &QAbstractButton::clicked, this, [this, type] {
        flow()->edit(type, [](NcfDraft &d) { d.expiresOn.reset(); });
        watcher_->renderNow();
    });
    c.card = new SettingsCard(colWidget(
        Space::m, {aligned(c.pill, Qt::AlignLeft), c.active, new Hairline, c.prefix, c.prefixError, c.next, c.nextError,
                   c.last, c.rangeError, box, rowWidget(Space::s, {grow(c.expiryNote), c.expiryClear})}));
    cards()->addWidget(c.card);

    // These labels are not added to the card's column; the constructor lays them out on the
    // receipt paper.
    c.previewTitle = new AppText(QString(), TextRole::caps);
    c.previewNumber = new AppText(QString(), TextRole::money);
    c.previewNumber->setObjectName(u"ncf-preview-"_s + code);
    c.previewExpires = new AppText(QString(), TextRole::caption);
    c.previewExpires->setObjectName(u"ncf-preview-expires-"_s + code);
    c.previewLeft = new AppText(QString(), TextRole::caption);
    return c;
}

// Hands out shared ownership, so work that outlasts the call, such as an open calendar or a
// running save, can keep the flow alive by holding the pointer.
std::shared_ptr<NcfFlow> NcfSettingsForm::flow() const {
    return opening_.notifier();
}

// Opens the calendar on the date in the draft and writes the answer back when the sheet closes.
// The stored range is untouched until a save.
void NcfSettingsForm::pickExpiry(NcfType type) {
    const NcfForm s = flow()->draft();
    const AppLocalizations &l10n = context().texts();
    DayCalendarRequest request{
        .title = l10n.tr(texts::expiresOn),
        .subtitle = l10n.tr(texts::pickExpiryHint),
        .applyLabel = [&l10n](QDate day) { return l10n.tr(texts::expiresDay).arg(ncfDayText(l10n, day)); },
        .emptyLabel = l10n.tr(texts::chooseDay),
        .initial = s.draft(type).expiresOn,
        .today = ncfToday()};
    // The callback holds its own pointer to the flow, as the sheet may stay open for a long time.
    // That keeps the object alive but not necessarily in use, which is why mounted() is still
    // checked before the edit.
    auto flow = this->flow();
    afterSheet(this, showDayCalendar(this, context(), std::move(request)),
               [this, flow, type](const std::optional<QDate> &day) {
                   // Closing the sheet without a day leaves the draft as it was. Removing a date
                   // is the separate clear button's job.
                   if (!day || !flow->mounted()) return;
                   flow->edit(type, [&day](NcfDraft &d) { d.expiresOn = *day; });
                   watcher_->renderNow();
               });
}

// Sends the draft, with a question first when a range would step back. It is public, so it tests
// the flow and the draft itself and does not count on the button being disabled.
void NcfSettingsForm::save() {
    auto flow = this->flow();
    if (!flow->canSave() || !flow->draft().valid()) return;
    const AppLocalizations &l10n = context().texts();
    // A next number below the stored one would issue numbers already used: the person says yes first.
    const std::vector<NcfMovedBack> back = flow->draft().movedBack();
    std::optional<ConfirmFirst> confirm;
    if (!back.empty()) {
        // One line for each range that moves back. With a stored next number of 120 and a new one
        // of 100, the sentence receives the range's code, then 120, then 100.
        QStringList lines;
        for (const NcfMovedBack &b : back)
            lines << l10n.tr(texts::ncfBackLine).arg(ncfCode(b.type)).arg(b.storedNext).arg(b.next);
        confirm = ConfirmFirst{
            .title = l10n.tr(texts::ncfBackTitle),
            .confirmLabel = l10n.tr(texts::ncfBackConfirm),
            .cancelLabel = l10n.tr(texts::ncfBackKeep),
            .icon = u"warning"_s,
            .sheet = {.body = lines.join(u'\n') + u"\n\n"_s + l10n.tr(texts::ncfBackBody), .destructive = true}};
    }
    // True exactly when a confirmation is attached to the action. With nothing moved back,
    // `confirm` stays empty and the flow is told false.
    const bool agreed = !back.empty();
    // The action captures the flow by shared pointer, so the flow lives on while the save runs.
    // The success sentence is looked up now and carried along, so the reply needs no text lookup.
    startAction(this, [flow, agreed] { return flow->save(agreed); },
                {.confirm = std::move(confirm),
                 .busyButton = button(),
                 .onSuccess = [this, done = l10n.tr(texts::ncfSaved)] { AppToast::of(this).success(done); }});
    watcher_->renderNow();
}

// Writes one range of the draft into its card and its preview line. `clean` means the whole form
// holds no change; `editable` comes from the session's access. It may run after any keystroke, so
// it has to give the same result when repeated.
void NcfSettingsForm::renderCard_(RangeCard &c, const NcfForm &s, bool clean, bool editable) {
    const AppLocalizations &l10n = context().texts();
    // The range is recognised by its card pointer, so `c` must be one of the form's two members.
    // Anything other than b01_ is treated as B02.
    const NcfDraft &d = s.draft(c.card == b01_.card ? NcfType::b01 : NcfType::b02);
    const QString code = ncfCode(d.type);
    const std::int64_t threshold = s.baseline.lowRemainingThreshold;
    c.card->setLabel(l10n.tr(d.type == NcfType::b01 ? texts::b01Card : texts::b02Card));

    // The draft is reduced to a single kind, so one label wins when several conditions hold. What
    // `count` means depends on that kind: days for expiring, numbers left for low.
    const NcfPill pill = ncfPillOf(d, threshold);
    using Kind = NcfPill::Kind;
    switch (pill.kind) {
        case Kind::toFix:
            c.pill->setLabel(l10n.tr(texts::toFix));
            c.pill->setTone(StatusTone::danger);
            break;
        case Kind::notSetUp:
            c.pill->setLabel(l10n.tr(texts::notSetUp));
            c.pill->setTone(StatusTone::neutral);
            break;
        case Kind::usedUp:
            c.pill->setLabel(l10n.tr(texts::usedUp));
            c.pill->setTone(StatusTone::danger);
            break;
        case Kind::expired:
            c.pill->setLabel(l10n.tr(texts::expired));
            c.pill->setTone(StatusTone::danger);
            break;
        case Kind::expiring:
            c.pill->setLabel(ncfDaysText(l10n, pill.count));
            c.pill->setTone(StatusTone::warning);
            break;
        case Kind::low:
            c.pill->setLabel(l10n.tr(texts::leftCount).arg(pill.count));
            c.pill->setTone(StatusTone::warning);
            break;
        case Kind::off:
            c.pill->setLabel(l10n.tr(texts::off));
            c.pill->setTone(StatusTone::neutral);
            break;
        case Kind::inOrder:
            c.pill->setLabel(l10n.tr(texts::inOrder));
            c.pill->setTone(StatusTone::success);
            break;
    }

    c.active->setTexts(l10n.tr(texts::useSequence), l10n.tr(texts::useSequenceHint));
    c.active->setValue(d.active);
    const NcfType type = d.type;
    // A form that cannot be edited gets an empty callback. The lambda copies the type because `d`
    // refers to a form state that is local to render_ and ends with it.
    c.active->setOnChanged(editable ? std::function<void(bool)>([this, type](bool on) {
        flow()->edit(type, [on](NcfDraft &draft) { draft.active = on; });
        watcher_->renderNow();
    })
                                    : std::function<void(bool)>());

    // Once the form holds no change (a save's reply, the edits given up), the field shows the stored prefix.
    if (clean && c.prefix->text() != d.prefix) c.prefix->setText(d.prefix);
    c.prefix->setEnabled(editable);
    c.prefix->setToolTip(l10n.tr(texts::prefix));
    c.prefix->setAccessibleName(l10n.tr(texts::prefix));
    const bool changed = s.changed(d);
    c.prefixError->setText(l10n.tr(texts::prefixInvalid));
    c.prefixError->setVisible(!d.prefixOk());
    c.next->setLabel(l10n.tr(texts::nextNumber));
    // Unlike the prefix, the two number fields follow the draft even while it holds changes.
    // Comparing first avoids setting the same text again on each render.
    if (c.next->text() != d.next) c.next->setText(d.next);
    c.next->setEnabled(editable);
    c.nextError->setText(l10n.tr(texts::nextInvalid));
    // A bad next number is reported only once this range has been changed, so an untouched range
    // stays quiet. The prefix and range errors do not wait for a change.
    c.nextError->setVisible(changed && !d.nextOk());
    c.last->setLabel(l10n.tr(texts::lastNumber));
    c.last->setPlaceholder(l10n.tr(texts::noLimit));
    if (c.last->text() != d.last) c.last->setText(d.last);
    c.last->setEnabled(editable);
    c.rangeError->setText(l10n.tr(texts::rangeError));
    // The sentence appears under "To", often below the fold on a small window: it comes into view as it appears.
    if (c.rangeError->isHidden() && !d.maxOk()) bringIntoView(c.rangeError);
    // Must stay below the isHidden() test, which relies on the visibility of the previous render
    // to tell a new error from one already shown. Done earlier, the label would no longer count as
    // hidden and nothing would scroll.
    c.rangeError->setVisible(!d.maxOk());

    c.expiryLabel->setText(l10n.tr(texts::expiresOn).toUpper());
    c.expiryValue->setText(d.expiresOn ? ncfDayText(l10n, *d.expiresOn) : l10n.tr(texts::noDate));
    // The cast holds because buildCard_ puts nothing but an NcfExpiryBox in this field.
    static_cast<NcfExpiryBox *>(c.expiryBox)->setEditable(editable);
    const std::optional<std::int64_t> days = ncfDaysLeft(d.expiresOn);
    c.expiryNote->setVisible(days.has_value());
    c.expiryClear->setVisible(days.has_value() && editable);
    c.expiryClear->setText(l10n.tr(texts::removeDate));
    if (days) {
        // A count of -1 gives the expired note, 0 today's wording, 1 tomorrow's, and 5 the
        // sentence with the number. Past dates have to be split off here because ncfDaysText does
        // not handle them.
        const bool past = *days < 0;
        c.expiryNote->setText(past ? l10n.tr(texts::expiredNote) : ncfDaysText(l10n, *days));
        const NcfExpiry expiry = ncfExpiryOf(d.expiresOn);
        // The switch is tested first: a range that is off shows a muted note even when its date
        // has passed.
        c.expiryNote->setColorRole(!d.active                       ? &AppColors::muted
                                   : expiry == NcfExpiry::expired  ? &AppColors::danger
                                   : expiry == NcfExpiry::expiring ? &AppColors::warning
                                                                   : &AppColors::muted);
    }

    // The preview line of the type.
    c.previewTitle->setText(l10n.tr(d.type == NcfType::b01 ? texts::b01Card : texts::b02Card).toUpper());
    const std::optional<QString> number = d.previewNumber();
    // A range that is neither stored nor switched on has no number to show, even if its fields
    // would yield one. A stored range that is switched off still previews its number.
    const bool missing = (!d.stored && !d.active) || !number;
    // The object name follows the state, so finding the label by name also tells whether a number
    // or the placeholder is showing.
    c.previewNumber->setObjectName(missing ? u"ncf-preview-none-"_s + code : u"ncf-preview-"_s + code);
    c.previewNumber->setRole(missing ? TextRole::caption : TextRole::money);
    c.previewNumber->setText(missing ? l10n.tr(texts::sequenceMissing) : *number);
    c.previewExpires->setVisible(!missing && d.expiresOn.has_value());
    if (d.expiresOn) {
        c.previewExpires->setText(l10n.tr(texts::expiresDay).arg(ncfDayText(l10n, *d.expiresOn)));
        const NcfExpiry expiry = ncfExpiryOf(d.expiresOn);
        c.previewExpires->setColorRole(expiry == NcfExpiry::expired    ? &AppColors::danger
                                       : expiry == NcfExpiry::expiring ? &AppColors::warning
                                                                       : &AppColors::muted);
    }
    const std::optional<NcfRangeState> range = d.range(threshold);
    // `remaining` is tested for presence, not for its value: a range with 0 left still shows the
    // line, while one without a count hides it.
    const bool counted = !missing && range && range->remaining;
    c.previewLeft->setVisible(counted);
    if (counted) {
        c.previewLeft->setText(l10n.tr(texts::leftCount).arg(*range->remaining));
        // Every status other than ok takes the warning colour here.
        c.previewLeft->setColorRole(range->status == NcfStatus::ok ? &AppColors::muted : &AppColors::warning);
    }
}

// The one place that brings the whole screen up to date. It works on a copy of the form state, and
// `s` and the drafts handed on are references into that copy.
void NcfSettingsForm::render_() {
    const AppLocalizations &l10n = context().texts();
    const FormState<NcfForm> form = opening_.state();
    const NcfForm &s = form.draft;
    const std::optional<PosContext> session = context().read(posContextProvider.notifier())->current();
    const FormAccess access = formAccess(session, flow()->fromCache());
    const bool editable = access.editable();

    header()->setTitle(l10n.tr(texts::ncfTitle));
    header()->setSubtitle(l10n.tr(texts::ncfSubtitle));
    notice()->setNotice(settingsNotice(l10n, access.canEdit, access.offline));
    renderSettingsForm(this, form, access.canEdit, editable && s.valid(), l10n.tr(texts::saveNcf), [this] { save(); });

    // The warnings about what is stored, built again only when they change.
    const std::vector<NcfAlert> alerts = ncfAlertsOf(s.baseline);
    // Each alert becomes an object name, a tab and its sentence. Every case must add exactly one
    // line, because the loop below pairs lines[i] with alerts[i], and no text may contain a tab.
    QStringList lines;
    for (const NcfAlert &a : alerts) {
        const QString code = ncfCode(a.type);
        switch (a.kind) {
            case NcfAlert::Kind::usedUp:
                lines << u"ncf-alert-"_s + code + u'\t' + l10n.tr(texts::alertUsedUp).arg(code);
                break;
            case NcfAlert::Kind::low:
                lines << u"ncf-alert-"_s + code + u'\t' + l10n.tr(texts::alertLow).arg(code).arg(a.count);
                break;
            case NcfAlert::Kind::expired:
                lines << u"ncf-expiry-alert-"_s + code + u'\t' + l10n.tr(texts::alertExpired).arg(code);
                break;
            case NcfAlert::Kind::expiring: {
                const QString text = a.count == 0   ? l10n.tr(texts::alertExpiresToday).arg(code)
                                     : a.count == 1 ? l10n.tr(texts::alertExpiresTomorrow).arg(code)
                                                    : l10n.tr(texts::alertExpiresIn).arg(code).arg(a.count);
                lines << u"ncf-expiry-alert-"_s + code + u'\t' + text;
                break;
            }
        }
    }
    // The joined lines serve as a fingerprint. When the count in a low warning goes from 12 to 11
    // the text differs and the notices are rebuilt; otherwise the existing widgets stay. With no
    // alerts on the first render both keys are empty and there is nothing to clear.
    const QString key = lines.join(u'\n');
    if (key != alertsKey_) {
        alertsKey_ = key;
        clearLayout(alerts_->layout());
        for (int i = 0; i < static_cast<int>(alerts.size()); ++i) {
            const QStringList parts = lines[i].split(u'\t');
            auto *notice = new SettingsNotice;
            notice->setObjectName(parts[0]);
            notice->setNotice(SettingsNoticeSpec{
                .icon = alerts[i].kind == NcfAlert::Kind::expired    ? u"event_busy"_s
                        : alerts[i].kind == NcfAlert::Kind::expiring ? u"calendar_today"_s
                                                                     : u"warning"_s,
                .text = parts[1],
                .iconColor = alerts[i].kind == NcfAlert::Kind::expired ? &AppColors::danger : &AppColors::warning});
            alerts_->layout()->addWidget(notice);
        }
    }
    alerts_->setVisible(!alerts.empty());

    // `dirty()` speaks for the whole form, so a change in one range also keeps the other card's
    // prefix field from being rewritten.
    renderCard_(b02_, s, !form.dirty(), editable);
    renderCard_(b01_, s, !form.dirty(), editable);

    defaultCard_->setLabel(l10n.tr(texts::receiptCard));
    // The switch can be used when B02 is ready, or when it is already on. So if the range stops
    // being ready the person can still turn it off, after which both parts are false and it locks
    // until B02 is ready again.
    const bool reachable = s.b02Ready() || s.defaultB02;
    defaultB02_->setTexts(l10n.tr(texts::defaultB02),
                          l10n.tr(reachable ? texts::defaultB02Hint : texts::defaultB02Blocked));
    defaultB02_->setValue(s.defaultB02);
    defaultB02_->setOnChanged(editable && reachable ? std::function<void(bool)>([this](bool on) {
        flow()->setDefaultB02(on);
        watcher_->renderNow();
    })
                                                    : std::function<void(bool)>());
    // Follows `reachable` alone. Missing edit rights take away the callback above but leave the
    // card enabled.
    defaultCard_->setCardEnabled(reachable);
    previewLabel_->setText(l10n.tr(texts::ncfPreviewLabel).toUpper());
}

}  // namespace ovra
