/*
 * Declares one compile-time char32_t constant per icon name in tessaly::glyph; each value is a
 * code point of the bundled icon font, which widgets draw as text. Because they are inline
 * constexpr, the constants can be included from many files without duplicate definitions and can
 * be used in constant expressions. Every value listed lies in Unicode's Private Use Area, U+E000
 * to U+F8FF, so none of them coincides with an ordinary text character.
 */
#pragma once

// Named glyphs of the bundled Material Symbols Rounded font, so code says which
// icon it draws instead of a code point. Widgets take these as `char32_t`.
// Add a name here (alphabetical) before drawing a new icon.
namespace tessaly::glyph {

inline constexpr char32_t add = 0xE145;
inline constexpr char32_t arrowBack = 0xE5C4;
inline constexpr char32_t arrowDownward = 0xE5DB;
inline constexpr char32_t arrowOutward = 0xF8CE;
inline constexpr char32_t arrowUpward = 0xE5D8;
inline constexpr char32_t autoAwesome = 0xE65F;
inline constexpr char32_t basketball = 0xEA26;
inline constexpr char32_t calendar = 0xE935;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t checkBox = 0xE834;
inline constexpr char32_t checkBoxBlank = 0xE835;
inline constexpr char32_t checkCircle = 0xF0BE;
inline constexpr char32_t chevronLeft = 0xE5CB;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t cloudOff = 0xE2C1;
inline constexpr char32_t cloudUpload = 0xE2C3;
inline constexpr char32_t compareArrows = 0xE915;
inline constexpr char32_t contentPaste = 0xE14F;
inline constexpr char32_t darkMode = 0xE51C;
inline constexpr char32_t deleteForever = 0xE92B;
inline constexpr char32_t description = 0xE873;
inline constexpr char32_t doNotDisturbOn = 0xF08F;
inline constexpr char32_t download = 0xF090;
inline constexpr char32_t edit = 0xE3C9;
inline constexpr char32_t editCalendar = 0xE742;
inline constexpr char32_t error = 0xF8B6;
inline constexpr char32_t expandLess = 0xE5CE;
inline constexpr char32_t expandMore = 0xE5CF;
inline constexpr char32_t filterAltOff = 0xEB32;
inline constexpr char32_t filterList = 0xE152;
inline constexpr char32_t fitnessCenter = 0xEB43;
inline constexpr char32_t folderOpen = 0xE2C8;
inline constexpr char32_t gavel = 0xE90E;
inline constexpr char32_t groups = 0xF233;
inline constexpr char32_t groupsTwo = 0xF8DF;
inline constexpr char32_t helpOutline = 0xE8FD;
inline constexpr char32_t home = 0xE88A;
inline constexpr char32_t inbox = 0xE156;
inline constexpr char32_t info = 0xE88E;
inline constexpr char32_t insights = 0xF092;
inline constexpr char32_t language = 0xEA07;
inline constexpr char32_t leaderboard = 0xF20C;
inline constexpr char32_t lightMode = 0xE518;
inline constexpr char32_t lock = 0xE899;
inline constexpr char32_t lockPerson = 0xF8F3;
inline constexpr char32_t lockReset = 0xEADE;
inline constexpr char32_t logout = 0xE9BA;
inline constexpr char32_t mail = 0xE159;
inline constexpr char32_t mailRead = 0xF18C;
inline constexpr char32_t mailUnread = 0xF18A;
inline constexpr char32_t menu = 0xE5D2;
// minus and remove hold the same code point, so they draw the identical glyph; they are separate
// constants, and changing one leaves the other unchanged.
inline constexpr char32_t minus = 0xE15B;
inline constexpr char32_t mobileArrowDown = 0xF2CD;
inline constexpr char32_t mobileVibrate = 0xF2CB;
inline constexpr char32_t nightlight = 0xF03D;
inline constexpr char32_t palette = 0xE40A;
inline constexpr char32_t password = 0xF042;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t personAdd = 0xEA4D;
inline constexpr char32_t photoCamera = 0xE412;
inline constexpr char32_t pictureAsPdf = 0xE415;
inline constexpr char32_t play = 0xE037;
inline constexpr char32_t radar = 0xF04E;
inline constexpr char32_t radioUnchecked = 0xE836;
inline constexpr char32_t refresh = 0xE5D5;
// Same value as minus, so a widget given either name shows the same icon.
inline constexpr char32_t remove = 0xE15B;
inline constexpr char32_t search = 0xE8B6;
inline constexpr char32_t settings = 0xE8B8;
inline constexpr char32_t shield = 0xE9E0;
inline constexpr char32_t showChart = 0xE6E1;
inline constexpr char32_t sportsScore = 0xF06E;
inline constexpr char32_t star = 0xE838;
inline constexpr char32_t sunny = 0xE430;
inline constexpr char32_t swapHoriz = 0xE8D4;
inline constexpr char32_t timer = 0xE425;
inline constexpr char32_t toggleOff = 0xE9F5;
inline constexpr char32_t toggleOn = 0xE9F6;
inline constexpr char32_t translate = 0xE8E2;
inline constexpr char32_t trash = 0xE872;
inline constexpr char32_t trendingDown = 0xE8E3;
inline constexpr char32_t trendingUp = 0xE8E5;
inline constexpr char32_t trophy = 0xEA23;
inline constexpr char32_t tune = 0xE429;
inline constexpr char32_t unfoldMore = 0xE5D7;
inline constexpr char32_t visibility = 0xE8F4;
inline constexpr char32_t visibilityOff = 0xE8F5;
inline constexpr char32_t warning = 0xF083;

} // namespace tessaly::glyph
