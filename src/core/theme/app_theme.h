#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

enum class Brightness { light, dark };

// A colour role: a token getter, called at paint time so a light/dark switch is one repaint. Widgets and style
// structs hold roles, never colours; a captureless lambda converts to one.
using ColorRole = QColor (*)();

// The colour tokens by role. Every getter reads the process-wide brightness at each call, so nothing here
// caches a colour: a widget that asks at paint time follows a light/dark switch with one repaint.
class AppColors final {
public:
    AppColors() = delete;

    // Light until something sets it; the root view sets it from the appearance mode. UI thread only.
    [[nodiscard]] static Brightness brightness();
    static void setBrightness(Brightness brightness);

    [[nodiscard]] static QColor paper();
    [[nodiscard]] static QColor surfaceRaised();
    [[nodiscard]] static QColor sunken();
    [[nodiscard]] static QColor line();
    [[nodiscard]] static QColor ink();
    [[nodiscard]] static QColor muted();
    [[nodiscard]] static QColor accent();
    [[nodiscard]] static QColor accentSoft();
    [[nodiscard]] static QColor accentBorder();
    [[nodiscard]] static QColor onAccent();
    [[nodiscard]] static QColor dock();
    [[nodiscard]] static QColor dockIcon();
    [[nodiscard]] static QColor dockLine();
    [[nodiscard]] static QColor money();
    [[nodiscard]] static QColor moneySoft();
    [[nodiscard]] static QColor success();
    [[nodiscard]] static QColor warning();
    [[nodiscard]] static QColor warningSoft();
    [[nodiscard]] static QColor danger();
    [[nodiscard]] static QColor dangerSoft();
    [[nodiscard]] static QColor info();
    // The brand green, the same in light and dark: the brand mark, the navigation's selection, the printer light.
    [[nodiscard]] static QColor brand();
    // White in both brightnesses: marks on the brand green, labels on banknotes and over photos.
    [[nodiscard]] static QColor white();

    // Eight colours, the same in both brightnesses; callers pick one by an index of their own, modulo 8.
    static const std::array<QColor, 8> categoryPalette;

    // `colour` at 18 % (light) or 24 % (dark) over surfaceRaised; the result is opaque.
    [[nodiscard]] static QColor categoryTint(const QColor &colour);
    // A banknote's or coin's colour by its value in minor units, the same in both brightnesses.
    [[nodiscard]] static QColor billColor(std::int64_t amountMinor);

    // One token's colour for a given brightness, whatever the current one is (the toolkit palette needs both).
    enum class Token {
        paper,
        surfaceRaised,
        sunken,
        line,
        ink,
        muted,
        accent,
        accentSoft,
        accentBorder,
        onAccent,
        dock,
        dockIcon,
        dockLine,
        money,
        moneySoft,
        success,
        warning,
        warningSoft,
        danger,
        dangerSoft,
        info,
        brand,
        white,
    };
    [[nodiscard]] static QColor of(Token token, Brightness brightness);
    [[nodiscard]] static QColor of(Token token) { return of(token, brightness()); }

private:
    [[nodiscard]] static bool dark_();
};

// `colour` composited over `base` at `opacity`; the result is opaque when `base` is.
[[nodiscard]] QColor blendOver(const QColor &colour, double opacity, const QColor &base);
// `colour` with its alpha multiplied by `opacity`.
[[nodiscard]] QColor withOpacity(QColor colour, double opacity);

struct BoxShadow {
    double blur = 0;    // blur radius in logical pixels
    QPointF offset{};   // x, y
    double spread = 0;  // grows (or, negative, shrinks) the shape before blurring
    QColor color{};

    bool operator==(const BoxShadow &) const = default;
};

class AppShadows final {
public:
    AppShadows() = delete;
    [[nodiscard]] static std::vector<BoxShadow> floating();
    [[nodiscard]] static std::vector<BoxShadow> minimal();
};

// A text style: family, size in logical pixels, weight in hundreds, optional colour (absent = inherit the
// surrounding text's), line height as a multiple of the size, letter spacing in pixels.
struct TextStyle {
    QString family{};
    double size = 14;
    int weight = 400;
    std::optional<QColor> color{};
    double height = 1.35;
    double letterSpacing = 0;
    bool tabularFigures = false;
    bool wide = false;  // Archivo's width axis at 118

    bool operator==(const TextStyle &) const = default;

    // The Qt font for this style: pixel size, weight, letter spacing; Archivo maps to its width-118 instance
    // (and to the tabular-figure one when asked).
    [[nodiscard]] QFont font() const;
    [[nodiscard]] QColor colorOr(const QColor &inherited) const { return color.value_or(inherited); }
    [[nodiscard]] double lineHeightPx() const { return size * height; }

    [[nodiscard]] TextStyle withColor(const QColor &c) const {
        TextStyle s = *this;
        s.color = c;
        return s;
    }
    [[nodiscard]] TextStyle withWeight(int w) const {
        TextStyle s = *this;
        s.weight = w;
        return s;
    }
    [[nodiscard]] TextStyle withHeight(double h) const {
        TextStyle s = *this;
        s.height = h;
        return s;
    }
    [[nodiscard]] TextStyle withSize(double px) const {
        TextStyle s = *this;
        s.size = px;
        return s;
    }
};

