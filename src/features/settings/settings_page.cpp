/*
 * Draws the settings hub and the full-screen step that unpairs the device. The hub's render_
 * gathers watched state into plain identity and group values; the two render helpers rebuild their
 * widgets only when those values or the language differ from what is shown, and the switches and
 * selectors are set afterwards. Taps start actions that change the shared state, and a later
 * render shows the result. Unpairing first counts unsent work, and that count decides whether the
 * second screen shows a warning or a PIN pad. The typed PIN, the busy flag and the error live in
 * the unpair flow, not in the widgets.
 */
#include "features/settings/settings_page.h"

#include "core/api/api_error.h"
#include "core/hardware/printer/printer_service.h"
#include "core/router/router_nav.h"
#include "core/state/preferences.h"
#include "core/state/auth_cells.h"
#include "core/state/settings/app_version.h"
#include "core/state/settings/business_setup.h"
#include "core/state/shift_controller.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/kit_geometry.h"
#include "widgets/kit/pin_pad.h"
#include "features/settings/display_seam.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings/settings_texts.h"
#include "widgets/base/typing_target.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/navigation_bars.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_texts;

namespace {

constexpr int kMaxColumn = 680;
constexpr int kRowHeight = 60;
constexpr int kValueMaxWidth = 180;
constexpr int kUnpairColumn = 520;
constexpr int kPadHeight = 300;  // four rows of the smallest keys

AppText *text(const TextStyle &style, ColorRole role, const QString &key = {}) {
    auto *t = new AppText;
    t->setStyle(style, role);
    t->setObjectName(key);
    return t;
}

// Returns a colour role for the icon and the title of a row. The switch has no default, so normal
// leaves it by break and ends at ink with anything it does not name.
ColorRole toneColor(HubTone tone) {
    switch (tone) {
        case HubTone::warning:
            return &AppColors::warning;
        case HubTone::danger:
            return &AppColors::danger;
        case HubTone::normal:
            break;
    }
    return &AppColors::ink;
}

// One row of a group: icon, title, value, then a switch or a chevron. A row with a tap is one button.
class HubRowButton final : public QAbstractButton {
public:
    // The row takes part in focus, the hand cursor and interaction tracking only when it can be
    // tapped. A plain row stays out of the Tab order, so keyboard focus does not stop on something
    // that does nothing.
    explicit HubRowButton(bool tappable, QWidget *parent = nullptr) : QAbstractButton(parent), tappable_(tappable) {
        setMinimumHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (tappable) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
            trackInteraction(this);
        } else {
            setFocusPolicy(Qt::NoFocus);
        }
    }
    [[nodiscard]] QSize sizeHint() const override {
        // The vertical policy is Fixed, so this hint is the row's real height: contents of 40
        // still give 60, contents of 72 give 72. The layout is checked because row_ installs it
        // after the constructor has run.
        return {320, std::max(kRowHeight, layout() ? layout()->sizeHint().height() : 0)};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Only the interaction feedback is painted here; the icon, the texts and the switch are
        // child widgets on top of it.
        if (!tappable_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
        paintInteraction(p, shape, this, isDown());
    }
    void mousePressEvent(QMouseEvent *event) override {
        // Without the base call the button does not go down on a mouse press, so a plain row gives
        // no click. A switch inside such a row still gets its own mouse events.
        if (tappable_) QAbstractButton::mousePressEvent(event);
    }

private:
    bool tappable_;
};

// The group box: raised fill, line border, rows separated by hairlines.
class GroupBox final : public QWidget {
public:
    GroupBox() {
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(Space::hv(Space::xs, Space::xxs));
        v->setSpacing(0);
    }
    void addRow(QWidget *row) {
        // The cast holds because the constructor installs a QVBoxLayout and nothing in this class
        // replaces it.
        auto *v = static_cast<QVBoxLayout *>(layout());
        // The line goes in before every row except the first, so the box has none at its top or
        // bottom edge. Three rows make five layout items: row, line, row, line, row.
        if (v->count() > 0) {
            auto *line = new QWidget;
            auto *lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(Space::m, 0, Space::m, 0);
            lineLayout->addWidget(new Hairline);
            v->addWidget(line);
        }
        v->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::line(), 1));
        p.setBrush(AppColors::surfaceRaised());
        // A pen one pixel wide is centred on its path. The half-pixel inset puts it on whole
        // pixels and keeps the border inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

}  // namespace

