#include "features/shell/connection_banner.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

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

ConnectionBanner::ConnectionBanner(SyncStatusSource &sync, QWidget *parent) : QWidget(parent), sync_(&sync) {
    setObjectName(u"connection-banner"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    grow_ = new QVariantAnimation(this);
    grow_->setEasingCurve(curves::easeOutQuintCurve());
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        shown_ = v.toDouble();
        setFixedHeight(int(std::lround(kHeight * shown_)));
    });
    setFixedHeight(0);
    connect(&sync, &SyncStatusSource::changed, this, [this] { refresh_(); });
    bindTexts(this, [this](const AppLocalizations &) { refresh_(); });
}

QSize ConnectionBanner::sizeHint() const {
    return {400, int(std::lround(kHeight * shown_))};
}

void ConnectionBanner::refresh_() {
    if (!sync_) return;
    const SyncSnapshot s = sync_->snapshot();
    if (s.justSynced) {
        if (const RootNavigator *nav = RootNavigator::of(this)) {
            AppToast::of(this).success(nav->localizations().pick(u"Everything is synced"_s, u"Todo sincronizado"_s));
        }
        sync_->ackSynced();
    }
    kind_ = bannerKind(s.online, s.pending, s.failed);
    if (const RootNavigator *nav = RootNavigator::of(this))
        text_ = bannerText(kind_, s.pending, s.failed, nav->localizations());
    const double target = kind_ == BannerKind::none ? 0.0 : 1.0;
    if (grow_->endValue().toDouble() != target || grow_->state() != QAbstractAnimation::Running) {
        if (shown_ != target) {
            grow_->stop();
            grow_->setDuration(std::max(1, motionDuration(220)));
            grow_->setStartValue(shown_);
            grow_->setEndValue(target);
            if (motionDuration(220) == 0) {
                shown_ = target;
                setFixedHeight(int(kHeight * target));
            } else {
                grow_->start();
            }
        }
    }
    update();
}

