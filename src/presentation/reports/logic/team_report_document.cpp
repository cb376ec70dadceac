/*
 * Builds the team report PDF and its summary text. figuresOf makes one pass over the input lines,
 * grouping them by game and by player, and computes the win record, the team averages and the
 * athlete names. The row builders and summaryOf read only those figures. buildTeamReportDocument
 * lays out a first page with the summary, the averages, the highlights and the first eight games,
 * then a page with every game, then a squad ranking page only when there is at least one line.
 */
#include "presentation/reports/logic/team_report_document.h"

#include "domain/text.h"
#include "presentation/reports/logic/report_pdf_cells.h"
#include "presentation/reports/logic/report_stats.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessaly {
namespace {

struct BestPlayer {
    QString name;
    QString value;
};

// The figures of the document, computed once; lines grouped by player and game once.
struct TeamFigures {
    QList<StatKey> keys;
    // n counts the report games. s counts the distinct games that have at least one team line, and
    // it is the divisor of every team per-game average.
    qint64 n = 0, s = 0;
    WinRecord record;
    QMap<StatKey, QString> averages;
    QString pointsPerGame;
    QList<qint64> playerOrder;                    // by first line
    // These are pointers into the input's teamStats, so the figures are usable only while that
    // input lives.
    QHash<qint64, StatLineRefs> linesByPlayer;    // all lines
    QHash<qint64, QList<PlayerGameStats>> played; // didPlay lines
    QHash<qint64, QList<PlayerGameStats>> linesByGame;
    QHash<qint64, QString> names;
};

TeamFigures figuresOf(const TeamReportDocumentInput &in) {
    TeamFigures f;
    f.keys = orderedStatKeys(in.metrics);
    f.n = in.games.size();
    QSet<qint64> scouted;
    for (const PlayerGameStats &l : in.teamStats) {
        scouted.insert(l.gameId);
        f.linesByGame[l.gameId].append(l);
        // playerOrder follows each player's first appearance in teamStats. The contains check runs
        // before the next line inserts, so each id is added once.
        if (!f.linesByPlayer.contains(l.playerId)) f.playerOrder.append(l.playerId);
        f.linesByPlayer[l.playerId].append(&l);
        if (l.didPlay) f.played[l.playerId].append(l);
    }
    f.s = scouted.size();
    for (const Game &g : in.games) {
        const GamePerspective p = gamePerspectiveFor(g, in.team.id, in.data.teams);
        f.record.add(p.ownScore, p.opponentScore);
    }
    // Percentages pool all of the team's lines. Other statistics divide the total by the scouted
    // games, for example 240 points over 8 scouted games gives "30.0", and a dash when nothing is
    // scouted.
    for (StatKey key : f.keys) {
        if (isPercentStat(key))
            f.averages.insert(key, pdfPct(in.teamStats, key, 1));
        else
            f.averages.insert(
                key, f.s == 0 ? QStringLiteral("-")
                              : pdfOneDecimal(double(statSumOf(in.teamStats, key)) / double(f.s)));
    }
    // Unlike the averages table, this falls back to "0" rather than a dash when no game is
    // scouted, because it is read inside a sentence.
    f.pointsPerGame =
        f.s == 0 ? QStringLiteral("0")
                 : pdfOneDecimal(double(statSumOf(in.teamStats, StatKey::pts)) / double(f.s));

    QHash<qint64, const Player *> squad;
    // Only players whose teamId is this team are looked up. Anyone else with lines here is named
    // from the snapshots below.
    for (const Player &p : in.data.players)
        if (p.teamId == in.team.id) squad.insert(p.id, &p);
    for (qint64 id : f.playerOrder) {
        if (const Player *p = squad.value(id)) {
            QString name = capitalizeWords(p->nickname);
            if (p->jerseyNumber)
                name += QStringLiteral(" (#") + QString::number(*p->jerseyNumber) + u')';
            f.names.insert(id, name);
            continue;
        }
        QString snapshot;
        for (const PlayerGameStats *l : f.linesByPlayer.value(id))
            if (!l->nicknameSnapshot.isEmpty()) {
                snapshot = l->nicknameSnapshot;
                break;
            }
        // An athlete with no non-empty snapshot keeps an empty name. findBest, highlightRows and
        // rankingRows all skip such athletes.
        f.names.insert(id, snapshot);
    }
    return f;
}

// Each athlete's value is the sum of the given keys over the lines they played, divided by those
// lines, for example oreb plus dreb for rebounds. Because the comparison is strict, a tie keeps
// the athlete who appears first.
std::optional<BestPlayer> findBest(const TeamFigures &f, const QList<StatKey> &keys) {
    std::optional<BestPlayer> best;
    double bestAverage = 0;
    for (qint64 id : f.playerOrder) {
        const QString name = f.names.value(id);
        const QList<PlayerGameStats> played = f.played.value(id);
        if (name.isEmpty() || played.isEmpty()) continue;
        qint64 sum = 0;
        for (StatKey k : keys) sum += statSumOf(played, k);
        const double average = double(sum) / double(played.size());
        // The !best test lets the first eligible athlete in even with an average of 0.
        if (!best || average > bestAverage) {
            best = BestPlayer{name, pdfOneDecimal(average)};
            bestAverage = average;
        }
    }
    return best;
}

// Builds one row per key for the athlete who leads in it. Percentages use all of the athlete's
// lines and skip athletes with no computable ratio, and for TS% also a zero ratio. Other keys use
// the mean over the lines the athlete played.
QList<QStringList> highlightRows(const TeamFigures &f) {
    QList<QStringList> rows;
    for (StatKey key : f.keys) {
        std::optional<QStringList> row;
        double bestValue = 0;
        for (qint64 id : f.playerOrder) {
            const QString name = f.names.value(id);
            if (name.isEmpty()) continue;
            double value = 0;
            if (isPercentStat(key)) {
                const std::optional<double> ratio =
                    shootingPercentOf(f.linesByPlayer.value(id), key);
                if (!ratio) continue;
                if (key == StatKey::tsPercent && !(*ratio > 0)) continue;
                value = *ratio;
            } else {
                const QList<PlayerGameStats> played = f.played.value(id);
                if (played.isEmpty()) continue;
                value = double(statSumOf(played, key)) / double(played.size());
            }
            const bool better = isNegativeStat(key) ? value < bestValue : value > bestValue;
            // The first eligible athlete always seeds the row. Without that, a starting bestValue
            // of 0 would never be beaten for a less-is-better statistic.
            if (!row || better) {
                bestValue = value;
                // Percent values are fractions: 0.483 is shown as "48.3%".
                row = QStringList{pdfStatCode(key), name,
                                  isPercentStat(key)
                                      ? pdfOneDecimal(value * 100.0) + u'%'
                                      : pdfOneDecimal(value) + QStringLiteral("/jogo")};
            }
        }
        // A key with no eligible athlete adds no row at all.
        if (row) rows.append(*row);
    }
    return rows;
}

// One row per input game, in input order. Each column holds the sum or the percentage of that
// game's lines, and a game without lines gets an empty list.
QList<QStringList> teamRows(const TeamReportDocumentInput &in, const TeamFigures &f) {
    QList<QStringList> rows;
    for (const Game &g : in.games) {
        const GamePerspective p = gamePerspectiveFor(g, in.team.id, in.data.teams);
        QStringList row{pdfShortDate(g.date), p.opponentName, p.paperScoreLabel()};
        const QList<PlayerGameStats> lines = f.linesByGame.value(g.id);
        for (StatKey key : f.keys)
            row.append(isPercentStat(key) ? pdfPct(lines, key, 0)
                                          : QString::number(statSumOf(lines, key)));
        rows.append(row);
    }
    return rows;
}

QList<QStringList> rankingRows(const TeamFigures &f) {
    QList<qint64> order = f.playerOrder;
    QHash<qint64, qint64> totals;
    for (qint64 id : order) {
        qint64 sum = 0;
        for (const PlayerGameStats *l : f.linesByPlayer.value(id)) sum += l->points();
        totals.insert(id, sum);
    }
    // Athletes are sorted by total points over all their lines, including those where didPlay is
    // false. The stable sort keeps first-appearance order among equal totals.
    std::stable_sort(order.begin(), order.end(),
                     [&](qint64 a, qint64 b) { return totals.value(a) > totals.value(b); });
    QList<QStringList> rows;
    for (qint64 id : order) {
        const QString name = f.names.value(id);
        const QList<PlayerGameStats> played = f.played.value(id);
        // Athletes without a name or without a played line are dropped here, after sorting.
        if (name.isEmpty() || played.isEmpty()) continue;
        QStringList row{name, QString::number(played.size())};
        for (StatKey key : f.keys)
            row.append(isPercentStat(key)
                           ? pdfPct(played, key, 0)
                           : pdfOneDecimal(double(statSumOf(played, key)) / double(played.size())));
        rows.append(row);
    }
    return rows;
}

QString summaryOf(const TeamReportDocumentInput &in, const TeamFigures &f) {
    // The win rate refers to t, the games with a result, so the sentence names that count rather
    // than n.
    const qint64 t = f.record.decided();
    QString first = in.team.name.toUpper() + QStringLiteral(" disputou ") +
                    countedWord(f.n, "jogo", "jogos") + QStringLiteral(", com ") +
                    countedWord(f.record.wins, "vitória", "vitórias") + QStringLiteral(", ") +
                    countedWord(f.record.losses, "derrota", "derrotas");
    // Draws are mentioned only when there is at least one.
    if (f.record.draws >= 1)
        first += QStringLiteral(" e ") + countedWord(f.record.draws, "empate", "empates");
    first += QStringLiteral(", resultando em um aproveitamento de ") + f.record.winRate() +
             QStringLiteral("% sobre os ") + countedWord(t, "jogo", "jogos") +
             QStringLiteral(" com placar.");
    QStringList sentences{first, QStringLiteral("O time marcou em média ") + f.pointsPerGame +
                                     QStringLiteral(" pontos por jogo.")};
    // This explains why some campaign games have no athlete figures. For example, 10 games with 7
    // scouted gives "os outros 3".
    if (f.s < f.n) {
        if (f.s >= 1)
            sentences.append(QStringLiteral("As médias por jogo saem dos ") +
                             countedWord(f.s, "jogo", "jogos") +
                             QStringLiteral(" com scout; os outros ") + QString::number(f.n - f.s) +
                             QStringLiteral(" (W.O. ou scout feito pelo adversário) contam na "
                                            "campanha, mas não têm estatística de atleta."));
        else
            sentences.append(QStringLiteral(
                "Nenhum jogo do período tem scout nosso, então as médias ficam vazias."));
    }
    QStringList leaders;
    // Each leader clause is optional, and the whole leaders sentence is left out when no athlete
    // qualifies.
    if (const auto b = findBest(f, {StatKey::pts}))
        leaders.append(b->name + QStringLiteral(" foi o maior pontuador (") + b->value +
                       QStringLiteral(" pts/jogo)"));
    if (const auto b = findBest(f, {StatKey::ast}))
        leaders.append(b->name + QStringLiteral(" liderou em assistências (") + b->value +
                       QStringLiteral("/jogo)"));
    if (const auto b = findBest(f, {StatKey::oreb, StatKey::dreb}))
        leaders.append(b->name + QStringLiteral(" liderou em rebotes (") + b->value +
                       QStringLiteral("/jogo)"));
    if (!leaders.isEmpty()) sentences.append(leaders.join(QStringLiteral(", ")) + u'.');
    return sentences.join(u' ');
}

} // namespace