// ---- The hub ----

SettingsPage::SettingsPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"settings-page"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = kitScrollArea(this);
    layout->addWidget(scroll);

    auto *column = new QWidget;
    column_ = new QVBoxLayout(column);
    column_->setSpacing(0);
    title_ = text(AppTextTheme::displaySmall(), &AppColors::ink, u"settings-title"_s);
    column_->addWidget(title_);
    column_->addSpacing(Space::l);
    // The identity card and the groups each get a holder of their own, so either can be emptied
    // and filled again without disturbing the title, the version or the order of the column.
    identityHolder_ = new QWidget;
    auto *identityLayout = new QVBoxLayout(identityHolder_);
    identityLayout->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(identityHolder_);
    groupsHolder_ = new QWidget;
    auto *groupsLayout = new QVBoxLayout(groupsHolder_);
    groupsLayout->setContentsMargins(0, 0, 0, 0);
    groupsLayout->setSpacing(0);
    column_->addWidget(groupsHolder_);
    column_->addSpacing(Space::xxl);
    version_ = text(PosType::text(TypeSize::small, 500), &AppColors::muted, u"settings-version"_s);
    version_->setAlignment(Qt::AlignHCenter);
    column_->addWidget(version_);
    column_->addStretch(1);

    auto *holder = wideColumn(column, kMaxColumn);
    holder->setAutoFillBackground(false);
    scroll->setWidget(holder);

    // A change in any of these cells runs render_ again. The printer service, which render_ also
    // reads, is not among them; showEvent schedules the render that picks up a new printer. A cell
    // newly read in render_ has to be watched here as well, or the page keeps its old value until
    // something else triggers a render.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(authProvider);
    screen_->watch(posContextProvider);
    screen_->watch(appearanceProvider);
    screen_->watch(localeProvider);
    screen_->watch(soundsProvider);
    screen_->watch(shiftProvider);
    screen_->watch(appVersionProvider);
    screen_->watch(ncfOverviewProvider);
    screen_->watch(settingsDisplayOpenProvider);
    screen_->watch(displayAutoOpenProvider);
    screen_->start();
}

void SettingsPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    // The window decides between phone and tablet, not this page, whose own size may be smaller.
    // The same size feeds wideOrTablet below, so the margins and the rows agree.
    const QSize window = this->window() ? this->window()->size() : size();
    const bool tablet = isTablet(window);
    const int side = tablet ? Space::x3 : Space::xl;
    // The extra bottom margin lets the last line scroll clear of the capsule navigation bar.
    const int bottom = static_cast<int>(CapsuleBottomNav::scrollBottomInset(0)) + Space::s;
    column_->setContentsMargins(side, Space::xxl, side, bottom);

    const std::optional<PosContext> context = context_.read(posContextProvider.notifier())->current();
    const AuthState auth = context_.read(authProvider);

    title_->setText(l10n.tr(texts::title));
    renderIdentity_(hubIdentity(auth, context));

    HubInputs in{.context = context,
                 .printerConfigured = context_.read(printerServiceProvider)->configured(),
                 .shift = context_.read(shiftProvider),
                 .displayOpen = context_.read(settingsDisplayOpenProvider),
                 .wideOrTablet = isWideLayout(window) || tablet};
    const auto ncf = context_.read(ncfOverviewProvider);
    // The overview is passed on only when it has a value and no error. While it loads or after it
    // fails, in.ncf keeps its default, and so does an older value that comes together with an
    // error.
    if (ncf.value() && !ncf.hasError()) in.ncf = ncf.value()->value;
    renderGroups_(hubGroups(in, l10n));

    // This must follow renderGroups_, which may just have replaced the controls. Their values are
    // not part of the compared groups, so a changed setting moves the control without rebuilding
    // any row. Each pointer is null while no shown group has built its control.
    if (sounds_) sounds_->setValue(context_.read(soundsProvider));
    if (autoOpen_) autoOpen_->setValue(context_.read(displayAutoOpenProvider));
    if (theme_) theme_->setValue(static_cast<int>(AppThemeMode::Value(context_.read(appearanceProvider))));
    if (language_) {
        const auto locale = context_.read(localeProvider);
        // No stored locale becomes the empty string, which is the value of the "system" segment in
        // experienceBlocks_; a stored "es" selects the Spanish one.
        language_->setValue(locale ? locale->languageCode : QString());
    }
    version_->setText(u"Ovra POS "_s + context_.read(appVersionProvider));
}

