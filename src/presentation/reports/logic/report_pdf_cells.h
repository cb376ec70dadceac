#pragma once

#include "domain/models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaly {

// "12.5%" (decimals as asked) of the lines' shooting percentage, or "-".
QString pdfPct(const QList<PlayerGameStats> &lines, StatKey key, int decimals = 1);
// The average footer of a games table: "", "Média", "" and one text per key; none for 0 games.
std::optional<QStringList> avgFooterCells(const QList<StatKey> &keys,
                                          const QList<PlayerGameStats> &lines, qint64 games);

// The wins, losses and draws of the games whose two scores are known.
struct WinRecord {
    qint64 wins = 0, losses = 0, draws = 0;
    void add(std::optional<qint64> ownScore, std::optional<qint64> opponentScore);
    qint64 decided() const { return wins + losses + draws; }
    // The share of wins in whole percent, or "-" without a game.
    QString winRate() const;
};

} // namespace tessaly
