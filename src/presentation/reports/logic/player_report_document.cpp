/*
 * Builds the athlete's PDF report and its prose summary from a prepared input. figuresOf computes
 * the numbers once: played lines, win record, averages and totals, best and worst game, the two
 * halves, and the strong and weak metrics. Both summaryOf and the document builder read those
 * Figures. The builder fills the first pages with the summary, metric tables, highlights and a
 * comparison, then starts a page of per-game rows. Only played lines count toward the figures,
 * while the game rows also list unplayed lines, marked.
 */
#include "presentation/reports/logic/player_report_document.h"

#include "domain/text.h"
#include "presentation/reports/logic/report_pdf_cells.h"
#include "presentation/reports/logic/report_stats.h"

#include <algorithm>

namespace tessaly {
namespace {

QString averageOf(const QList<PlayerGameStats> &lines, StatKey key, qint64 count) {
    // With no games the average is a dash, so nothing is divided by zero.
    if (count == 0) return QStringLiteral("-");
    return pdfOneDecimal(double(statSumOf(lines, key)) / double(count));
}

struct Figures {
    QString label;
    QList<StatKey> keys;
    QList<PlayerGameStats> played;
    qint64 n = 0;
    WinRecord record;
    QMap<StatKey, QString> averages;
    QMap<StatKey, QString> totals;
    std::optional<PlayerGameStats> best, worst;
    QList<PlayerGameStats> teamPlayed;
    QList<PlayerGameStats> firstHalf, recentHalf;
    bool selfComparison = false;
    QStringList strengths, weaknesses;
};

Figures figuresOf(const PlayerReportDocumentInput &in) {
    Figures f;
    f.label = in.playerName;
    // The jersey is appended only when known: a name X with jersey 7 becomes "X (#7)".
    if (in.jersey) f.label += QStringLiteral(" (#") + QString::number(*in.jersey) + u')';
    f.keys = orderedStatKeys(in.metrics);
    for (const PlayerGameStats &l : in.playerStats)
        if (l.didPlay) f.played.append(l);
    f.n = f.played.size();
    for (const PlayerGameStats &l : f.played) {
        const auto g = in.gamesById.constFind(l.gameId);
        // A line whose game is absent from gamesById adds nothing to the record.
        if (g == in.gamesById.constEnd()) continue;
        const GamePerspective p = gamePerspectiveFor(*g, in.teamId, in.teams);
        f.record.add(p.ownScore, p.opponentScore);
    }
    for (StatKey key : f.keys) {
        // Percent stats are pooled over all played lines, so their average and their total hold
        // the same text.
        if (isPercentStat(key)) {
            f.averages.insert(key, pdfPct(f.played, key, 1));
            f.totals.insert(key, pdfPct(f.played, key, 1));
        } else {
            f.averages.insert(key, averageOf(f.played, key, f.n));
            f.totals.insert(key, QString::number(statSumOf(f.played, key)));
        }
    }
    for (const PlayerGameStats &l : f.played) {
        // The strict comparisons keep the first line in input order on a tie, for both best and
        // worst.
        if (!f.best || l.points() > f.best->points()) f.best = l;
        if (!f.worst || l.points() < f.worst->points()) f.worst = l;
    }
    // Worst is dropped below three played games; with one game it would be the same line as best.
    if (f.n < 3) f.worst.reset();
    for (const PlayerGameStats &l : in.teamStats)
        if (l.didPlay) f.teamPlayed.append(l);
    if (f.n >= 4) {
        const QList<PlayerGameStats> ordered = playedLinesOldestFirst(in);
        // The first half takes the odd line: n of 5 gives the 3 oldest and the 2 recent. ordered
        // holds the same n played lines, since it filters the same list.
        const qsizetype firstSize = (f.n + 1) / 2;
        f.firstHalf = ordered.mid(0, firstSize);
        f.recentHalf = ordered.mid(firstSize);
    }
    // Self mode takes effect only when halves exist, which means four or more played games;
    // otherwise the team comparison is used.
    f.selfComparison = in.mode == PdfComparisonMode::vsSelf && !f.recentHalf.isEmpty();
    // With no played games, no metric is judged.
    if (f.n >= 1) {
        for (StatKey key : f.keys) {
            if (isPercentStat(key)) continue;
            double a = 0, b = 0;
            if (f.selfComparison) {
                a = double(statSumOf(f.recentHalf, key)) / double(f.recentHalf.size());
                b = double(statSumOf(f.firstHalf, key)) / double(f.firstHalf.size());
            } else {
                // Without team lines there is nothing to compare a metric against, so it is
                // skipped.
                if (f.teamPlayed.isEmpty()) continue;
                a = double(statSumOf(f.played, key)) / double(f.n);
                b = double(statSumOf(f.teamPlayed, key)) / double(f.teamPlayed.size());
            }
            // A zero reference would divide by zero, so the metric is left out. For example, 12
            // points a game against a team line average of 10 gives 1.2, which is at least 1.15,
            // so it is a strength.
            if (b == 0) continue;
            const double ratio = a / b;
            const QString code = pdfStatCode(key);
            // For negative stats the thresholds swap: a ratio of 0.75 or below is a strength.
            if (isNegativeStat(key)) {
                if (ratio <= 0.75)
                    f.strengths.append(code);
                else if (ratio >= 1.15)
                    f.weaknesses.append(code);
            } else {
                if (ratio >= 1.15)
                    f.strengths.append(code);
                else if (ratio <= 0.75)
                    f.weaknesses.append(code);
            }
        }
    }
    return f;
}

QString summaryOf(const PlayerReportDocumentInput &in, const Figures &f) {
    // The record holds only games found in gamesById, so t can be smaller than n.
    const qint64 t = f.record.decided();
    QString first = f.label + QStringLiteral(" participou de ") + QString::number(f.n) +
                    QStringLiteral(" dos ") + QString::number(in.teamGameCount) +
                    QStringLiteral(" jogos do ") + in.teamName +
                    QStringLiteral(" no período, com ") +
                    countedWord(f.record.wins, "vitória", "vitórias") + QStringLiteral(" e ") +
                    countedWord(f.record.losses, "derrota", "derrotas");
    if (f.record.draws >= 1)
        first += QStringLiteral(" e ") + countedWord(f.record.draws, "empate", "empates");
    first += QStringLiteral(" nos ") + countedWord(t, "jogo", "jogos") +
             QStringLiteral(" com placar (") + f.record.winRate() +
             QStringLiteral("% de aproveitamento).");
    QStringList sentences{first};
    // The points average reads "0" with no games, unlike the dash from averageOf.
    sentences.append(
        QStringLiteral("Nos jogos em que atuou, o atleta teve média de ") +
        (f.n == 0 ? QStringLiteral("0")
                  : pdfOneDecimal(double(statSumOf(f.played, StatKey::pts)) / double(f.n))) +
        QStringLiteral(" pontos por jogo."));
    // The best-game sentence is left out when its game is missing from gamesById.
    if (f.best) {
        const auto g = in.gamesById.constFind(f.best->gameId);
        if (g != in.gamesById.constEnd())
            sentences.append(QStringLiteral("Sua melhor atuação foi contra ") +
                             gamePerspectiveFor(*g, in.teamId, in.teams).opponentName +
                             QStringLiteral(" em ") + pdfDate(g->date) +
                             QStringLiteral(", quando marcou ") +
                             QString::number(f.best->points()) + QStringLiteral(" pontos."));
    }
    const QString strengths = f.strengths.join(QStringLiteral(", "));
    const QString weaknesses = f.weaknesses.join(QStringLiteral(", "));
    // Strengths and weaknesses read as change over time in self mode, and as a team comparison
    // otherwise.
    if (f.selfComparison) {
        if (!f.strengths.isEmpty())
            sentences.append(QStringLiteral("Nos jogos recentes, vem melhorando em ") + strengths +
                             u'.');
        if (!f.weaknesses.isEmpty())
            sentences.append(QStringLiteral("Vem caindo em ") + weaknesses +
                             QStringLiteral(" comparado aos primeiros jogos."));
    } else {
        if (!f.strengths.isEmpty())
            sentences.append(QStringLiteral("Se destaca positivamente em ") + strengths +
                             QStringLiteral(" comparado à média do time."));
        if (!f.weaknesses.isEmpty())
            sentences.append(QStringLiteral("Pode melhorar em ") + weaknesses + u'.');
    }
    return sentences.join(u' ');
}

// The left column averages over leftCount and the right over its own line count; percent rows pool
// each side's lines.
PdfTable comparisonTable(const QList<StatKey> &keys, const QList<PlayerGameStats> &left,
                         const QList<PlayerGameStats> &right, qint64 leftCount,
                         const QString &leftHeader, const QString &rightHeader) {
    PdfTable t = PdfTable::withHeader({QStringLiteral("Métrica"), leftHeader, rightHeader});
    for (StatKey key : keys) {
        if (isPercentStat(key))
            t.rows.append({pdfStatCode(key), pdfPct(left, key, 1), pdfPct(right, key, 1)});
        else
            t.rows.append({pdfStatCode(key), averageOf(left, key, leftCount),
                           averageOf(right, key, right.size())});
    }
    return t;
}

QList<QStringList> playerRows(const PlayerReportDocumentInput &in, const QList<StatKey> &keys) {
    QList<Game> games = in.playerGames;
    // Newest game first; the stable sort keeps input order for games with equal dates.
    std::stable_sort(games.begin(), games.end(), [](const Game &a, const Game &b) {
        return a.date.microsSinceEpoch() > b.date.microsSinceEpoch();
    });
    // Only the first line per game is shown. The pointers stay valid while in lives, and in
    // outlives this call.
    QHash<qint64, const PlayerGameStats *> firstLine;
    for (const PlayerGameStats &l : in.playerStats)
        if (!firstLine.contains(l.gameId)) firstLine.insert(l.gameId, &l);
    QList<QStringList> rows;
    for (const Game &g : games) {
        const PlayerGameStats *line = firstLine.value(g.id);
        // Games in which the athlete has no line are left out of the table.
        if (!line) continue;
        const GamePerspective p = gamePerspectiveFor(g, in.teamId, in.teams);
        // An unplayed line shows " *" after its date and a dash in every stat cell, matching the
        // table's note.
        QStringList row{pdfShortDate(g.date) + (line->didPlay ? QString() : QStringLiteral(" *")),
                        p.opponentName, p.paperScoreLabel()};
        for (StatKey key : keys) {
            if (!line->didPlay)
                row.append(QStringLiteral("-"));
            else if (isPercentStat(key))
                row.append(pdfPct({*line}, key, 0));
            else
                row.append(QString::number(statValueOf(*line, key)));
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

// The name is "relatorio_" plus the player name as returned by pdfFileName, with ".pdf".
QString playerReportFileName(const QString &playerName) {
    return QStringLiteral("relatorio_") + pdfFileName(playerName) + QStringLiteral(".pdf");
}

QList<PlayerGameStats> playedLinesOldestFirst(const PlayerReportDocumentInput &in) {
    struct Keyed {
        bool missing;
        qint64 when;
        PlayerGameStats line;
    };
    QList<Keyed> keyed;
    for (const PlayerGameStats &l : in.playerStats) {
        // Only played lines are kept: the same n lines that figuresOf cuts its halves from.
        if (!l.didPlay) continue;
        const auto g = in.gamesById.constFind(l.gameId);
        keyed.append({g == in.gamesById.constEnd(),
                      g == in.gamesById.constEnd() ? 0 : g->date.microsSinceEpoch(), l});
    }
    // A line without its game has no date to compare: such lines go last, so the order stays
    // a strict weak ordering.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.missing != b.missing) return !a.missing;
        // Two missing lines compare equal, so the stable sort keeps their input order.
        return !a.missing && a.when < b.when;
    });
    QList<PlayerGameStats> out;
    for (const Keyed &k : keyed) out.append(k.line);
    return out;
}

QString playerReportSummary(const PlayerReportDocumentInput &input) {
    return summaryOf(input, figuresOf(input));
}

QByteArray buildPlayerReportDocument(const PlayerReportDocumentInput &in, const PdfFontSet &fonts) {
    // The figures are computed once here and then passed on to the summary.
    const Figures f = figuresOf(in);
    PdfDocument doc(fonts, QStringLiteral("Relatório do Atleta — ") + f.label);
    // The cover page is drawn only when an image is given.
    if (in.cover)
        doc.coverPage(*in.cover, f.label + QStringLiteral(" · ") + in.teamName,
                      QStringLiteral("Relatório do Atleta"), true);
    // The comparison table runs onto a second page when many metrics are chosen: that page
    // names the athlete, as the band does here.
    doc.startBannerPage(PdfDocument::kReportMargin, [&](PdfDocument &d) {
        d.subPageHeader(f.label + QStringLiteral(" — Relatório do Atleta"), in.today);
    });
    doc.pageHeader(QStringLiteral("Relatório do Atleta"), f.label,
                   QStringLiteral("Time: ") + in.teamName + QStringLiteral("  |  Gerado em ") +
                       in.today);
    doc.gap(14);
    doc.body(summaryOf(in, f));
    doc.sectionTitle(QStringLiteral("Médias por jogo (") + QString::number(f.n) +
                     QStringLiteral(" jogos)"));
    doc.metricsTable(f.keys, f.averages);
    // Totals are shown only for counting stats, since a percent total would repeat its average.
    QList<StatKey> counting;
    for (StatKey k : f.keys)
        if (!isPercentStat(k)) counting.append(k);
    if (!counting.isEmpty()) {
        doc.sectionTitle(QStringLiteral("Totais acumulados"));
        doc.metricsTable(counting, f.totals);
    }
    if (f.best || f.worst) {
        doc.sectionTitle(QStringLiteral("Destaques"));
        const auto gameLine = [&](const char *what, const PlayerGameStats &line) {
            const auto g = in.gamesById.constFind(line.gameId);
            // A highlight whose game is missing prints nothing.
            if (g == in.gamesById.constEnd()) return;
            doc.body(QString::fromUtf8(what) + QString::number(line.points()) +
                     QStringLiteral(" pts vs ") +
                     gamePerspectiveFor(*g, in.teamId, in.teams).opponentName +
                     QStringLiteral(" (") + pdfDate(g->date) + u')');
        };
        if (f.best) gameLine("Melhor jogo: ", *f.best);
        if (f.worst) gameLine("Pior jogo: ", *f.worst);
    }
    // The self comparison needs halves and the team comparison needs team lines; with neither, no
    // comparison section is written.
    if (f.n >= 1) {
        if (f.selfComparison) {
            doc.sectionTitle(QStringLiteral("Evolução individual (1ª metade vs recente)"));
            // In self mode the recent half is the left column, averaged over its own size.
            doc.table(comparisonTable(f.keys, f.recentHalf, f.firstHalf, f.recentHalf.size(),
                                      QStringLiteral("Recente"), QStringLiteral("1ª metade")));
        } else if (!f.teamPlayed.isEmpty()) {
            doc.sectionTitle(QStringLiteral("Comparação com a média do time"));
            doc.table(comparisonTable(f.keys, f.played, f.teamPlayed, f.n,
                                      QStringLiteral("Jogador"), QStringLiteral("Média time")));
        }
    }

    // The game rows start a fresh page, whose header callback names the athlete.
    doc.startPage(PdfDocument::kReportMargin, [&](PdfDocument &d) {
        d.subPageHeader(f.label + QStringLiteral(" — Jogos detalhados"), in.today);
    });
    doc.gap(6);
    PdfTable games = PdfTable::withHeader(
        {QStringLiteral("Data"), QStringLiteral("Adversário"), QStringLiteral("Placar")});
    for (StatKey key : f.keys) games.header.append(pdfStatCode(key));
    games.rows = playerRows(in, f.keys);
    // The footer is given only the played lines and their count n, not the unplayed rows.
    games.footer = avgFooterCells(f.keys, f.played, f.n);
    // The first three columns (date, opponent and score) are marked as key columns.
    games.keyColumns = 3;
    games.note = QStringLiteral("* = não entrou em quadra");
    doc.table(games);
    return doc.finish();
}

} // namespace tessaly
