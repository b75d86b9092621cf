/*
 * Supplies the look of the app: colours for a light and a dark mode, shadows, text styles and the
 * toolkit palette. A colour request goes from a named getter through the shared brightness to one
 * row of the token table, so the same call gives another colour after setBrightness. Text styles
 * are plain values built by the PosType factories and turned into a QFont only by TextStyle::font.
 * Shadows and styles that carry a colour keep the one read when they were built, so they must be
 * built again after a switch. Role styles avoid this by leaving the colour empty and naming a
 * getter instead, and the palette takes its brightness as an argument.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_fonts.h"
#include "core/theme/type_scale.h"

#include <algorithm>
#include <cmath>

namespace ovra {
namespace {

// One token's two colours, written 0xAARRGGBB. The rows all have full alpha, and the opaque result
// of categoryTint rests on that for surfaceRaised.
struct Pair {
    QRgb light;
    QRgb dark;
};

// Indexed by AppColors::Token.
constexpr Pair kTokens[] = {
    {0xFFF4F1EA, 0xFF121310},  // paper
    {0xFFFFFDF8, 0xFF1B1C18},  // surfaceRaised
    {0xFFECE7DC, 0xFF24251F},  // sunken
    {0xFFDED7C8, 0xFF33352E},  // line
    {0xFF1A1D18, 0xFFF2EEE4},  // ink
    {0xFF5E6157, 0xFFA9A596},  // muted
    {0xFF0F5C45, 0xFF4FBF8B},  // accent
    {0xFFDCEBE3, 0xFF1E3329},  // accentSoft
    {0xFF649E84, 0xFF3E8A68},  // accentBorder
    {0xFFFFFDF8, 0xFF0E1712},  // onAccent
    {0xFF1A1D18, 0xFF0B0C0A},  // dock
    {0xFFD9D4C7, 0xFFCFCABC},  // dockIcon
    {0xFF2E322B, 0xFF26281F},  // dockLine
    {0xFF915C08, 0xFFF0B44F},  // money
    {0xFFF6E6C4, 0xFF3A2E17},  // moneySoft
    {0xFF1E784B, 0xFF5CC28A},  // success
    {0xFF9A5A00, 0xFFE8A93E},  // warning
    {0xFFF3E9DA, 0xFF3C331E},  // warningSoft
    {0xFFB23A2E, 0xFFE67467},  // danger
    {0xFFF6E6E0, 0xFF3B2A25},  // dangerSoft
    {0xFF2F5E8C, 0xFF7FA8D6},  // info
    {0xFF4FBF8B, 0xFF4FBF8B},  // brand
    {0xFFFFFFFF, 0xFFFFFFFF},  // white
};
// Compares the row count with the last enumerator, so a token added without a row stops the build.
// It can't see two rows swapped, and it works only while `white` stays last in the enum.
static_assert(std::size(kTokens) == static_cast<std::size_t>(AppColors::Token::white) + 1);

// The one piece of mutable state here, shared by the whole process and read without a lock, hence
// the UI-thread rule in the header.
Brightness gBrightness = Brightness::light;

QColor current(AppColors::Token token) {
    return AppColors::of(token, gBrightness);
}

// Integer division drops the part below a hundred before the clamp: 650 gives 600, 50 gives 0 and
// then 100, 950 gives 900.
int floorWeight(int weight) {
    return std::clamp(weight / 100 * 100, 100, 900);
}

}  // namespace

Brightness AppColors::brightness() {
    return gBrightness;
}
// Only stores the value. No widget is told, so the caller has to trigger the repaint that makes
// the new colours show.
void AppColors::setBrightness(Brightness brightness) {
    gBrightness = brightness;
}
bool AppColors::dark_() {
    return gBrightness == Brightness::dark;
}

// The token is used directly as the row index with no range check, so it must be a real
// enumerator. Because the brightness is a parameter, this works for either mode without touching
// the shared one.
QColor AppColors::of(Token token, Brightness brightness) {
    const Pair &p = kTokens[static_cast<std::size_t>(token)];
    return QColor::fromRgba(brightness == Brightness::dark ? p.dark : p.light);
}

QColor AppColors::paper() {
    return current(Token::paper);
}
QColor AppColors::surfaceRaised() {
    return current(Token::surfaceRaised);
}
QColor AppColors::sunken() {
    return current(Token::sunken);
}
QColor AppColors::line() {
    return current(Token::line);
}
QColor AppColors::ink() {
    return current(Token::ink);
}
QColor AppColors::muted() {
    return current(Token::muted);
}
QColor AppColors::accent() {
    return current(Token::accent);
}
QColor AppColors::accentSoft() {
    return current(Token::accentSoft);
}
QColor AppColors::accentBorder() {
    return current(Token::accentBorder);
}
QColor AppColors::onAccent() {
    return current(Token::onAccent);
}
QColor AppColors::dock() {
    return current(Token::dock);
}
QColor AppColors::dockIcon() {
    return current(Token::dockIcon);
}
QColor AppColors::dockLine() {
    return current(Token::dockLine);
}
QColor AppColors::money() {
    return current(Token::money);
}
QColor AppColors::moneySoft() {
    return current(Token::moneySoft);
}
QColor AppColors::success() {
    return current(Token::success);
}
QColor AppColors::warning() {
    return current(Token::warning);
}
QColor AppColors::warningSoft() {
    return current(Token::warningSoft);
}
QColor AppColors::danger() {
    return current(Token::danger);
}
QColor AppColors::dangerSoft() {
    return current(Token::dangerSoft);
}
QColor AppColors::info() {
    return current(Token::info);
}
QColor AppColors::brand() {
    return current(Token::brand);
}
QColor AppColors::white() {
    return current(Token::white);
}

// Callers pick by index, so changing the order or an entry recolours whatever already maps to that
// position.
const std::array<QColor, 8> AppColors::categoryPalette = {
    QColor::fromRgba(0xFFC9876A), QColor::fromRgba(0xFF8E9A5B), QColor::fromRgba(0xFF4F8C86),
    QColor::fromRgba(0xFFC49A45), QColor::fromRgba(0xFF8C6A8E), QColor::fromRgba(0xFF6C7F95),
    QColor::fromRgba(0xFFB5654A), QColor::fromRgba(0xFF7FA07F),
};

// The tint is mixed here rather than painted translucent, so it looks the same whatever lies
// behind it. In light mode a red channel of 201 over the surface's 255 gives 201 * 0.18 + 255 *
// 0.82, about 245.
QColor AppColors::categoryTint(const QColor &colour) {
    return blendOver(colour, dark_() ? 0.24 : 0.18, surfaceRaised());
}

// The tests run from the largest value down and the first match wins, so their order matters:
// 50000 to 99999 take the third colour. Anything under 5000, zero and negative amounts included,
// takes the last one.
QColor AppColors::billColor(std::int64_t amountMinor) {
    if (amountMinor >= 200000) return QColor::fromRgba(0xFF7E62A0);
    if (amountMinor >= 100000) return QColor::fromRgba(0xFFA9504F);
    if (amountMinor >= 50000) return QColor::fromRgba(0xFF8C6444);
    if (amountMinor >= 20000) return QColor::fromRgba(0xFFA75F80);
    if (amountMinor >= 10000) return QColor::fromRgba(0xFFB06E36);
    if (amountMinor >= 5000) return QColor::fromRgba(0xFF6E68A3);
    return QColor::fromRgba(0xFF7D7C74);
}

// Source-over blending on colours that aren't premultiplied: each channel is weighted by its alpha
// and then divided by the resulting alpha. With a = 0.5 over a base of alpha 0.5, the result's
// alpha is 0.75, and a channel of 1 over 0 becomes 0.5 / 0.75, about 0.67. Over an opaque base the
// divisor is 1.
QColor blendOver(const QColor &colour, double opacity, const QColor &base) {
    const double a = std::clamp(opacity * colour.alphaF(), 0.0, 1.0);
    const double baseA = base.alphaF();
    const double outA = a + baseA * (1 - a);
    // Both inputs fully transparent: mix would divide by zero, so transparent black is returned.
    if (outA <= 0) return QColor(0, 0, 0, 0);
    auto mix = [&](double c, double b) { return (c * a + b * baseA * (1 - a)) / outA; };
    QColor out;
    out.setRgbF(static_cast<float>(mix(colour.redF(), base.redF())),
                static_cast<float>(mix(colour.greenF(), base.greenF())),
                static_cast<float>(mix(colour.blueF(), base.blueF())), static_cast<float>(outA));
    return out;
}

// Works on its own copy, so the caller's colour stays as it was. The factor multiplies the
// existing alpha instead of replacing it: 0.5 on a half-transparent colour gives 0.25. The clamp
// keeps the value within what setAlphaF accepts.
QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(std::clamp(colour.alphaF() * opacity, 0.0, 1.0)));
    return colour;
}

// The negative spread pulls the shadow in by 12 on each side before the offset moves it down 18.
// Before blurring it therefore starts 30 below the shape's top edge and ends 6 below its bottom
// edge, which puts the weight underneath.
std::vector<BoxShadow> AppShadows::floating() {
    // The light shade is a fixed dark value, not the ink token, since ink turns pale in dark mode.
    const QColor colour = AppColors::brightness() == Brightness::dark ? QColor(0, 0, 0, 128)  // black at 50 %
                                                                      : withOpacity(QColor::fromRgba(0xFF1A1D18), 0.22);
    return {BoxShadow{.blur = 40, .offset = QPointF(0, 18), .spread = -12, .color = colour}};
}

// The ink colour is read at the call, so a stored result keeps the brightness it was made in.
std::vector<BoxShadow> AppShadows::minimal() {
    return {BoxShadow{.blur = 4, .offset = QPointF(0, 1), .spread = 0, .color = withOpacity(AppColors::ink(), 0.10)}};
}

// Line height and colour have no place in a QFont, so whoever lays out and paints the text must
// apply them from the style.
QFont TextStyle::font() const {
    QFont f(resolvedFamily(family, tabularFigures, wide));
    // QFont takes whole pixels above zero, so 14.5 becomes 15 and anything that rounds below 1
    // becomes 1. lineHeightPx still uses the unrounded size.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    // Floored again because withWeight or a hand-built style can hold a weight that never went
    // through a factory.
    f.setWeight(static_cast<QFont::Weight>(floorWeight(weight)));
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// `wide` and `tabularFigures` stay false, so resolvedFamily returns this family unchanged. An
// absent colour stays absent and is inherited.
TextStyle PosType::text(double size, const TextOptions &o) {
    return TextStyle{.family = QString::fromLatin1(kTextFamily),
                     .size = size,
                     .weight = floorWeight(o.weight),
                     .color = o.color,
                     .height = o.height,
                     .letterSpacing = o.letterSpacing};
}

namespace {
// Archivo's "$" is a small "s" with a hairline bar through it: below this size a weight under the floor thins the
// bar away and "RD$" reads "RDs", so a small amount is drawn at least this bold.
constexpr double kMoneyHairlineBelowPx = 20;
constexpr int kSmallMoneyWeightFloor = 700;
}  // namespace

TextStyle PosType::money(double size, const MoneyOptions &o) {
    // The minimum only raises a weight: at 16 px, 400 becomes 700 and 800 stays 800. The
    // comparison is strict, so at exactly 20 px the requested weight is kept.
    const int weight =
        size < kMoneyHairlineBelowPx ? std::max(floorWeight(o.weight), kSmallMoneyWeightFloor) : floorWeight(o.weight);
    return TextStyle{.family = QString::fromLatin1(kDisplayFamily),
                     .size = size,
                     .weight = weight,
                     .color = o.color,
                     .height = o.height,
                     .letterSpacing = size >= 40 ? -0.5 : 0.0,
                     .tabularFigures = true,
                     .wide = true};
}

// Larger headings are set tighter: 48 px gets -0.5, 34 and 26 px get -0.3, 20 px gets none. The
// line height is fixed at 1.1, as TitleOptions has no field for it.
TextStyle PosType::title(double size, const TitleOptions &o) {
    const double spacing = size >= 40 ? -0.5 : size >= 26 ? -0.3 : 0.0;
    return TextStyle{.family = QString::fromLatin1(kDisplayFamily),
                     .size = size,
                     .weight = floorWeight(o.weight),
                     .color = o.color,
                     .height = 1.1,
                     .letterSpacing = spacing,
                     .wide = true};
}

// The default colour is resolved now and stored in the style, unlike TextRole::caps, whose style
// carries none.
TextStyle PosType::caps(std::optional<QColor> color) {
    return text(12, TextOptions{.weight = 600, .color = color.value_or(AppColors::muted()), .letterSpacing = 1.4});
}

// Like the other getters of this class, it stores a concrete colour in the style, so ask again
// after a brightness switch instead of keeping the result.
TextStyle AppTextTheme::displayLarge() {
    return PosType::money(56, 800, AppColors::ink());
}
TextStyle AppTextTheme::displayMedium() {
    return PosType::title(48, 700, AppColors::ink());
}
TextStyle AppTextTheme::displaySmall() {
    return PosType::title(34, 700, AppColors::ink());
}
TextStyle AppTextTheme::headlineLarge() {
    return PosType::title(34, 700, AppColors::ink());
}
TextStyle AppTextTheme::headlineMedium() {
    return PosType::title(26, 700, AppColors::ink());
}
TextStyle AppTextTheme::headlineSmall() {
    return PosType::title(20, 700, AppColors::ink());
}
TextStyle AppTextTheme::titleLarge() {
    return PosType::title(20, 700, AppColors::ink());
}
TextStyle AppTextTheme::titleMedium() {
    return PosType::text(16, TextOptions{.weight = 600, .color = AppColors::ink(), .height = 1.3});
}
TextStyle AppTextTheme::titleSmall() {
    return PosType::text(14, TextOptions{.weight = 600, .color = AppColors::ink(), .height = 1.3});
}
TextStyle AppTextTheme::bodyLarge() {
    return PosType::text(16, TextOptions{.color = AppColors::ink(), .height = 1.45});
}
TextStyle AppTextTheme::bodyMedium() {
    return PosType::text(16, TextOptions{.color = AppColors::ink(), .height = 1.45});
}
TextStyle AppTextTheme::bodySmall() {
    return PosType::text(14, TextOptions{.color = AppColors::muted(), .height = 1.4});
}
TextStyle AppTextTheme::labelLarge() {
    return PosType::text(16, TextOptions{.weight = 600, .color = AppColors::ink()});
}
TextStyle AppTextTheme::labelMedium() {
    return PosType::caps(AppColors::muted());
}
TextStyle AppTextTheme::labelSmall() {
    return PosType::text(12, TextOptions{.weight = 600, .color = AppColors::muted()});
}

// No colour is set in any branch, which lets the painter call the getter from textRoleColor at
// paint time. The switch has no default, so a compiler can warn when a new role lacks a case.
TextStyle textRoleStyle(TextRole role) {
    switch (role) {
        case TextRole::display:
            return PosType::title(TypeSize::display, 700);
        case TextRole::pageTitle:
            return PosType::title(TypeSize::pageTitle, 700);
        case TextRole::heading:
            return PosType::title(TypeSize::heading, 700);
        case TextRole::sectionTitle:
            return PosType::title(TypeSize::section, 700);
        case TextRole::itemTitle:
            return PosType::text(TypeSize::item, TextOptions{.weight = 600, .height = 1.3});
        case TextRole::body:
            return PosType::text(TypeSize::body, TextOptions{.height = 1.45});
        case TextRole::bodyStrong:
            return PosType::text(TypeSize::body, TextOptions{.weight = 600, .height = 1.45});
        case TextRole::label:
            return PosType::text(TypeSize::label, 500);
        case TextRole::secondary:
            return PosType::text(TypeSize::label, 400);
        case TextRole::caption:
            return PosType::text(TypeSize::caption, TextOptions{.height = 1.4});
        case TextRole::small:
            return PosType::text(TypeSize::small, 500);
        case TextRole::caps:
            // Spelled out instead of calling PosType::caps, which would fix the muted colour into
            // the style.
            return PosType::text(TypeSize::caps, TextOptions{.weight = 600, .letterSpacing = 1.4});
        case TextRole::moneyLarge:
            return PosType::money(TypeSize::moneyLarge, 800);
        case TextRole::money:
            return PosType::money(TypeSize::total, 800);
        case TextRole::moneySmall:
            break;
    }
    // Reached by moneySmall through its break, and also the fallback for a value outside the enum.
    return PosType::money(TypeSize::body, 700);
}

// Returns the getter itself, not a colour, so the result can be kept across a brightness switch. A
// role not listed here gets ink without any compiler warning.
ColorRole textRoleColor(TextRole role) {
    switch (role) {
        case TextRole::secondary:
        case TextRole::caption:
        case TextRole::small:
        case TextRole::caps:
            return &AppColors::muted;
        default:
            break;
    }
    return &AppColors::ink;
}

// These strings are the stored form: if one changes, a setting saved under the old name reads back
// as `system`.
QString AppThemeMode::name() const {
    switch (value_) {
        case light:
            return QStringLiteral("light");
        case dark:
            return QStringLiteral("dark");
        case system:
            break;
    }
    return QStringLiteral("system");
}

// Compares against name() itself, so writing and reading can't drift apart. The match is
// case-sensitive: "Dark" gives `system`.
AppThemeMode AppThemeMode::fromStorage(const std::optional<QString> &text) {
    if (!text) return system;
    for (const AppThemeMode m : {AppThemeMode(light), AppThemeMode(dark), AppThemeMode(system)})
        if (m.name() == *text) return m;
    return system;
}

QPalette buildAppPalette(Brightness b) {
    using T = AppColors::Token;
    // Looks up by the argument `b`, not through the plain getters, which would follow the current
    // brightness.
    auto c = [b](T t) { return AppColors::of(t, b); };
    QPalette p;
    // Each group gets the full set, so a control keeps its colours when its window loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, c(T::paper));
        p.setColor(group, QPalette::WindowText, c(T::ink));
        p.setColor(group, QPalette::Base, c(T::surfaceRaised));
        p.setColor(group, QPalette::AlternateBase, c(T::sunken));
        p.setColor(group, QPalette::Text, c(T::ink));
        p.setColor(group, QPalette::Button, c(T::sunken));
        p.setColor(group, QPalette::ButtonText, c(T::ink));
        p.setColor(group, QPalette::BrightText, c(T::onAccent));
        p.setColor(group, QPalette::Highlight, c(T::accent));
        p.setColor(group, QPalette::HighlightedText, c(T::onAccent));
        p.setColor(group, QPalette::PlaceholderText, c(T::muted));
        p.setColor(group, QPalette::Link, c(T::accent));
        p.setColor(group, QPalette::LinkVisited, c(T::accent));
        p.setColor(group, QPalette::ToolTipBase, c(T::surfaceRaised));
        p.setColor(group, QPalette::ToolTipText, c(T::ink));
        p.setColor(group, QPalette::Light, c(T::surfaceRaised));
        p.setColor(group, QPalette::Midlight, c(T::sunken));
        p.setColor(group, QPalette::Mid, c(T::line));
        p.setColor(group, QPalette::Dark, c(T::line));
        p.setColor(group, QPalette::Shadow, c(T::dock));
    }
    // Has to come after the loop, which has just given the disabled group ink for these roles;
    // muted text is what marks a control as disabled.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c(T::muted));
    p.setColor(QPalette::Disabled, QPalette::Button, c(T::sunken));
    return p;
}

}  // namespace ovra
