#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessaly;

namespace {

// A colour as the tables give it: channels 0..255 (fractional where derived) and opacity.
struct Rgba {
    double r, g, b, a;
};

Rgba hexA(const char *hex, double a = 1.0) {
    const QColor c(QString::fromLatin1(hex));
    return {static_cast<double>(c.red()), static_cast<double>(c.green()),
            static_cast<double>(c.blue()), a};
}

::testing::AssertionResult near(const QColor &actual, Rgba want) {
    const double r = actual.redF() * 255, g = actual.greenF() * 255, b = actual.blueF() * 255;
    const double a = actual.alphaF();
    if (std::abs(r - want.r) > 0.02 || std::abs(g - want.g) > 0.02 || std::abs(b - want.b) > 0.02 ||
        std::abs(a - want.a) > 0.002) {
        return ::testing::AssertionFailure()
               << "got (" << r << ", " << g << ", " << b << ", " << a << ") want (" << want.r
               << ", " << want.g << ", " << want.b << ", " << want.a << ")";
    }
    return ::testing::AssertionSuccess();
}

struct Row {
    AppColor role;
    const char *name;
    Rgba dark;
    Rgba light;
};

// The 25 tokens that the two brightnesses fix regardless of accent.
const Row kFixed[] = {
    {AppColor::bg, "bg", hexA("#0B0E14"), hexA("#F4F6FA")},
    {AppColor::surfaceContainer, "surfaceContainer", hexA("#141A24", 0.72), hexA("#FFFFFF", 0.76)},
    {AppColor::surfaceContainerLow, "surfaceContainerLow", hexA("#1B222E", 0.62),
     hexA("#F7F9FC", 0.68)},
    {AppColor::card, "card", hexA("#1B222E"), hexA("#FFFFFF")},
    {AppColor::card2, "card2", hexA("#141A24"), hexA("#FFFFFF")},
    {AppColor::border, "border", hexA("#FFFFFF", 0.085), hexA("#0C1220", 0.1)},
    {AppColor::text, "text", hexA("#EEF1F6"), hexA("#141A24")},
    {AppColor::textMuted, "textMuted", hexA("#8A93A6"), hexA("#616C80")},
    {AppColor::textSoft, "textSoft", hexA("#8A93A6"), hexA("#141A24")},
    {AppColor::subtleFill, "subtleFill", hexA("#FFFFFF", 0.05), hexA("#0C1220", 0.04)},
    {AppColor::tooltipBg, "tooltipBg", hexA("#232B39"), hexA("#1B222E")},
    {AppColor::success, "success", hexA("#21D07A"), hexA("#0A7A42")},
    {AppColor::successSoft, "successSoft", hexA("#21D07A", 0.14), hexA("#0A7A42", 0.12)},
    {AppColor::danger, "danger", hexA("#FF4D5E"), hexA("#C41F30")},
    {AppColor::dangerSoft, "dangerSoft", hexA("#FF4D5E", 0.13), hexA("#C41F30", 0.1)},
    {AppColor::warn, "warn", hexA("#FFB020"), hexA("#9A6300")},
    {AppColor::warnSoft, "warnSoft", hexA("#FFB020", 0.14), hexA("#9A6300", 0.12)},
    {AppColor::secondary, "secondary", hexA("#F79009"), hexA("#B45309")},
    {AppColor::secondaryText, "secondaryText", hexA("#FFB74A"), hexA("#8A3E00")},
    {AppColor::secondarySoft, "secondarySoft", hexA("#F79009", 0.15), hexA("#B45309", 0.11)},
    {AppColor::secondaryBorder, "secondaryBorder", hexA("#F79009", 0.38), hexA("#B45309", 0.24)},
    {AppColor::onSecondary, "onSecondary", hexA("#231400"), hexA("#FFFFFF")},
    {AppColor::onSecondarySoft, "onSecondarySoft", hexA("#231400", 0.78), hexA("#FFFFFF", 0.86)},
    {AppColor::onSecondaryFaint, "onSecondaryFaint", hexA("#231400", 0.18), hexA("#FFFFFF", 0.22)},
};

struct AccentRow {
    AppThemePreset preset;
    Rgba accent, accentText, accentStrong, accentSoft, accentGlow;
};

// The accent family of each preset; derived ones by their channels before rounding.
const AccentRow kAccents[] = {
    {AppThemePreset::darkBlue, hexA("#2F5FEF"), hexA("#6D90FF"), hexA("#2249C9"),
     hexA("#3A6BFF", 0.14), hexA("#3A6BFF", 0.42)},
    {AppThemePreset::darkPurple,
     hexA("#7A57F0"),
     {161.9, 137.4, 244.5, 1},
     {90.28, 64.38, 177.6, 1},
     hexA("#7A57F0", 0.14),
     hexA("#7A57F0", 0.4)},
    {AppThemePreset::lightClean, hexA("#2D57D6"), hexA("#1E43B8"), hexA("#16309B"),
     hexA("#2D57D6", 0.1), hexA("#2D57D6", 0.26)},
    {AppThemePreset::lightWarm,
     {188.6, 66.42, 0, 1},
     {151.8, 53.46, 0, 1},
     {124.2, 43.74, 0, 1},
     {188.6, 66.42, 0, 0.1},
     {188.6, 66.42, 0, 0.26}},
};

} // namespace