void SettingsPage::renderIdentity_(const HubIdentity &identity) {
    // The texts of the card follow the language too: compare with the language in the key.
    const QString language = context_.texts().localeName();
    // The language shown is kept as a property of the holder, beside shownIdentity_. Both must
    // match to skip the rebuild, so a change of language alone still redraws the card.
    if (shownIdentity_ == identity && identityHolder_->property("language").toString() == language) return;
    shownIdentity_ = identity;
    identityHolder_->setProperty("language", language);
    auto *layout = identityHolder_->layout();
    // takeAt gives up the layout item, which has to be deleted by hand, while its widget is a
    // separate object. deleteLater leaves the widget alive until control is back in the event
    // loop, so a button whose click led to this rebuild is not destroyed under its own signal.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const AppLocalizations &l10n = context_.texts();

    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::l);
    auto *top = new QHBoxLayout;
    top->setSpacing(Space::l);
    top->addWidget(new BusinessLogo({.url = identity.logoUrl.value_or(QString()),
                                     .name = identity.name,
                                     .size = 56,
                                     .shape = BusinessLogoShape::circle}),
                   0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(Space::xxs);
    auto *name = text(AppTextTheme::titleLarge(), &AppColors::ink, u"settings-identity-name"_s);
    name->setMaxLines(2);
    name->setText(identity.name);
    names->addWidget(name);
    // An empty subtitle gets no label at all, so the name does not carry an empty line and its
    // spacing.
    if (!identity.subtitle.isEmpty()) {
        auto *subtitle =
            text(PosType::text(TypeSize::caption, 500), &AppColors::muted, u"settings-identity-subtitle"_s);
        subtitle->setText(identity.subtitle);
        names->addWidget(subtitle);
    }
    top->addLayout(names, 1);
    v->addLayout(top);
    // The divider, the cashier's name and the change button come together or not at all: without a
    // cashier the card ends after the business name.
    if (identity.cashierName) {
        v->addWidget(new DashedDivider);
        auto *row = new QHBoxLayout;
        auto *who = new QVBoxLayout;
        who->setSpacing(Space::xxs);
        auto *label = text(PosType::caps(), &AppColors::muted);
        label->setText(l10n.tr(texts::activeCashier).toUpper());
        who->addWidget(label);
        auto *cashier = text(PosType::text(TypeSize::item, 700), &AppColors::ink, u"settings-cashier"_s);
        cashier->setText(*identity.cashierName);
        who->addWidget(cashier);
        row->addLayout(who, 1);
        auto *change = new AppButton(l10n.tr(texts::changeCashier), kTextButton);
        change->setObjectName(u"settings-change-cashier"_s);
        // Only ends the shift and leaves the card alone. The card is computed from authProvider
        // and posContextProvider, both watched, so it is redrawn when they change.
        connect(change, &QAbstractButton::clicked, this, [this] {
            auto auth = context_.read(authProvider.notifier());
            startAction(this, [auth] { return auth->controller().endShift(); });
        });
        row->addWidget(change, 0, Qt::AlignVCenter);
        v->addLayout(row);
    }
    auto *paper = new ReceiptPaper(content);
    paper->setObjectName(u"settings-identity"_s);
    layout->addWidget(paper);
}

