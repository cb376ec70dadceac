#pragma once

#include "presentation/documents/logic/pdf_kit.h"

#include <QHash>
#include <QImage>

#include <optional>

namespace tessaly {

// The document's counterpart of the player report's comparison mode.
enum class PdfComparisonMode { vsTeam, vsSelf };

// What the player report document is drawn from: a copy, built off the UI thread.
struct PlayerReportDocumentInput {
    qint64 teamGameCount = 0;         // the team's filtered games
    QList<PlayerGameStats> teamStats; // the team's lines of those games
    PdfComparisonMode mode = PdfComparisonMode::vsTeam;
    QList<StatKey> metrics;
    QList<Game> playerGames; // team games in which the athlete has a line
    QHash<qint64, Game> gamesById;
    QString playerName; // capitalised nickname
    std::optional<qint64> jersey;
    QList<PlayerGameStats> playerStats; // the athlete's lines of the team games
    qint64 teamId = 0;
    QString teamName; // upper case
    QList<Team> teams;
    QString today; // dd/MM/yyyy
    std::optional<QImage> cover;
};

QString playerReportFileName(const QString &playerName);
QString playerReportSummary(const PlayerReportDocumentInput &input);
// The athlete's played lines in the order the halves are cut from: oldest game first, lines
// whose game is unknown last.
QList<PlayerGameStats> playedLinesOldestFirst(const PlayerReportDocumentInput &input);
QByteArray buildPlayerReportDocument(const PlayerReportDocumentInput &input,
                                     const PdfFontSet &fonts);

} // namespace tessaly
