/*
 * Draws the customer-facing side of a sale from snapshots, with one full-size screen per phase.
 * setSnapshot is the entry point: while the phase stays the same it hands the new snapshot to the
 * screen already in place, and on a phase change it builds another screen, fills and shows it, and
 * cross-fades from the old one. Screens keep their widgets and rewrite their texts in present,
 * with the strings for the snapshot's locale passed in beside it. Logos and line thumbnails share
 * one DisplayPictures cache, which they query while painting and whose changed signal makes them
 * repaint once a download has arrived.
 */
#include "features/customer_display/customer_display_view.h"

#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/pay_method_rules.h"
#include "features/customer_display/customer_display_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/bank_views.h"
#include "widgets/kit/qr_code.h"
#include "widgets/kit/receipt_paper.h"

#include <QBoxLayout>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = customer_display_texts;

// ---- Small rules ----

namespace {

// The user-perceived characters of a text.
QStringList graphemes(const QString &text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder stands at position 0 at first, so each step closes the piece that began at start.
    // Cutting at these boundaries keeps a letter together with its combining accents and keeps an
    // emoji sequence whole.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

}  // namespace

// Takes the first character of the first two words that begin with a letter: "Café con leche"
// gives "CC". A single such word gives its first two characters, so "7 Up" skips the "7" and gives
// "UP". With no such word the first character of the name stands in ("123" gives "1"), and a blank
// name gives "?".
QString productInitials(const QString &name) {
    const QString trimmed = name.trimmed();
    QStringList words;
    for (const QString &word : trimmed.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
        // at(0) is one UTF-16 unit, so a letter outside the basic plane shows up as a high
        // surrogate and has to be decoded to its code point before it can be tested.
        if (word.at(0).isLetter() || (word.at(0).isHighSurrogate() && QChar::isLetter(word.toUcs4().value(0))))
            words << word;
    }
    if (words.isEmpty()) return trimmed.isEmpty() ? u"?"_s : graphemes(trimmed).value(0).toUpper();
    if (words.size() == 1) return graphemes(words[0]).mid(0, 2).join(QString()).toUpper();
    return (graphemes(words[0]).value(0) + graphemes(words[1]).value(0)).toUpper();
}

// Formats with three decimals and strips the zeros at the end: 1.5 becomes "1.500" and then "1.5",
// while 10 becomes "10.000" and then "10". The point stops the loop, so the zeros of the whole
// part survive.
QString trimAmount(double amount) {
    QString text = QString::number(amount, 'f', 3);
    // Infinity and NaN format without a point and skip the trimming.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    // A tiny negative amount such as -0.0004 rounds to "-0.000" and trims down to "-0", so the
    // sign is dropped here.
    return text == u"-0"_s ? u"0"_s : text;
}

// The match is exact, and a unit outside these four gives an empty string.
QString unitLabel(const QString &unit) {
    if (unit == u"pound") return u"lb"_s;
    if (unit == u"kilo") return u"kg"_s;
    if (unit == u"liter") return u"L"_s;
    if (unit == u"gallon") return u"gal"_s;
    return {};
}

// Whole seconds, rounded down: 125999 ms gives "2:05", and the last 999 ms read "0:00". Negative
// input is held at "0:00". Minutes are not carried into hours, so 3725000 ms reads "62:05".
QString countdownText(qint64 remainingMs) {
    const qint64 seconds = std::max<qint64>(0, remainingMs / 1000);
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

// Only the exact string "en" picks English; any other locale, the empty one included, gets
// Spanish. Both objects are function statics, so the returned reference stays valid after the
// call, and AwaitingPhase relies on that when it keeps a pointer to it.
const AppLocalizations &displayTexts(const QString &locale) {
    static const AppLocalizationsEn en;
    static const AppLocalizationsEs es;
    if (locale == u"en") return en;
    return es;
}

// ---- Pictures ----

namespace {
constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
}  // namespace

DisplayPictures::DisplayPictures(QObject *parent) : QObject(parent) {}

// Returns at once with what is known about the address, which may be a null image. Callers draw
// their fallback for a null image and ask again when changed is emitted. It is called from paint
// events, so a repeated call has to be cheap, and the map lookup makes it so.
QImage DisplayPictures::image(const QString &address) {
    const QString key = address.trimmed();
    if (key.isEmpty()) return {};
    if (const auto it = images_.find(key); it != images_.end()) return it->second;
    // The null entry goes in before loading starts, so repaints during the download find it and do
    // not send a second request. It also stays after a failed load, so that address is not tried
    // again by this object.
    images_[key] = QImage();
    const QUrl url(key);
    if (url.scheme() == u"http" || url.scheme() == u"https") {
        // The manager is created with the first web address, so a display with local pictures
        // alone has none.
        if (!network_) network_ = new QNetworkAccessManager(this);
        QNetworkRequest request(url);
        request.setTransferTimeout(10000);
        QNetworkReply *reply = network_->get(request);
        // A picture too large for a tile is not worth holding: the download stops past 8 MiB.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            // Aborting makes the reply finish with an error, so the handler below still runs and
            // frees it.
            if (received > kMaxPictureBytes) reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
            // The reply is still emitting this signal, so it must not be deleted directly here.
            reply->deleteLater();
            // An error, an abort or a timeout yields empty bytes, which decode to a null image.
            // The handler then returns and the null entry stays in the cache.
            const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
            QImage image = QImage::fromData(bytes);
            if (image.isNull()) return;
            // The shorter side becomes 320 px and the longer one keeps the proportions: 1600 x 800
            // is stored as 640 x 320. This bounds what the cache holds per ordinary picture and
            // still covers the largest tile here, the 220 px logo.
            images_[key] = image.scaled(320, 320, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            emit changed();
        });
        return {};
    }
    // A file: address is turned into a path; anything else that is not a web address is used as a
    // path as it stands.
    const QString path = url.isLocalFile() ? url.toLocalFile() : key;
    QImage image(path);
    if (!image.isNull())
        images_[key] = image.scaled(320, 320, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Local pictures load within this call, so the caller has the result already and changed is
    // not emitted.
    return images_[key];
}

namespace {

// A picture drawn to cover `box`, cut to `clip`.
void drawCover(QPainter &p, const QImage &image, const QRectF &box, const QPainterPath &clip) {
    p.save();
    p.setClipPath(clip);
    // Expanding makes the scaled size at least as large as the box both ways, and centring spreads
    // the overflow evenly. A 640 x 320 picture in a 64 x 64 box is drawn 128 x 64 starting at x =
    // -32, and the clip removes 32 px on either side.
    const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    p.drawImage(target, image);
    p.restore();
}

// Labels start out empty; the screens fill them in present, so a language change needs no new
// widgets.
AppText *makeText(QWidget *parent, const TextStyle &style, ColorRole colour, Qt::Alignment align = Qt::AlignLeft,
                  int maxLines = 1, TextFit fit = TextFit::elide) {
    auto *text = new AppText(QString(), style, colour, parent);
    text->setLayoutOptions(TextLayoutOptions{.maxLines = maxLines, .fit = fit, .alignment = align});
    return text;
}

// A plain function, so that its address can be passed as a colour role. TotalsPanel also compares
// roles against this address.
QColor muted() {
    return AppColors::muted();
}

// The business initials fill about a third of the logo circle when there is no picture.
constexpr double kInitialsShare = 0.36;

// The business logo: its picture in a circle, or its initials on a green-tinted tile.
class LogoView final : public QWidget {
public:
    LogoView(int size, DisplayPictures *pictures, QWidget *parent) : QWidget(parent), size_(size), pictures_(pictures) {
        setFixedSize(size, size);
        // The signal does not say which picture arrived, so the logo repaints for any of them and
        // looks its own up again. The overload without arguments repaints the whole widget.
        connect(pictures, &DisplayPictures::changed, this, qOverload<>(&QWidget::update));
    }
    void present(const CustomerDisplaySnapshot &s) {
        // Snapshots come far more often than the logo changes, so equal values skip the repaint.
        if (name_ == s.businessName && url_ == s.logoUrl.value_or(QString())) return;
        name_ = s.businessName;
        url_ = s.logoUrl.value_or(QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 1 px inset keeps the outline and its smoothed edge inside the widget, where they are
        // not cut off.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath circle;
        circle.addEllipse(box);
        // Painting is what starts the load: the first call for an address gives a null image or a
        // local picture, and later paints read the cache.
        const QImage picture = url_.trimmed().isEmpty() ? QImage() : pictures_->image(url_);
        if (!picture.isNull()) {
            drawCover(p, picture, box, circle);
        } else {
            p.fillPath(circle, AppColors::accentSoft());
            p.setFont(PosType::title(kInitialsShare * size_).font());
            p.setPen(AppColors::accent());
            // An empty business name is replaced by a dot before the initials are taken, so the
            // circle is not left to an empty name.
            p.drawText(box, Qt::AlignCenter, BusinessLogo::initials(name_.isEmpty() ? u"·"_s : name_));
        }
        // The outline is drawn last, over picture and tile alike, and so covers the clipped edge
        // of the picture.
        p.setPen(QPen(AppColors::line(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box);
    }

private:
    int size_;
    DisplayPictures *pictures_;
    QString name_;
    QString url_;
};

}  // namespace

// ---- Phase screens ----

class DisplayPhaseScreen : public QWidget {
public:
    using QWidget::QWidget;
    // Takes in the whole snapshot, not a difference. The view calls it once before a new screen is
    // shown and again for each further snapshot in the same phase, so an implementation must also
    // undo what an earlier snapshot set, such as hidden labels.
    virtual void present(const CustomerDisplaySnapshot &snapshot, const AppLocalizations &l10n) = 0;
};

namespace {

constexpr int kPadding = Space::x4;
// The two figures the customer reads from across the counter, larger than any step of the register's own type
// scale; both shrink to fit a narrow display.
constexpr double kTotalFigure = 96;    // the ticket's total
constexpr double kChangeFigure = 128;  // the change to hand back

// Amounts are integers in minor units; the currency comes from the snapshot being shown, so
// callers have to pass the one the amount belongs to.
QString money(std::int64_t amount, const CustomerDisplaySnapshot &s) {
    return formatMoney(amount, s.currency);
}

// Logo, business name and welcome line, held in the vertical middle by equal stretches above and
// below.
class IdlePhase final : public DisplayPhaseScreen {
public:
    IdlePhase(DisplayPictures *pictures, QWidget *parent) : DisplayPhaseScreen(parent) {
        setObjectName(u"display-idle"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        column->setSpacing(0);
        column->addStretch(1);
        logo_ = new LogoView(220, pictures, this);
        column->addWidget(logo_, 0, Qt::AlignHCenter);
        column->addSpacing(Space::x3);
        name_ = makeText(this, PosType::title(TypeSize::moneyLarge, 700), &AppColors::ink, Qt::AlignHCenter, 2);
        column->addWidget(name_);
        column->addSpacing(Space::m);
        welcome_ = makeText(this, PosType::text(TypeSize::pageTitle), &muted, Qt::AlignHCenter);
        column->addWidget(welcome_);
        column->addStretch(1);
    }
    void present(const CustomerDisplaySnapshot &s, const AppLocalizations &l10n) override {
        logo_->present(s);
        name_->setText(s.businessName);
        // An empty name is hidden, so that its label takes no height between the logo and the
        // welcome text.
        name_->setVisible(!s.businessName.isEmpty());
        welcome_->setText(l10n.tr(texts::welcome));
    }

private:
    LogoView *logo_;
    AppText *name_;
    AppText *welcome_;
};

// The farewell after a sale, laid out like the idle screen but with a smaller logo and two lines
// of text that depend on the language alone.
class ThanksPhase final : public DisplayPhaseScreen {
public:
    ThanksPhase(DisplayPictures *pictures, QWidget *parent) : DisplayPhaseScreen(parent) {
        setObjectName(u"display-thanks"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        column->setSpacing(0);
        column->addStretch(1);
        logo_ = new LogoView(160, pictures, this);
        column->addWidget(logo_, 0, Qt::AlignHCenter);
        column->addSpacing(Space::x3);
        title_ = makeText(this, PosType::title(TypeSize::moneyLarge, 800), &AppColors::ink, Qt::AlignHCenter, 2);
        column->addWidget(title_);
        column->addSpacing(Space::m);
        subtitle_ = makeText(this, PosType::text(TypeSize::total), &muted, Qt::AlignHCenter, 2);
        column->addWidget(subtitle_);
        column->addStretch(1);
    }
    void present(const CustomerDisplaySnapshot &s, const AppLocalizations &l10n) override {
        logo_->present(s);
        title_->setText(l10n.tr(texts::thanksTitle));
        subtitle_->setText(l10n.tr(texts::greatDay));
    }

private:
    LogoView *logo_;
    AppText *title_;
    AppText *subtitle_;
};

// ---- Ticket ----

// A line's picture, or its initials on a neutral tile.
class LineThumb final : public QWidget {
public:
    static constexpr int kSize = 64;
    LineThumb(DisplayPictures *pictures, QWidget *parent) : QWidget(parent), pictures_(pictures) {
        setFixedSize(kSize, kSize);
        connect(pictures, &DisplayPictures::changed, this, qOverload<>(&QWidget::update));
    }
    // Trimming here lets paintEvent treat an address of blanks as no picture. The thumbnail
    // repaints even if nothing changed, as it keeps no comparison.
    void present(const DisplayLine &line) {
        name_ = line.name;
        url_ = line.photoUrl.value_or(QString()).trimmed();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 12, 12);
        const QImage picture = url_.isEmpty() ? QImage() : pictures_->image(url_);
        if (!picture.isNull()) {
            drawCover(p, picture, QRectF(rect()), tile);
            // The picture covers the entire tile, so neither the background nor the initials are
            // drawn under it.
            return;
        }
        p.fillPath(tile, AppColors::sunken());
        p.setFont(PosType::title(TypeSize::section).font());
        p.setPen(AppColors::muted());
        p.drawText(rect(), Qt::AlignCenter, productInitials(name_));
    }

private:
    DisplayPictures *pictures_;
    QString name_;
    QString url_;
};

// One ticket line. Highlighted, it is a card with an accent border; the change animates, so the highlight
// visibly moves to the row that just changed.
class LineRow final : public QWidget {
public:
    // Builds the row once; present refills it, possibly many times, for as long as its line key
    // stays on the ticket.
    LineRow(DisplayPictures *pictures, QWidget *parent) : QWidget(parent) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Space::l, Space::m, Space::xl, Space::m);
        row->setSpacing(Space::l);
        thumb_ = new LineThumb(pictures, this);
        row->addWidget(thumb_, 0, Qt::AlignVCenter);
        auto *column = new QVBoxLayout;
        column->setSpacing(Space::xxs);
        column->addStretch(1);
        title_ = makeText(this, PosType::text(TypeSize::section, 600), &AppColors::ink, Qt::AlignLeft, 2);
        column->addWidget(title_);
        detail_ = makeText(this, PosType::text(TypeSize::item), &muted);
        column->addWidget(detail_);
        column->addStretch(1);
        row->addLayout(column, 1);
        amount_ = makeText(this, PosType::money(TypeSize::heading), &AppColors::ink, Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(amount_, 0, Qt::AlignVCenter);
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(curves::easeOutQuintCurve());
        // The animation drives only level_, from 0 for a plain row to 1 for a highlighted one.
        // paintEvent derives border width, border colour and fill from that single number, so they
        // move together.
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            level_ = v.toDouble();
            update();
        });
    }

    // Refills the row for its line. The caller passes the highlight separately because it depends
    // on the snapshot's highlight key and not on the line itself.
    void present(const DisplayLine &line, const CustomerDisplaySnapshot &s, bool highlighted) {
        thumb_->present(line);
        QString title = line.name;
        if (line.variantLabel && !line.variantLabel->isEmpty()) title += u" · "_s + *line.variantLabel;
        title_->setText(title);
        QString detail;
        // A line with both a unit and an amount shows the measure, for example "1.5 lb", and this
        // takes precedence over the quantity.
        if (line.unit && line.amount) {
            detail = trimAmount(*line.amount) + u' ' + unitLabel(*line.unit);
        } else if (line.quantity > 1) {
            // The unit price is worked out from the line total: 3 pieces for 1050 show 3 × 350.
            // The integer division drops any remainder. The test above keeps quantities of 0 and 1
            // away from this division.
            detail = QString::number(line.quantity) + u" × "_s + money(line.lineTotalMinor / line.quantity, s);
        }
        detail_->setText(detail);
        // Without a detail the label is hidden, so the title sits centred beside the picture on
        // its own.
        detail_->setVisible(!detail.isEmpty());
        amount_->setText(money(line.lineTotalMinor, s));
        setHighlighted(highlighted);
    }

    // Moves the row towards or away from the highlighted look. The first call after construction
    // sets the look directly, so a new row appears already highlighted instead of fading into it;
    // later calls animate, and a call with the current state does nothing.
    void setHighlighted(bool on) {
        if (first_) {
            first_ = false;
            highlighted_ = on;
            level_ = on ? 1 : 0;
            update();
            return;
        }
        if (on == highlighted_) return;
        highlighted_ = on;
        animation_->stop();
        animation_->setDuration(motionDuration(CustomerDisplayView::kFadeMs));
        // Starting from the present level lets a fade that is reversed halfway turn round from
        // where it is, without a jump.
        animation_->setStartValue(level_);
        animation_->setEndValue(on ? 1.0 : 0.0);
        // motionDuration can give 0, and then the final level is set by hand and the animation is
        // not started.
        if (animation_->duration() == 0) {
            level_ = on ? 1 : 0;
            update();
        } else {
            animation_->start();
        }
    }
    [[nodiscard]] bool highlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The border grows from 1 px to 1.5 px. Half of a stroke falls outside its path, so the
        // box is inset by half the width to keep the border within the row.
        const double width = 1 + 0.5 * level_;
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QColor fill = AppColors::surfaceRaised();
        // At level 0 the fill is fully transparent and the row shows nothing but its thin outline.
        fill.setAlphaF(float(level_));
        const QColor line = AppColors::line();
        const QColor accent = AppColors::accent();
        // Each channel is blended in a straight line between the two colours, so level 0.5 lies
        // halfway between them.
        const QColor border = QColor::fromRgbF(float(line.redF() + (accent.redF() - line.redF()) * level_),
                                               float(line.greenF() + (accent.greenF() - line.greenF()) * level_),
                                               float(line.blueF() + (accent.blueF() - line.blueF()) * level_));
        p.setPen(QPen(border, width));
        p.setBrush(fill);
        p.drawRoundedRect(box, 14, 14);
    }

private:
    LineThumb *thumb_;
    AppText *title_;
    AppText *detail_;
    AppText *amount_;
    QVariantAnimation *animation_;
    bool first_ = true;
    bool highlighted_ = false;
    double level_ = 0;
};

// A card around its contents.
class PanelCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::line(), 1));
        p.setBrush(AppColors::surfaceRaised());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// The sums beside the ticket lines. The rows for discount and tax come and go with their amounts,
// while subtotal and total stay.
class TotalsPanel final : public PanelCard {
public:
    explicit TotalsPanel(QWidget *parent) : PanelCard(parent) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(Space::hv(Space::x3, Space::xxl));
        column->setSpacing(Space::m);
        column->addStretch(1);
        // The label and amount pointers are taken by reference, so this helper fills the member
        // fields it is given while it adds their row to the column.
        auto row = [&](AppText *&label, AppText *&amount, ColorRole colour) {
            auto *line = new QHBoxLayout;
            label = makeText(this, PosType::text(TypeSize::section), colour);
            // Roles are compared by address: a row with a muted label gets its amount in ink,
            // while the discount row keeps its own colour for both parts.
            amount = makeText(this, PosType::money(TypeSize::section, 600), colour == &muted ? &AppColors::ink : colour,
                              Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(label, 1);
            line->addWidget(amount);
            column->addLayout(line);
        };
        row(subtotalLabel_, subtotal_, &muted);
        row(discountLabel_, discount_, &AppColors::success);
        row(taxLabel_, tax_, &muted);
        column->addSpacing(Space::s);
        column->addWidget(new DashedDivider(this));
        column->addSpacing(Space::s);
        totalLabel_ = makeText(this, PosType::caps(), &muted);
        column->addWidget(totalLabel_);
        // The figure shrinks rather than being cut short, because an elided total would read as a
        // different sum.
        total_ = makeText(this, PosType::money(kTotalFigure, 800), &AppColors::money, Qt::AlignLeft | Qt::AlignTop, 1,
                          TextFit::shrink);
        total_->setObjectName(u"display-total"_s);
        column->addWidget(total_);
        column->addStretch(1);
    }
    void present(const CustomerDisplaySnapshot &s, const AppLocalizations &l10n) {
        subtotalLabel_->setText(l10n.tr(texts::subtotal));
        subtotal_->setText(money(s.subtotalMinor, s));
        discountLabel_->setText(l10n.tr(texts::discount));
        // The discount arrives as a positive amount and gets its minus sign here. Label and figure
        // are shown together, and only above zero, so a ticket without a discount has no "-0" row.
        discount_->setText(u"-"_s + money(s.discountMinor, s));
        discountLabel_->setVisible(s.discountMinor > 0);
        discount_->setVisible(s.discountMinor > 0);
        taxLabel_->setText(l10n.tr(texts::tax));
        tax_->setText(money(s.taxMinor, s));
        taxLabel_->setVisible(s.taxMinor > 0);
        tax_->setVisible(s.taxMinor > 0);
        totalLabel_->setText(l10n.tr(texts::total).toUpper());
        total_->setText(money(s.totalMinor, s));
    }

private:
    AppText *subtotalLabel_, *subtotal_, *discountLabel_, *discount_, *taxLabel_, *tax_, *totalLabel_, *total_;
};

// Bank details for paying by transfer, shown in place of the totals. The card is fixed at
// construction and there is no present: the ticket screen asks shows and replaces the whole panel
// when the answer is no.
class TransferPanel final : public QScrollArea {
public:
    // Copies of the transfer, locale and currency are kept for shows, because the card's contents
    // were built from exactly these.
    TransferPanel(const DisplayTransfer &transfer, const CustomerDisplaySnapshot &s, const AppLocalizations &l10n,
                  QWidget *parent)
        : QScrollArea(parent), transfer_(transfer), locale_(s.locale), currency_(s.currency) {
        setObjectName(u"display-transfer"_s);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setAttribute(Qt::WA_TranslucentBackground);
        viewport()->setAutoFillBackground(false);
        applyKitScrollBars(this);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget;
        content->setAutoFillBackground(false);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        // The stretches above and below centre a card shorter than the panel; a taller one
        // scrolls.
        column->addStretch(1);
        column->addWidget(new BankTransferCard(l10n,
                                               BankTransferInfo{.bankName = transfer.bankName,
                                                                .kind = transfer.kind,
                                                                .accountNumber = transfer.accountNumber,
                                                                .holderName = transfer.holderName,
                                                                .holderTaxId = transfer.holderTaxId,
                                                                .amountMinor = transfer.amountMinor,
                                                                .currency = s.currency,
                                                                .scale = 1},
                                               content));
        column->addStretch(1);
        // The scroll area takes ownership of the content, which was created without a parent.
        setWidget(content);
        content->setAutoFillBackground(false);  // the scroll area turned it on
    }
    // Locale and currency count as well as the transfer, since the card was given the texts and
    // the currency at construction. Keeping an unchanged panel also preserves its scroll position.
    [[nodiscard]] bool shows(const DisplayTransfer &transfer, const CustomerDisplaySnapshot &s) const {
        return transfer == transfer_ && s.locale == locale_ && s.currency == currency_;
    }

private:
    DisplayTransfer transfer_;
    QString locale_;
    QString currency_;
};

// The running ticket: a header and scrolling lines on one side, totals or transfer details on the
// other. Both parts are direct children placed by layout_, not by a Qt layout, because their
// arrangement depends on the width.
class TicketPhase final : public DisplayPhaseScreen {
public:
    // From this widget width on, the lines and the panel stand side by side; below it the panel
    // goes on top.
    static constexpr int kWide = 760;