void ConnectionBanner::paintEvent(QPaintEvent *) {
    if (kind_ == BannerKind::none || height() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tone = StatusToneColors::color(toneOf(kind_));
    p.fillRect(rect(), blendOver(tone, 0.14, AppColors::surfaceRaised()));
    p.fillRect(QRectF(0, height() - 1, width(), 1), withOpacity(tone, 0.4));
    // The content keeps its place at the top while the strip grows, anchored there.
    const QRectF row(16, 0, width() - 32, kHeight);
    paintIcon(p, QRectF(row.left(), row.top(), 20, row.height()), iconOf(kind_), tone, 20);
    paintText(p, QRectF(row.left() + 30, row.top(), row.width() - 60, row.height()), text_, PosType::text(15, 700),
              AppColors::ink(), {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
    paintIcon(p, QRectF(row.right() - 20, row.top(), 20, row.height()), u"chevron_right"_s, AppColors::muted(), 20);
}

void ConnectionBanner::mouseReleaseEvent(QMouseEvent *event) {
    if (kind_ != BannerKind::none && rect().contains(event->position().toPoint()) && sync_)
        showQueueSheet(this, *sync_);
}

namespace {

// The sheet's body: the queue, loaded again whenever the counts change while the sheet is open.
class QueueList final : public QWidget {
public:
    QueueList(SyncStatusSource &sync) : sync_(&sync) {
        setObjectName(u"queue-list"_s);
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(24, 16, 24, 16);
        layout_->setSpacing(10);
        last_ = sync.snapshot();
        connect(&sync, &SyncStatusSource::changed, this, [this] {
            if (!sync_) return;
            const SyncSnapshot now = sync_->snapshot();
            if (now.pending != last_.pending || now.failed != last_.failed) reload();
            last_ = now;
        });
        showLoading_();
        // Loaded once the list sits in its sheet, where its texts come from.
        QMetaObject::invokeMethod(
            this, [this] { reload(); }, Qt::QueuedConnection);
    }

    void reload() { detach(load_(), u"Send queue"_s); }

private:
    void clear_() {
        while (QLayoutItem *item = layout_->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
    }
    void showLoading_() {
        clear_();
        auto *s = new Skeleton(std::nullopt, 72, 14);
        layout_->addWidget(s);
    }
    QCoro::Task<> load_() {
        QPointer<QueueList> self = this;
        QPointer<SyncStatusSource> sync = sync_;
        if (!sync) co_return;
        const int generation = ++generation_;
        std::vector<OutboxItem> items;
        std::exception_ptr failure;
        try {
            items = co_await sync->unfinished();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || generation != generation_) co_return;
        const RootNavigator *nav = RootNavigator::of(this);
        if (!nav) co_return;
        const AppLocalizations &l10n = nav->localizations();
        clear_();
        if (failure) {
            layout_->setContentsMargins(0, 0, 0, 0);
            auto *error = new ErrorState(
                [this] {
                    showLoading_();
                    reload();
                },
                describeError(failure, l10n));
            error->setObjectName(u"queue-error"_s);
            error->setMinimumHeight(220);
            layout_->addWidget(error);
            co_return;
        }
        if (items.empty()) {
            layout_->setContentsMargins(0, 0, 0, 0);
            auto *empty = new EmptyState(
                u"cloud_done"_s, l10n.pick(u"Everything is synced"_s, u"Todo sincronizado"_s),
                l10n.pick(u"Nothing is waiting to be sent."_s, u"No hay nada esperando para enviarse."_s));
            empty->setObjectName(u"queue-empty"_s);
            empty->setFixedHeight(220);
            layout_->addWidget(empty);
            co_return;
        }
        layout_->setContentsMargins(24, 16, 24, 16);
        for (const OutboxItem &item : items) layout_->addWidget(tile_(item, l10n));
    }

    QWidget *tile_(const OutboxItem &item, const AppLocalizations &l10n) {
        const bool failed = item.failed();
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        h->addWidget(new IconBox(failed ? u"error_outline"_s : u"schedule"_s, 40,
                                 failed ? ColorRole(&AppColors::danger) : ColorRole(&AppColors::warning)));
        auto *texts = new QWidget;
        auto *v = new QVBoxLayout(texts);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        QString localCode;
        if (item.payload.is_object() && item.payload.contains("local_code") && item.payload["local_code"].is_string())
            localCode = QString::fromStdString(item.payload["local_code"].get<std::string>());
        auto *label = new AppText;
        label->setObjectName(u"queue-label"_s);
        label->setText(queueEntryLabel(item.kind, localCode, l10n));
        label->setStyle(PosType::text(15, 600), &AppColors::ink);
        v->addWidget(label);
        auto *time = new AppText;
        const QTime t = item.createdAt.toLocalTime().time();
        time->setText(l10n.isSpanish() ? QLocale(u"es"_s).toString(t, u"H:mm"_s)
                                       : QLocale(u"en"_s).toString(t, u"h:mm AP"_s));
        time->setStyle(PosType::text(13, 400), &AppColors::muted);
        v->addWidget(time);
        h->addWidget(texts, 1);
        h->addWidget(
            failed ? new StatusPill(l10n.pick(u"Not registered"_s, u"No registrada"_s), StatusTone::danger,
                                    u"error_outline"_s)
                   : new StatusPill(l10n.pick(u"To send"_s, u"Por enviar"_s), StatusTone::warning, u"schedule"_s));
        AppCardOptions options{.radius = 14};
        if (failed) options.borderColor = [] { return withOpacity(AppColors::danger(), 0.5); };
        auto *card = new AppCard(row, QMargins(14, 14, 14, 14), options);
        card->setObjectName(failed ? u"queue-item-failed"_s : u"queue-item"_s);
        return card;
    }

    QPointer<SyncStatusSource> sync_;
    QVBoxLayout *layout_;
    SyncSnapshot last_;
    int generation_ = 0;
};

QCoro::Task<> openQueueSheet(QPointer<QWidget> context, QPointer<SyncStatusSource> sync) {
    if (!context || !sync) co_return;
    const RootNavigator *nav = RootNavigator::of(context);
    if (!nav) co_return;
    const AppLocalizations &l10n = nav->localizations();
    const bool online = sync->snapshot().online;
    // Built as a named value: a temporary inside the awaited expression is destroyed twice by GCC 12.
    std::function<QWidget *()> builder = [sync, online, &l10n]() -> QWidget * {
        auto *send = new AppButton(u"sync"_s, l10n.pick(u"Send now"_s, u"Enviar ahora"_s), kFilledButton);
        send->setObjectName(u"queue-send"_s);
        send->setEnabled(online);
        QObject::connect(send, &QAbstractButton::clicked, send, [sync] {
            if (sync) detach(sync->flush(), u"Send now"_s);
        });
        QObject::connect(sync.data(), &SyncStatusSource::changed, send, [send, sync] {
            if (sync) send->setEnabled(sync->snapshot().online);
        });
        auto *sheet = new AppSheet(AppSheetOptions{
            .icon = online ? u"sync"_s : u"wifi_off"_s,
            .title = l10n.pick(u"Sales to send"_s, u"Ventas por enviar"_s),
            .titleKey = u"queue-title"_s,
            .subtitle = online ? l10n.pick(u"These are sent in the order they were made."_s,
                                           u"Se envían en el orden en que se hicieron."_s)
                               : l10n.pick(u"You can keep selling. They are sent when the connection is back."_s,
                                           u"Puedes seguir vendiendo. Se envían cuando vuelva la conexión."_s),
            .child = new QueueList(*sync),
            .actions = {send},
            .maxHeightFactor = 0.84,
        });
        sheet->setObjectName(u"queue-sheet"_s);
        return sheet;
    };
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(context.data(), std::move(builder));
    co_await std::move(sheet);
}

}  // namespace

void showQueueSheet(QWidget *context, SyncStatusSource &sync) {
    detach(openQueueSheet(context, &sync), u"Send-queue sheet"_s);
}

}  // namespace ovra