void SettingsPage::renderGroups_(const std::vector<HubGroup> &groups) {
    const QString language = context_.texts().localeName();
    // The groups are compared as a whole: one changed value in one row rebuilds all of them.
    // showEvent clears shownGroups_ to force the rebuild even when nothing differs.
    if (shownGroups_ && shownGroups_->first == groups && shownGroups_->second == language) return;
    shownGroups_ = std::make_pair(groups, language);
    auto *layout = groupsHolder_->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // These point into the widgets just handed to deleteLater. render_ uses them right after this
    // method, so they must be null unless the loop below builds new ones; a hub without the
    // display group, for example, may leave autoOpen_ null.
    sounds_ = nullptr;
    autoOpen_ = nullptr;
    theme_ = nullptr;
    language_ = nullptr;
    const AppLocalizations &l10n = context_.texts();

    for (const HubGroup &group : groups) {
        auto *block = new QWidget;
        block->setObjectName(group.key);
        auto *v = new QVBoxLayout(block);
        v->setContentsMargins(0, Space::xxl, 0, 0);
        v->setSpacing(0);
        v->addWidget(new SectionLabel(group.title));
        auto *box = new GroupBox;
        for (const HubRow &row : group.rows) box->addRow(row_(row));
        // The blocks that are not plain rows are attached by group key. The keys must equal those
        // hubGroups gives; if one is renamed there, its block disappears from the page without any
        // error.
        if (group.key == u"settings-group-experience"_s) box->addRow(experienceBlocks_());
        if (group.key == u"settings-group-display"_s) {
            auto *hint = text(PosType::text(TypeSize::caption, 400), &AppColors::muted, u"settings-display-hint"_s);
            hint->setMaxLines(0);
            hint->setText(l10n.tr(texts::displayHint));
            auto *hintRow = new QWidget;
            auto *h = new QHBoxLayout(hintRow);
            h->setContentsMargins(Space::all(Space::m));
            h->addWidget(hint);
            box->addRow(hintRow);
        }
        v->addWidget(box);
        layout->addWidget(block);
    }
}

// Builds one row without a parent; GroupBox::addRow adopts it through its layout. The right end
// holds a switch if the row asks for one, otherwise a chevron if it can be tapped, otherwise
// nothing.
QWidget *SettingsPage::row_(const HubRow &row) {
    const bool tappable = row.tap != HubTap::none;
    auto *button = new HubRowButton(tappable);
    button->setObjectName(row.key);
    button->setAccessibleName(row.title);
    auto *h = new QHBoxLayout(button);
    h->setContentsMargins(Space::hv(Space::m, Space::s));
    h->setSpacing(Space::m);
    const ColorRole colour = toneColor(row.tone);
    h->addWidget(new AppIcon(row.icon, 22, colour), 0, Qt::AlignVCenter);
    auto *title = text(PosType::text(TypeSize::body, 600), colour, row.key + u"-title"_s);
    title->setText(row.title);
    // The mouse passes through the label to the button beneath, so pressing the text counts as
    // pressing the row. The value label below needs the same.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(title, 1, Qt::AlignVCenter);
    if (row.value) {
        auto *value = text(PosType::text(TypeSize::label, 500), &AppColors::muted, row.key + u"-value"_s);
        value->setText(*row.value);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The title takes the free width, and this cap keeps a long value from squeezing it.
        value->setMaximumWidth(kValueMaxWidth);
        value->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(value, 0, Qt::AlignVCenter);
    }
    if (row.trailing != HubTrailing::none) {
        auto *toggle = new PosSwitch;
        toggle->setAccessibleName(row.title);
        toggle->setObjectName(row.key + u"-switch"_s);
        // Every trailing kind other than none and soundsSwitch ends in the else branch and
        // controls the display's auto-open setting. A new kind of switch therefore needs a branch
        // and a member of its own, and a line in render_ that sets its value.
        if (row.trailing == HubTrailing::soundsSwitch) {
            sounds_ = toggle;
            connect(toggle, &PosSwitch::toggleRequested, this, [this](bool on) {
                auto sounds = context_.read(soundsProvider.notifier());
                startAction(this, [sounds, on] { return sounds->set(on); });
                // The scheduled render sets the switch from soundsProvider, so the stored setting
                // and not the tap has the last word on its position.
                screen_->schedule();
            });
        } else {
            autoOpen_ = toggle;
            connect(toggle, &PosSwitch::toggleRequested, this, [this](bool on) {
                auto autoOpen = context_.read(displayAutoOpenProvider.notifier());
                startAction(this, [autoOpen, on] { return autoOpen->set(on); });
                screen_->schedule();
            });
        }
        h->addWidget(toggle, 0, Qt::AlignVCenter);
    } else if (tappable) {
        h->addWidget(new AppIcon(u"chevron_right"_s, 22, &AppColors::muted), 0, Qt::AlignVCenter);
    }
    if (tappable) {
        // The row is captured by value because the groups it comes from are a temporary of
        // render_, gone long before a click arrives.
        connect(button, &QAbstractButton::clicked, this, [this, row] {
            switch (row.tap) {
                case HubTap::push:
                    context_.nav().push(row.location, {});
                    break;
                case HubTap::go:
                    context_.nav().go(row.location, {});
                    break;
                case HubTap::toggleDisplay:
                    toggleCustomerDisplay();
                    break;
                case HubTap::unpair:
                    unpair();
                    break;
                case HubTap::none:
                    break;
            }
        });
    }
    return button;
}