inline constexpr const char *kTextFamily = "Schibsted Grotesk";
inline constexpr const char *kDisplayFamily = "Archivo";

struct TextOptions {
    int weight = 400;
    std::optional<QColor> color{};
    double height = 1.35;
    double letterSpacing = 0;
};
struct MoneyOptions {
    int weight = 700;
    std::optional<QColor> color{};
    double height = 1.05;
};
struct TitleOptions {
    int weight = 700;
    std::optional<QColor> color{};
};

// Text-style factories. A weight between two hundreds takes the lower one.
class PosType final {
public:
    PosType() = delete;
    [[nodiscard]] static TextStyle text(double size, const TextOptions &options = {});
    [[nodiscard]] static TextStyle text(double size, int weight, std::optional<QColor> color = std::nullopt) {
        return text(size, TextOptions{.weight = weight, .color = std::move(color)});
    }
    [[nodiscard]] static TextStyle money(double size, const MoneyOptions &options = {});
    [[nodiscard]] static TextStyle money(double size, int weight, std::optional<QColor> color = std::nullopt) {
        return money(size, MoneyOptions{.weight = weight, .color = std::move(color)});
    }
    [[nodiscard]] static TextStyle title(double size, const TitleOptions &options = {});
    [[nodiscard]] static TextStyle title(double size, int weight, std::optional<QColor> color = std::nullopt) {
        return title(size, TitleOptions{.weight = weight, .color = std::move(color)});
    }
    // 12 px caps label; the colour is `muted` of the brightness at the call. Callers upper-case the text.
    [[nodiscard]] static TextStyle caps(std::optional<QColor> color = std::nullopt);
};

// The theme's named text roles, all in `ink` unless said (the toolkit's text theme).
class AppTextTheme final {
public:
    AppTextTheme() = delete;
    [[nodiscard]] static TextStyle displayLarge();
    [[nodiscard]] static TextStyle displayMedium();
    [[nodiscard]] static TextStyle displaySmall();
    [[nodiscard]] static TextStyle headlineLarge();
    [[nodiscard]] static TextStyle headlineMedium();
    [[nodiscard]] static TextStyle headlineSmall();
    [[nodiscard]] static TextStyle titleLarge();
    [[nodiscard]] static TextStyle titleMedium();
    [[nodiscard]] static TextStyle titleSmall();
    [[nodiscard]] static TextStyle bodyLarge();
    [[nodiscard]] static TextStyle bodyMedium();
    [[nodiscard]] static TextStyle bodySmall();
    [[nodiscard]] static TextStyle labelLarge();
    [[nodiscard]] static TextStyle labelMedium();
    [[nodiscard]] static TextStyle labelSmall();
};

// The kit's named text roles: a screen picks a role, not a size. Each role is a style (family, size, weight,
// line height) and the colour role it is painted in; a text widget may override the colour.
enum class TextRole {
    display,       // title 48, 700: the brand panel's name, hero headings
    pageTitle,     // title 34, 700: a page's heading
    heading,       // title 26, 700: a sheet's or a large card's heading
    sectionTitle,  // title 20, 700: a heading inside a page
    itemTitle,     // text 17, 600: the name on a row, tile or card
    body,          // text 16: running text
    bodyStrong,    // text 16, 600
    label,         // text 15, 500: control labels and short lines
    secondary,     // text 15, muted: the second line under an item's name
    caption,       // text 14, muted: hints and small print
    small,         // text 13, 500, muted: dense metadata
    caps,          // text 12, 600, letter spacing 1.4, muted: section captions (callers upper-case the text)
    moneyLarge,    // money 56, 800: the amount a page is about
    money,         // money 28, 800: totals
    moneySmall,    // money 16, 700: amounts on rows and tiles
};

// The style of a role (its colour left empty: the painter takes the role's colour) and its colour.
[[nodiscard]] TextStyle textRoleStyle(TextRole role);
[[nodiscard]] ColorRole textRoleColor(TextRole role);

// The appearance the user chose, stored by its name under "appearance_mode".
class AppThemeMode final {
public:
    enum Value { light, dark, system };

    constexpr AppThemeMode(Value v = system) : value_(v) {}  // NOLINT: converts like an enum
    constexpr operator Value() const { return value_; }      // NOLINT

    [[nodiscard]] QString name() const;
    // The value whose name equals `text` exactly; `system` for any other text or none.
    [[nodiscard]] static AppThemeMode fromStorage(const std::optional<QString> &text);
    [[nodiscard]] Brightness resolve(Brightness platform) const {
        return value_ == light ? Brightness::light : value_ == dark ? Brightness::dark : platform;
    }

private:
    Value value_;
};

// The Qt palette for a brightness, built from the tokens of that brightness (not the current one), so the
// toolkit's own controls (scroll bars, tool tips, plain text fields) share the look.
[[nodiscard]] QPalette buildAppPalette(Brightness brightness);

}  // namespace ovra