QString teamReportFileName(const Team &team) {
    return QStringLiteral("relatorio_") + pdfFileName(team.name) + QStringLiteral(".pdf");
}

QString teamReportSummary(const TeamReportDocumentInput &input) {
    // Computes the figures afresh, so the summary needs only the input.
    return summaryOf(input, figuresOf(input));
}

QByteArray buildTeamReportDocument(const TeamReportDocumentInput &in, const PdfFontSet &fonts) {
    const TeamFigures f = figuresOf(in);
    const QString teamName = in.team.name.toUpper();
    PdfDocument doc(fonts, QStringLiteral("Relatório do Time — ") + teamName);
    // The cover page is drawn only when an image is given.
    if (in.cover) doc.coverPage(*in.cover, teamName, QStringLiteral("Relatório do Time"), false);

    doc.startPage(PdfDocument::kReportMargin);
    doc.pageHeader(QStringLiteral("Relatório do Time"), teamName,
                   QStringLiteral("Gerado em ") + in.today);
    doc.gap(14);
    doc.body(summaryOf(in, f));
    doc.sectionTitle(QStringLiteral("Médias por jogo"));
    doc.metricsTable(f.keys, f.averages);
    doc.sectionTitle(QStringLiteral("Destaques individuais"));
    doc.table(PdfTable::withHeader(
        {QStringLiteral("Métrica"), QStringLiteral("Destaque"), QStringLiteral("Média")},
        highlightRows(f)));
    doc.sectionTitle(QStringLiteral("Últimos jogos"));
    PdfTable last = PdfTable::withHeader({QStringLiteral("Data"), QStringLiteral("Adversário"),
                                          QStringLiteral("Placar"), QStringLiteral("Resultado")});
    // mid(0, 8) takes at most the first eight games and also accepts fewer.
    for (const Game &g : in.games.mid(0, 8)) {
        const GamePerspective p = gamePerspectiveFor(g, in.team.id, in.data.teams);
        last.rows.append(
            {pdfDate(g.date), p.opponentName, p.paperScoreLabel(), p.paperResultLabel()});
    }
    doc.table(last);
    // The note counts the games past the eighth: 11 games gives "+ 3".
    if (f.n > 8) {
        doc.gap(4);
        doc.paragraph(QStringLiteral("+ ") + QString::number(f.n - 8) +
                          QStringLiteral(" jogos na tabela completa"),
                      fonts.regular(8), QColor(0x9E, 0x9E, 0x9E), 0, 0);
    }

    doc.startPage(PdfDocument::kReportMargin, [&](PdfDocument &d) {
        d.subPageHeader(teamName + QStringLiteral(" — Todos os jogos"), in.today);
    });
    doc.gap(6);
    PdfTable all = PdfTable::withHeader(
        {QStringLiteral("Data"), QStringLiteral("Adversário"), QStringLiteral("Placar")});
    for (StatKey key : f.keys) all.header.append(pdfStatCode(key));
    all.rows = teamRows(in, f);
    // The footer averages use s, the scouted games, as their divisor, matching the averages table.
    all.footer = avgFooterCells(f.keys, in.teamStats, f.s);
    all.keyColumns = 3;
    doc.table(all);

    // The ranking page is built only when at least one line exists.
    if (!f.playerOrder.isEmpty()) {
        doc.startPage(PdfDocument::kReportMargin, [&](PdfDocument &d) {
            d.subPageHeader(teamName + QStringLiteral(" — Ranking do elenco"), in.today);
        });
        doc.gap(6);
        doc.body(QStringLiteral("Média por jogo de cada atleta do elenco nas métricas "
                                "selecionadas, ordenados por pontuação total."));
        doc.gap(6);
        PdfTable ranking =
            PdfTable::withHeader({QStringLiteral("Jogador"), QStringLiteral("Jogos")});
        for (StatKey key : f.keys) ranking.header.append(pdfStatCode(key));
        ranking.rows = rankingRows(f);
        ranking.flex = {2};
        ranking.leftAlignedColumn = 0;
        ranking.keyColumns = 1;
        doc.table(ranking);
    }
    return doc.finish();
}

} // namespace tessaly
