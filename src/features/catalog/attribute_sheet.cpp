/*
 * Runs a small form that either creates a variant attribute with its first values or adds values
 * to an existing one. Typed values pass through commitAttributeValue into a pending list, shown as
 * removable chips; render_ then copies that list and the text still in the box into the form's
 * draft and decides which buttons work. Saving commits the leftover text first, sends the draft
 * through the variant service and closes the sheet with the attribute that came back. Whether an
 * attribute was passed in selects the mode, and name_ stays null when one was.
 */
#include "features/catalog/attribute_sheet.h"

#include "core/state/admin/catalog_admin.h"
#include "core/state/form_state.h"
#include "core/theme/spacing.h"
#include "features/catalog/catalog_texts.h"
#include "widgets/kit/wrap_row.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/form_lock.h"
#include "widgets/overlay/run_action.h"

#include <QKeyEvent>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = catalog_texts;

namespace {
// Longest name or value, in UTF-16 code units as QString counts them. Both text fields take it as
// their limit, and commitAttributeValue checks it again on the trimmed value.
constexpr int kAttributeTextMax = 60;
}  // namespace

// Compares without regard to case, against the pending values and those the extended attribute
// already has. With "M" pending, typing " m " trims to "m", matches and sets `error`, leaving the
// list as it was. A value that is too long returns false without touching `error`, so the caller
// has no message to show for it.
bool commitAttributeValue(AttributeValues &values, const QString &typed,
                          const std::optional<VariantAttribute> &extending) {
    const QString value = typed.trimmed();
    if (value.isEmpty()) return true;
    if (value.size() > kAttributeTextMax) return false;
    const QString folded = value.toLower();
    bool repeated = std::any_of(values.pending.begin(), values.pending.end(),
                                [&](const QString &p) { return p.toLower() == folded; });
    if (extending)
        for (const VariantValue &v : extending->values) repeated = repeated || v.value.toLower() == folded;
    if (repeated) {
        values.error = u"repeated"_s;
        return false;
    }
    // The value keeps the case it was typed in; the folded form serves the comparison alone.
    values.pending.push_back(value);
    values.error.reset();
    return true;
}

namespace {

// What the sheet sends: the new attribute's name (none when adding to one) and its values.
struct AttributeDraft {
    QString name;
    std::vector<QString> values;
    bool operator==(const AttributeDraft &) const = default;
};

class AttributeSheetBody final : public SheetFormBody {
public:
    // Builds the widgets from top to bottom, then the lock over the inputs, and calls render_
    // last. That final call gives the buttons their first state: with the fields empty, both Add
    // and Save start disabled.
    AttributeSheetBody(ScreenContext context, std::optional<VariantAttribute> attribute)
        : context_(context), attribute_(std::move(attribute)) {
        const AppLocalizations &l10n = context_.texts();
        std::vector<LayoutItem> items;
        if (!attribute_) {
            name_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::attributeName),
                                                         .hint = l10n.tr(texts::attributeNameHint),
                                                         .onChanged = [this](const QString &) { render_(); },
                                                         .autofocus = true,
                                                         .maxLength = kAttributeTextMax});
            name_->setObjectName(u"attribute-name"_s);
            items.push_back(name_);
        } else if (!attribute_->values.empty()) {
            // When values are being added, the ones already stored appear as plain labels without
            // a remove action, since this sheet can't take them away.
            auto *current = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
            for (const VariantValue &v : attribute_->values) current->add(new AppText(v.value, TextRole::label));
            items.push_back(current);
        }
        value_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::value),
                                                      .hint = l10n.tr(texts::valueHint),
                                                      .onChanged =
                                                          [this](const QString &) {
                                                              // A repeat error belongs to the text that was
                                                              // refused, so the next edit clears it before the
                                                              // redraw.
                                                              values_.error.reset();
                                                              render_();
                                                          },
                                                      .onSubmitted = [this](const QString &) { commit_(); },
                                                      .autofocus = attribute_.has_value(),
                                                      .maxLength = kAttributeTextMax});
        value_->setObjectName(u"attribute-value"_s);
        add_ = new AppButton(l10n.tr(texts::addValue), kSecondaryButton.withExpand(false));
        add_->setObjectName(u"attribute-add-value"_s);
        connect(add_, &QAbstractButton::clicked, this, [this] { commit_(); });
        error_ = new AppText(QString(), TextRole::caption);
        error_->setColorRole(&AppColors::danger);
        pending_ = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
        items.push_back(rowWidget(Space::s, {grow(value_), add_}));
        items.push_back(error_);
        items.push_back(pending_);
        save_ = new AppButton(
            attribute_ ? l10n.tr(texts::addTo).arg(attribute_->name) : l10n.tr(texts::createAttribute), kFilledButton);
        save_->setObjectName(u"attribute-save"_s);
        connect(save_, &QAbstractButton::clicked, this, [this] { save_now(); });
        // name_ joins the locked inputs only when it was created, so the lock is not handed a null
        // widget.
        std::vector<QWidget *> inputs{value_, add_, pending_};
        if (name_) inputs.push_back(name_);
        lock_ = std::make_unique<FormLock>(std::move(inputs), save_);
        items.push_back(lock_->notice());
        setLayout(col(Space::m, items, {.margins = Space::hv(Space::xxl, Space::m)}));
        render_();
    }
    // Save is not in this body's layout; showAttributeSheet places it among the sheet's actions.
    [[nodiscard]] AppButton *saveButton() const { return save_; }

    // The close button and Escape: asks first while the form has unsaved changes.
    void leave() override { leaveSheetForm(this, form_); }