TEST(ThemeTokens, EveryPresetHasItsThirtyTokens) {
    for (const AccentRow &row : kAccents) {
        const AppTokens t = tokensForPreset(row.preset);
        const bool dark = isDarkPreset(row.preset);
        SCOPED_TRACE(appThemePresetName(row.preset).toStdString());
        for (const Row &fixed : kFixed) {
            EXPECT_TRUE(near(t.color(fixed.role), dark ? fixed.dark : fixed.light)) << fixed.name;
        }
        EXPECT_TRUE(near(t.accent, row.accent)) << "accent";
        EXPECT_TRUE(near(t.accentText, row.accentText)) << "accentText";
        EXPECT_TRUE(near(t.accentStrong, row.accentStrong)) << "accentStrong";
        EXPECT_TRUE(near(t.accentSoft, row.accentSoft)) << "accentSoft";
        EXPECT_TRUE(near(t.accentGlow, row.accentGlow)) << "accentGlow";
        ASSERT_EQ(t.shadows.size(), 1);
        const BoxShadow expected = dark ? BoxShadow{QColor(0, 0, 0, 0), QPointF(0, 24), 60, 0}
                                        : BoxShadow{QColor(0, 0, 0, 0), QPointF(0, 18), 44, 0};
        EXPECT_TRUE(near(t.shadows[0].color, dark ? hexA("#000000", 0.5) : hexA("#141E37", 0.12)));
        EXPECT_EQ(t.shadows[0].offset, expected.offset);
        EXPECT_EQ(t.shadows[0].blurRadius, expected.blurRadius);
        EXPECT_EQ(t.shadows[0].spreadRadius, 0);
    }
}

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
    EXPECT_TRUE(near(mid.border,
                     {(255 + 12) / 2.0, (255 + 18) / 2.0, (255 + 32) / 2.0, (0.085 + 0.1) / 2}));
    ASSERT_EQ(mid.shadows.size(), 1);
    EXPECT_DOUBLE_EQ(mid.shadows[0].offset.y(), 21);
    EXPECT_DOUBLE_EQ(mid.shadows[0].blurRadius, 52);
    EXPECT_EQ(at0.shadows[0].offset, a.shadows[0].offset);
    EXPECT_EQ(at1.shadows[0].blurRadius, b.shadows[0].blurRadius);
}

TEST(ThemeTokens, ScrimReplacesTheOpacityOfBg) {
    const AppTokens t = tokensForPreset(AppThemePreset::lightClean);
    EXPECT_TRUE(near(t.scrimAt(0.66), hexA("#F4F6FA", 0.66)));
    AppTokens translucent = t;
    translucent.bg = QColor(10, 20, 30, 128);
    EXPECT_TRUE(near(translucent.scrimAt(0.3), {10, 20, 30, 0.3}));
}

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
        const AppTextStyle &s = t[static_cast<std::size_t>(n.role)];
        EXPECT_EQ(s.family, AppFontFamily::narrow);
        EXPECT_EQ(s.size, n.size);
        EXPECT_EQ(s.weight, 700);
        EXPECT_TRUE(s.tabularFigures);
        EXPECT_FALSE(s.lineHeight.has_value());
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
        EXPECT_FALSE(s.tabularFigures);
    }
}
