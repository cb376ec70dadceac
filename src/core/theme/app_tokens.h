#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>

namespace tessaly {

// The four looks of the application; stored in the state by name.
enum class AppThemePreset { darkBlue, darkPurple, lightClean, lightWarm };

inline constexpr std::array<AppThemePreset, 4> kAllAppThemePresets = {
    AppThemePreset::darkBlue, AppThemePreset::darkPurple, AppThemePreset::lightClean,
    AppThemePreset::lightWarm};

QString appThemePresetName(AppThemePreset preset);
// Exact, case-sensitive match of a stored name; none for anything else.
std::optional<AppThemePreset> appThemePresetFromName(const QString &name);
bool isDarkPreset(AppThemePreset preset);

// One box shadow, in logical pixels, as painters of raised surfaces use it.
struct BoxShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;

    friend bool operator==(const BoxShadow &, const BoxShadow &) = default;
};

// Every colour token by role, so widgets can keep a role and resolve it at paint time,
// which makes a theme switch a plain repaint.
enum class AppColor {
    bg,
    surfaceContainer,
    surfaceContainerLow,
    card,
    card2,
    border,
    text,
    textMuted,
    textSoft,
    subtleFill,
    tooltipBg,
    success,
    successSoft,
    danger,
    dangerSoft,
    warn,
    warnSoft,
    accent,
    accentText,
    accentStrong,
    accentSoft,
    accentGlow,
    secondary,
    secondaryText,
    secondarySoft,
    secondaryBorder,
    onSecondary,
    onSecondarySoft,
    onSecondaryFaint,
};
inline constexpr int kAppColorCount = 29;

// The 30 design tokens of one preset: 29 colours and the shadow list of raised cards.
struct AppTokens {
    QColor bg;
    QColor surfaceContainer;
    QColor surfaceContainerLow;
    QColor card;
    QColor card2;
    QColor border;
    QColor text;
    QColor textMuted;
    QColor textSoft;
    QColor subtleFill;
    QColor tooltipBg;
    QList<BoxShadow> shadows;
    QColor success;
    QColor successSoft;
    QColor danger;
    QColor dangerSoft;
    QColor warn;
    QColor warnSoft;
    QColor accent;
    QColor accentText;
    QColor accentStrong;
    QColor accentSoft;
    QColor accentGlow;
    QColor secondary;
    QColor secondaryText;
    QColor secondarySoft;
    QColor secondaryBorder;
    QColor onSecondary;
    QColor onSecondarySoft;
    QColor onSecondaryFaint;

    const QColor &color(AppColor role) const;
    QColor &color(AppColor role);

    // Colours interpolate channel by channel (opacity included); shadows pair by index.
    AppTokens lerp(const AppTokens &other, double t) const;
    // `bg` with the given opacity (replacing, not multiplying, its own).
    QColor scrimAt(double alpha) const;

    friend bool operator==(const AppTokens &, const AppTokens &) = default;
};

// Colour arithmetic on fractional channels: nothing snaps to 8-bit steps.
QColor withOpacity(const QColor &c, double alpha);
QColor mixToward(const QColor &c, const QColor &target, double t);
QColor lerpColor(const QColor &a, const QColor &b, double t);
QList<BoxShadow> lerpShadows(const QList<BoxShadow> &a, const QList<BoxShadow> &b, double t);

// The single layout switch of the application.
struct AppLayout {
    static constexpr double kWideBreakpoint = 900.0;
    static bool isWide(double windowWidth) { return windowWidth >= kWideBreakpoint; }
};

} // namespace tessaly
