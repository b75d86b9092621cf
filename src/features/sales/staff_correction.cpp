/*
 * Lists who did each line of a sale and lets the register reassign a line to another professional.
 * The section is built once from the sale it is given; a line's button opens a full-screen sheet
 * around a form for that line. The form keeps its choice and reason in a flow state keyed by sale
 * and line, and draws itself again when that state or the staff defaults change. Saving goes
 * through the same flow, then shows a toast and closes the sheet.
 */
#include "features/sales/staff_correction.h"

#include "core/async/detach.h"
#include "core/state/sales/after_sale_rules.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/sales/sales_flow.h"
#include "features/sales/sales_texts.h"
#include "features/staff_pick/staff_picker.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

namespace {

constexpr int kStaffIconBox = 36;
constexpr double kInfoIcon = 20;
constexpr int kReasonMax = 200;

// The professional of the person at the register, for someone who is not the owner: nobody corrects their own.
std::optional<QString> ownProfessionalId(const ScreenContext &context) {
    const PosContextValue session = context.read(posContextProvider);
    // No session value yet, no session, or an owner all give nullopt, which callers take as
    // "exclude nobody".
    if (!session.value() || !*session.value() || (*session.value())->isOwner) return std::nullopt;
    const std::optional<Professional> own = context.read(staffDefaultsProvider).employeeStaff();
    return own ? std::optional<QString>(own->id) : std::nullopt;
}

}  // namespace

// Keeps lines that have a service, a professional or a product, but drops them all unless at least
// one has a service or a professional. A cut and a shampoo give both lines; two shampoos with no
// professional give none, and the section hides.
std::vector<SaleLine> staffSectionLines(const Sale &sale) {
    std::vector<SaleLine> out;
    bool named = false;
    for (const SaleLine &line : sale.lines) {
        if (!line.serviceId && !line.staffId && !line.productId) continue;
        if (line.serviceId || line.staffId) named = true;
        out.push_back(line);
    }
    if (!named) out.clear();
    return out;
}

QString lineStaffName(const SaleLine &line, const StaffDefaults &staff, const AppLocalizations &l10n) {
    // The name stored on the line wins over the staff list, so a sale keeps the name it was
    // recorded with even if the professional is renamed later.
    if (line.staffName && !line.staffName->isEmpty()) return *line.staffName;
    // A line that names its professional by id only is theirs: the register's staff list knows the name.
    if (line.staffId)
        if (const std::optional<Professional> professional = staff.byId(*line.staffId)) return professional->name;
    return l10n.tr(texts::nobody);
}

SaleStaffSection::SaleStaffSection(ScreenContext context, Sale sale, QWidget *parent) : QWidget(parent) {
    setObjectName(u"sale-staff"_s);
    const AppLocalizations &l10n = context.texts();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::s);
    const std::vector<SaleLine> lines = staffSectionLines(sale);
    // The layout is already installed but stays empty; hiding the widget spares the parent a blank
    // section.
    if (!canDo(context.read(posContextProvider), u"pos.staff"_s) || lines.empty()) {
        setVisible(false);
        return;
    }
    const std::optional<QString> own = ownProfessionalId(context);
    const StaffDefaults staff = context.read(staffDefaultsProvider);
    // Voided, refunded, cancelled or unpaid sales still list their professionals, but without a
    // button to correct them.
    const bool closed = sale.status == SaleStatus::completed || sale.status == SaleStatus::partiallyRefunded;
    v->addWidget(new SectionLabel(l10n.tr(texts::professionals)));
    auto *rows = new QWidget;
    auto *rv = new QVBoxLayout(rows);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(Space::s);
    bool first = true;
    for (const SaleLine &line : lines) {
        if (!first) rv->addWidget(new Hairline);
        first = false;
        auto *name = new AppText(line.name, PosType::text(TypeSize::body, 600));
        auto *who = new AppText(lineStaffName(line, staff, l10n), TextRole::secondary);
        who->setObjectName(u"sale-staff-who-"_s + line.id);
        QWidget *fix = nullptr;
        if (closed && !line.id.isEmpty() && line.staffId != own) {
            auto *button = new AppButton(l10n.tr(texts::correctProfessional), kTextButton);
            button->setObjectName(u"sale-staff-fix-"_s + line.id);
            // Captured by value: the loop's references end with the constructor, while the click
            // comes later.
            connect(button, &QAbstractButton::clicked, this, [this, context, line, sale] {
                detach(showStaffCorrection(this, context, line, sale), u"Professional correction"_s);
            });
            fix = button;
        }
        rv->addWidget(
            rowWidget(Space::m, {new IconBox(line.serviceId ? u"content_cut"_s : u"shopping_bag"_s, kStaffIconBox),
                                 grow(colWidget(Space::xxs, {name, who})), fix}));
    }
    v->addWidget(new AppCard(rows, Space::all(Space::l)));
}

