/*
 * Gives names to the code points of the rounded symbol font that the report widgets draw, so that
 * the drawing code picks each glyph by a name rather than by a number. Each constant is an inline
 * constexpr char32_t, so headers that include this file share one definition.
 */
#pragma once

// Glyphs of the rounded symbol font that the reports draw.
namespace tessaly::reportGlyph {

// Each value is a single code point that the symbol font maps to a shape; changing a number
// silently draws a different symbol, and no compile error will catch it.
inline constexpr char32_t arrowBack = 0xE5C4;
inline constexpr char32_t autoAwesome = 0xE65F;
inline constexpr char32_t basketball = 0xEA26;
inline constexpr char32_t checkBox = 0xE834;
inline constexpr char32_t checkBoxBlank = 0xE835;
inline constexpr char32_t chevronLeft = 0xE5CB;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t cloudOff = 0xE2C1;
inline constexpr char32_t expandLess = 0xE5CE;
inline constexpr char32_t expandMore = 0xE5CF;
inline constexpr char32_t filterAltOff = 0xEB32;
inline constexpr char32_t filterList = 0xE152;
inline constexpr char32_t fitnessCenter = 0xEB43;
inline constexpr char32_t groups = 0xF233;
inline constexpr char32_t info = 0xE88E;
inline constexpr char32_t pictureAsPdf = 0xE415;
inline constexpr char32_t radar = 0xF04E;
inline constexpr char32_t refresh = 0xE5D5;
inline constexpr char32_t remove = 0xE15B;
inline constexpr char32_t showChart = 0xE6E1;
inline constexpr char32_t swapHoriz = 0xE8D4;
inline constexpr char32_t trendingDown = 0xE8E3;
inline constexpr char32_t trendingUp = 0xE8E5;
inline constexpr char32_t trophy = 0xEA65;
inline constexpr char32_t tune = 0xE429;
inline constexpr char32_t sportsScore = 0xF06E;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t compareArrows = 0xE915;

} // namespace tessaly::reportGlyph
