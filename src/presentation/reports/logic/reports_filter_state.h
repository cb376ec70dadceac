#pragma once

#include "domain/date_time.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tessaly {

// The filter of a team or player report. Replaced whole by the filter dialog; the
// active-filter chips take one field away at a time through copyWith.
struct ReportsFilterState {
    std::optional<DateTime> from;       // first day, included
    std::optional<DateTime> to;         // last day, included as a whole day
    std::optional<QString> competition; // compared without regard to case
    std::optional<QString> opponent;    // compared trimmed, without regard to case
    std::optional<qint64> lastGames;    // newest games kept after the other filters; < 1 = all

    struct Clear {
        bool clearDates = false;
        bool clearCompetition = false;
        bool clearOpponent = false;
        bool clearLastGames = false;
    };
    // Removes the fields named by the flags; new values only ever come as a whole new filter.
    ReportsFilterState copyWith(const Clear &clear) const {
        ReportsFilterState copy = *this;
        if (clear.clearDates) {
            copy.from.reset();
            copy.to.reset();
        }
        if (clear.clearCompetition) copy.competition.reset();
        if (clear.clearOpponent) copy.opponent.reset();
        if (clear.clearLastGames) copy.lastGames.reset();
        return copy;
    }

    bool hasFilters() const {
        return from || to || lastGames || (competition && !competition->isEmpty()) ||
               (opponent && !opponent->isEmpty());
    }

    friend bool operator==(const ReportsFilterState &, const ReportsFilterState &) = default;
};

} // namespace tessaly
