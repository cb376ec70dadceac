/*
 * Turns a StandingsData snapshot into a PDF standings report, and supplies the texts it and its
 * callers share: the title, the file name slug, the period line, success rates, a prose summary
 * and the column legend. buildStandingsDocument writes in a fixed order: the optional cover, the
 * banner page with its header, the summary, the main table with its notes, then one table per
 * leader category. The engine has already ranked the rows and leader lists, so each position shown
 * is its index plus one.
 */
#include "presentation/standings/logic/standings_document.h"

#include "domain/text.h"
#include "presentation/standings/logic/standings_view_logic.h"

#include <QRegularExpression>

#include <cmath>

namespace tessaly {
namespace {

const QColor kBannerDark(0x14, 0x1A, 0x24);

// Per-game average to one decimal. With zero games it shows 0 instead of dividing by zero.
// Example: 47 points in 3 games gives 15.67 before standingsOneDecimal formats it.
QString average(qint64 value, qint64 games) {
    return standingsOneDecimal(games == 0 ? 0.0 : double(value) / double(games));
}

// Footnote style shared by every note under the table: regular 7.5 pt in grey, so the legend, the
// points rule and the skipped or duplicate notices all look alike.
void note(PdfDocument &doc, const QString &text) {
    doc.paragraph(text, doc.fonts().regular(7.5), QColor(0x75, 0x75, 0x75), 2, 4);
}

} // namespace

QString standingsDocumentTitle(const StandingsData &data) {
    return data.competition.label.isEmpty() ? QStringLiteral("Sem campeonato")
                                            : data.competition.label;
}

// The regexes are static, so they compile once. standingsKey first folds the name to lower case,
// drops accents and collapses separators. Then each run of anything outside a-z and 0-9 becomes
// one underscore, and underscores at either end are removed. Example: "Copa Verão 2024" folds to
// "copa verao 2024" and becomes "copa_verao_2024". A name made only of punctuation ends up empty
// and takes the fallback.
QString standingsFileSlug(const QString &name) {
    static const QRegularExpression nonWord(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression edges(QStringLiteral("^_+|_+$"));
    QString slug = standingsKey(name);
    slug.replace(nonWord, QStringLiteral("_"));
    slug.remove(edges);
    return slug.isEmpty() ? QStringLiteral("sem_campeonato") : slug;
}

// Example: the label "Copa Verão 2024" gives "classificacao_copa_verao_2024.pdf", and no label
// gives "classificacao_sem_campeonato.pdf".
QString standingsDocumentFileName(const StandingsData &data) {
    return QStringLiteral("classificacao_") + standingsFileSlug(standingsDocumentTitle(data)) +
           QStringLiteral(".pdf");
}

QString standingsPeriodText(const std::optional<DateTime> &from,
                            const std::optional<DateTime> &to) {
    // With only one bound, the open side reads "início" or "hoje". The leading separator lets the
    // result be appended straight after the generation date.
    if (!from && !to) return {};
    return QStringLiteral("  |  Período: ") + (from ? pdfDate(*from) : QStringLiteral("início")) +
           QStringLiteral(" a ") + (to ? pdfDate(*to) : QStringLiteral("hoje"));
}

QString standingsSuccessRate(const StandingsRow &row) {
    // Zero games would divide by zero, so the rate reads 0%.
    if (row.played == 0) return QStringLiteral("0%");
    // A win is worth 2, the most a game gives, so the rate is points over twice the games played.
    // floor(x + 0.5) rounds half up. Example: 4 points in 3 games gives 4 / 6 × 100 = 66.7, shown
    // as "67%".
    const double rate = double(row.points) / (2.0 * double(row.played)) * 100.0;
    return QString::number(qint64(std::floor(rate + 0.5))) + QStringLiteral("%");
}

// Joins up to three sentences with spaces. The team and game counts always appear. The first row
// appears as leader when there are rows, and the first points leader appears as top scorer when
// that list is not empty. wordForCount picks the singular or plural for each number.
QString standingsDocumentSummary(const StandingsData &data) {
    QStringList sentences;
    const qint64 teams = data.rows.size();
    sentences << standingsDocumentTitle(data) + QStringLiteral(": ") + QString::number(teams) +
                     QStringLiteral(" ") + wordForCount(teams, "time", "times") +
                     QStringLiteral(" e ") + QString::number(data.countedGames) +
                     QStringLiteral(" ") +
                     wordForCount(data.countedGames, "jogo contabilizado", "jogos contabilizados") +
                     QStringLiteral(".");
    if (!data.rows.isEmpty()) {
        const StandingsRow &r = data.rows.first();
        sentences << r.name + QStringLiteral(" lidera com ") + QString::number(r.points) +
                         QStringLiteral(" ") + wordForCount(r.points, "ponto", "pontos") +
                         QStringLiteral(" em ") + QString::number(r.played) + QStringLiteral(" ") +
                         wordForCount(r.played, "jogo", "jogos") + QStringLiteral(" (") +
                         QString::number(r.wins) + QStringLiteral("V-") +
                         QString::number(r.losses) + QStringLiteral("D, ") +
                         standingsSuccessRate(r) + QStringLiteral(" de aproveitamento).");
    }
    const QList<StandingsLeader> &scorers = data.leadersOf(LeaderStat::pts);
    if (!scorers.isEmpty()) {
        const StandingsLeader &l = scorers.first();
        sentences << l.name + QStringLiteral(" (") + l.teamName +
                         QStringLiteral(") é o cestinha, com ") + QString::number(l.value) +
                         QStringLiteral(" ") + wordForCount(l.value, "ponto", "pontos") +
                         QStringLiteral(" em ") + QString::number(l.games) + QStringLiteral(" ") +
                         wordForCount(l.games, "jogo", "jogos") + QStringLiteral(" (") +
                         average(l.value, l.games) + QStringLiteral(" por jogo).");
    }
    return sentences.join(u' ');
}

QString standingsDocumentLegend(const StandingsData &data) {
    // The draws and walkover entries appear only when the table has those columns. This must use
    // the same hasDraws and hasWalkovers tests as the table build.
    QString text = QStringLiteral("J jogos · V vitórias · D derrotas (inclui W.O.)");
    if (data.hasDraws()) text += QStringLiteral(" · E empates");
    if (data.hasWalkovers()) text += QStringLiteral(" · W.O. vitórias/derrotas por W.O.");
    text += QStringLiteral(" · PP pontos pró · PC pontos contra · SP saldo · Pts pontos na tabela "
                           "· % aproveitamento.");
    return text;
}

QByteArray buildStandingsDocument(const StandingsDocumentInput &in, const PdfFontSet &fonts) {
    const StandingsData &data = in.data;
    const QString title = standingsDocumentTitle(data);
    PdfDocument doc(fonts, title);
    if (in.cover)
        doc.coverPage(*in.cover, title + QStringLiteral(" · tabela e líderes"),
                      QStringLiteral("Classificação"), false);
    // The first page of the flow opens with the banner; the later ones with the running
    // header.
    doc.startBannerPage(PdfDocument::kReportMargin, [title, &in](PdfDocument &d) {
        d.subPageHeader(title + QStringLiteral(" — Classificação"), in.generatedOn);
    });
    doc.pageHeader(QStringLiteral("Classificação"), title,
                   QStringLiteral("Gerado em ") + in.generatedOn +
                       standingsPeriodText(in.from, in.to));
    doc.gap(14);
    // With no ranked rows the report ends here, after the header, with one sentence and no tables
    // or notes.
    if (data.rows.isEmpty()) {
        doc.body(QStringLiteral("Nenhum jogo finalizado neste campeonato ainda."));
        return doc.finish();
    }
    doc.body(standingsDocumentSummary(data));
    doc.sectionTitle(QStringLiteral("Tabela"));

    // The table has 10 columns, plus one for draws and one for walkovers when any row has them.
    // Headers and each row's cells are appended in the same order. An optional column added to one
    // must be added to the other at the same place.
    const bool draws = data.hasDraws(), walkovers = data.hasWalkovers();
    PdfTable table;
    table.header = {QStringLiteral("#"), QStringLiteral("Time"), QStringLiteral("J"),
                    QStringLiteral("V"), QStringLiteral("D")};
    table.flex = {0.7, 4.5, 1, 1, 1};
    if (draws) table.header << QStringLiteral("E");
    if (walkovers) table.header << QStringLiteral("W.O.");
    table.header << QStringLiteral("PP") << QStringLiteral("PC") << QStringLiteral("SP")
                 << QStringLiteral("Pts") << QStringLiteral("%");
    while (table.flex.size() < table.header.size()) table.flex.append(1);
    table.leftAlignedColumnsUntil = 2;
    table.keyColumns = 2;
    // Rows arrive ranked, so the position is the index plus one. Rows of the user's own teams are
    // marked for highlighting.
    for (qsizetype i = 0; i < data.rows.size(); ++i) {
        const StandingsRow &r = data.rows[i];
        QStringList cells{QString::number(i + 1), r.name, QString::number(r.played),
                          QString::number(r.wins), QString::number(r.losses)};
        if (draws) cells << QString::number(r.draws);
        // One cell holds both walkover counts, e.g. "1/0" for one walkover win and none lost.
        if (walkovers)
            cells << QString::number(r.woWins) + QStringLiteral("/") + QString::number(r.woLosses);
        cells << QString::number(r.pointsFor) << QString::number(r.pointsAgainst)
              << standingsSigned(r.difference()) << QString::number(r.points)
              << standingsSuccessRate(r);
        table.rows.append(cells);
        if (r.isOwn) table.highlightedRows.insert(int(i));
    }
    doc.table(table);
    doc.gap(6);
    note(doc, standingsDocumentLegend(data));
    note(doc, QStringLiteral("Vitória vale 2 pontos, derrota disputada 1 e derrota por W.O. nenhum "
                             "(regra FIBA)."));
    if (data.skippedGames > 0) note(doc, standingsSkippedNote(data.skippedGames));
    if (data.duplicateGames > 0) note(doc, standingsDuplicateNote(data.duplicateGames));

    // leaderStatsOnShow decides which categories get a section. With none, the report ends after
    // the table notes and no Líderes heading is written.
    const QList<LeaderStat> stats = leaderStatsOnShow(data);
    if (stats.isEmpty()) return doc.finish();
    doc.sectionTitle(QStringLiteral("Líderes"));
    doc.body(QStringLiteral("Somente atletas escoutados no campeonato. Jogos de W.O. não geram "
                            "estatística e ficam de fora."));
    for (LeaderStat stat : stats) {
        doc.heading(leaderStatTitle(stat) + QStringLiteral(" (") + leaderStatCode(stat) +
                        QStringLiteral(")"),
                    fonts.bold(10), kBannerDark, 8, 4);
        PdfTable leaders;
        leaders.header = {QStringLiteral("#"),     QStringLiteral("Atleta"),
                          QStringLiteral("Time"),  QStringLiteral("Jogos"),
                          QStringLiteral("Total"), QStringLiteral("Média")};
        leaders.flex = {0.7, 3.0, 2.6, 1, 1, 1};
        leaders.leftAlignedColumnsUntil = 3;
        leaders.keyColumns = 3;
        const QList<StandingsLeader> &list = data.leadersOf(stat);
        // Leader lists arrive sorted. The average uses the same zero-games guard as the summary.
        for (qsizetype i = 0; i < list.size(); ++i) {
            const StandingsLeader &l = list[i];
            leaders.rows.append({QString::number(i + 1), l.name, l.teamName,
                                 QString::number(l.games), QString::number(l.value),
                                 average(l.value, l.games)});
        }
        doc.table(leaders);
    }
    return doc.finish();
}

} // namespace tessaly
