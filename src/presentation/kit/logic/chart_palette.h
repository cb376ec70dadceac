#pragma once

#include "core/theme/app_tokens.h"

#include <QColor>
#include <QList>

namespace tessaly {

// How different two colours look (CIEDE2000 over CIELAB, D65): about 2 is the least a
// trained eye notices, 10 and more reads as another colour at a glance.
double colorDifference(const QColor &a, const QColor &b);

// The least difference two series of one chart keep: wider while there are few series,
// narrower when many must share the theme's range of hues.
double seriesColorSpacing(int seriesCount);

// `count` series colours of a theme, in drawing order: the theme's own colours (accent,
// success, secondary, danger, accentText, warn, accentStrong, secondaryText) and then
// further hues at lightnesses that read on its cards, each left out when it looks too
// much like one already taken, so that no two lines of a chart can be mistaken.
QList<QColor> chartSeriesPalette(const AppTokens &tokens, int count = 8);

// The caller's colours when they cover every series, except that a colour too close to an
// earlier series' gives way to the palette colour furthest from all of them; else the
// palette.
QList<QColor> chartColorsFor(const QList<QColor> &colors, int seriesCount, const AppTokens &tokens);

} // namespace tessaly
