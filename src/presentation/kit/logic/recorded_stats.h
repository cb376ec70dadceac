#pragma once

#include "core/help/stats_glossary.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which statistics a game records: the stored choice, its defaults and the rules between
// per-player and per-quarter statistics. The new-game form and the scouting screen share it.
namespace tessaly {

// What the form and the scouting screen use while the stored choice is empty.
const QList<StatKey> &defaultPlayerStats();
const QList<StatKey> &defaultQuarterStats();
// The tiles of the statistic choice dialog, in their order.
const QList<StatKey> &playerStatChoices();
const QList<StatKey> &quarterStatChoices();

// Stored names to keys, exact match; the defaults when nothing usable is stored.
QList<StatKey> mapNamesToStatKeys(const QStringList &names, const QList<StatKey> &defaults);
QStringList statKeyNames(const QList<StatKey> &keys);

// A per-quarter statistic is computed from per-player counters: it is only offered while
// those are recorded. Keys outside the per-quarter list are always allowed.
bool isQuarterStatAllowed(StatKey key, const QList<StatKey> &player);
QString quarterDisabledReason(StatKey key);
// Drops from `quarter` what `player` no longer allows.
void syncQuarterWithPlayer(const QList<StatKey> &player, QList<StatKey> &quarter);
// The cleanup before storing: derived statistics whose inputs are gone leave both sets.
void applyStatDependencies(QList<StatKey> &player, QList<StatKey> &quarter);
// Tile columns of the dialog for a window `windowWidth` wide (1 or 2).
int statDialogColumns(double windowWidth);
// Indices of `count` tiles split top-down into `columns` columns of equal height.
QList<QList<int>> splitInColumns(int count, int columns);
// The tile's glossary code and name (the key's name in capitals without a glossary row).
QString statTileCode(StatKey key);
QString statTileName(StatKey key);

} // namespace tessaly
