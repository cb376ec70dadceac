/*
 * Checks the colour tokens each theme preset yields, the rules that derive an accent family from
 * one base colour, blending between two token sets, and the text styles. Colours are compared
 * through local helpers: near matches a QColor against expected channels within a tolerance, and
 * luminance, over and contrast measure how legible text is once a translucent card is composited
 * over the page. The preset-wide tests loop over kAllAppThemePresets, so every listed preset
 * passes through the same checks.
 */
#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessaly;

namespace {

// A colour by its channels 0..255 (fractional where derived) and its opacity.
struct Rgba {
    // Channels are doubles so derived values such as 90.28 are compared without rounding.
    double r, g, b, a;
};

// The opacity is given separately; any alpha written in the string is ignored.
Rgba hexA(const char *hex, double a = 1.0) {
    const QColor c(QString::fromLatin1(hex));
    return {static_cast<double>(c.red()), static_cast<double>(c.green()),
            static_cast<double>(c.blue()), a};
}

::testing::AssertionResult near(const QColor &actual, Rgba want) {
    // Channels are rescaled from the floating values, so a fractional channel is compared as
    // stored rather than as its rounded integer.
    const double r = actual.redF() * 255, g = actual.greenF() * 255, b = actual.blueF() * 255;
    const double a = actual.alphaF();
    // The tolerance is 0.02 on a 0..255 channel and 0.002 on opacity; the failure message carries
    // both colours.
    if (std::abs(r - want.r) > 0.02 || std::abs(g - want.g) > 0.02 || std::abs(b - want.b) > 0.02 ||
        std::abs(a - want.a) > 0.002) {
        return ::testing::AssertionFailure()
               << "got (" << r << ", " << g << ", " << b << ", " << a << ") want (" << want.r
               << ", " << want.g << ", " << want.b << ", " << want.a << ")";
    }
    return ::testing::AssertionSuccess();
}

// Relative luminance of sRGB: each channel is linearised, then weighted by its share of perceived
// brightness, from 0 for black to 1 for white.
double luminance(const QColor &c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A translucent colour as it shows over an opaque one.
QColor over(const QColor &top, const QColor &under) {
    // Source-over blending onto an opaque colour; the result is opaque, which matters because
    // luminance ignores alpha.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

// The lighter colour always goes on top, so argument order does not matter: white on black gives
// 1.05 / 0.05 = 21, equal colours give 1.
double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// What a reader needs of every preset: body text, muted text and accent text stay legible
// on the page and on cards, and the brightness matches the preset's name.
TEST(ThemeTokens, EveryPresetKeepsItsTextsLegible) {
    for (AppThemePreset preset : kAllAppThemePresets) {
        SCOPED_TRACE(appThemePresetName(preset).toStdString());
        const AppTokens t = tokensForPreset(preset);
        // A preset counts as dark when its background's luminance is below 0.2, and that must
        // agree with isDarkPreset.
        EXPECT_EQ(luminance(t.bg) < 0.2, isDarkPreset(preset));
        // The card token may be translucent, so text is checked against the card as it shows over
        // the page.
        const QColor card = over(t.card, t.bg);
        for (const QColor &ground : {t.bg, card}) {
            // Body text needs the stricter 7:1; the other texts need 3:1.
            EXPECT_GE(contrast(t.text, ground), 7.0);
            EXPECT_GE(contrast(t.textMuted, ground), 3.0);
            EXPECT_GE(contrast(t.accentText, ground), 3.0);
            EXPECT_GE(contrast(t.danger, ground), 3.0);
            EXPECT_GE(contrast(t.secondaryText, ground), 3.0);
        }
        EXPECT_GE(contrast(t.onSecondary, t.secondary), 3.0);
        // Soft fills are their colour made translucent, so a chip reads as its colour.
        const struct {
            QColor soft, base;
        } soft[] = {{t.successSoft, t.success},
                    {t.dangerSoft, t.danger},
                    {t.warnSoft, t.warn},
                    {t.secondarySoft, t.secondary}};
        for (const auto &s : soft) {
            // rgb() drops alpha, so only the colour channels are compared.
            EXPECT_EQ(s.soft.rgb(), s.base.rgb());
            EXPECT_LT(s.soft.alphaF(), 0.5);
        }
    }
}

// Dark bases: accent is the base, strong is 0.74 of each channel (122 × 0.74 = 90.28) and text
// moves 30 % toward white (122 + 133 × 0.3 = 161.9). Light bases: accent is 0.82 of the base (230
// × 0.82 = 188.6), strong 0.54 and text 0.66. Glow and soft are the accent at lower opacity.
TEST(ThemeTokens, TintRulesDeriveTheAccentFamilyFromOneBase) {
    const struct {
        const char *base;
        bool dark;
        Rgba accent, accentStrong, accentGlow, accentText, accentSoft;
    } cases[] = {
        {"#7A57F0",
         true,
         hexA("#7A57F0"),
         {90.28, 64.38, 177.6, 1},
         hexA("#7A57F0", 0.4),
         {161.9, 137.4, 244.5, 1},
         hexA("#7A57F0", 0.14)},
        {"#E65100",
         false,
         {188.6, 66.42, 0, 1},
         {124.2, 43.74, 0, 1},
         {188.6, 66.42, 0, 0.26},
         {151.8, 53.46, 0, 1},
         {188.6, 66.42, 0, 0.1}},
        // The rules keep the base's own opacity and never snap to whole steps.
        {"#808080",
         true,
         hexA("#808080"),
         {94.72, 94.72, 94.72, 1},
         hexA("#808080", 0.4),
         {166.1, 166.1, 166.1, 1},
         hexA("#808080", 0.14)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base);
        // detail::tint is called directly so the rules are tested apart from any preset.
        const AccentFamily f = detail::tint(QColor(QString::fromLatin1(c.base)), c.dark);
        EXPECT_TRUE(near(f.accent, c.accent));
        EXPECT_TRUE(near(f.accentStrong, c.accentStrong));
        EXPECT_TRUE(near(f.accentGlow, c.accentGlow));
        EXPECT_TRUE(near(f.accentText, c.accentText));
        EXPECT_TRUE(near(f.accentSoft, c.accentSoft));
    }
}

TEST(ThemeTokens, BuiltThemeCarriesBrightnessTokensAndFixedColours) {
    for (AppThemePreset preset : kAllAppThemePresets) {
        const AppTheme theme = buildAppTheme(preset);
        EXPECT_EQ(theme.dark, isDarkPreset(preset));
        EXPECT_EQ(theme.tokens, tokensForPreset(preset));
        // The barrier colour is the same for every preset, while the splash is the preset's accent
        // at 0.1 opacity.
        EXPECT_TRUE(near(theme.barrier, hexA("#04060A", 0.66)));
        EXPECT_TRUE(near(theme.splash,
                         {theme.tokens.accent.redF() * 255, theme.tokens.accent.greenF() * 255,
                          theme.tokens.accent.blueF() * 255, 0.1}));
    }
    const AppTheme warm = buildAppTheme(AppThemePreset::lightWarm);
    EXPECT_FALSE(warm.dark);
    EXPECT_TRUE(near(warm.tokens.accent, {188.6, 66.42, 0, 1}));
    EXPECT_TRUE(near(warm.tokens.accentGlow, {188.6, 66.42, 0, 0.26}));
    EXPECT_TRUE(isDarkPreset(AppThemePreset::darkPurple));
}

TEST(ThemeTokens, LerpReproducesEndsAndBlendsChannelsOpacityAndShadows) {
    const AppTokens a = tokensForPreset(AppThemePreset::darkBlue);
    const AppTokens b = tokensForPreset(AppThemePreset::lightWarm);
    // At 0 and 1 every colour role must equal its end, opacity included; the loop reaches each
    // role by its index below kAppColorCount.
    const AppTokens at0 = a.lerp(b, 0);
    const AppTokens at1 = a.lerp(b, 1);
    for (int i = 0; i < kAppColorCount; ++i) {
        const auto role = static_cast<AppColor>(i);
        const QColor x = a.color(role), y = b.color(role);
        EXPECT_TRUE(
            near(at0.color(role), {x.redF() * 255, x.greenF() * 255, x.blueF() * 255, x.alphaF()}));
        EXPECT_TRUE(
            near(at1.color(role), {y.redF() * 255, y.greenF() * 255, y.blueF() * 255, y.alphaF()}));
    }
    const AppTokens mid = a.lerp(b, 0.5);
    // bg #0B0E14 to #F4F6FA; border white at 0.085 to #0C1220 at 0.1.
    EXPECT_TRUE(near(mid.bg, {(11 + 244) / 2.0, (14 + 246) / 2.0, (20 + 250) / 2.0, 1}));
    // Colour and opacity blend separately: 0.085 and 0.1 give 0.0925.
    EXPECT_TRUE(near(mid.border,
                     {(255 + 12) / 2.0, (255 + 18) / 2.0, (255 + 32) / 2.0, (0.085 + 0.1) / 2}));
    // The blend holds one shadow, its offset and blur taken between the two ends.
    ASSERT_EQ(mid.shadows.size(), 1);
    EXPECT_DOUBLE_EQ(mid.shadows[0].offset.y(), 21);
    EXPECT_DOUBLE_EQ(mid.shadows[0].blurRadius, 52);
    EXPECT_EQ(at0.shadows[0].offset, a.shadows[0].offset);
    EXPECT_EQ(at1.shadows[0].blurRadius, b.shadows[0].blurRadius);
}

TEST(ThemeTokens, ScrimReplacesTheOpacityOfBg) {
    const AppTokens t = tokensForPreset(AppThemePreset::lightClean);
    // scrimAt keeps the background's colour and sets the opacity it is given.
    EXPECT_TRUE(near(t.scrimAt(0.66), hexA("#F4F6FA", 0.66)));
    AppTokens translucent = t;
    translucent.bg = QColor(10, 20, 30, 128);
    // The opacity replaces the background's own 128/255 rather than multiplying it, so 0.3 stays
    // 0.3 and not about 0.15.
    EXPECT_TRUE(near(translucent.scrimAt(0.3), {10, 20, 30, 0.3}));
}

// The threshold is inclusive: 900 is wide while 899.9 is not.
TEST(ThemeTokens, WideLayoutStartsAt900) {
    const struct {
        double width;
        bool wide;
    } cases[] = {{0, false}, {899, false}, {899.9, false}, {900, true}, {1280, true}};
    for (const auto &c : cases) EXPECT_EQ(AppLayout::isWide(c.width), c.wide) << c.width;
}

TEST(ThemeTokens, PresetNamesMatchExactly) {
    for (AppThemePreset p : kAllAppThemePresets)
        EXPECT_EQ(appThemePresetFromName(appThemePresetName(p)), p);
    // Names match exactly, with no trimming and no case folding; an empty name gives no preset.
    for (const char *bad : {"darkGreen", "darkblue", "", " darkBlue"})
        EXPECT_FALSE(appThemePresetFromName(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(appThemePresetName(AppThemePreset::lightWarm), QStringLiteral("lightWarm"));
}

TEST(ThemeTokens, TextThemeSetsTitlesInBoldNarrowWithTabularFigures) {
    const AppTextTheme t = detail::buildTextTheme();
    const struct {
        AppTextRole role;
        double size;
    } narrow[] = {{AppTextRole::displayLarge, 38},   {AppTextRole::displayMedium, 33},
                  {AppTextRole::displaySmall, 31},   {AppTextRole::headlineLarge, 30},
                  {AppTextRole::headlineMedium, 28}, {AppTextRole::headlineSmall, 26},
                  {AppTextRole::titleLarge, 23},     {AppTextRole::titleMedium, 18},
                  {AppTextRole::titleSmall, 16}};
    for (const auto &n : narrow) {
        // Styles are indexed by the role's enum value, so the table follows the order of
        // AppTextRole.
        const AppTextStyle &s = t[static_cast<std::size_t>(n.role)];
        EXPECT_EQ(s.family, AppFontFamily::narrow);
        EXPECT_EQ(s.size, n.size);
        EXPECT_EQ(s.weight, 700);
        EXPECT_TRUE(s.tabularFigures);
        EXPECT_FALSE(s.lineHeight.has_value());
        // Only displayLarge is tightened, by −0.38; the other narrow roles have no letter spacing.
        EXPECT_EQ(s.letterSpacing, n.role == AppTextRole::displayLarge ? -0.38 : 0.0);
    }
    const struct {
        AppTextRole role;
        double size;
    } sans[] = {{AppTextRole::bodyLarge, 16},   {AppTextRole::bodyMedium, 14},
                {AppTextRole::bodySmall, 12},   {AppTextRole::labelLarge, 14},
                {AppTextRole::labelMedium, 12}, {AppTextRole::labelSmall, 11}};
    for (const auto &b : sans) {
        const AppTextStyle &s = t[static_cast<std::size_t>(b.role)];
        EXPECT_EQ(s.family, AppFontFamily::sans);
        EXPECT_EQ(s.size, b.size);
        // Body and label styles use the sans family with proportional figures.
        EXPECT_FALSE(s.tabularFigures);
    }
}