private:
    // Shared by the Add button and Enter in the value field. Refused text stays in the box to be
    // corrected, while blank text counts as done and is cleared.
    void commit_() {
        if (commitAttributeValue(values_, value_->text(), attribute_)) value_->setText(QString());
        renderPending_();
        render_();
    }
    // Rebuilds the whole row because a chip remembers its value by index. Removing M from S, M, L
    // moves L from index 2 to 1, so the old chip for L would point past the end.
    void renderPending_() {
        pending_->clear();
        const AppLocalizations &l10n = context_.texts();
        for (std::size_t i = 0; i < values_.pending.size(); ++i) {
            auto *chip = new AppButton(u"close"_s, values_.pending[i],
                                       kSecondaryButton.withHeight(ButtonHeight::small).withExpand(false));
            chip->setAccessibleName(l10n.tr(texts::removeValue).arg(values_.pending[i]));
            connect(chip, &QAbstractButton::clicked, this, [this, i] {
                if (i < values_.pending.size()) values_.pending.erase(values_.pending.begin() + static_cast<long>(i));
                renderPending_();
                render_();
            });
            pending_->add(chip);
        }
    }
    // Brings the draft, the buttons, the error line and the lock into step with the fields. It
    // returns early while save_ is null, since a field callback could otherwise reach widgets that
    // do not exist yet.
    void render_() {
        if (!save_) return;  // still being built
        syncDraft_();
        const AppLocalizations &l10n = context_.texts();
        add_->setEnabled(!value_->text().trimmed().isEmpty());
        error_->setText(values_.error ? l10n.tr(texts::valueRepeated) : QString());
        error_->setVisible(values_.error.has_value());
        // Text still in the box is enough, because save_now commits it before sending.
        const bool hasValue = !values_.pending.empty() || !value_->text().trimmed().isEmpty();
        // Creating needs a name and a value; adding needs just a value. An unknown outcome enables
        // Save whatever the fields hold, so the user can try again, and a running save disables it
        // in both cases.
        save_->setEnabled(!form_->busy() &&
                          (form_->unknown() || (hasValue && (attribute_ || !name_->text().trimmed().isEmpty()))));
        lock_->render(form_->unknown(),
                      attribute_ ? l10n.tr(texts::addTo).arg(attribute_->name) : l10n.tr(texts::createAttribute), l10n);
    }
    // The draft follows what is on the sheet (a value typed but not added counts), so leaving knows what it loses.
    void syncDraft_() {
        // With S pending and " M " typed, the draft holds S and M while values_ still holds S
        // alone. Repeats are not checked here; save_now does that through commitAttributeValue.
        std::vector<QString> values = values_.pending;
        if (const QString typed = value_->text().trimmed(); !typed.isEmpty()) values.push_back(typed);
        const QString name = name_ ? name_->text().trimmed() : QString();
        form_->edit([&](AttributeDraft &d) {
            d.name = name;
            d.values = std::move(values);
        });
    }
    // Commits the typed value, rewrites the draft, checks the name and then starts the save. A
    // repeated or overlong value stops it before anything is sent.
    void save_now() {
        if (form_->busy()) return;
        if (!commitAttributeValue(values_, value_->text(), attribute_)) {
            render_();
            return;
        }
        // The value is now pending, so the box must be emptied: left there, syncDraft_ would count
        // it a second time.
        value_->setText(QString());
        renderPending_();
        // The draft is what goes (ignored while a lost create holds the one it sent): a new attribute needs its name.
        const QString name = name_ ? name_->text().trimmed() : QString();
        form_->edit([&](AttributeDraft &d) {
            d.name = name;
            d.values = values_.pending;
        });
        form_->setFieldError(u"name"_s, !attribute_ && name.isEmpty() ? u"blank"_s : QString());
        if (!form_->canSave()) {
            render_();
            return;
        }
        const auto service = context_.read(variantServiceProvider);
        // The form's send function has to return a draft, so the stored attribute travels to
        // onSuccess through this shared slot.
        auto made = std::make_shared<std::optional<VariantAttribute>>();
        // Captures copies instead of `this`, so the request reads nothing from the sheet while it
        // runs.
        FormNotifier<AttributeDraft>::Send send = [service, attribute = attribute_, create = create_,
                                                   made](AttributeDraft draft) -> QCoro::Task<AttributeDraft> {
            QCoro::Task<VariantAttribute> saving = attribute
                                                       ? service->addValues(*attribute, draft.values)
                                                       : service->createAttribute(draft.name, draft.values, create);
            *made = co_await std::move(saving);
            co_return draft;
        };
        // A create whose answer stayed lost: the form holds it as unknown, the sheet greys and says so, and Try
        // again sends the same attribute under the same key.
        startAction(this, [form = form_, send] { return form->save(send); },
                    {.busy = [this](bool) { render_(); },
                     .busyButton = save_,
                     .onFailure = toastUnlessUnknown(this),
                     .onSuccess =
                         [this, made] {
                             // The outer dereference opens the shared pointer and the inner one
                             // the optional, which is tested first.
                             if (*made) closeSheet(this, **made);
                         }});
    }

    ScreenContext context_;
    std::optional<VariantAttribute> attribute_;
    // The source for the chips; the form's draft is derived from it, not the other way round.
    AttributeValues values_;
    FormCreate<SavedAttribute> create_ = newFormCreate<SavedAttribute>();  // one key for this opening
    // Shared because the running save holds its own reference, which keeps the form alive if the
    // sheet goes first.
    std::shared_ptr<FormNotifier<AttributeDraft>> form_ = std::make_shared<FormNotifier<AttributeDraft>>();
    std::unique_ptr<FormLock> lock_;
    // Null when adding to an existing attribute; code that reads the name has to test for that.
    PosTextField *name_ = nullptr;
    PosTextField *value_ = nullptr;
    AppButton *add_ = nullptr;
    AppText *error_ = nullptr;
    WrapRow *pending_ = nullptr;
    AppButton *save_ = nullptr;
};

}  // namespace

