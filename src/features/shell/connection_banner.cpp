/*
 * Shows a coloured strip when the register is offline or has writes that are waiting or were
 * refused, and opens the send queue when the strip is tapped. The sync snapshot decides the kind
 * and text of the strip; an animated fraction, shown_, sets its height, and the painting reads the
 * results. The sheet keeps itself current through separate watchers: one for the list of unsent
 * items, one for the send button and one for the header. It can therefore stay open while the
 * connection changes and the queue drains.
 */
#include "features/shell/connection_banner.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "widgets/base/app_button.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/kit_paint.h"
#include "features/shell/shell_texts.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = shell_texts;

namespace {

// A refused write is the one case in red, since waiting alone does not resolve it.
// BannerKind::none would give the warning tone, but paintEvent() returns before asking for it.
StatusTone toneOf(BannerKind kind) {
    return kind == BannerKind::failed ? StatusTone::danger : StatusTone::warning;
}

QString iconOf(BannerKind kind) {
    switch (kind) {
        case BannerKind::offline:
            return u"wifi_off"_s;
        case BannerKind::pending:
            return u"sync"_s;
        case BannerKind::failed:
            return u"error_outline"_s;
        case BannerKind::none:
            break;
    }
    return {};
}

}  // namespace

ConnectionBanner::ConnectionBanner(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"connection-banner"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    grow_ = new QVariantAnimation(this);
    grow_->setEasingCurve(curves::easeOutQuintCurve());
    // shown_ runs from 0 (hidden) to 1 (full height). The fixed height changes with each step, so
    // the layout around the strip moves along with it; at 0.5 the strip takes half of kHeight.
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        shown_ = v.toDouble();
        setFixedHeight(int(std::lround(kHeight * shown_)));
    });
    // Starts collapsed, so nothing flashes before the first snapshot has been drawn.
    setFixedHeight(0);
    auto *screen = new ScreenWatcher(this, context_, [this] { render_(); });
    screen->watch(syncSnapshotProvider);
    screen->start();
}

QSize ConnectionBanner::sizeHint() const {
    return {400, int(std::lround(kHeight * shown_))};
}

// Turns the snapshot into the strip's kind, text and target height. It runs on each change of the
// counts or the connection, so it must cope with an animation that is still under way.
void ConnectionBanner::render_() {
    const AppLocalizations &l10n = context_.texts();
    const SyncSnapshot s = context_.read(syncSnapshotProvider);
    // The snapshot's justSynced is acknowledged right after the toast; a later render that still
    // found it set would show the same message again.
    if (s.justSynced) {
        AppToast::of(this).success(l10n.tr(texts::everythingSynced));
        context_.read(syncActionsProvider)->ackSynced();
    }
    kind_ = bannerKind(s.online, s.pending, s.failed);
    text_ = bannerText(kind_, s.pending, s.failed, l10n);
    const double target = kind_ == BannerKind::none ? 0.0 : 1.0;
    // An animation already heading for the target is left alone, otherwise each change of the
    // counts would restart it. A new one begins at the current fraction: if the connection returns
    // with nothing queued while the strip is at 0.4, it shrinks from 0.4 to 0 without first
    // jumping to full height.
    if (grow_->endValue().toDouble() != target || grow_->state() != QAbstractAnimation::Running) {
        if (shown_ != target) {
            grow_->stop();
            grow_->setDuration(std::max(1, motionDuration(220)));
            grow_->setStartValue(shown_);
            grow_->setEndValue(target);
            // A duration of 0 means motion is turned off. The end state is then set directly, and
            // shown_ must be set with it because sizeHint() and the next render rely on it.
            if (motionDuration(220) == 0) {
                shown_ = target;
                setFixedHeight(int(kHeight * target));
            } else {
                grow_->start();
            }
        }
    }
    // The text or tone can change while the height stays the same, for example from two waiting
    // writes to three, and then no resize would trigger a repaint.
    update();
}

