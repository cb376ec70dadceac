#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace tessaly {

// Declaration order is the stored and displayed order; values are stored by name.
enum class EventType {
    bandMade,
    bandMiss,
    fg2Made,
    fg2Miss,
    fg3Made,
    fg3Miss,
    ftMade,
    ftMiss,
    assist,
    iso,
    oreb,
    dreb,
    steal,
    block,
    turnover,
    foulCommitted,
    foulDrawn,
    intercept,
    recoveredBall,
    badPass,
    cutAllowed,
    defHelp,
    violation,
    forcedDecision,
    badRead,
};

inline constexpr int kEventTypeCount = 25;
const std::array<EventType, kEventTypeCount> &allEventTypes();

QString eventTypeName(EventType t);
// Exact, case-sensitive match of the stored text with an enumerator name.
std::optional<EventType> eventTypeFromName(const QString &name);
// The same lookup for a name given as UTF-8 bytes, without building a QString.
std::optional<EventType> eventTypeFromUtf8(std::string_view name);
// The name as ASCII bytes, for writers that build UTF-8 text directly.
std::string_view eventTypeAsciiName(EventType t);
// "EventType.<name>", the text form used in diagnostics.
QString eventTypeDebugText(EventType t);
int eventTypePoints(EventType t);

} // namespace tessaly