// Picks the wording for the mode, then waits for the sheet to close. An attribute named Size gets
// the title "New Size value" in English and no subtitle.
QCoro::Task<std::optional<VariantAttribute>> showAttributeSheet(QWidget *over, ScreenContext context,
                                                                std::optional<VariantAttribute> attribute) {
    const AppLocalizations &l10n = context.texts();
    const QString title = attribute ? l10n.tr(texts::newValueOf).arg(attribute->name) : l10n.tr(texts::newAttribute);
    const QString subtitle = attribute ? QString() : l10n.tr(texts::attributeSubtitle);
    // The closure owns copies of the titles and the attribute, so it does not depend on this
    // function's locals once moved away.
    std::function<QWidget *()> build = [context, attribute, title, subtitle]() -> QWidget * {
        // The body has to exist before the AppSheet, which takes its Save button and routes
        // closing to its leave().
        auto *body = new AttributeSheetBody(context, attribute);
        return new AppSheet({.icon = u"tune"_s,
                             .title = title,
                             .titleKey = u"attribute-sheet-title"_s,
                             .subtitle = subtitle,
                             .child = body,
                             .actions = {body->saveButton()},
                             .onClose = [body] { body->leave(); }});
    };
    QCoro::Task<std::optional<VariantAttribute>> sheet = showAppSheet<VariantAttribute>(over, std::move(build));
    co_return co_await std::move(sheet);
}

}  // namespace ovra