void ConnectionBanner::paintEvent(QPaintEvent *) {
    // When the strip closes, kind_ is none from the start, so its content disappears at once and
    // just the empty height animates away.
    if (kind_ == BannerKind::none || height() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tone = StatusToneColors::color(toneOf(kind_));
    p.fillRect(rect(), blendOver(tone, 0.14, AppColors::surfaceRaised()));
    p.fillRect(QRectF(0, height() - 1, width(), 1), withOpacity(tone, 0.4));
    // The content keeps its place at the top while the strip grows, anchored there.
    const QRectF row(16, 0, width() - 32, kHeight);
    paintIcon(p, QRectF(row.left(), row.top(), 20, row.height()), iconOf(kind_), tone, 20);
    // The text leaves 30 pixels free on each side: a 20-pixel icon and a gap of 10. At a width of
    // 400 the row runs from 16 to 384, the text from 46 to 354 and the arrow from 364 to 384.
    paintText(p, QRectF(row.left() + 30, row.top(), row.width() - 60, row.height()), text_,
              PosType::text(TypeSize::label, 700), AppColors::ink(), {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
    paintIcon(p, QRectF(row.right() - 20, row.top(), 20, row.height()), u"chevron_right"_s, AppColors::muted(), 20);
}

// Reacts on release, and just when the pointer is still over the strip, so dragging off cancels
// the tap. A strip that is closing no longer opens the sheet.
void ConnectionBanner::mouseReleaseEvent(QMouseEvent *event) {
    if (kind_ != BannerKind::none && rect().contains(event->position().toPoint())) showQueueSheet(this, context_);
}

namespace {

const QMargins kQueueMargins = Space::hv(Space::xxl, Space::l);
constexpr int kQueueTileHeight = 72;  // a queued sale's card, as its placeholder
constexpr double kQueueTileRadius = 14;
constexpr int kQueueStateHeight = 220;  // the empty or error state's icon and two lines
constexpr int kQueueIcon = 40;

// The sheet's body: the queue, loaded again whenever the counts change while the sheet is open.
class QueueList final : public QWidget {
public:
    explicit QueueList(ScreenContext context) : context_(context) {
        setObjectName(u"queue-list"_s);
        layout_ = col(Space::s, {}, {.margins = kQueueMargins});
        setLayout(layout_);
        auto *screen = new ScreenWatcher(this, context_, [this] { render_(); });
        screen->watch(unsentItemsProvider);
        screen->start();
    }

private:
    // takeAt() hands over the layout item, which must be deleted here, but not its widget. The
    // widget goes through deleteLater() because a render can be set off by a button inside it,
    // such as the retry of the error state, whose handler may still be running.
    void clear_() {
        while (QLayoutItem *item = layout_->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
    }
    void render_() {
        const AsyncValue<std::vector<OutboxItem>> items = context_.read(unsentItemsProvider);
        const AppLocalizations &l10n = context_.texts();
        // Skips the rebuild when the data is equal to what is on screen, so the tiles are not
        // recreated for nothing. shown_ starts empty, so the first render gets past this check.
        if (shown_ == items) return;
        shown_ = items;
        clear_();
        // The placeholder is for a first load, with neither a list nor an error yet. A reload that
        // still holds the earlier list goes on to draw that list, so the sheet does not flicker.
        if (!items.hasValue() && !items.hasError()) {
            layout_->setContentsMargins(kQueueMargins);
            layout_->addWidget(new Skeleton(std::nullopt, kQueueTileHeight, kQueueTileRadius));
            return;
        }
        if (items.hasError() && !items.isLoading()) {
            // One layout serves all the states, so each branch sets its own margins; otherwise it
            // would inherit those of the state before it.
            layout_->setContentsMargins(0, 0, 0, 0);
            // Retrying just invalidates the provider; the new result arrives through the watcher
            // and is drawn by render_() like the others.
            auto *error = new ErrorState([this] { context_.scope().invalidate(unsentItemsProvider); },
                                         describeError(items.error(), l10n));
            error->setObjectName(u"queue-error"_s);
            error->setMinimumHeight(kQueueStateHeight);
            layout_->addWidget(error);
            return;
        }
        const std::vector<OutboxItem> &list = *items.value();
        if (list.empty()) {
            layout_->setContentsMargins(0, 0, 0, 0);
            auto *empty =
                new EmptyState(u"cloud_done"_s, l10n.tr(texts::everythingSynced), l10n.tr(texts::nothingWaiting));
            empty->setObjectName(u"queue-empty"_s);
            empty->setFixedHeight(kQueueStateHeight);
            layout_->addWidget(empty);
            return;
        }
        layout_->setContentsMargins(kQueueMargins);
        for (const OutboxItem &item : list) layout_->addWidget(tile_(item, l10n));
    }

    QWidget *tile_(const OutboxItem &item, const AppLocalizations &l10n) {
        const bool failed = item.failed();
        QString localCode;
        // The payload is free-form JSON, so the key and its type are checked before reading:
        // get<std::string>() throws on another type. Without a usable code localCode stays empty
        // and the label is made from the kind alone.
        if (item.payload.is_object() && item.payload.contains("local_code") && item.payload["local_code"].is_string())
            localCode = QString::fromStdString(item.payload["local_code"].get<std::string>());
        auto *label = new AppText;
        label->setObjectName(u"queue-label"_s);
        label->setText(queueEntryLabel(item.kind, localCode, l10n));
        label->setStyle(PosType::text(TypeSize::label, 600), &AppColors::ink);
        auto *time = new AppText;
        // The time of day is shown in the register's own time zone. A sale made at 14:05 reads
        // "14:05" in Spanish and "2:05 PM" in English.
        const QTime t = item.createdAt.toLocalTime().time();
        time->setText(l10n.isSpanish() ? QLocale(u"es"_s).toString(t, u"H:mm"_s)
                                       : QLocale(u"en"_s).toString(t, u"h:mm AP"_s));
        time->setStyle(PosType::text(TypeSize::small, 400), &AppColors::muted);
        QWidget *pill = failed
                            ? new StatusPill(l10n.tr(texts::notRegisteredPill), StatusTone::danger, u"error_outline"_s)
                            : new StatusPill(l10n.tr(texts::toSendPill), StatusTone::warning, u"schedule"_s);
        auto *row =
            rowWidget(Space::m, {new IconBox(failed ? u"error_outline"_s : u"schedule"_s, kQueueIcon,
                                             failed ? ColorRole(&AppColors::danger) : ColorRole(&AppColors::warning)),
                                 grow(colWidget(Space::xxs, {label, time})), pill});
        AppCardOptions options{.radius = kQueueTileRadius};
        // The border is given as a function, so the colour is worked out when it is asked for and
        // not fixed when the tile is built.
        if (failed) options.borderColor = [] { return withOpacity(AppColors::danger(), 0.5); };
        auto *card = new AppCard(row, Space::all(Space::m), options);
        card->setObjectName(failed ? u"queue-item-failed"_s : u"queue-item"_s);
        return card;
    }

    ScreenContext context_;
    QVBoxLayout *layout_;
    std::optional<AsyncValue<std::vector<OutboxItem>>> shown_;
};

// The "Send now" button: sends through the boundary (its spinner while the send runs) and is enabled while online
// and something waits to be sent (a refused write is not sent again by it).
class SendNow final : public QObject {
public:
    // Parented to the button, as is its watcher, so both go away with it and the caller need not
    // keep a pointer.
    SendNow(AppButton *button, ScreenContext context) : QObject(button), context_(context), button_(button) {
        auto *screen = new ScreenWatcher(button, context_, [this] {
            const SyncSnapshot sync = context_.read(syncSnapshotProvider);
            // Refused writes do not count: with 0 waiting and 2 refused the button stays disabled
            // even when online.
            button_->setEnabled(sync.online && sync.pending > 0);
        });
        screen->watch(syncSnapshotProvider);
        screen->start();
        connect(button, &QAbstractButton::clicked, this, [this] {
            const auto actions = context_.read(syncActionsProvider);
            startAction(button_, [actions] { return actions->flush(); }, {.busyButton = button_});
        });
    }

private:
    ScreenContext context_;
    AppButton *button_;
};

// The parameters are taken by value because a coroutine can outlive the call that started it. The
// QPointer turns null if the widget is destroyed, and then no sheet is opened.
QCoro::Task<> openQueueSheet(QPointer<QWidget> over, ScreenContext context) {
    if (!over) co_return;
    const AppLocalizations &l10n = context.texts();
    // Read once for the header's first icon and subtitle; after that the watcher created in the
    // builder keeps both up to date.
    const bool online = context.read(syncSnapshotProvider).online;
    std::function<QWidget *()> builder = [context, online, &l10n]() -> QWidget * {
        auto *send = new AppButton(u"sync"_s, l10n.tr(texts::sendNow), kFilledButton);
        send->setObjectName(u"queue-send"_s);
        new SendNow(send, context);
        auto *sheet = new AppSheet(AppSheetOptions{
            .icon = online ? u"sync"_s : u"wifi_off"_s,
            .title = l10n.tr(texts::queueTitle),
            .titleKey = u"queue-title"_s,
            .subtitle = l10n.tr(online ? texts::queueOnline : texts::queueOffline),
            .child = new QueueList(context),
            .actions = {send},
            .maxHeightFactor = 0.84,
        });
        sheet->setObjectName(u"queue-sheet"_s);
        // The header follows the connection while the sheet is open: it comes back, the queue drains.
        auto *header = new ScreenWatcher(sheet, context, [sheet, context] {
            const bool nowOnline = context.read(syncSnapshotProvider).online;
            sheet->setIcon(nowOnline ? u"sync"_s : u"wifi_off"_s);
            sheet->setSubtitle(context.texts().tr(nowOnline ? texts::queueOnline : texts::queueOffline));
        });
        header->watch(syncSnapshotProvider);
        header->start();
        return sheet;
    };
    // Waits for the sheet's result but does not use it: sending happens inside the sheet, so there
    // is nothing left to do after it.
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(over.data(), std::move(builder));
    co_await std::move(sheet);
}

}  // namespace

// Returns without waiting for the sheet, so plain event handlers such as mouseReleaseEvent() can
// call it. The context is copied into the coroutine, so the caller's reference need not outlive
// this call.
void showQueueSheet(QWidget *over, const ScreenContext &context) {
    detach(openQueueSheet(over, context), u"Send-queue sheet"_s);
}

}  // namespace ovra
