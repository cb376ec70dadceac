#pragma once

#include "core/theme/app_theme.h"

#include <QFont>
#include <QString>

namespace tessaly {

// Family names as the bundled font files declare them.
struct AppFontFamilies {
    QString sans;   // Archivo
    QString narrow; // Archivo Narrow
    QString icons;  // Material Symbols Rounded
};

// Registers the bundled fonts with the font database the first time it is called and
// returns their family names; later calls return the same names. Needs a Gui application.
const AppFontFamilies &loadAppFonts();

// A font for a style of the text theme (pixel sizes, so layout is the same on every screen).
QFont appFont(const AppTextStyle &style);
QFont appFont(AppTextRole role);
// Shorthand for the sans family at a size and weight.
QFont appSansFont(double size, int weight = 400, double letterSpacing = 0);
// The rounded symbol font at a glyph size.
QFont appIconFont(double size);
// The text of one glyph of the symbol font.
QString appGlyph(char32_t codePoint);

} // namespace tessaly
