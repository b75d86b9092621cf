#include "features/registers/registers_page.h"

#include "core/async/detach.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/session_context.h"
#include "features/registers/register_sheets.h"
#include "features/registers/registers_rules.h"
#include "features/registers/registers_texts.h"
#include "core/theme/spacing.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/async_section.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/screen_watcher.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = registers_texts;

namespace {

constexpr int kRegistersColumn = 760;
const QString kRight = u"device.manage"_s;

ColorRole activeColour(bool active) {
    return active ? ColorRole(&AppColors::accent) : ColorRole(&AppColors::muted);
}
}  // namespace

RegistersPage::RegistersPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"registers-page"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = kitScrollArea(this);
    layout->addWidget(scroll);

    auto *column = new QWidget;
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);  // as wide as the maximum allows
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(Space::xxl, Space::xxl, Space::xxl, Space::x3);
    v->setSpacing(Space::m);
    auto *back = new CloseCircleButton([this] { context_.back(u"/settings"_s); }, 44);
    back->setObjectName(u"registers-back"_s);
    back->setShortcutHint(u"Esc"_s);
    back_ = back;
    v->addWidget(back, 0, Qt::AlignLeft);

    auto *head = new QHBoxLayout;
    head->setSpacing(Space::l);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Space::s);
    title_ = new AppText(QString(), PosType::title(30, 800), &AppColors::ink);
    title_->setObjectName(u"registers-title"_s);
    titles->addWidget(title_);
    subtitle_ = new AppText(QString(), PosType::text(16, 400), &AppColors::muted);
    subtitle_->setMaxLines(2);
    titles->addWidget(subtitle_);
    count_ = new StatusPill(QString(), StatusTone::neutral, u"point_of_sale"_s);
    count_->setObjectName(u"registers-count"_s);
    titles->addWidget(count_, 0, Qt::AlignLeft);
    head->addLayout(titles, 1);
    createButton_ = new AppButton(u"add"_s, QString(), kFilledButton);
    createButton_->setObjectName(u"registers-create"_s);
    createButton_->setExpand(false);
    connect(createButton_, &QAbstractButton::clicked, this, [this] { create_(); });
    head->addWidget(createButton_, 0, Qt::AlignTop);
    v->addLayout(head);
    v->addSpacing(Space::s);

    auto *noticeRow = new QWidget;
    auto *nh = new QHBoxLayout(noticeRow);
    nh->setContentsMargins(0, 0, 0, 0);
    nh->setSpacing(Space::m);
    nh->addWidget(new AppIcon(u"lock"_s, 22, &AppColors::warning), 0, Qt::AlignTop);
    noticeText_ = new AppText(QString(), PosType::text(15, 500), &AppColors::ink);
    noticeText_->setMaxLines(0);
    nh->addWidget(noticeText_, 1);
    notice_ = new AppCard(noticeRow, Space::all(Space::l),
                          AppCardOptions{.color = &AppColors::warningSoft, .borderColor = &AppColors::warningSoft});
    notice_->setObjectName(u"registers-no-permission"_s);
    v->addWidget(notice_);

    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(Space::m);
    section_ = new AsyncSection<std::vector<RegisterEntry>>(
        list_,
        {.render = [this](const std::vector<RegisterEntry> &registers) { renderList_(registers); },
         .onRetry = [this] { context_.scope().invalidate(registersProvider); }},
        AsyncSectionOptions{.skeletonRows = 3, .skeletonRowHeight = 84});
    section_->setObjectName(u"registers-list"_s);
    section_->errorView()->setObjectName(u"registers-error"_s);
    v->addWidget(section_);
    v->addStretch(1);
    auto *holder = centredColumn(column, kRegistersColumn);
    holder->setAutoFillBackground(false);
    scroll->setWidget(holder);

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(posContextProvider);
    screen_->start();
}

void RegistersPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const bool may = canDo(context_.read(posContextProvider), kRight);
    title_->setText(l10n.tr(texts::title));
    subtitle_->setText(l10n.tr(texts::subtitle));
    back_->setToolTip(l10n.tr(texts::back) + u" (Esc)"_s);
    notice_->setVisible(!may);
    noticeText_->setText(l10n.tr(texts::noPermission));
    section_->setVisible(may);
    createButton_->setText(l10n.tr(texts::create));
    if (!may) {
        count_->setVisible(false);
        createButton_->setVisible(false);
        return;
    }
    // The list is loaded only for people who may manage registers.
    if (!watchingList_) {
        watchingList_ = true;
        screen_->watch(registersProvider);
    }
    const AsyncValue<std::vector<RegisterEntry>> registers = context_.read(registersProvider);
    section_->setValue(registers);
    count_->setVisible(registers.hasValue());
    createButton_->setVisible(registers.hasValue());
    if (registers.value()) count_->setLabel(l10n.tr(texts::count, static_cast<long long>(registers.value()->size())));
}

void RegistersPage::renderList_(const std::vector<RegisterEntry> &registers) {
    Shown now{.registers = registers, .language = context_.texts().localeName()};
    if (shown_ == now) return;
    shown_ = now;
    while (QLayoutItem *item = listLayout_->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const RegisterEntry &entry : registers) listLayout_->addWidget(card_(entry));
}

QWidget *RegistersPage::card_(const RegisterEntry &entry) {
    const AppLocalizations &l10n = context_.texts();
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Space::m);
    h->addWidget(new IconBox(entry.device ? u"tablet"_s : u"point_of_sale"_s, 48, activeColour(entry.active)));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(Space::xs);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(Space::s);
    auto *name = new AppText(entry.name, PosType::text(17, 700), entry.active ? &AppColors::ink : &AppColors::muted);
    name->setObjectName(u"register-card-name"_s);
    nameRow->addWidget(name);
    if (entry.isCurrent) nameRow->addWidget(new StatusPill(l10n.tr(texts::thisRegister), StatusTone::accent));
    nameRow->addStretch(1);
    lines->addLayout(nameRow);
    auto *device =
        new AppText(entry.device ? l10n.tr(texts::onDevice).arg(entry.device->name) : l10n.tr(texts::noDevice),
                    PosType::text(14, 500), &AppColors::muted);
    device->setObjectName(u"register-card-device"_s);
    lines->addWidget(device);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(Space::s);
    pills->addWidget(entry.active ? new StatusPill(l10n.tr(texts::active), StatusTone::success)
                                  : new StatusPill(l10n.tr(texts::turnedOff), StatusTone::neutral));
    if (entry.openShiftNumber)
        pills->addWidget(new StatusPill(l10n.tr(texts::shiftOpen).arg(*entry.openShiftNumber), StatusTone::info));
    pills->addStretch(1);
    lines->addLayout(pills);
    h->addLayout(lines, 1);
    h->addWidget(new AppIcon(u"chevron_right"_s, 22, &AppColors::muted));
    auto *card = new AppCard(row, Space::all(Space::l), AppCardOptions{.onTap = [this, entry] { manage_(entry); }});
    card->setObjectName(u"register-"_s + entry.id);
    card->setAccessibleName(entry.name);
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

void RegistersPage::create_() {
    const AsyncValue<std::vector<RegisterEntry>> registers = context_.read(registersProvider);
    if (!registers.value()) return;
    const QString suggestion = nextRegisterName(*registers.value(), context_.texts());
    QPointer<RegistersPage> self = this;
    detach(
        [](QPointer<RegistersPage> page, ScreenContext context, QString name) -> QCoro::Task<> {
            QCoro::Task<bool> sheet = showNewRegisterSheet(page, context, name);
            const bool changed = co_await std::move(sheet);
            if (changed) context.scope().invalidate(registersProvider);
        }(self, context_, suggestion),
        u"New register sheet"_s);
}

void RegistersPage::manage_(const RegisterEntry &entry) {
    QPointer<RegistersPage> self = this;
    detach(
        [](QPointer<RegistersPage> page, ScreenContext context, RegisterEntry e) -> QCoro::Task<> {
            QCoro::Task<bool> sheet = showRegisterSheet(page, context, e);
            const bool changed = co_await std::move(sheet);
            if (changed) context.scope().invalidate(registersProvider);
        }(self, context_, entry),
        u"Register sheet"_s);
}

void RegistersPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        context_.back(u"/settings"_s);
        return;
    }
    QWidget::keyPressEvent(event);
}

void RegistersPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The keyboard comes to the page (Escape closes it) unless something of the page already has it.
    const QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
}

void RegistersPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