    TicketPhase(DisplayPictures *pictures, QWidget *parent) : DisplayPhaseScreen(parent), pictures_(pictures) {
        setObjectName(u"display-ticket"_s);
        left_ = new QWidget(this);
        auto *column = new QVBoxLayout(left_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *header = new QHBoxLayout;
        header->setSpacing(Space::l);
        logo_ = new LogoView(56, pictures, left_);
        header->addWidget(logo_);
        name_ = makeText(left_, PosType::title(TypeSize::heading), &AppColors::ink);
        header->addWidget(name_, 1);
        column->addLayout(header);
        column->addSpacing(Space::xl);
        caption_ = makeText(left_, PosType::caps(), &muted);
        column->addWidget(caption_);
        column->addSpacing(Space::m);
        list_ = new QScrollArea(left_);
        list_->setFrameShape(QFrame::NoFrame);
        list_->setWidgetResizable(true);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->viewport()->setAutoFillBackground(false);
        applyKitScrollBars(list_);
        auto *rows = new QWidget;
        rows->setAutoFillBackground(false);
        rowsLayout_ = new QVBoxLayout(rows);
        rowsLayout_->setContentsMargins(0, 0, 0, 0);
        rowsLayout_->setSpacing(Space::s);
        // This stretch stays the last item of the layout and keeps a short ticket at the top. Rows
        // are inserted before it by index.
        rowsLayout_->addStretch(1);
        list_->setWidget(rows);
        rows->setAutoFillBackground(false);  // the scroll area turned it on
        column->addWidget(list_, 1);
        totals_ = new TotalsPanel(this);
        scroll_ = new QVariantAnimation(this);
        scroll_->setEasingCurve(curves::easeOutQuintCurve());
        connect(scroll_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { list_->verticalScrollBar()->setValue(v.toInt()); });
    }

    // Brings rows, panel and scroll position in line with the snapshot. Rows are matched by line
    // key, so the keys within one snapshot must be distinct: each key stands for one row.
    void present(const CustomerDisplaySnapshot &s, const AppLocalizations &l10n) override {
        // Read before shown_ is overwritten, since the end of this method needs it to tell a new
        // highlight from a repeated one.
        const std::optional<QString> previousHighlight = shown_ ? shown_->highlightKey : std::nullopt;
        shown_ = s;
        logo_->present(s);
        name_->setText(s.businessName);
        caption_->setText((l10n.tr(texts::yourPurchase) + u" · "_s + l10n.tr(texts::items, s.itemCount)).toUpper());

        // Rows follow the line keys: a row keeps its identity, so its highlight animates in place.
        std::map<QString, LineRow *> kept;
        for (const DisplayLine &line : s.lines) {
            LineRow *row = nullptr;
            if (const auto it = rows_.find(line.key); it != rows_.end()) {
                row = it->second;
                // A row that is used again leaves rows_, so what remains there after the loop
                // belongs to lines no longer on the ticket.
                rows_.erase(it);
            } else {
                row = new LineRow(pictures_, list_->widget());
                row->setObjectName(u"display-line-"_s + line.key);
            }
            // highlightKey is optional, and an empty one equals no line key, so no row is
            // highlighted then.
            row->present(line, s, s.highlightKey == line.key);
            kept[line.key] = row;
        }
        // Deleting a row also takes it out of the layout and stops its animation, which is its
        // child.
        for (auto &[key, row] : rows_) delete row;
        rows_ = std::move(kept);
        for (std::size_t i = 0; i < s.lines.size(); ++i) {
            LineRow *row = rows_[s.lines[i].key];
            // Each row is taken out and put back at the index of its line, so the order on screen
            // follows the snapshot even when lines move. For a new row, which is not in the layout
            // yet, the removal does nothing.
            rowsLayout_->removeWidget(row);
            rowsLayout_->insertWidget(int(i), row);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            row->QWidget::show();
        }

        if (s.transfer) {
            // The panel is rebuilt only when its contents would differ, so repeated snapshots do
            // not make it flicker.
            if (!transfer_ || !transfer_->shows(*s.transfer, s)) {
                delete transfer_;
                transfer_ = new TransferPanel(*s.transfer, s, l10n, this);
                transfer_->QWidget::show();
            }
            totals_->hide();
        } else {
            delete transfer_;
            // A null transfer_ is what makes panel_ choose the totals, so it has to be cleared
            // before layout_ runs.
            transfer_ = nullptr;
            totals_->present(s, l10n);
            totals_->QWidget::show();
        }
        // Which panel is in use may have changed without a resize, and a new panel has no geometry
        // yet.
        layout_();

        // Only a changed highlight scrolls the list. A repeated snapshot with the same key leaves
        // the list where the customer has scrolled it.
        if (s.highlightKey && s.highlightKey != previousHighlight) {
            const QString key = *s.highlightKey;
            // The rows get their positions when the layout next runs, so the scroll waits for the
            // event loop. The key is passed instead of the row, because a later snapshot may have
            // deleted the row by then, and the call is dropped if this screen goes first.
            QTimer::singleShot(0, this, [this, key] { scrollTo_(key); });
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        DisplayPhaseScreen::resizeEvent(event);
        layout_();
    }

private:
    QWidget *panel_() const { return transfer_ ? static_cast<QWidget *>(transfer_) : totals_; }

    // Places both parts inside the padding. It must run after a resize and after a switch between
    // totals and transfer.
    void layout_() {
        const QRect area = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
        QWidget *panel = panel_();
        if (width() >= kWide) {
            const int gap = 40;
            // Three fifths of the width left after the gap go to the lines: an area 1000 px wide
            // gives them 576, and the panel takes the remaining 384.
            const int leftWidth = (area.width() - gap) * 3 / 5;
            left_->setGeometry(area.left(), area.top(), leftWidth, area.height());
            panel->setGeometry(area.left() + leftWidth + gap, area.top(), area.width() - leftWidth - gap,
                               area.height());
        } else {
            // The panel gets the height it asks for, at least 220 px, but no more than half of the
            // area so that the lines keep room. In an area 600 px high, a panel asking for 400
            // gets 300.
            const int panelHeight = std::min(area.height() / 2, std::max(panel->sizeHint().height(), 220));
            panel->setGeometry(area.left(), area.top(), area.width(), panelHeight);
            const int top = area.top() + panelHeight + 24;
            // QRect::bottom is the last row inside the rectangle, hence the + 1: an area from 0 to
            // 599 with the lines starting at 324 leaves 276 px.
            left_->setGeometry(area.left(), top, area.width(), area.bottom() - top + 1);
        }
    }

    // Scrolls by the least amount that brings the row into view, and does nothing when it is
    // visible already. At position 100 with a 300 px viewport, a row from 450 to 530 moves the
    // list to 230, while a row starting at 60 moves it to 60.
    void scrollTo_(const QString &key) {
        const auto it = rows_.find(key);
        if (it == rows_.end()) return;
        QWidget *row = it->second;
        QScrollBar *bar = list_->verticalScrollBar();
        const int viewport = list_->viewport()->height();
        const int top = row->y();
        const int bottom = row->y() + row->height();
        int target = bar->value();
        if (top < target) target = top;
        if (bottom > target + viewport) target = bottom - viewport;
        // The bar may have a smaller range than the sum suggests, and the comparison below needs a
        // position it can really reach.
        target = std::clamp(target, bar->minimum(), bar->maximum());
        if (target == bar->value()) return;
        scroll_->stop();
        scroll_->setDuration(motionDuration(CustomerDisplayView::kFadeMs));
        // A scroll that is interrupted goes on from where the list stands now.
        scroll_->setStartValue(bar->value());
        scroll_->setEndValue(target);
        if (scroll_->duration() == 0) {
            bar->setValue(target);
        } else {
            scroll_->start();
        }
    }

    DisplayPictures *pictures_;
    // The last snapshot presented; empty until the first one, which therefore counts as having had
    // no highlight.
    std::optional<CustomerDisplaySnapshot> shown_;
    QWidget *left_;
    LogoView *logo_;
    AppText *name_;
    AppText *caption_;
    QScrollArea *list_;
    QVBoxLayout *rowsLayout_;
    // The rows on screen by line key. The widgets belong to the list's content widget; this map
    // finds them.
    std::map<QString, LineRow *> rows_;
    TotalsPanel *totals_;
    // Set only while the snapshot carries a transfer; null means that the totals are showing.
    TransferPanel *transfer_ = nullptr;
    QVariantAnimation *scroll_;
};

// ---- QR payment ----

class QrTile final : public QWidget {
public:
    explicit QrTile(QWidget *parent) : QWidget(parent) { setObjectName(u"display-qr"_s); }
    void present(const QString &url, bool expired) {
        // The awaiting screen refreshes this tile every second, so the code is encoded again only
        // when its address changes.
        if (url != url_) {
            url_ = url;
            code_ = QrCode::encode(url, QrLevel::high);
        }
        expired_ = expired;
        update();
    }
    [[nodiscard]] bool expired() const { return expired_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An expired code is faded almost to nothing, tile included, so that it no longer invites
        // scanning.
        p.setOpacity(expired_ ? 0.15 : 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::white());
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        // The 20 px left white around the code serve as the quiet margin that scanners need to
        // find it.
        code_.paint(p, QRectF(rect()).adjusted(20, 20, -20, -20), {.wholePixels = true, .badge = true});
    }

private:
    QString url_;
    QrCode code_;
    bool expired_ = false;
};

// Shows the QR code with its amount and a countdown. Snapshots set the data, but the expiry comes
// from the clock: a one-second timer calls refresh_, so the code expires on screen without a new
// snapshot.
class AwaitingPhase final : public DisplayPhaseScreen {
public:
    AwaitingPhase(Clock &clock, QWidget *parent) : DisplayPhaseScreen(parent), clock_(clock) {
        setObjectName(u"display-awaiting"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(Space::hv(kPadding, Space::x3));
        column->setSpacing(0);
        column->addStretch(1);
        title_ = makeText(this, PosType::title(TypeSize::pageTitle), &AppColors::ink, Qt::AlignHCenter, 2);
        column->addWidget(title_);
        column->addSpacing(Space::xxl);
        qr_ = new QrTile(this);
        column->addWidget(qr_, 0, Qt::AlignHCenter);
        column->addSpacing(Space::xxl);
        amount_ = makeText(this, PosType::money(TypeSize::hero, 800), &AppColors::money, Qt::AlignHCenter, 1,
                           TextFit::shrink);
        amount_->setObjectName(u"display-amount"_s);
        column->addWidget(amount_);
        column->addSpacing(Space::s);
        expiry_ = makeText(this, PosType::text(TypeSize::section), &muted, Qt::AlignHCenter, 2);
        expiry_->setObjectName(u"display-expiry"_s);
        column->addWidget(expiry_);
        column->addStretch(1);
        // The countdown moves and the expiry shows by itself, for as long as this screen is shown.
        tick_ = clock_.repeating(std::chrono::seconds(1), this, [this] { refresh_(); });
    }
    void present(const CustomerDisplaySnapshot &s, const AppLocalizations &l10n) override {
        // A copy of the snapshot and a pointer to the texts are kept because the timer refreshes
        // without either being passed in.
        shown_ = s;
        l10n_ = &l10n;
        title_->setText(l10n.tr(texts::scanWithApp));
        // Without payment details the ticket total stands in for the amount to pay.
        amount_->setText(money(s.payment ? s.payment->amountMinor : s.totalMinor, s));
        refresh_();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        DisplayPhaseScreen::resizeEvent(event);
        // The code takes 52 percent of the screen height within 220 to 560 px: a height of 800
        // gives 416, while 400 would give 208 and is raised to 220.
        const int side = std::clamp(int(std::lround(height() * 0.52)), 220, 560);
        qr_->setFixedSize(side, side);
    }

private:
    // Shared by present and the timer, and the one place that decides whether the code has
    // expired.
    void refresh_() {
        // The timer exists from construction on, before present has supplied any texts.
        if (!l10n_) return;
        // A missing payment counts as expiring at 0, long past, so the tile is faded and the
        // expired text appears.
        const std::int64_t expiresAt = shown_.payment ? shown_.payment->expiresAtMs : 0;
        const qint64 remaining = expiresAt - clock_.nowUtc().toMSecsSinceEpoch();
        const bool expired = remaining <= 0;
        qr_->present(shown_.payment ? shown_.payment->qrUrl : QString(), expired);
        if (expired) {
            expiry_->setText(l10n_->tr(texts::expired));
            // Text and colour are set in both branches, because a renewed payment can bring this
            // same screen back from expired to counting down.
            expiry_->setColorRole(&AppColors::danger);
        } else {
            expiry_->setText(l10n_->tr(texts::expiresIn).arg(countdownText(remaining)));
            expiry_->setColorRole(&muted);
        }
    }

    Clock &clock_;
    CustomerDisplaySnapshot shown_;
    const AppLocalizations *l10n_ = nullptr;
    AppText *title_;
    QrTile *qr_;
    AppText *amount_;
    AppText *expiry_;
    TimerHandle tick_;
};

// ---- Paid ----

class CheckMark final : public QWidget {
public:
    explicit CheckMark(QWidget *parent) : QWidget(parent) { setFixedSize(96, 96); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::accent(), 2));
        p.setBrush(AppColors::accentSoft());
        // The inset of 1 px is half the pen width, so the ring stays inside the widget.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // A 56 px check mark.
        QPainterPath check;
        const QPointF c = QRectF(rect()).center();
        // Offsets from the centre, which is (48, 48) in the fixed 96 px widget: the stroke runs
        // from (28, 49) down to (42, 63) and up to (70, 34).
        check.moveTo(c + QPointF(-20, 1));
        check.lineTo(c + QPointF(-6, 15));
        check.lineTo(c + QPointF(22, -14));
        p.setPen(QPen(AppColors::accent(), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
    }
};

class SoftBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::moneySoft());
        p.drawRoundedRect(QRectF(rect()), 20, 20);
    }
};

// Gives no label for a missing method or for one that maps to other, and the paid screen then
// leaves out its "paid with" line.
std::optional<Text> methodLabel(const std::optional<QString> &method) {
    if (!method) return std::nullopt;
    const PayMethod known = payMethodFromWire(method);
    if (known == PayMethod::other) return std::nullopt;
    return payMethodText(known);
}

// Confirms the payment in one of two forms. With change to hand back, the big change box appears
// with the total and, if known, the sum received; without change, a line says that the payment was
// received, followed by the method if it has a label.
class PaidPhase final : public DisplayPhaseScreen {
public:
    explicit PaidPhase(QWidget *parent) : DisplayPhaseScreen(parent) {
        setObjectName(u"display-paid"_s);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        applyKitScrollBars(scroll);
        outer->addWidget(scroll);
        auto *page = new QWidget;
        page->setAutoFillBackground(false);
        auto *centre = new QHBoxLayout(page);
        centre->setContentsMargins(Space::hv(kPadding, Space::xxl));
        auto *content = new QWidget(page);
        // On a wide display the content stops growing at 820 px.
        content->setMaximumWidth(820);
        centre->addWidget(content);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        column->addWidget(new CheckMark(content), 0, Qt::AlignHCenter);
        column->addSpacing(Space::xxl);
        title_ = makeText(content, PosType::title(TypeSize::hero, 800), &AppColors::ink, Qt::AlignHCenter, 1,
                          TextFit::shrink);
        column->addWidget(title_);
        column->addSpacing(Space::xxl);

        changeBox_ = new SoftBox(content);
        auto *box = new QVBoxLayout(changeBox_);
        box->setContentsMargins(Space::x3, Space::xl, Space::x3, Space::xxl);
        box->setSpacing(Space::xs);
        changeLabel_ = makeText(changeBox_, PosType::caps(), &AppColors::money, Qt::AlignHCenter);
        box->addWidget(changeLabel_);
        change_ = makeText(changeBox_, PosType::money(kChangeFigure, 800), &AppColors::money, Qt::AlignHCenter, 1,
                           TextFit::shrink);
        change_->setObjectName(u"display-change"_s);
        box->addWidget(change_);
        column->addWidget(changeBox_);

        received_ = makeText(content, PosType::text(TypeSize::total), &muted, Qt::AlignHCenter);
        column->addWidget(received_);
        column->addSpacing(Space::xs);
        method_ = makeText(content, PosType::text(TypeSize::section), &muted, Qt::AlignHCenter);
        column->addWidget(method_);
        column->addSpacing(Space::x3);

        auto *facts = new QHBoxLayout;
        facts->setSpacing(Space::x4);
        facts->addStretch(1);
        // Adds one caption with its figure below it and stores both labels in the members passed
        // by reference.
        auto fact = [&](AppText *&label, AppText *&amount) {
            auto *f = new QVBoxLayout;
            f->setSpacing(Space::xs);
            label = makeText(content, PosType::caps(), &muted, Qt::AlignHCenter);
            amount = makeText(content, PosType::money(TypeSize::pageTitle, 700), &AppColors::ink, Qt::AlignHCenter);
            f->addWidget(label);
            f->addWidget(amount);
            facts->addLayout(f);
        };
        fact(totalLabel_, total_);
        fact(receivedLabel_, receivedAmount_);
        facts->addStretch(1);
        column->addLayout(facts);
        column->addStretch(1);
        scroll->setWidget(page);
        page->setAutoFillBackground(false);  // the scroll area turned it on
    }
    void present(const CustomerDisplaySnapshot &s, const AppLocalizations &l10n) override {
        // Without payment details this falls back to the ticket total alone, which leads to the
        // form without change.
        const DisplayPaid paid = s.paid.value_or(DisplayPaid{.totalMinor = s.totalMinor});
        title_->setText(l10n.tr(texts::thankYou));
        // The one switch between the two forms. A total of 1750 paid with 2000 has a change of
        // 250, so the box shows 250 and the facts below show 1750 and 2000.
        const bool withChange = paid.changeMinor > 0;
        changeBox_->setVisible(withChange);
        changeLabel_->setText(l10n.tr(texts::change).toUpper());
        change_->setText(money(paid.changeMinor, s));
        received_->setVisible(!withChange);
        received_->setText(l10n.tr(texts::paymentReceived));
        const auto label = methodLabel(paid.method);
        method_->setVisible(!withChange && label.has_value());
        if (label) method_->setText(l10n.tr(texts::paidWith).arg(l10n.tr(*label)));
        totalLabel_->setText(l10n.tr(texts::total).toUpper());
        total_->setText(money(paid.totalMinor, s));
        // The received sum is shown only beside change, where it explains the difference.
        const bool showReceived = withChange && paid.receivedMinor.has_value();
        receivedLabel_->setVisible(showReceived);
        receivedAmount_->setVisible(showReceived);
        receivedLabel_->setText(l10n.tr(texts::received).toUpper());
        // The 0 for a missing sum goes into a hidden label, so it is not seen.
        receivedAmount_->setText(money(paid.receivedMinor.value_or(0), s));
    }

private:
    AppText *title_;
    SoftBox *changeBox_;
    AppText *changeLabel_, *change_, *received_, *method_, *totalLabel_, *total_, *receivedLabel_, *receivedAmount_;
};

// Builds the screen for a phase as a child of parent, which owns it. The caller still has to size,
// fill and show it.
DisplayPhaseScreen *makeScreen(DisplayPhase phase, Clock &clock, DisplayPictures *pictures, QWidget *parent) {
    switch (phase) {
        case DisplayPhase::idle:
            return new IdlePhase(pictures, parent);
        case DisplayPhase::ticket:
            return new TicketPhase(pictures, parent);
        case DisplayPhase::awaitingPayment:
            return new AwaitingPhase(clock, parent);
        case DisplayPhase::paid:
            return new PaidPhase(parent);
        case DisplayPhase::thanks:
            return new ThanksPhase(pictures, parent);
    }
    // Reached only by a value outside the listed phases, which falls back to the idle screen.
    return new IdlePhase(pictures, parent);
}

}  // namespace