QWidget *SettingsPage::experienceBlocks_() {
    const AppLocalizations &l10n = context_.texts();
    auto *blocks = new QWidget;
    auto *v = new QVBoxLayout(blocks);
    v->setContentsMargins(Space::m, Space::m, Space::m, Space::l);
    v->setSpacing(Space::s);

    themeLabel_ = text(PosType::text(TypeSize::label, 600), &AppColors::ink);
    themeLabel_->setText(l10n.tr(texts::theme));
    v->addWidget(themeLabel_);
    theme_ = new PosSegmented<int>;
    theme_->setObjectName(u"settings-theme"_s);
    // The segment values are the AppThemeMode values as integers. render_ casts the stored mode
    // the same way, and onChanged casts back, so a new mode needs a segment here to be selectable.
    theme_->setSegments(
        {{.value = AppThemeMode::light, .label = l10n.tr(texts::themeDay), .icon = u"light_mode"_s},
         {.value = AppThemeMode::dark, .label = l10n.tr(texts::themeNight), .icon = u"dark_mode"_s},
         {.value = AppThemeMode::system, .label = l10n.tr(texts::themeSystem), .icon = u"brightness_auto"_s}});
    theme_->setSemanticsLabel(l10n.tr(texts::theme));
    theme_->onChanged = [this](const int &mode) {
        auto appearance = context_.read(appearanceProvider.notifier());
        const AppThemeMode chosen(static_cast<AppThemeMode::Value>(mode));
        startAction(this, [appearance, chosen] { return appearance->set(chosen); });
        screen_->schedule();
    };
    v->addWidget(theme_);
    v->addSpacing(Space::s);

    languageLabel_ = text(PosType::text(TypeSize::label, 600), &AppColors::ink);
    languageLabel_->setText(l10n.tr(texts::language));
    v->addWidget(languageLabel_);
    language_ = new PosSegmented<QString>;
    language_->setObjectName(u"settings-language"_s);
    language_->setSegments({{.value = QString(), .label = l10n.tr(texts::languageSystem)},
                            {.value = u"es"_s, .label = l10n.tr(texts::languageSpanish)},
                            {.value = u"en"_s, .label = l10n.tr(texts::languageEnglish)}});
    language_->setSemanticsLabel(l10n.tr(texts::language));
    language_->onChanged = [this](const QString &code) {
        auto locale = context_.read(localeProvider.notifier());
        std::optional<AppLocale> chosen;
        // An empty code leaves chosen unset, which stands for following the system; "en" becomes a
        // locale with that language code. render_ makes the opposite conversion. A change of
        // locale also changes the language key of both render helpers, so the card and the groups
        // are rebuilt with new texts.
        if (!code.isEmpty()) chosen = AppLocale{.languageCode = code};
        startAction(this, [locale, chosen] { return locale->set(chosen); });
        screen_->schedule();
    };
    v->addWidget(language_);
    return blocks;
}

