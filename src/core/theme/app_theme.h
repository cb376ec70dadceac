#pragma once

#include "core/theme/app_tokens.h"

#include <QColor>

#include <array>
#include <optional>

namespace tessaly {

// The five accent colours, in the order the token builders take them.
struct AccentFamily {
    QColor accent;
    QColor accentStrong;
    QColor accentGlow;
    QColor accentText;
    QColor accentSoft;

    friend bool operator==(const AccentFamily &, const AccentFamily &) = default;
};

namespace detail {
// Derives an accent family from one base colour; `dark` picks the rule for dark presets.
AccentFamily tint(const QColor &base, bool dark);
AppTokens darkTokens(const AccentFamily &accents);
AppTokens lightTokens(const AccentFamily &accents);
} // namespace detail

AppTokens tokensForPreset(AppThemePreset preset);

// Text roles of the theme, Material's fifteen.
enum class AppTextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};
inline constexpr int kAppTextRoleCount = 15;

// Which bundled family a style is set in; the real family names come from the font files.
enum class AppFontFamily { sans, narrow };

// A text style in logical pixels. `lineHeight` multiplies the font size; none keeps the
// font's own line height. Colours are given by the user of the style.
struct AppTextStyle {
    AppFontFamily family = AppFontFamily::sans;
    double size = 14;
    int weight = 400;
    double letterSpacing = 0;
    std::optional<double> lineHeight;
    bool tabularFigures = false;

    AppTextStyle withSize(double s) const {
        auto c = *this;
        c.size = s;
        return c;
    }
    AppTextStyle withWeight(int w) const {
        auto c = *this;
        c.weight = w;
        return c;
    }
    AppTextStyle withLetterSpacing(double l) const {
        auto c = *this;
        c.letterSpacing = l;
        return c;
    }
    AppTextStyle withLineHeight(std::optional<double> h) const {
        auto c = *this;
        c.lineHeight = h;
        return c;
    }

    friend bool operator==(const AppTextStyle &, const AppTextStyle &) = default;
};

using AppTextTheme = std::array<AppTextStyle, kAppTextRoleCount>;

namespace detail {
AppTextTheme buildTextTheme();
}

// Everything a screen reads from the theme: brightness, tokens, text styles and the few
// colours of the base theme that are not tokens.
struct AppTheme {
    AppThemePreset preset = AppThemePreset::darkBlue;
    bool dark = true;
    AppTokens tokens;
    AppTextTheme textTheme;
    QColor onPrimary; // content on an `accent` fill
    QColor outlineVariant;
    QColor splash;    // ink ripple
    QColor highlight; // pressed or hovered ink
    QColor barrier;   // veil behind dialogs
    QColor selection; // selected text

    const AppTextStyle &text(AppTextRole role) const {
        return textTheme[static_cast<std::size_t>(role)];
    }
};

AppTheme buildAppTheme(AppThemePreset preset);

// Sizes shared by the kit's components, so screens draw matching shapes.
namespace appMetrics {
inline constexpr double buttonRadius = 13;
inline constexpr double cardRadius = 16;
inline constexpr double dialogRadius = 24;
inline constexpr double inputRadius = 13;
inline constexpr double chipRadius = 10;
inline constexpr double tooltipRadius = 10;
inline constexpr double listTileRadius = 14;
inline constexpr double focusBorderWidth = 1.5;
inline constexpr int dialogAnimationMs = 220;
} // namespace appMetrics

} // namespace tessaly
