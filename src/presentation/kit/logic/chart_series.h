#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tessaly {

// The note under the evolution chart.
QString chartScaleNoteText(int seriesCount, const std::optional<QString> &unit);

// Which series of the evolution panel are switched on.
struct EvolutionSwitches {
    QStringList on;

    static EvolutionSwitches allOf(const QStringList &names);
    // Visible names in list order; the first alone when none is on.
    QStringList visible(const QStringList &names) const;
    // One series always stays on.
    void toggle(const QString &name);
    // New series from the report: keeps what still exists, switches on what is new, and
    // the first when nothing is left. Returns whether the set changed.
    bool follow(const QStringList &previous, const QStringList &current);
};

} // namespace tessaly