// Reads the state at the moment of the tap and asks for the opposite. Whatever the exception, the
// person sees the one fixed sentence from describe. The action captures the scope and not the
// page.
void SettingsPage::toggleCustomerDisplay() {
    Scope *scope = &context_.scope();
    const bool open = context_.read(settingsDisplayOpenProvider);
    startAction(this, [scope, open] { return setCustomerDisplayOpen(*scope, !open); },
                {.describe = [](const std::exception_ptr &, const AppLocalizations &l10n) -> std::optional<QString> {
                    return l10n.tr(texts::displayFailed);
                }});
}

void SettingsPage::unpair() {
    // The flag stops a second tap from opening another screen, both while the unsent work is being
    // counted and while the screen is up. It is cleared when the screen has closed, whatever the
    // result.
    if (unpairing_) return;
    unpairing_ = true;
    const ScreenContext context = context_;
    // The count comes first because UnpairScreen takes it once, in its constructor, and builds
    // either the warning or the PIN pad from it. The number is not refreshed while the screen is
    // open.
    startAction(
        this, [context] { return countUnsentWork(context.scope()); }, {},
        [this, context](const UnsentWork &unsent) {
            std::function<QWidget *()> build = [context, unsent]() -> QWidget * {
                return new UnpairScreen(context, unsent);
            };
            QCoro::Task<std::optional<bool>> showing = showAppFullScreen<bool>(this, std::move(build));
            afterSheet(this, std::move(showing), [this](const std::optional<bool> &) { unpairing_ = false; });
        });
}

void SettingsPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void SettingsPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Back from a settings page: the printer row asks the printer service again.
    shownGroups_.reset();
    screen_->schedule();
}

void SettingsPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The margins and wideOrTablet depend on the window's size, so a resize or a rotation needs a
    // new render. The groups are rebuilt only if the new size changes them.
    screen_->schedule();
}

// ---- Unpair ----

