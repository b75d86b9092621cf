/*
 * Runs three product tasks as coroutines: picking a photo, deleting a product and creating a
 * category. A picked path or raw bytes go to a worker thread through QtConcurrent and come back as
 * a ShrunkPhoto value; a problem in it is thrown as PhotoError on the awaiting side. Deletion
 * builds its confirmation from the current ticket and leaves asking, running and reporting to
 * runAction. The category sheet keeps its draft in a FormNotifier shared with the running save,
 * and closes with the category that the service returned.
 */
#include "features/catalog/product_actions.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/state/admin/catalog_admin.h"
#include "core/state/form_state.h"
#include "core/theme/spacing.h"
#include "core/ticket/ticket_controller.h"
#include "features/catalog/catalog_texts.h"
#include "features/catalog/product_rules.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/navigation/file_choice.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/form_lock.h"
#include "widgets/overlay/run_action.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = catalog_texts;

namespace {

// Given to the name field as its maximum length; create_ does not measure the draft again.
constexpr int kCategoryNameMax = 60;

// What the worker thread hands back: the JPEG, or why there is none.
struct ShrunkPhoto {
    // One side is filled at a time: a success leaves problem empty, and a problem leaves jpeg
    // empty.
    QByteArray jpeg;
    std::optional<PhotoError::Kind> problem;
};

// Catches PhotoError on the worker and returns its kind as a value. QtConcurrent passes on only
// exceptions derived from QException with their type intact, so a value keeps the reason readable
// on the awaiting side whatever PhotoError derives from.
ShrunkPhoto shrinkPickedPhoto(const QByteArray &bytes) {
    try {
        return ShrunkPhoto{resizePhotoToJpeg(bytes), std::nullopt};
    } catch (const PhotoError &e) {
        return ShrunkPhoto{{}, e.kind()};
    }
}

// Reads a picked file on the worker: only a regular file, and never more than the shrinker takes.
ShrunkPhoto readAndShrinkPhoto(const QString &path) {
    // isFile() is false for a missing path and for a folder; both count as not an image, as does a
    // file that cannot be opened.
    const QFileInfo info(path);
    if (!info.isFile()) return ShrunkPhoto{{}, PhotoError::Kind::notAnImage};
    // Checked before opening, so an oversized file costs no read. A file of exactly kMaxPhotoBytes
    // still passes.
    if (info.size() > kMaxPhotoBytes) return ShrunkPhoto{{}, PhotoError::Kind::tooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return ShrunkPhoto{{}, PhotoError::Kind::notAnImage};
    // The file may grow after the size check, so the read has its own cap. The one extra byte
    // leaves such a buffer longer than kMaxPhotoBytes instead of cutting it to a length that looks
    // allowed.
    return shrinkPickedPhoto(file.read(kMaxPhotoBytes + 1));
}

// Turns the worker's value back into the exception that callers of both coroutines handle.
[[noreturn]] void throwPhotoProblem(PhotoError::Kind kind) {
    throw PhotoError(kind, kind == PhotoError::Kind::tooLarge ? "Photo too large" : "Not an image");
}

// Uses the parent widget only before the first co_await, so nothing here touches it once the user
// has chosen or the worker has finished. Cancelling gives an empty optional, while a bad file
// throws.
QCoro::Task<std::optional<QByteArray>> pickPhotoFromFiles(QWidget *over, PhotoSource) {
    // The desktop has no camera roll: both sources open the file picker, without a nested event loop.
    QCoro::Task<std::optional<QString>> choosing = chooseExistingFile(
        over ? over->window() : nullptr, u"(*.jpg *.jpeg *.png *.webp *.bmp *.gif *.JPG *.JPEG *.PNG *.WEBP)"_s);
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!chosen) co_return std::nullopt;
    // The path is copied into the task, which needs nothing from this coroutine while it runs.
    // Awaiting the future leaves the event loop free during reading and decoding.
    QFuture<ShrunkPhoto> working = QtConcurrent::run(readAndShrinkPhoto, *chosen);
    const ShrunkPhoto shrunk = co_await working;
    if (shrunk.problem) throwPhotoProblem(*shrunk.problem);
    co_return shrunk.jpeg;
}

}  // namespace

