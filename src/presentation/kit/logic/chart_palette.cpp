/*
 * Picks chart series colours that stay apart to the eye. Colours go from sRGB to CIELAB through
 * labOf and colorOfLab, and labDifference compares them with CIEDE2000. computeDistinctColors
 * walks the theme's eight colours and then sixty generated hues, keeping each one that stands off
 * the card and off every colour kept before it, and distinctColors caches those lists.
 * chartSeriesPalette lowers the spacing until the list is long enough, and chartColorsFor swaps a
 * clashing caller colour for the cached colour furthest from the others.
 */
#include "presentation/kit/logic/chart_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tessaly {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteZ = 1.08883;
// A line must also stand apart from the card it is drawn on.
constexpr double kCardSpacing = 25;

// A CIELAB colour: l is lightness, from 0 for black to about 100 for white, and a and b are the
// opponent axes, both near 0 for greys.
struct Lab {
    double l = 0;
    double a = 0;
    double b = 0;
};

// Undoes the sRGB transfer curve: a straight segment near black, a power of 2.4 above it.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) {
    // Each channel is clipped on its own, so a Lab point outside sRGB still yields a valid QColor.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// X and Z are divided by the white point so that white maps to 1 on every axis. f is a cube root
// with a linear segment for very dark values.
Lab labOf(const QColor &color) {
    const double r = toLinear(color.redF());
    const double g = toLinear(color.greenF());
    const double b = toLinear(color.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / kWhiteX;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / kWhiteZ;
    const auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The inverse of labOf. Example: L 50 gives fy = 66/116, about 0.569, which cubes to a y of about
// 0.184.
QColor colorOfLab(double l, double a, double b) {
    const double fy = (l + 16) / 116;
    const double fx = fy + a / 500;
    const double fz = fy - b / 200;
    const auto inv = [](double t) {
        return t * t * t > 216.0 / 24389 ? t * t * t : (116 * t - 16) / (24389.0 / 27);
    };
    const double x = inv(fx) * kWhiteX;
    const double y = inv(fy);
    const double z = inv(fz) * kWhiteZ;
    return QColor::fromRgbF(static_cast<float>(fromLinear(3.2406 * x - 1.5372 * y - 0.4986 * z)),
                            static_cast<float>(fromLinear(-0.9689 * x + 1.8758 * y + 0.0415 * z)),
                            static_cast<float>(fromLinear(0.0557 * x - 0.2040 * y + 1.0570 * z)));
}

double radians(double degrees) { return degrees * kPi / 180; }
double degrees(double radians) { return radians * 180 / kPi; }

// Gives the CIEDE2000 difference. g stretches the a axis of low-chroma colours, and the lightness,
// chroma and hue differences are each divided by weights that depend on their means. rt couples
// chroma with hue.
double labDifference(const Lab &p, const Lab &q) {
    const double c1 = std::hypot(p.a, p.b);
    const double c2 = std::hypot(q.a, q.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a;
    const double a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b);
    const double c2p = std::hypot(a2, q.b);
    const auto hueOf = [](double b, double a) {
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hueOf(p.b, a1);
    const double h2 = hueOf(q.b, a2);
    const double dL = q.l - p.l;
    const double dC = c2p - c1p;
    double dh = 0;
    // A grey has no hue, so dh stays 0 when either chroma is 0. Otherwise it goes the short way
    // round: hues 350 and 10 give +20, not −340.
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2));
    const double lMean = (p.l + q.l) / 2;
    const double cMeanP = (c1p + c2p) / 2;
    double hMean = h1 + h2;
    // The mean hue also goes the short way, so 350 and 10 average to 0, not 180.
    if (c1p * c2p != 0) {
        if (std::abs(h1 - h2) <= 180)
            hMean = (h1 + h2) / 2;
        else
            hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(hMean - 30)) +
                     0.24 * std::cos(radians(2 * hMean)) + 0.32 * std::cos(radians(3 * hMean + 6)) -
                     0.20 * std::cos(radians(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cMeanP7 = std::pow(cMeanP, 7);
    const double rc = 2 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    const double sc = 1 + 0.045 * cMeanP;
    const double sh = 1 + 0.015 * cMeanP * t;
    const double rt = -std::sin(radians(2 * dTheta)) * rc;
    const double l = dL / sl;
    const double c = dC / sc;
    const double h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

// Hues around the circle in four bands of lightness and colourfulness; a dark card takes
// light bands, a light card dark ones, so every candidate reads on the theme's cards.
QList<QColor> extraHues(const AppTokens &tokens) {
    struct Band {
        double lightness, chroma, hueOffset;
    };
    // A card with L below 50 counts as dark and takes the light bands.
    const bool darkCard = labOf(tokens.card).l < 50;
    const std::array<Band, 4> bands =
        darkCard ? std::array<Band, 4>{{{70, 50, 0}, {56, 55, 12}, {82, 40, 6}, {62, 35, 18}}}
                 : std::array<Band, 4>{{{46, 55, 0}, {60, 50, 12}, {34, 45, 6}, {52, 30, 18}}};
    QList<QColor> out;
    for (const Band &band : bands)
        for (int k = 0; k < 15; ++k) {
            // Fifteen steps of 24 degrees make one turn. Each band starts at its offset plus 20
            // (20, 32, 26, 38), so the bands' hues interleave rather than repeat.
            const double h = radians(k * 24 + band.hueOffset + 20);
            out.append(
                colorOfLab(band.lightness, band.chroma * std::cos(h), band.chroma * std::sin(h)));
        }
    return out;
}

// Returns infinity when nothing is taken, so the first candidate that clears the card is always
// kept.
double leastDifference(const Lab &lab, const QList<Lab> &taken) {
    double least = std::numeric_limits<double>::infinity();
    for (const Lab &t : taken) least = std::min(least, labDifference(lab, t));
    return least;
}

// The theme's colours and then the extra hues, each kept when it stands `spacing` apart
// from every colour kept before it and from the card.
QList<QColor> computeDistinctColors(const AppTokens &t, double spacing) {
    // Order is priority: theme colours are judged first, and a generated hue survives only where
    // it differs from every colour kept before it.
    QList<QColor> candidates{t.accent,     t.success, t.secondary,    t.danger,
                             t.accentText, t.warn,    t.accentStrong, t.secondaryText};
    candidates += extraHues(t);
    const Lab card = labOf(t.card);
    QList<QColor> out;
    QList<Lab> taken;
    for (const QColor &c : candidates) {
        const Lab lab = labOf(c);
        if (labDifference(lab, card) < kCardSpacing || leastDifference(lab, taken) < spacing)
            continue;
        out.append(c);
        taken.append(lab);
    }
    return out;
}

// Charts ask for their colours on every paint: the few themes and spacings in use are
// kept, keyed by copies of the colours they come from.
QList<QColor> distinctColors(const AppTokens &t, double spacing) {
    struct Entry {
        std::array<QRgb, 9> from;
        double spacing;
        QList<QColor> colors;
    };
    // This cache lasts for the whole program. It holds at most 32 entries, and the oldest is
    // dropped first.
    static QList<Entry> kept;
    const std::array<QRgb, 9> from{
        t.accent.rgba(),       t.success.rgba(),       t.secondary.rgba(),
        t.danger.rgba(),       t.accentText.rgba(),    t.warn.rgba(),
        t.accentStrong.rgba(), t.secondaryText.rgba(), t.card.rgba()};
    for (const Entry &e : kept)
        if (e.from == from && e.spacing == spacing) return e.colors;
    if (kept.size() >= 32) kept.removeFirst();
    kept.append({from, spacing, computeDistinctColors(t, spacing)});
    return kept.last().colors;
}

} // namespace

double colorDifference(const QColor &a, const QColor &b) {
    return labDifference(labOf(a), labOf(b));
}

double seriesColorSpacing(int seriesCount) { return seriesCount <= 12 ? 15 : 12; }

QList<QColor> chartSeriesPalette(const AppTokens &tokens, int count) {
    count = std::max(count, 1);
    // Past what the theme's range can hold apart, the spacing gives way step by step
    // rather than repeating a colour.
    for (double spacing = seriesColorSpacing(count); spacing >= 1; spacing -= 1) {
        const QList<QColor> colors = distinctColors(tokens, spacing);
        if (colors.size() >= count) return colors.mid(0, count);
    }
    // With spacing 0 only the card test filters. Colours then repeat in order: 5 colours for 7
    // series give the first two again.
    QList<QColor> colors = distinctColors(tokens, 0);
    const qsizetype n = colors.size();
    for (qsizetype i = n; i < count; ++i) colors.append(colors[i % n]);
    return colors;
}

QList<QColor> chartColorsFor(const QList<QColor> &colors, int seriesCount,
                             const AppTokens &tokens) {
    // When the caller gives too few colours, the palette is returned, at least eight long, so the
    // result can be longer than seriesCount.
    if (colors.isEmpty() || colors.size() < seriesCount)
        return chartSeriesPalette(tokens, std::max(seriesCount, 8));
    const double spacing = seriesColorSpacing(seriesCount);
    QList<QColor> spare;
    QList<QColor> out;
    QList<Lab> taken;
    for (qsizetype i = 0; i < colors.size(); ++i) {
        Lab lab = labOf(colors[i]);
        // Colours past seriesCount are passed through unchanged and never trigger a swap.
        if (i < seriesCount && leastDifference(lab, taken) < spacing) {
            if (spare.isEmpty()) spare = distinctColors(tokens, spacing);
            QList<Lab> avoid = taken;
            // The replacement is judged against the series already placed and the caller's later
            // series colours.
            for (qsizetype j = i + 1; j < seriesCount; ++j) avoid.append(labOf(colors[j]));
            // The spare colour that stands furthest from every other series: the first clear
            // one could still share a hue with a neighbour (a second green beside TS%).
            QColor best = colors[i];
            // Starting below any difference means the first spare always replaces colours[i].
            // colours[i] stays only when the spare list is empty.
            double bestDistance = -1;
            for (const QColor &s : spare) {
                const double d = leastDifference(labOf(s), avoid);
                if (d > bestDistance) {
                    best = s;
                    bestDistance = d;
                }
            }
            out.append(best);
            taken.append(labOf(best));
            continue;
        }
        out.append(colors[i]);
        taken.append(lab);
    }
    return out;
}

} // namespace tessaly
