#pragma once

#include "core/help/stats_glossary.h"
#include "domain/event_type.h"
#include "domain/models.h"
#include "presentation/kit/logic/recorded_stats.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

// The fixed rules of live scouting that need no widgets: the statistic rows and their
// keyboard order, the line-up on court, period names and lengths, and the period clock.
namespace tessaly::scout {

inline constexpr int kRowCount = 21;

// One statistic row of a player card; shot rows have a missed type beside the made one.
struct ScoutRowKind {
    int row;
    QString label;
    StatKey statKey;
    EventType made;
    std::optional<EventType> missed;
};

// Indexed by row number.
const std::array<ScoutRowKind, kRowCount> &scoutRows();
// Rows as the card shows them and the keys walk them: 0..5, 20, 6..19.
const std::array<int, kRowCount> &rowDisplayOrder();
inline bool isShotRow(int row) { return row >= 0 && row < 4; }
StatKey statKeyForRow(int row);
// Cell 0 is made, 1 missed; single-count rows ignore the cell.
EventType eventTypeForStat(int row, int cell);

bool isRowEnabled(int row, const QList<StatKey> &enabledStats);
int firstEnabledRow(const QList<StatKey> &enabledStats);
int nextEnabledRow(int row, const QList<StatKey> &enabledStats);
int previousEnabledRow(int row, const QList<StatKey> &enabledStats);

// The five ids on court in `period`: the starters with every substitution of periods 1 up
// to `period` applied in order. Not exactly five starters gives an empty line-up; a
// substitution whose outgoing player is not on court changes nothing.
QList<qint64> currentLineup(qint64 period, const QList<qint64> &starters,
                            const QList<Substitution> &gameSubstitutions);

// Stored periods come from the data file and the server: every loop over periods runs
// over this sane range.
inline constexpr qint64 kMaxPeriod = 20;
qint64 sanePeriod(qint64 stored);

QString periodTitle(qint64 period);     // "Quarto 2", "Prorrogação 1"
QString periodLabel(qint64 period);     // "quarto 2", "prorrogação 1"
QString periodShortCode(qint64 period); // "Q2", "PR1"

// 600 seconds for the four quarters (and any period below 1), 300 for overtime.
qint64 fullPeriodSeconds(qint64 period);
// The clock when the screen opens: the stored seconds, unless they lie outside
// 1..full duration of the period.
qint64 restoredClockSeconds(qint64 storedSeconds, qint64 period);
// "03:20".
QString formatClock(qint64 seconds);

// A count-down measured on a monotonic clock: the time shown follows from the clock's
// reading, so ticks that come late, early or not at all (an inactive window, a machine
// asleep) never make it drift or count a moment twice.
class PeriodClock {
public:
    // Paused at these seconds.
    void reset(qint64 seconds);
    void start(qint64 nowMs);
    void pause(qint64 nowMs);
    bool isRunning() const { return m_running; }
    // Whole seconds left, rounded up, never below 0.
    qint64 remainingSeconds(qint64 nowMs) const;

private:
    qint64 m_remainingMs = 0;
    qint64 m_anchorMs = 0;
    bool m_running = false;
};

} // namespace tessaly::scout
