/*
 * Builds the colour and text tokens for each theme preset. tokensForPreset picks an accent family,
 * either written out or derived by tint from one base colour, and hands it to darkTokens or
 * lightTokens. These fill the fixed surface, text and status colours, then copy the accents in
 * through setAccents. buildAppTheme adds the text theme and a few colours derived from the chosen
 * accent.
 */
#include "core/theme/app_theme.h"

namespace tessaly {

namespace {

// The alpha argument replaces the colour's opaque alpha, so hex("#FFFFFF", 0.05) is white at 5%
// opacity.
QColor hex(const char *rgb, double alpha = 1.0) {
    QColor c(QString::fromLatin1(rgb));
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

} // namespace

namespace detail {

// The dark family keeps base itself, mixes it toward black (0.26) and white (0.3), and adds base
// at 0.4 and 0.14 opacity; the light family starts from base mixed toward black by 0.18 and
// derives everything else from base or that darker accent.
AccentFamily tint(const QColor &base, bool dark) {
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    if (dark) {
        return AccentFamily{base, mixToward(base, black, 0.26), withOpacity(base, 0.4),
                            mixToward(base, white, 0.3), withOpacity(base, 0.14)};
    }
    const QColor accent = mixToward(base, black, 0.18);
    return AccentFamily{accent, mixToward(base, black, 0.46), withOpacity(accent, 0.26),
                        mixToward(base, black, 0.34), withOpacity(accent, 0.1)};
}

namespace {

// Applied last in darkTokens and lightTokens, so the accents overwrite whatever accent values the
// token struct held.
void setAccents(AppTokens &t, const AccentFamily &a) {
    t.accent = a.accent;
    t.accentStrong = a.accentStrong;
    t.accentGlow = a.accentGlow;
    t.accentText = a.accentText;
    t.accentSoft = a.accentSoft;
}

} // namespace

// Only the accents vary between dark presets; every other token in this set is fixed.
AppTokens darkTokens(const AccentFamily &accents) {
    AppTokens t;
    t.bg = hex("#0B0E14");
    t.surfaceContainer = hex("#141A24", 0.72);
    t.surfaceContainerLow = hex("#1B222E", 0.62);
    t.card = hex("#1B222E");
    t.card2 = hex("#141A24");
    t.border = hex("#FFFFFF", 0.085);
    t.text = hex("#EEF1F6");
    t.textMuted = hex("#8A93A6");
    // textSoft equals textMuted here, while the light set gives it the full text colour.
    t.textSoft = hex("#8A93A6");
    t.subtleFill = hex("#FFFFFF", 0.05);
    t.tooltipBg = hex("#232B39");
    t.shadows = {BoxShadow{hex("#000000", 0.5), QPointF(0, 24), 60, 0}};
    t.success = hex("#21D07A");
    t.successSoft = hex("#21D07A", 0.14);
    t.danger = hex("#FF4D5E");
    t.dangerSoft = hex("#FF4D5E", 0.13);
    t.warn = hex("#FFB020");
    t.warnSoft = hex("#FFB020", 0.14);
    t.secondary = hex("#F79009");
    t.secondaryText = hex("#FFB74A");
    t.secondarySoft = hex("#F79009", 0.15);
    t.secondaryBorder = hex("#F79009", 0.38);
    t.onSecondary = hex("#231400");
    t.onSecondarySoft = hex("#231400", 0.78);
    t.onSecondaryFaint = hex("#231400", 0.18);
    setAccents(t, accents);
    return t;
}

AppTokens lightTokens(const AccentFamily &accents) {
    AppTokens t;
    t.bg = hex("#F4F6FA");
    t.surfaceContainer = hex("#FFFFFF", 0.76);
    t.surfaceContainerLow = hex("#F7F9FC", 0.68);
    t.card = hex("#FFFFFF");
    t.card2 = hex("#FFFFFF");
    t.border = hex("#0C1220", 0.1);
    t.text = hex("#141A24");
    t.textMuted = hex("#616C80");
    t.textSoft = hex("#141A24");
    t.subtleFill = hex("#0C1220", 0.04);
    t.tooltipBg = hex("#1B222E");
    t.shadows = {BoxShadow{hex("#141E37", 0.12), QPointF(0, 18), 44, 0}};
    t.success = hex("#0A7A42");
    t.successSoft = hex("#0A7A42", 0.12);
    t.danger = hex("#C41F30");
    t.dangerSoft = hex("#C41F30", 0.1);
    t.warn = hex("#9A6300");
    t.warnSoft = hex("#9A6300", 0.12);
    t.secondary = hex("#B45309");
    t.secondaryText = hex("#8A3E00");
    t.secondarySoft = hex("#B45309", 0.11);
    t.secondaryBorder = hex("#B45309", 0.24);
    t.onSecondary = hex("#FFFFFF");
    t.onSecondarySoft = hex("#FFFFFF", 0.86);
    t.onSecondaryFaint = hex("#FFFFFF", 0.22);
    setAccents(t, accents);
    return t;
}

AppTextTheme buildTextTheme() {
    // Material's 2021 type scale keeps its sizes, weights, spacing and heights for body and
    // label styles; the display, headline and title styles are replaced by bold narrow ones.
    const auto sans = [](double size, int weight, double spacing, double height) {
        return AppTextStyle{AppFontFamily::sans, size, weight, spacing, height, false};
    };
    const auto narrow = [](double size, double spacing = 0) {
        return AppTextStyle{AppFontFamily::narrow, size, 700, spacing, std::nullopt, true};
    };
    // The fifteen styles are positional, so their order must follow AppTextTheme's members; the
    // nine narrow ones all use weight 700 and have no fixed line height.
    return AppTextTheme{
        narrow(38, -0.38),
        narrow(33),
        narrow(31),
        narrow(30),
        narrow(28),
        narrow(26),
        narrow(23),
        narrow(18),
        narrow(16),
        sans(16, 400, 0.5, 1.5),
        sans(14, 400, 0.25, 1.43),
        sans(12, 400, 0.4, 1.33),
        sans(14, 500, 0.1, 1.43),
        sans(12, 500, 0.5, 1.33),
        sans(11, 500, 0.5, 1.45),
    };
}

} // namespace detail

AppTokens tokensForPreset(AppThemePreset preset) {
    switch (preset) {
    case AppThemePreset::darkBlue:
        // darkBlue and lightClean spell out all five accents instead of deriving them with tint.
        return detail::darkTokens(AccentFamily{hex("#2F5FEF"), hex("#2249C9"), hex("#3A6BFF", 0.42),
                                               hex("#6D90FF"), hex("#3A6BFF", 0.14)});
    case AppThemePreset::darkPurple:
        return detail::darkTokens(detail::tint(hex("#7A57F0"), true));
    case AppThemePreset::lightClean:
        return detail::lightTokens(AccentFamily{hex("#2D57D6"), hex("#16309B"),
                                                hex("#2D57D6", 0.26), hex("#1E43B8"),
                                                hex("#2D57D6", 0.1)});
    case AppThemePreset::lightWarm:
        return detail::lightTokens(detail::tint(hex("#E65100"), false));
    }
    // Reached only for a value outside the listed presets, which falls back to darkBlue.
    return tokensForPreset(AppThemePreset::darkBlue);
}

AppTheme buildAppTheme(AppThemePreset preset) {
    AppTheme theme;
    theme.preset = preset;
    theme.dark = isDarkPreset(preset);
    theme.tokens = tokensForPreset(preset);
    theme.textTheme = detail::buildTextTheme();
    theme.onPrimary = QColor(255, 255, 255);
    // The outline is 6% white on dark presets and 6% black on light ones.
    theme.outlineVariant = theme.dark ? hex("#FFFFFF", 0.06) : hex("#000000", 0.06);
    // splash, highlight and selection come from the preset's accent through withOpacity at 0.1,
    // 0.06 and 0.3, so they change with the accent.
    theme.splash = withOpacity(theme.tokens.accent, 0.1);
    theme.highlight = withOpacity(theme.tokens.accent, 0.06);
    theme.barrier = hex("#04060A", 0.66);
    theme.selection = withOpacity(theme.tokens.accent, 0.3);
    return theme;
}

} // namespace tessaly
