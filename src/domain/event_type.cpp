/*
 * Maps each EventType to its stored name through one table indexed by enumerator value. The
 * reverse lookups and the ASCII names are lazily built statics over that table, and a separate
 * switch gives the points a made shot scores.
 */
#include "domain/event_type.h"

#include <QHash>

#include <string>

namespace tessaly {
namespace {

// Entries must stay in the enum's declaration order, since the name of a type is read at index
// int(type).
constexpr const char16_t *kEventTypeNames[kEventTypeCount] = {
    u"bandMade",      u"bandMiss",  u"fg2Made",   u"fg2Miss",        u"fg3Made",
    u"fg3Miss",       u"ftMade",    u"ftMiss",    u"assist",         u"iso",
    u"oreb",          u"dreb",      u"steal",     u"block",          u"turnover",
    u"foulCommitted", u"foulDrawn", u"intercept", u"recoveredBall",  u"badPass",
    u"cutAllowed",    u"defHelp",   u"violation", u"forcedDecision", u"badRead",
};

} // namespace

const std::array<EventType, kEventTypeCount> &allEventTypes() {
    static const auto all = [] {
        std::array<EventType, kEventTypeCount> a{};
        for (int i = 0; i < kEventTypeCount; ++i) a[size_t(i)] = EventType(i);
        return a;
    }();
    return all;
}

QString eventTypeName(EventType t) { return QString::fromUtf16(kEventTypeNames[int(t)]); }

std::optional<EventType> eventTypeFromName(const QString &name) {
    static const QHash<QString, EventType> byName = [] {
        QHash<QString, EventType> h;
        for (EventType t : allEventTypes()) h.insert(eventTypeName(t), t);
        return h;
    }();
    const auto it = byName.constFind(name);
    if (it == byName.constEnd()) return std::nullopt;
    return *it;
}

std::string_view eventTypeAsciiName(EventType t) {
    // Converted once on first use; the returned views point into this static array and stay valid
    // for the rest of the process.
    static const auto names = [] {
        std::array<std::string, kEventTypeCount> a;
        for (int i = 0; i < kEventTypeCount; ++i)
            a[size_t(i)] = QString::fromUtf16(kEventTypeNames[i]).toStdString();
        return a;
    }();
    return names[size_t(int(t))];
}

std::optional<EventType> eventTypeFromUtf8(std::string_view name) {
    // A linear scan over the 25 names compares bytes exactly, matching the case-sensitive QString
    // lookup without converting the input.
    for (EventType t : allEventTypes())
        if (eventTypeAsciiName(t) == name) return t;
    return std::nullopt;
}

QString eventTypeDebugText(EventType t) { return QStringLiteral("EventType.") + eventTypeName(t); }

int eventTypePoints(EventType t) {
    switch (t) {
    // bandMade scores the same 2 points as fg2Made; misses and every non-scoring type give 0.
    case EventType::bandMade:
    case EventType::fg2Made:
        return 2;
    case EventType::fg3Made:
        return 3;
    case EventType::ftMade:
        return 1;
    default:
        return 0;
    }
}

} // namespace tessaly