// The picker is stored as a value in a cell, so the form reads it from its context instead of
// calling the file chooser directly.
const Cell<ProductPhotoPicker> productPhotoPickerProvider{
    u"productPhotoPickerProvider"_s, [](Ref &) -> ProductPhotoPicker { return pickPhotoFromFiles; }};

// For callers that already hold the bytes. The worker gets its own QByteArray, which shares the
// data instead of copying it, as neither side writes to it.
QCoro::Task<QByteArray> shrinkPhotoOffThread(QByteArray bytes) {
    QFuture<ShrunkPhoto> working = QtConcurrent::run(shrinkPickedPhoto, bytes);
    const ShrunkPhoto shrunk = co_await working;
    if (shrunk.problem) throwPhotoProblem(*shrunk.problem);
    co_return shrunk.jpeg;
}

// ---- Delete ----

QCoro::Task<bool> deleteProductFlow(QWidget *screen, ScreenContext context, CatalogProduct product) {
    const AppLocalizations &l10n = context.texts();
    // The ticket is read once, before the question is shown; lines added while the sheet is open
    // do not change its points.
    const TicketState ticket = context.read(ticketProvider);
    bool inTicket = false;
    for (const auto &line : ticket.lines)
        if (line.productId == product.id) inTicket = true;
    // The points keep a fixed order with the final warning last: three for a product outside the
    // ticket, four when a ticket line carries its id.
    QList<ConfirmPoint> points{{u"storefront"_s, l10n.tr(texts::deletePointSell)},
                               {u"receipt_long"_s, l10n.tr(texts::deletePointHistory)}};
    if (inTicket) points.push_back({u"shopping_bag"_s, l10n.tr(texts::deletePointTicket)});
    points.push_back({u"block"_s, l10n.tr(texts::deletePointFinal)});
    const auto service = context.read(productServiceProvider);
    const QString productId = product.id;
    const QString name = product.name;
    const QString deleted = l10n.tr(texts::productDeleted);
    // Captures the service and the id by value, so the action refers to neither the context nor
    // the product parameter.
    auto action = [service, productId] { return service->deleteProduct(productId); };
    QCoro::Task<bool> running = runAction(
        screen, std::move(action),
        {.confirm = ConfirmFirst{.title = l10n.tr(texts::deleteTitle).arg(name),
                                 .confirmLabel = l10n.tr(texts::deleteProduct),
                                 .cancelLabel = l10n.tr(texts::keepProduct),
                                 .icon = u"delete"_s,
                                 .sheet = {.destructive = true, .points = points}},
         .describe = [name](const std::exception_ptr &e, const AppLocalizations &t) -> std::optional<QString> {
             // Only the refusal for a product with sales gets its own sentence, with the product's
             // name in it. An empty optional means this flow has no wording for the failure.
             const ApiException *api = failureAs<ApiException>(e);
             if (api && api->code() == QLatin1String("PRODUCT_HAS_SALES"))
                 return t.tr(texts::productHasSales).arg(name);
             return std::nullopt;
         },
         .onSuccess = [screen, deleted] { AppToast::of(screen).success(deleted); }});
    const bool done = co_await running;
    co_return done;
}

// ---- New category ----

