/*
 * Names the presets, resolves colour roles to AppTokens fields and blends tokens for theme
 * transitions. colourOf is the single switch from role to field, and both color overloads use it.
 * lerp walks every role through it so each colour goes through lerpColor, while shadows go through
 * lerpShadows, paired by index. The colour helpers convert to RGB and work on fractional channels.
 */
#include "core/theme/app_tokens.h"

#include <algorithm>

namespace tessaly {

// Reached only for a value outside the enum, such as one cast from an int; it reads as darkBlue.
QString appThemePresetName(AppThemePreset preset) {
    switch (preset) {
    case AppThemePreset::darkBlue:
        return QStringLiteral("darkBlue");
    case AppThemePreset::darkPurple:
        return QStringLiteral("darkPurple");
    case AppThemePreset::lightClean:
        return QStringLiteral("lightClean");
    case AppThemePreset::lightWarm:
        return QStringLiteral("lightWarm");
    }
    return QStringLiteral("darkBlue");
}

// Compares against each preset's name, so only the four exact strings match; "DarkBlue" or "
// darkBlue" gives none.
std::optional<AppThemePreset> appThemePresetFromName(const QString &name) {
    for (AppThemePreset p : kAllAppThemePresets) {
        if (appThemePresetName(p) == name) return p;
    }
    return std::nullopt;
}

bool isDarkPreset(AppThemePreset preset) {
    return preset == AppThemePreset::darkBlue || preset == AppThemePreset::darkPurple;
}

namespace {

// Tokens and Colour carry the constness, so one switch serves both overloads and returns a
// reference into the caller's object; an unknown role falls back to text.
template <typename Tokens, typename Colour>
Colour &colourOf(Tokens &t, AppColor role) {
    switch (role) {
    case AppColor::bg:
        return t.bg;
    case AppColor::surfaceContainer:
        return t.surfaceContainer;
    case AppColor::surfaceContainerLow:
        return t.surfaceContainerLow;
    case AppColor::card:
        return t.card;
    case AppColor::card2:
        return t.card2;
    case AppColor::border:
        return t.border;
    case AppColor::text:
        return t.text;
    case AppColor::textMuted:
        return t.textMuted;
    case AppColor::textSoft:
        return t.textSoft;
    case AppColor::subtleFill:
        return t.subtleFill;
    case AppColor::tooltipBg:
        return t.tooltipBg;
    case AppColor::success:
        return t.success;
    case AppColor::successSoft:
        return t.successSoft;
    case AppColor::danger:
        return t.danger;
    case AppColor::dangerSoft:
        return t.dangerSoft;
    case AppColor::warn:
        return t.warn;
    case AppColor::warnSoft:
        return t.warnSoft;
    case AppColor::accent:
        return t.accent;
    case AppColor::accentText:
        return t.accentText;
    case AppColor::accentStrong:
        return t.accentStrong;
    case AppColor::accentSoft:
        return t.accentSoft;
    case AppColor::accentGlow:
        return t.accentGlow;
    case AppColor::secondary:
        return t.secondary;
    case AppColor::secondaryText:
        return t.secondaryText;
    case AppColor::secondarySoft:
        return t.secondarySoft;
    case AppColor::secondaryBorder:
        return t.secondaryBorder;
    case AppColor::onSecondary:
        return t.onSecondary;
    case AppColor::onSecondarySoft:
        return t.onSecondarySoft;
    case AppColor::onSecondaryFaint:
        return t.onSecondaryFaint;
    }
    return t.text;
}

} // namespace

const QColor &AppTokens::color(AppColor role) const {
    return colourOf<const AppTokens, const QColor>(*this, role);
}

QColor &AppTokens::color(AppColor role) { return colourOf<AppTokens, QColor>(*this, role); }

// The loop casts 0 to kAppColorCount - 1 to roles, so that count must match the enum's size;
// starting from a copy of this sets every other member before the colours are overwritten.
AppTokens AppTokens::lerp(const AppTokens &other, double t) const {
    AppTokens out = *this;
    for (int i = 0; i < kAppColorCount; ++i) {
        const auto role = static_cast<AppColor>(i);
        out.color(role) = lerpColor(color(role), other.color(role), t);
    }
    out.shadows = lerpShadows(shadows, other.shadows, t);
    return out;
}

QColor AppTokens::scrimAt(double alpha) const { return withOpacity(bg, alpha); }

// Alpha is clamped to 0..1, so withOpacity(c, 1.5) is fully opaque; the source alpha is ignored.
QColor withOpacity(const QColor &c, double alpha) {
    QColor out = c.toRgb();
    out.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return out;
}

// Keeps c's alpha and does not clamp t; mixToward(black, white, 0.25) gives 0.25 in each channel.
QColor mixToward(const QColor &c, const QColor &target, double t) {
    const QColor a = c.toRgb();
    const QColor b = target.toRgb();
    const auto mix = [t](double x, double y) { return x * (1.0 - t) + y * t; };
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())),
                            static_cast<float>(mix(a.greenF(), b.greenF())),
                            static_cast<float>(mix(a.blueF(), b.blueF())), a.alphaF());
}

// Each channel, alpha included, is p + (q - p) * t clamped to 0..1; alpha 1 to 0 at t 0.5 gives
// 0.5.
QColor lerpColor(const QColor &a, const QColor &b, double t) {
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    const auto mix = [t](double p, double q) {
        return static_cast<float>(std::clamp(p + (q - p) * t, 0.0, 1.0));
    };
    return QColor::fromRgbF(mix(x.redF(), y.redF()), mix(x.greenF(), y.greenF()),
                            mix(x.blueF(), y.blueF()), mix(x.alphaF(), y.alphaF()));
}

namespace {

BoxShadow lerpShadow(const BoxShadow &a, const BoxShadow &b, double t) {
    return BoxShadow{lerpColor(a.color, b.color, t), a.offset + (b.offset - a.offset) * t,
                     std::max(0.0, a.blurRadius + (b.blurRadius - a.blurRadius) * t),
                     a.spreadRadius + (b.spreadRadius - a.spreadRadius) * t};
}

// A shadow without a partner grows from, or shrinks to, nothing.
BoxShadow scaled(const BoxShadow &s, double factor) {
    return BoxShadow{withOpacity(s.color, s.color.alphaF() * factor), s.offset * factor,
                     s.blurRadius * factor, s.spreadRadius * factor};
}

} // namespace

// Pairs by index up to the shorter list; a's extra shadows fade out with 1 - t and b's fade in
// with t. E.g. two shadows blended to one: at t = 1 the result still has two, the second
// transparent and of zero size.
QList<BoxShadow> lerpShadows(const QList<BoxShadow> &a, const QList<BoxShadow> &b, double t) {
    QList<BoxShadow> out;
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) out.append(lerpShadow(a[i], b[i], t));
    for (qsizetype i = common; i < a.size(); ++i) out.append(scaled(a[i], 1.0 - t));
    for (qsizetype i = common; i < b.size(); ++i) out.append(scaled(b[i], t));
    return out;
}

} // namespace tessaly
