/*
 * Shows a service as a sheet where the cashier picks a variant, extras and a professional, and
 * hands the picks back to the awaiting caller as a ServiceChoice. showServiceSheet builds the add
 * button first and gives it to ServiceSheet, which writes the current price on it. Each tap
 * changes one piece of state (variantId_, extras_ or picked_) and calls render_, which rebuilds
 * the whole column from that state, so the widgets themselves hold no choices. Pressing the add
 * button reads choice() at that moment and closes the sheet with it.
 */
#include "features/services/service_sheet.h"

#include "core/money/money.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/initials.h"
#include "features/services/services_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/app_sheet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ovra {
namespace texts = services_texts;

namespace {

// One professional to tap: avatar in a ring when chosen, the name under it.
class ProfessionalChip final : public QAbstractButton {
public:
    // The selected state is fixed at construction; a new pick shows because ServiceSheet builds
    // new chips.
    ProfessionalChip(const Professional &professional, bool selected, QWidget *parent = nullptr)
        : QAbstractButton(parent), professional_(professional), selected_(selected) {
        setObjectName(u"service-staff-"_s + professional.id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(professional.name);
        setToolTip(professional.name);
        auto *avatar =
            new PersonAvatar(professional.name, 48, std::nullopt, professional.photoUrl.value_or(QString()), this);
        // Lets clicks on the picture reach the button underneath; otherwise the avatar would be
        // the widget receiving them.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->setGeometry(12, 5, 48, 48);
        setFixedSize(72, 84);
        trackInteraction(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (selected_) {
            p.setPen(QPen(AppColors::accent(), 3));
            p.setBrush(Qt::NoBrush);
            // The ring shares the avatar's centre: 9.5 + 26.5 = 36 = 12 + 24 across, and 2.5 +
            // 26.5 = 29 = 5 + 24 down. With a pen 3 wide its inner edge has radius 25 against the
            // avatar's 24, leaving a gap of 1, and its outer edge ends at 57, above the name at
            // 60. Change these numbers together with the avatar's geometry.
            p.drawEllipse(QRectF(9.5, 2.5, 53, 53));
        }
        paintInteraction(p, QRectF(rect()), 12, this, isDown());
        const TextStyle style = PosType::text(TypeSize::caps, selected_ ? 700 : 500);
        paintText(p, QRectF(0, 60, width(), 20), professional_.name, style,
                  selected_ ? AppColors::ink() : AppColors::muted(), {.alignment = Qt::AlignHCenter});
    }

private:
    Professional professional_;
    bool selected_;
};

}  // namespace

QCoro::Task<std::optional<ServiceChoice>> showServiceSheet(QWidget *over, ScreenContext context,
                                                           ServiceSheetRequest request) {
    const AppLocalizations &l10n = context.texts();
    const QString currencyCode = request.currencyCode;
    const std::optional<Professional> professional = request.professional;
    const PosService service = request.service;
    const std::vector<Professional> professionals = request.professionals;
    QStringList subtitle;
    if (service.durationMin) subtitle << l10n.tr(texts::minutes).arg(*service.durationMin);
    if (service.categoryName && !service.categoryName->isEmpty()) subtitle << *service.categoryName;
    // A pointer is captured so that the builder copies an address and not the localizations, which
    // therefore have to outlive the sheet.
    const AppLocalizations *texts = &l10n;
    std::function<QWidget *()> builder = [texts, currencyCode, professional, service, professionals,
                                          subtitle = subtitle.join(u" · "_s)]() -> QWidget * {
        // The button has to exist before the body, because the ServiceSheet constructor already
        // renders and sets its text. It starts empty for that reason.
        auto *add = new AppButton(QString(), kFilledButton);
        add->setObjectName(u"service-add"_s);
        auto *body = new ServiceSheet(*texts, currencyCode, service, professionals, professional, add);
        // With body as the connection's context object, Qt drops the connection when body is
        // destroyed, so the lambda cannot run on a deleted sheet.
        QObject::connect(add, &QAbstractButton::clicked, body, [body] { closeSheet(body, body->choice()); });
        return new AppSheet(AppSheetOptions{.icon = u"content_cut"_s,
                                            .title = service.name,
                                            .titleKey = u"service-sheet-title"_s,
                                            .subtitle = subtitle,
                                            .child = body,
                                            .actions = {add},
                                            .maxHeightFactor = 0.84});
    };
    QCoro::Task<std::optional<ServiceChoice>> sheet = showAppSheet<ServiceChoice>(over, std::move(builder));
    std::optional<ServiceChoice> choice = co_await std::move(sheet);
    co_return choice;
}

ServiceSheet::ServiceSheet(const AppLocalizations &l10n, QString currencyCode, PosService service,
                           std::vector<Professional> professionals, std::optional<Professional> shownProfessional,
                           AppButton *addButton, QWidget *parent)
    : QWidget(parent),
      l10n_(l10n),
      currency_(std::move(currencyCode)),
      service_(std::move(service)),
      professionals_(std::move(professionals)),
      default_(std::move(shownProfessional)),
      add_(addButton) {
    // The column has to be in place before render_, which clears and fills it. A null addButton is
    // allowed; the price is then simply not shown on a button.
    setObjectName(u"service-sheet"_s);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(Space::xxl, Space::m, Space::xxl, Space::m);
    column_->setSpacing(Space::s);
    render_();
}

// Turning the fill off in the constructor would be too early, since placing the widget in the
// scroll area turns it on afterwards.
void ServiceSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setAutoFillBackground(false);  // the sheet's scroll area turned it on; the sheet's surface shows through
}

// An extra without an id is known by its position: the third one gets "#2". Both chosenExtras and
// render_ build keys this way and must keep doing so, or ticks and price would disagree. Two
// extras with the same id share one key and are switched together.
QString ServiceSheet::extraKey(const ServiceExtra &extra, std::size_t index) {
    return extra.id && !extra.id->isEmpty() ? *extra.id : u"#"_s + QString::number(index);
}

// Falls back to the first variant when nothing was tapped or the stored id matches none, so a
// service that has variants always has one chosen. The result is empty only when the service has
// no variants.
std::optional<ServiceVariant> ServiceSheet::variant() const {
    if (service_.variants.empty()) return std::nullopt;
    if (variantId_)
        for (const ServiceVariant &v : service_.variants)
            if (v.id == *variantId_) return v;
    return service_.variants.front();
}

// Walks the service's own list, so the extras come out in that order and not in the order they
// were tapped.
std::vector<ServiceExtra> ServiceSheet::chosenExtras() const {
    std::vector<ServiceExtra> out;
    for (std::size_t i = 0; i < service_.extras.size(); ++i)
        if (extras_.count(extraKey(service_.extras[i], i))) out.push_back(service_.extras[i]);
    return out;
}

// Worked out afresh from the current picks on each call, so no stored total can fall behind them.
std::int64_t ServiceSheet::priceMinor() const {
    return service_.priceFor(chosenExtras(), variant());
}

// staff is what the cashier tapped, not what is highlighted: with default_ shown and no chip
// tapped, it stays empty. The caller has to treat empty as "not changed here".
ServiceChoice ServiceSheet::choice() const {
    return ServiceChoice{.variant = variant(), .extras = chosenExtras(), .staff = picked_};
}

// The id comes from the tapped card's own handler, so it is copied before render_ clears the cards
// and must not be read afterwards.
void ServiceSheet::pickVariant(const QString &id) {
    variantId_ = id;
    render_();
}

void ServiceSheet::toggleExtra(const QString &id) {
    // erase returns how many keys it removed: 0 means the extra was off and is now added, 1 means
    // it was on and stays removed.
    if (!extras_.erase(id)) extras_.insert(id);
    render_();
}

// Tapping the chosen professional again keeps the choice; unlike extras, a pick can be replaced
// but not taken back.
void ServiceSheet::pickProfessional(const Professional &professional) {
    picked_ = professional;
    render_();
}

void ServiceSheet::render_() {
    // Starting from an empty column is what keeps a repeated render from adding the sections
    // twice.
    clearLayout(column_);
    // Builds one tappable card for either section: a check box where several may be chosen, a
    // radio dot where one replaces another. second is an optional smaller line under the label.
    const auto option = [this](const QString &key, const QString &label, const std::optional<QString> &second,
                               const QString &price, bool selected, bool multiple, std::function<void()> tap) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Space::m);
        if (multiple) {
            h->addWidget(new AppIcon(selected ? u"check_box"_s : u"check_box_outline_blank"_s, 24,
                                     selected ? &AppColors::accent : &AppColors::muted));
        } else {
            auto *dot = new PosRadioDot;
            dot->setSelected(selected);
            // The dot only displays the state; the tap has to go through to the card, which holds
            // the handler.
            dot->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(dot);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        texts->addWidget(new AppText(label, PosType::text(TypeSize::body, 600), &AppColors::ink));
        if (second) texts->addWidget(new AppText(*second, PosType::text(TypeSize::small, 500), &AppColors::muted));
        h->addLayout(texts, 1);
        h->addWidget(new AppText(price, PosType::money(TypeSize::body, 700), &AppColors::ink));
        AppCardOptions options{.onTap = std::move(tap)};
        if (selected) {
            options.color = &AppColors::accentSoft;
            options.borderColor = &AppColors::accent;
        }
        auto *card = new AppCard(row, Space::hv(Space::l, Space::m), options);
        card->setObjectName(key);
        card->setAccessibleName(label);
        column_->addWidget(card);
    };
    const auto heading = [this](const Text &text) {
        auto *label = new SectionLabel(l10n_.tr(text).toUpper());
        column_->addWidget(label);
    };
    if (!service_.variants.empty()) {
        heading(texts::chooseType);
        const auto chosen = variant();
        for (const ServiceVariant &v : service_.variants) {
            // The handler runs long after this loop, so it captures its own copy of the id instead
            // of a reference to v.
            const QString id = v.id;
            option(u"variant-"_s + v.id, v.name,
                   v.durationMin ? std::optional(l10n_.tr(texts::minutes).arg(*v.durationMin)) : std::nullopt,
                   formatMoney(v.priceMinor, currency_), chosen && chosen->id == v.id, false,
                   [this, id] { pickVariant(id); });
        }
        column_->addSpacing(Space::m);
    }
    if (!service_.extras.empty()) {
        heading(texts::addOns);
        for (std::size_t i = 0; i < service_.extras.size(); ++i) {
            const ServiceExtra &e = service_.extras[i];
            const QString key = extraKey(e, i);
            option(u"extra-"_s + key, e.name, std::nullopt, u"+"_s + formatMoney(e.priceMinor, currency_),
                   extras_.count(key) > 0, true, [this, key] { toggleExtra(key); });
        }
        column_->addSpacing(Space::m);
    }
    if (!professionals_.empty()) {
        heading(texts::whoDoesIt);
        // A tapped professional takes the place of the default in the highlight. Chips are
        // compared by id, so a default who is not in the list leaves none highlighted.
        const std::optional<Professional> shown = picked_ ? picked_ : default_;
        auto *strip = new QScrollArea;
        strip->setObjectName(u"service-staff"_s);
        strip->setFrameShape(QFrame::NoFrame);
        // Lets the row grow to the strip's width; the stretch after the chips then takes the spare
        // room and keeps them at the left.
        strip->setWidgetResizable(true);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Space::s);
        for (const Professional &p : professionals_) {
            auto *chip = new ProfessionalChip(p, shown && shown->id == p.id);
            connect(chip, &QAbstractButton::clicked, this, [this, p] { pickProfessional(p); });
            h->addWidget(chip);
        }
        h->addStretch(1);
        strip->setWidget(row);
        // Has to follow setWidget, which turns the background fill on for the widget it receives.
        row->setAutoFillBackground(false);
        strip->viewport()->setAutoFillBackground(false);
        // The chips are 84 high, so 12 remain in the strip besides them.
        strip->setFixedHeight(96);
        column_->addWidget(strip);
    }
    column_->addStretch(1);
    // The button lives outside the column and is not rebuilt, so its label needs this update on
    // each render to follow the picks.
    if (add_) add_->setText(l10n_.tr(texts::add).arg(formatMoney(priceMinor(), currency_)));
}

}  // namespace ovra