UnpairScreen::UnpairScreen(ScreenContext context, UnsentWork unsent, QWidget *parent)
    : QWidget(parent), context_(context), unsent_(unsent) {
    setObjectName(u"unpair-screen"_s);
    const AppLocalizations &l10n = context_.texts();
    // Fixed for the life of the screen, since unsent_ does not change after construction. When
    // blocked, dots_, errorText_ and pad_ are not built, so any code that uses them must first
    // rule this case out, as render_ does.
    const bool blocked = unsent_.total() > 0;

    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, Space::l, 0, Space::l);
    v->setSpacing(Space::m);
    if (blocked) {
        auto *panel = new QWidget;
        auto *h = new QHBoxLayout(panel);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Space::m);
        h->addWidget(new AppIcon(u"schedule"_s, 24, &AppColors::warning), 0, Qt::AlignTop);
        auto *warning = text(PosType::text(TypeSize::body, 500), &AppColors::ink, u"unpair-warning"_s);
        warning->setMaxLines(0);
        warning->setText(l10n.tr(texts::unpairWarning));
        h->addWidget(warning, 1);
        auto *card =
            new AppCard(panel, Space::all(Space::l),
                        AppCardOptions{.color = &AppColors::warningSoft, .borderColor = &AppColors::warningSoft});
        v->addWidget(card);
    } else {
        // Builds one line of the list of consequences: a red icon at the top left and a text that
        // takes the remaining width.
        const auto consequence = [](const QString &icon, const QString &line) {
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(Space::m);
            h->addWidget(new AppIcon(icon, 22, &AppColors::danger), 0, Qt::AlignTop);
            auto *t = text(PosType::text(TypeSize::body, 500), &AppColors::ink);
            t->setMaxLines(0);
            t->setText(line);
            h->addWidget(t, 1);
            return row;
        };
        v->addWidget(consequence(u"link_off"_s, l10n.tr(texts::unpairErases)));
        v->addWidget(consequence(u"lock"_s, l10n.tr(texts::unpairPairAgain)));
        v->addSpacing(Space::s);
        auto *ask = text(AppTextTheme::titleMedium(), &AppColors::ink, u"unpair-ask"_s);
        ask->setText(l10n.tr(texts::enterPin));
        ask->setAlignment(Qt::AlignHCenter);
        v->addWidget(ask);
        dots_ = new PinDots;
        dots_->setObjectName(u"unpair-dots"_s);
        v->addWidget(dots_, 0, Qt::AlignHCenter);
        errorText_ = text(PosType::text(TypeSize::label, 600), &AppColors::danger, u"unpair-error"_s);
        errorText_->setMaxLines(3);
        errorText_->setAlignment(Qt::AlignHCenter);
        v->addWidget(errorText_);
        // The pad and the keyboard end in the same three methods, so the checks in typeDigit and
        // submit hold for both ways of typing.
        pad_ = new PinPad({.onDigit = [this](const QString &digit) { typeDigit(digit); },
                           .onErase = [this] { erase(); },
                           .onSubmit = [this] { submit(); }});
        pad_->setObjectName(u"unpair-pad"_s);
        pad_->setFixedHeight(kPadHeight);
        v->addWidget(pad_);
    }
    v->addStretch(1);
    auto *body = wideColumn(inner, kUnpairColumn);

    confirm_ = new AppButton(l10n.tr(texts::unpairDevice), kDangerFilledButton);
    confirm_->setObjectName(u"unpair-confirm"_s);
    connect(confirm_, &QAbstractButton::clicked, this, [this] { submit(); });
    auto *keep = new AppButton(l10n.tr(texts::keepPaired), kTextButton);
    keep->setObjectName(u"unpair-keep"_s);
    keep->setExpand(true);
    // Closes the screen without a result. SettingsPage::unpair ignores the result and only learns
    // that the screen has gone.
    connect(keep, &QAbstractButton::clicked, this, [this] { dismissSheet(this); });

    // With unsent work the subtitle gives the number waiting, for instance 3, and the body
    // explains why the device cannot be unpaired yet.
    const QString subtitle = blocked ? l10n.tr(texts::salesWaiting, unsent_.total()) : l10n.tr(texts::unpairSubtitle);
    sheet_ = new AppSheet({.icon = u"link_off"_s,
                           .title = l10n.tr(texts::unpairTitle),
                           .titleKey = u"unpair-title"_s,
                           .subtitle = subtitle,
                           .child = body,
                           .actions = {confirm_, keep},
                           .iconColor = &AppColors::danger,
                           .iconBackground = &AppColors::dangerSoft,
                           .maxHeightFactor = 0.84});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet_);
    setFocusPolicy(Qt::StrongFocus);
    markTakesTyping(this);  // the PIN is typed on the screen itself
    // The watcher comes last because render_ uses confirm_, and without unsent work also the dots,
    // the pad and the error text; all of them must exist before it can run.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(unpairFlowProvider);
    screen_->start();
}

std::shared_ptr<UnpairFlow> UnpairScreen::flow_() const {
    return context_.read(unpairFlowProvider.notifier());
}

// Reads the flow's current state instead of a copy in the widget; busy and error do the same, so
// the three cannot drift from what render_ shows.
QString UnpairScreen::pin() const {
    return context_.read(unpairFlowProvider).pin;
}

bool UnpairScreen::busy() const {
    return context_.read(unpairFlowProvider).busy;
}

std::optional<QString> UnpairScreen::error() const {
    return context_.read(unpairFlowProvider).error;
}

void UnpairScreen::typeDigit(const QString &digit) {
    // The keyboard reaches this method even when no pad was built, so the unsent work has to be
    // checked here too.
    if (unsent_.total() > 0) return;
    flow_()->typeDigit(digit);
    screen_->renderNow();
}

void UnpairScreen::erase() {
    flow_()->erase();
    screen_->renderNow();
}