// ---- The view ----

CustomerDisplayView::CustomerDisplayView(Clock &clock, QWidget *parent)
    : QWidget(parent), clock_(clock), pictures_(new DisplayPictures(this)) {
    setObjectName(u"customer-display-view"_s);
    // An "awaiting" snapshot would need its payment; every screen starts from the idle one.
    current_ = makeScreen(DisplayPhase::idle, clock_, pictures_, this);
    // The first screen is filled from the default snapshot, so the view has something to draw
    // before setSnapshot is called.
    current_->present(snapshot_, displayTexts(snapshot_.locale));
}

CustomerDisplayView::~CustomerDisplayView() = default;

// During a cross-fade this is the incoming screen, not the one that is leaving.
QWidget *CustomerDisplayView::currentScreen() const {
    return current_;
}

void CustomerDisplayView::setSnapshot(const CustomerDisplaySnapshot &snapshot) {
    // Compared before snapshot_ is overwritten on the next line.
    const bool samePhase = current_ && snapshot.phase == snapshot_.phase;
    snapshot_ = snapshot;
    const AppLocalizations &l10n = displayTexts(snapshot.locale);
    if (samePhase) {
        // Updating in place keeps row widgets, scroll positions and running animations, and it
        // leaves a cross-fade in progress undisturbed.
        current_->present(snapshot_, l10n);
        return;
    }
    // A fade still running ends at once: its leaving screen goes.
    if (fade_) fade_->setCurrentTime(fade_->totalDuration());
    QPointer<DisplayPhaseScreen> old = current_;
    current_ = makeScreen(snapshot.phase, clock_, pictures_, this);
    // The screen is sized and filled before it is shown, so it does not appear empty or at a wrong
    // size.
    current_->setGeometry(rect());
    current_->present(snapshot_, l10n);
    current_->QWidget::show();
    const int duration = motionDuration(kFadeMs);
    // With no screen to leave or with motion turned down to 0, the swap happens at once and no
    // effects are created.
    if (!old || duration == 0) {
        delete old;
        return;
    }
    // The old screen fades out as the new one fades in.
    auto *outgoing = new QGraphicsOpacityEffect(old);
    old->setGraphicsEffect(outgoing);
    // The leaving screen still lies in the view while it fades, so it is made to ignore the mouse
    // and touches meant for the new one.
    old->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *incoming = new QGraphicsOpacityEffect(current_);
    // Starting fully transparent keeps the new screen from flashing up before the first step of
    // the animation.
    incoming->setOpacity(0);
    current_->setGraphicsEffect(incoming);
    auto *fade = new QVariantAnimation(this);
    fade->setDuration(duration);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QPointer<DisplayPhaseScreen> next = current_;
    // The effects belong to their screens and go when a screen is deleted or its effect is
    // replaced, so the animation holds guarded pointers and tests them at each step.
    connect(fade, &QVariantAnimation::valueChanged, this,
            [out = QPointer<QGraphicsOpacityEffect>(outgoing),
             in = QPointer<QGraphicsOpacityEffect>(incoming)](const QVariant &v) {
                const double t = v.toDouble();
                if (out) out->setOpacity(1 - curves::easeInCubic(t));
                if (in) in->setOpacity(curves::easeOutQuint(t));
            });
    connect(fade, &QVariantAnimation::finished, this, [old, next] {
        delete old;
        // A finished screen drops its effect, because a widget with an effect is drawn through an
        // extra pixmap on each repaint.
        if (next) next->setGraphicsEffect(nullptr);
    });
    connect(fade, &QObject::destroyed, this, [old, next] {
        // Stopped early (a newer phase came): the screen that was leaving goes at once.
        delete old;
        if (next) next->setGraphicsEffect(nullptr);
    });
    fade_ = fade;
    // The animation deletes itself once it stops, so nothing here has to free it.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CustomerDisplayView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The screens paint no background of their own, so this colour is what shows behind them, and
    // also through both of them during a cross-fade.
    p.fillRect(rect(), AppColors::paper());
}

void CustomerDisplayView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // While a fade runs the view has two screens, and both must follow the new size, so the
    // children are searched instead of resizing current_ alone.
    for (QWidget *screen : findChildren<DisplayPhaseScreen *>(QString(), Qt::FindDirectChildrenOnly))
        screen->setGeometry(rect());
}

}  // namespace ovra
