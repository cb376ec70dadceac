#pragma once

#include <QString>

#include <array>

namespace tessaly {

// The places the shell bar's "Ir para" dialog offers, in the order it lists them.
enum class AppNavDest { home, teams, scout, training, standings, reports, settings };

inline constexpr std::array<AppNavDest, 7> kAllAppNavDests = {
    AppNavDest::home,      AppNavDest::teams,   AppNavDest::scout,   AppNavDest::training,
    AppNavDest::standings, AppNavDest::reports, AppNavDest::settings};

// Screen titles use these labels.
QString appNavLabel(AppNavDest dest);
// Code point of the destination's glyph in the rounded symbol font.
char32_t appNavIcon(AppNavDest dest);

} // namespace tessaly