void UnpairScreen::submit() {
    auto flow = flow_();
    // Enter and the pad can call this whatever the button's state, so disabling confirm_ in
    // render_ is not enough. While canSubmit refuses, the call does nothing.
    if (unsent_.total() > 0 || !flow->canSubmit()) return;
    const AuthState auth = context_.read(authProvider);
    // The request names the signed-in employee, so without a session there is nobody to check the
    // PIN against and nothing is sent.
    if (!auth.session) return;
    Scope *scope = &context_.scope();
    const QString employeeId = auth.session->me.id;
    // The text is fetched before the action starts, so the action does not have to come back to
    // this screen's context once the device is unpaired.
    const QString done = context_.texts().tr(texts::deviceUnpaired);
    // Said on the window: the router is already on its way to the pairing page.
    const AppToast window = AppToast::of(&context_.navigator());
    // Binds the scope and the employee's id, leaving the PIN as the only argument. The flow can
    // then send without knowing about either.
    std::function<QCoro::Task<>(QString)> send = [scope, employeeId](QString pin) {
        return unpairThisDevice(*scope, employeeId, std::move(pin));
    };
    startAction(this,
                [flow, send, window, done]() -> QCoro::Task<> {
                    // A failure throws out of the co_await, so the success toast is reached only
                    // after the unpairing has gone through. The flow is captured as a shared
                    // pointer and lives as long as the action needs it.
                    QCoro::Task<> unpairing = flow->unpair(send);
                    co_await std::move(unpairing);
                    window.success(done);
                },
                {.onFailure =
                     [this, flow](const ActionFailure &failure) {
                         // A refusal of the server left the flow ready for another PIN; anything else keeps it busy.
                         if (!flow->state().busy) flow->setError(failure.message);
                         screen_->renderNow();
                     },
                 // The sheet goes, the toast stays.
                 .onSuccess = [this] { dismissSheet(this); }});
    // Shows the flow's state right after the start, so the button and the pad lock without waiting
    // for a scheduled render.
    screen_->renderNow();
}

void UnpairScreen::render_() {
    const UnpairState state = context_.read(unpairFlowProvider);
    const bool blocked = unsent_.total() > 0;
    // The same three conditions guard submit in other words: no unsent work, no request under way
    // and at least kMinPin digits.
    confirm_->setEnabled(!blocked && !state.busy && state.pin.size() >= UnpairFlow::kMinPin);
    if (blocked) return;
    const int typed = static_cast<int>(state.pin.size());
    // The row shows four dots until more digits are typed, then one for each digit: 2 typed gives
    // 2 of 4 filled, 6 typed gives 6 of 6.
    dots_->setState(typed, state.error.has_value(), typed > 4 ? std::optional<int>(typed) : std::optional<int>(4));
    // The three flags follow the state: keys work while nothing is being sent, submitting needs
    // kMinPin digits, and erasing needs at least one.
    pad_->setState(!state.busy, typed >= UnpairFlow::kMinPin, typed > 0);
    errorText_->setVisible(state.error.has_value());
    if (state.error) errorText_->setText(*state.error);
}

void UnpairScreen::keyPressEvent(QKeyEvent *event) {
    const QString typed = event->text();
    // Looking at the typed text and not the key code accepts the number row and the numeric pad
    // alike. Backspace and Enter produce no digit, so they fall through to the switch.
    if (typed.size() == 1 && typed.at(0).isDigit()) {
        typeDigit(typed);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
            erase();
            return;
        case Qt::Key_Return:
        // Qt reports the main key as Key_Return and the one on the numeric pad as Key_Enter, so
        // both are needed.
        case Qt::Key_Enter:
            submit();
            return;
        default:
            // The base class ignores keys it does not use, which lets Escape and others travel on
            // to the parent widget.
            QWidget::keyPressEvent(event);
    }
}

void UnpairScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // keyPressEvent runs only while this widget has the focus, so it takes it each time it is
    // shown. Without this the PIN could not be typed on a keyboard until the screen was clicked.
    setFocus(Qt::OtherFocusReason);
}

}  // namespace ovra
