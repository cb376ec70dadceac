/*
 * Holds the lists of statistics a game can record and the rules between per-player and per-quarter
 * statistics. Per-quarter statistics derive from per-player counters: isQuarterStatAllowed checks
 * their inputs and syncQuarterWithPlayer drops quarter keys whose inputs are gone.
 * applyStatDependencies also strips derived keys from the player list. mapNamesToStatKeys and
 * statKeyNames convert the stored names, and statDialogColumns and splitInColumns lay out the
 * dialog's tiles.
 */
#include "presentation/kit/logic/recorded_stats.h"

#include <algorithm>
#include <cmath>

namespace tessaly {
namespace {

bool has(const QList<StatKey> &set, StatKey key) { return set.contains(key); }

// Counts any shot type, free throws included. fieldShot leaves ft out.
bool anyShot(const QList<StatKey> &p) {
    return has(p, StatKey::band) || has(p, StatKey::fg2) || has(p, StatKey::fg3) ||
           has(p, StatKey::ft);
}

bool fieldShot(const QList<StatKey> &p) {
    return has(p, StatKey::band) || has(p, StatKey::fg2) || has(p, StatKey::fg3);
}

void removeFrom(QList<StatKey> &set, StatKey key) { set.removeAll(key); }

} // namespace

const QList<StatKey> &defaultPlayerStats() {
    static const QList<StatKey> keys = {
        StatKey::pts,   StatKey::band,  StatKey::fg2,       StatKey::fg3, StatKey::ft,
        StatKey::ast,   StatKey::oreb,  StatKey::dreb,      StatKey::tov, StatKey::steal,
        StatKey::block, StatKey::fouls, StatKey::foulsDrawn};
    return keys;
}

const QList<StatKey> &defaultQuarterStats() {
    static const QList<StatKey> keys = {StatKey::pts,       StatKey::fg2,        StatKey::ft,
                                        StatKey::tsPercent, StatKey::efgPercent, StatKey::ast,
                                        StatKey::tov,       StatKey::oreb};
    return keys;
}

const QList<StatKey> &playerStatChoices() {
    // Built once: every key except pts, tsPercent and efgPercent, in allStatKeys order.
    static const QList<StatKey> keys = [] {
        QList<StatKey> all;
        for (StatKey k : allStatKeys())
            if (k != StatKey::pts && k != StatKey::tsPercent && k != StatKey::efgPercent)
                all.append(k);
        return all;
    }();
    return keys;
}

const QList<StatKey> &quarterStatChoices() { return defaultQuarterStats(); }

QList<StatKey> mapNamesToStatKeys(const QStringList &names, const QList<StatKey> &defaults) {
    QList<StatKey> keys;
    // Unknown names and repeats are skipped, and first-seen order is kept. When none is left the
    // defaults are returned, so an empty stored choice never yields an empty list.
    for (const QString &name : names) {
        const std::optional<StatKey> key = statKeyFromName(name);
        if (key && !keys.contains(*key)) keys.append(*key);
    }
    return keys.isEmpty() ? defaults : keys;
}

QStringList statKeyNames(const QList<StatKey> &keys) {
    QStringList names;
    for (StatKey k : keys) names.append(statKeyName(k));
    return names;
}

bool isQuarterStatAllowed(StatKey key, const QList<StatKey> &p) {
    switch (key) {
    case StatKey::pts:
        return anyShot(p);
    case StatKey::fg2:
    case StatKey::efgPercent:
        return fieldShot(p);
    case StatKey::ft:
        return has(p, StatKey::ft);
    case StatKey::tsPercent:
        return fieldShot(p) && has(p, StatKey::ft);
    case StatKey::ast:
    case StatKey::tov:
    case StatKey::oreb:
        return has(p, key);
    default:
        // Keys with no rule here stay allowed.
        return true;
    }
}

QString quarterDisabledReason(StatKey key) {
    switch (key) {
    case StatKey::pts:
        return QStringLiteral("Requer ao menos um tipo de arremesso");
    case StatKey::fg2:
    case StatKey::efgPercent:
        return QStringLiteral("Requer arremesso de quadra (BAND/2PTS/3PTS)");
    case StatKey::ft:
        return QStringLiteral("Ative \"Lances livres\" por atleta");
    case StatKey::tsPercent:
        return QStringLiteral("Requer arremesso de quadra + lances livres");
    default:
        return QStringLiteral("Ative esta estatística por atleta");
    }
}

void syncQuarterWithPlayer(const QList<StatKey> &player, QList<StatKey> &quarter) {
    quarter.removeIf([&](StatKey k) { return !isQuarterStatAllowed(k, player); });
}

void applyStatDependencies(QList<StatKey> &p, QList<StatKey> &q) {
    // With no shot type at all, pts and both percentages leave both lists, and the later checks
    // have nothing left to do.
    if (!anyShot(p)) {
        for (StatKey k : {StatKey::pts, StatKey::tsPercent, StatKey::efgPercent}) {
            removeFrom(q, k);
            removeFrom(p, k);
        }
        return;
    }
    if (!(fieldShot(p) && has(p, StatKey::ft))) {
        removeFrom(q, StatKey::tsPercent);
        removeFrom(p, StatKey::tsPercent);
    }
    if (!fieldShot(p)) {
        removeFrom(q, StatKey::efgPercent);
        removeFrom(p, StatKey::efgPercent);
    }
}

int statDialogColumns(double windowWidth) {
    // Example: a window 620 wide gives inner 496 and floor(502/186) = 2 columns, while 400 gives
    // 276 and 1. The cap at 496 keeps the count at most 2.
    const double inner = std::min(windowWidth - 124, 496.0);
    return std::max(1, int(std::floor((inner + 6) / 186)));
}

QList<QList<int>> splitInColumns(int count, int columns) {
    QList<QList<int>> out;
    if (columns <= 1) {
        QList<int> all;
        for (int i = 0; i < count; ++i) all.append(i);
        out.append(all);
        return out;
    }
    // Ceiling division: 13 tiles in 2 columns give 7 per column, indices 0–6 and 7–12. Later
    // columns may be short or empty, as with 1 tile in 3 columns.
    const int perColumn = (count + columns - 1) / columns;
    for (int c = 0; c < columns; ++c) {
        QList<int> column;
        for (int i = c * perColumn; i < std::min((c + 1) * perColumn, count); ++i) column.append(i);
        out.append(column);
    }
    return out;
}

QString statTileCode(StatKey key) { return statsGlossary(key).code; }
QString statTileName(StatKey key) { return statsGlossary(key).name; }

} // namespace tessaly