CorrectionBody::CorrectionBody(ScreenContext context, Sale sale, SaleLine line, QWidget *parent)
    : QWidget(parent), context_(context), sale_(std::move(sale)), line_(std::move(line)) {
    setObjectName(u"correction-form"_s);
    // Sale and line together, so two lines of one sale never share a choice or a reason.
    key_ = sale_.id + u"/"_s + line_.id;
    // The callback does nothing on purpose: the subscription held in keep_ gives the flow a
    // listener before start() writes to it.
    keep_ = context_.scope().listen(correctionFlowProvider(key_), [](const auto &, const auto &) {});
    // Starts from the line's current professional, so that option shows as selected; the same id
    // later goes to canSave() as the value to compare with.
    context_.read(correctionFlowProvider(key_).notifier())->start(line_.staffId);
    const AppLocalizations &l10n = context_.texts();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(Space::hv(Space::xxl, Space::m));
    v->setSpacing(Space::m);
    v->addWidget(new SectionLabel(l10n.tr(texts::whoGetsIt)));
    options_ = new QWidget;
    auto *ov = new QVBoxLayout(options_);
    ov->setContentsMargins(0, 0, 0, 0);
    ov->setSpacing(Space::xs);
    v->addWidget(options_);
    v->addWidget(new SectionLabel(l10n.tr(texts::reason)));
    reason_ = new PosTextField(
        PosTextFieldOptions{.hint = l10n.tr(texts::correctionHint),
                            .onChanged =
                                [this](const QString &text) {
                                    context_.read(correctionFlowProvider(key_).notifier())->setReason(text);
                                    // Draws at once so the save button follows each keystroke.
                                    // render_ leaves the text field itself in place, so focus and
                                    // cursor survive.
                                    screen_->renderNow();
                                },
                            .maxLength = kReasonMax});
    reason_->setObjectName(u"fix-reason"_s);
    v->addWidget(reason_);
    for (const auto &[icon, text] :
         {std::pair{u"calculate"_s, texts::shareRecalculated}, std::pair{u"history"_s, texts::keptInHistory}}) {
        auto *t = new AppText(l10n.tr(text), TextRole::caption);
        t->setMaxLines(0);
        v->addWidget(rowWidget(Space::s, {new AppIcon(icon, kInfoIcon, &AppColors::success), grow(t)}));
    }
    // Neither button joins this layout; the sheet receives them through actions() and places them.
    saveButton_ = new AppButton(l10n.tr(texts::correctProfessional), kFilledButton);
    saveButton_->setObjectName(u"fix-save"_s);
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { save_(); });
    leaveButton_ = new AppButton(l10n.tr(texts::leaveAsIs), kTextButton);
    leaveButton_->setExpand(true);
    connect(leaveButton_, &QAbstractButton::clicked, this, [this] { closeSheet(this, false); });
    // Created after the widgets because render_ uses the options, the reason field and both
    // buttons.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(correctionFlowProvider(key_));
    screen_->watch(staffDefaultsProvider);
    screen_->start();
}

