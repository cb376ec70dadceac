/*
 * Tracks which named series of the evolution chart are shown and writes the note under it. `on`
 * holds the switched-on names: visible filters a list by it, toggle edits it, and follow carries
 * it over when the report's series change.
 */
#include "presentation/kit/logic/chart_series.h"

#include <QSet>

namespace tessaly {

QString chartScaleNoteText(int seriesCount, const std::optional<QString> &unit) {
    // With fewer than two series there is one axis, in the unit given or per game by default.
    if (seriesCount < 2)
        return QStringLiteral("Eixo em ") + unit.value_or(QStringLiteral("valor por jogo")) +
               QStringLiteral(" da métrica selecionada.");
    return QStringLiteral("Cada métrica usa a própria escala: o eixo mostra a posição relativa de "
                          "cada série no período, não porcentagem.");
}

EvolutionSwitches EvolutionSwitches::allOf(const QStringList &names) { return {names}; }

QStringList EvolutionSwitches::visible(const QStringList &names) const {
    QStringList out;
    for (const QString &n : names)
        if (on.contains(n)) out.append(n);
    if (out.isEmpty() && !names.isEmpty()) out.append(names.first());
    return out;
}

void EvolutionSwitches::toggle(const QString &name) {
    if (on.contains(name)) {
        // Turning off the last name that is on is ignored.
        if (on.size() > 1) on.removeAll(name);
    } else {
        on.append(name);
    }
}

bool EvolutionSwitches::follow(const QStringList &previous, const QStringList &current) {
    QStringList next;
    for (const QString &n : on)
        if (current.contains(n)) next.append(n);
    for (const QString &n : current)
        if (!previous.contains(n) && !next.contains(n)) next.append(n);
    if (next.isEmpty() && !current.isEmpty()) next.append(current.first());
    // The two lists are compared as sets, so a change of order alone returns false and leaves `on`
    // as it was.
    const QSet<QString> a(on.begin(), on.end()), b(next.begin(), next.end());
    if (a == b) return false;
    on = next;
    return true;
}

} // namespace tessaly