namespace {

// The field, its create button and the save behind them. The button is made here but placed by the
// sheet in its action row, while this body goes on deciding when it is enabled.
class NewCategoryBody final : public SheetFormBody {
public:
    NewCategoryBody(ScreenContext context, QWidget *parent = nullptr) : SheetFormBody(parent), context_(context) {
        const AppLocalizations &l10n = context_.texts();
        name_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::categoryName),
                                                     .hint = l10n.tr(texts::categoryNameHint),
                                                     .onChanged =
                                                         [this](const QString &text) {
                                                             // The draft is kept trimmed, so spaces around the
                                                             // name are neither sent nor counted as a change:
                                                             // typing "  Drinks " stores "Drinks".
                                                             form_->setDraft(text.trimmed());
                                                             render_();
                                                         },
                                                     .onSubmitted = [this](const QString &) { create_(); },
                                                     .autofocus = true,
                                                     .maxLength = kCategoryNameMax});
        name_->setObjectName(u"new-category-name"_s);
        button_ = new AppButton(u"add"_s, l10n.tr(texts::createCategory), kFilledButton);
        button_->setObjectName(u"new-category-create"_s);
        connect(button_, &QAbstractButton::clicked, this, [this] { create_(); });
        // Covers the name field and the button; render_ passes it the form's unknown flag after
        // each change.
        lock_ = std::make_unique<FormLock>(std::vector<QWidget *>{name_}, button_);
        setLayout(col(Space::m, {name_, lock_->notice()}, {.margins = Space::hv(Space::xxl, Space::m)}));
        render_();
    }
    [[nodiscard]] AppButton *button() const { return button_; }

    // The close button and Escape: asks first while the form has unsaved changes.
    void leave() override { leaveSheetForm(this, form_); }

private:
    void render_() {
        button_->setEnabled(form_->canSave());
        lock_->render(form_->unknown(), context_.texts().tr(texts::createCategory), context_.texts());
    }
    void create_() {
        // Pressing Enter in the field gets here without the button, so its disabled state alone
        // would not stop a save that the form does not allow.
        if (!form_->canSave()) return;
        const auto service = context_.read(productServiceProvider);
        const QString created = context_.texts().tr(texts::categoryCreated);
        // The form saves a QString, but the sheet must answer with the whole category. This shared
        // slot carries it from the send to onSuccess.
        auto made = std::make_shared<std::optional<CatalogCategory>>();
        // The created category is the form's new baseline; the sheet answers with it.
        FormNotifier<QString>::Send send = [service, create = newCategory_,
                                            made](QString name) -> QCoro::Task<QString> {
            // Each send from this sheet passes the same create object, so a repeated attempt
            // carries the same key as the first.
            QCoro::Task<CatalogCategory> creating = service->createCategory(std::move(name), create);
            *made = co_await std::move(creating);
            co_return (*made)->name;
        };
        // The action holds its own reference to the form, which therefore outlives this body if
        // the sheet goes during the save.
        startAction(this, [form = form_, send] { return form->save(send); },
                    {.busy = [this](bool) { render_(); },
                     .busyButton = button_,
                     .onFailure = toastUnlessUnknown(this),
                     .onSuccess =
                         [this, created, made] {
                             // Without a stored category there is nothing to answer with, so the
                             // sheet stays open.
                             if (!*made) return;
                             // The toast belongs to the navigator, because this sheet closes on
                             // the next statement.
                             AppToast::of(&context_.navigator()).success(created);
                             closeSheet(this, **made);
                         }});
    }

    ScreenContext context_;
    PosTextField *name_;
    AppButton *button_;
    std::shared_ptr<FormNotifier<QString>> form_ = std::make_shared<FormNotifier<QString>>();
    std::unique_ptr<FormLock> lock_;
    FormCreate<SavedCategory> newCategory_ = newFormCreate<SavedCategory>();  // one key for this opening
};

}  // namespace

QCoro::Task<std::optional<CatalogCategory>> showNewCategorySheet(QWidget *over, ScreenContext context) {
    const AppLocalizations &l10n = context.texts();
    const QString title = l10n.tr(texts::newCategory);
    const QString subtitle = l10n.tr(texts::newCategorySubtitle);
    // Captures copies, so the builder does not depend on the locals of this function.
    std::function<QWidget *()> build = [context, title, subtitle]() -> QWidget * {
        auto *body = new NewCategoryBody(context);
        return new AppSheet({.icon = u"category"_s,
                             .title = title,
                             .titleKey = u"new-category-title"_s,
                             .subtitle = subtitle,
                             .child = body,
                             .actions = {body->button()},
                             .onClose = [body] { body->leave(); }});
    };
    QCoro::Task<std::optional<CatalogCategory>> sheet = showAppSheet<CatalogCategory>(over, std::move(build));
    co_return co_await std::move(sheet);
}

}  // namespace ovra