void CorrectionBody::render_() {
    const AppLocalizations &l10n = context_.texts();
    const CorrectionState state = context_.read(correctionFlowProvider(key_));
    const StaffDefaults defaults = context_.read(staffDefaultsProvider);
    const std::optional<QString> own = ownProfessionalId(context_);
    // A service line offers only the staff who do services; any other line offers the whole staff.
    std::vector<Professional> candidates = line_.serviceId ? defaults.serviceStaff() : defaults.staff;
    // Someone who is not the owner cannot assign the line to themselves; for an owner `own` is
    // empty and nobody is removed.
    std::erase_if(candidates, [&own](const Professional &p) { return own && p.id == *own; });
    auto *layout = static_cast<QVBoxLayout *>(options_->layout());
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The row goes through deleteLater() because this can run from that row's own click, and
    // deleting it there would destroy the sender in mid-signal.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    auto addOption = [this, layout](const QString &key, StaffOptionRow::Options options, std::optional<QString> id) {
        auto *row = new StaffOptionRow(std::move(options));
        row->setObjectName(key);
        connect(row, &QAbstractButton::clicked, this,
                [this, id] { context_.read(correctionFlowProvider(key_).notifier())->choose(id); });
        layout->addWidget(row);
    };
    for (const Professional &p : candidates)
        addOption(u"fix-option-"_s + p.id, {.name = p.name, .photoUrl = p.photoUrl, .selected = state.staffId == p.id},
                  p.id);
    // Only a line without a service may end up with nobody; choosing this passes nullopt as the
    // professional.
    if (!line_.serviceId)
        addOption(u"fix-option-none"_s,
                  {.name = l10n.tr(texts::nobody), .icon = u"person_off"_s, .selected = !state.staffId}, std::nullopt);
    reason_->setEnabled(!state.saving);
    saveButton_->setEnabled(context_.read(correctionFlowProvider(key_).notifier())->canSave(line_.staffId));
    leaveButton_->setEnabled(!state.saving);
}

void CorrectionBody::save_() {
    auto flow = context_.read(correctionFlowProvider(key_).notifier());
    // Asks again at the moment of saving, as the button's enabled state only reflects the last
    // render.
    if (!flow->canSave(line_.staffId)) return;
    // Copies, so the lambda that does the write holds no pointer to this form.
    const QString saleId = sale_.id;
    const QString lineId = line_.id;
    const QString paid = context_.texts().tr(texts::periodPaid);
    const QString done = context_.texts().tr(texts::corrected);
    startAction(
        this, [flow, saleId, lineId] { return flow->save(saleId, lineId); },
        {.busy = [flow](bool on) { flow->setSaving(on); }, .busyButton = saveButton_},
        [this, paid, done](const std::vector<QString> &warnings) {
            // The correction is saved in both cases; the warning only changes the toast's wording
            // and tone.
            if (std::find(warnings.begin(), warnings.end(), u"PERIOD_ALREADY_PAID"_s) != warnings.end())
                AppToast::of(this).info(paid);
            else
                AppToast::of(this).success(done);
            // Last, because the toast above is looked up from this widget while its sheet is still
            // open.
            closeSheet(this, true);
        });
}

// Line, sale and context come by value because a coroutine outlives the caller's statement, and
// references could dangle once it suspends.
QCoro::Task<> showStaffCorrection(QWidget *over, ScreenContext context, SaleLine line, Sale sale) {
    const AppLocalizations &l10n = context.texts();
    const QString title = l10n.tr(texts::correctProfessional);
    const QString subtitle = l10n.tr(texts::correctionSubtitle).arg(line.name, saleNumberOf(sale));
    auto build = [context, line, sale, title, subtitle]() -> QWidget * {
        // The sheet is given both the form and the form's own buttons, so enabling or disabling
        // them stays with render_.
        auto *body = new CorrectionBody(context, sale, line);
        return new AppSheet({.icon = u"edit_note"_s,
                             .title = title,
                             .titleKey = u"fix-title"_s,
                             .subtitle = subtitle,
                             .child = body,
                             .actions = body->actions()});
    };
    // The sheet's answer, true after a save and false when left as is, is awaited but not used.
    QCoro::Task<std::optional<bool>> sheet = showAppFullScreen<bool>(over, std::move(build));
    (void)co_await std::move(sheet);
}

}  // namespace ovra
