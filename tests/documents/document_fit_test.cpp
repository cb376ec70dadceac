/*
 * Builds each printed document from one long made-up season whose club names share their first
 * words, then reads the PDFs back as drawn text and as per-word boxes. Each document case lists
 * the names that must appear whole and the rows whose figures must follow their key. The checks
 * also forbid ellipses and ligature glyphs, and require every word of a content page to lie within
 * the report margin. Further tests build tables directly, checking column groups that repeat the
 * key, a row taller than a page, pages left with one or two rows of a longer table, and the
 * scoresheet across period counts.
 */
#include "core/help/stats_glossary.h"
#include "domain/text.h"
#include "pdf_reader.h"
#include "presentation/reports/logic/player_report_document.h"
#include "presentation/reports/logic/report_pdf_cells.h"
#include "presentation/reports/logic/report_stats.h"
#include "presentation/reports/logic/team_report_document.h"
#include "presentation/scout/logic/sumula_document.h"
#include "presentation/standings/logic/standings_document.h"
#include "presentation/standings/logic/standings_engine.h"
#include "presentation/standings/logic/standings_view_logic.h"
#include "presentation/training/logic/training_document.h"
#include "reports/report_season.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace tessaly;
using tessaly::test::drawnText;
using tessaly::test::pdfTool;
using tessaly::test::PdfWordBox;
using tessaly::test::pdfWordBoxes;
using tessaly::test::Season;

namespace {

// Clubs whose long names share their first words, as in a state league: a name cut short
// would print two of them alike.
const QString kOwn = QStringLiteral("Associação Desportiva Rio Claro Azul");
// Game i meets kOpponents[i % 4], so over ten games the first two names are met three times each
// and the last two twice each.
const QStringList kOpponents = {QStringLiteral("Associação Atlética Teresina Norte"),
                                QStringLiteral("Associação Atlética Teresina Sul"),
                                QStringLiteral("Associação Desportiva Rio Claro Verde"),
                                QStringLiteral("Associação Atlética Teresina Norte e Leste")};
constexpr qint64 kOwnId = 1;
// Also the divisor passed to avgFooterCells for the average row.
constexpr int kGames = 10;

// Copies allStatKeys into a list, so that every document is asked for every metric.
QList<StatKey> everyMetric() {
    const auto &all = allStatKeys();
    return QList<StatKey>(all.begin(), all.end());
}

// A line with every counter set, different in every game and for every athlete.
PlayerGameStats fullLine(qint64 game, qint64 player, int seed) {
    // Each counter is the seed modulo a small number, so it stays in a narrow range; e.g. seed 7
    // gives bandMade 1, bandMiss 2, fg3Made 3 and fg3Miss 3.
    PlayerGameStats s = Season::line(game, player, 2 + seed % 5, 1 + seed % 4, seed % 6);
    s.bandMade = seed % 3;
    s.bandMiss = 1 + seed % 2;
    s.fg3Made = seed % 4;
    s.fg3Miss = 2 + seed % 3;
    s.ftMade = 1 + seed % 5;
    s.ftMiss = seed % 2;
    s.oreb = seed % 3;
    s.dreb = 2 + seed % 6;
    s.fouls = seed % 5;
    s.foulsDrawn = 1 + seed % 3;
    s.steal = seed % 4;
    s.recoveredBall = 1 + seed % 2;
    s.isoAtt = seed % 7;
    s.intercept = seed % 3;
    s.turnoverLost = 1 + seed % 4;
    s.badPass = seed % 2;
    s.violation = seed % 3;
    s.forcedDecision = 1 + seed % 2;
    s.badRead = seed % 4;
    s.defHelp = 2 + seed % 3;
    s.blkOrBadRebound = seed % 2;
    s.cutAllowed = 1 + seed % 3;
    return s;
}

struct LongSeason {
    Team team{kOwnId, kOwn, std::nullopt};
    QList<Team> teams;
    QList<Player> players;
    QList<Game> games; // newest first, as the report screen hands them over
    QList<PlayerGameStats> stats;
};

LongSeason longSeason() {
    LongSeason s;
    s.teams = {s.team};
    s.players = {{11, kOwnId, QStringLiteral("maria eduarda dos santos oliveira"), 7, std::nullopt},
                 {12, kOwnId, QStringLiteral("ana clara"), 4, std::nullopt},
                 {13, kOwnId, QStringLiteral("joão pedro"), 10, std::nullopt}};
    // Counts i down so that the newest game comes first: game 209 is dated 27 days after 1 Feb
    // 2025, which is 28 Feb, and it is appended before the others.
    for (int i = kGames - 1; i >= 0; --i) {
        const qint64 id = 200 + i;
        s.games.append(Season::game(id, kOwnId, kOpponents[i % kOpponents.size()],
                                    QDate(2025, 2, 1).addDays(3 * i), 50 + i, 45 + 2 * i));
        // A seed of i * 7 + player id makes every line differ: game 200 uses seeds 11, 12 and 13,
        // and game 201 uses 18, 19 and 20.
        for (const Player &p : s.players) s.stats.append(fullLine(id, p.id, i * 7 + int(p.id)));
    }
    return s;
}

// True when the figures follow the row's key, in order, across the column groups that each
// repeat the key.
bool rowHolds(const QString &text, const QString &key, QStringList figures) {
    // A figure such as "71,0 kg" is read word by word.
    figures = figures.join(u' ').split(u' ', Qt::SkipEmptyParts);
    // Matched figures are removed from the front, and the search resumes after each match of the
    // key. Figures that spill into another column group are therefore looked for after the key's
    // next repetition. E.g. in "Ana 1 2 x Ana 3" with figures 1 2 3, the first match takes 1 and
    // 2, stops at x, and the second match takes 3.
    qsizetype from = 0;
    while (!figures.isEmpty()) {
        const qsizetype at = text.indexOf(key + u' ', from);
        // If the key does not occur again while figures remain, the row is not whole.
        if (at < 0) return false;
        from = at + key.size() + 1;
        // Looks at up to 600 characters after the key; the first word that differs ends this group
        // and sends the search on to the next occurrence.
        const QStringList after = text.mid(from, 600).split(u' ');
        for (qsizetype i = 0; i < after.size() && !figures.isEmpty(); ++i) {
            if (after[i] != figures.first()) break;
            figures.removeFirst();
        }
    }
    // Also true when figures starts out empty, without the key ever being searched for.
    return true;
}

QString figure(const QList<PlayerGameStats> &lines, StatKey key) {
    // The cell expected for one game: percent keys go through pdfPct with 0 as its third argument,
    // and other keys are the plain sum over the lines.
    return isPercentStat(key) ? pdfPct(lines, key, 0) : QString::number(statSumOf(lines, key));
}

QString average(const QList<PlayerGameStats> &lines, StatKey key, qsizetype n) {
    // Non-percent keys divide the sum by n and print it with pdfOneDecimal, so a sum of 25 over 10
    // games becomes 2.5 before formatting; percent keys ignore n.
    return isPercentStat(key) ? pdfPct(lines, key, 0)
                              : pdfOneDecimal(double(statSumOf(lines, key)) / double(n));
}

QList<PlayerGameStats> linesOf(const QList<PlayerGameStats> &stats,
                               const std::function<bool(const PlayerGameStats &)> &keep) {
    QList<PlayerGameStats> out;
    for (const PlayerGameStats &s : stats)
        if (keep(s)) out.append(s);
    return out;
}

// A document as one case: its bytes, the first page that is not a cover, and the rows and
// names a reader must find whole.
struct Row {
    // Text that must be found in the drawn text, followed by a space.
    QString key;
    QStringList figures;
};
struct DocumentCase {
    const char *name;
    QByteArray bytes;
    // Pages before this one are skipped by the margin check; the documents with a cover use 2.
    int firstMarginPage = 1;
    QStringList names;
    QList<Row> rows;
};

// Both reports print a row per game (date, opponent and score, then the game's figures of
// `stats`) and a row of averages under them.
void appendGameRows(DocumentCase &c, const LongSeason &s, const QList<PlayerGameStats> &stats,
                    const QList<StatKey> &keys) {
    // Each key is the short date, the opponent and the paper score, joined by single spaces as
    // they appear in the extracted text.
    for (const Game &g : s.games) {
        const GamePerspective view = gamePerspectiveFor(g, kOwnId, s.teams);
        c.names.append(view.opponentName);
        Row row{pdfShortDate(g.date) + u' ' + view.opponentName + u' ' + view.paperScoreLabel(),
                {}};
        // Only the lines of this game, out of whatever set was passed: all athletes' lines for the
        // team report, player 11's for the player report.
        const auto lines = linesOf(stats, [&](const auto &l) { return l.gameId == g.id; });
        for (StatKey key : keys) row.figures.append(figure(lines, key));
        c.rows.append(row);
    }
    // The result of avgFooterCells is dereferenced, then its first three cells are dropped, so
    // that only figures follow the key Média.
    c.rows.append({QStringLiteral("Média"), avgFooterCells(keys, stats, kGames)->mid(3)});
}

DocumentCase teamReport(const LongSeason &s, const PdfFontSet &fonts) {
    TeamReportDocumentInput in;
    in.team = s.team;
    in.data.teams = s.teams;
    in.data.players = s.players;
    in.games = s.games;
    in.teamStats = s.stats;
    in.metrics = everyMetric();
    in.today = QStringLiteral("21/03/2025");
    in.cover = loadPdfCover(QStringLiteral("cover-pdf-team-dark.jpg"));
    // Margins are checked from page 2 on, and the club's name is expected in upper case.
    DocumentCase c{"team report", buildTeamReportDocument(in, fonts), 2, {kOwn.toUpper()}, {}};
    const QList<StatKey> keys = orderedStatKeys(in.metrics);
    appendGameRows(c, s, s.stats, keys);
    // Each athlete's row is keyed by the capitalised nickname and jersey in the form name (#7). It
    // is followed by the athlete's game count and then one average per metric.
    for (const Player &p : s.players) {
        const QString name = capitalizeWords(p.nickname) + QStringLiteral(" (#") +
                             QString::number(*p.jerseyNumber) + u')';
        const auto lines = linesOf(s.stats, [&](const auto &l) { return l.playerId == p.id; });
        Row row{name, {QString::number(lines.size())}};
        // Divides by the number of lines this athlete has, which is 10 here because every athlete
        // has a line in every game.
        for (StatKey key : keys) row.figures.append(average(lines, key, lines.size()));
        c.rows.append(row);
    }
    return c;
}

DocumentCase playerReport(const LongSeason &s, const PdfFontSet &fonts) {
    PlayerReportDocumentInput in;
    in.teamGameCount = s.games.size();
    in.teamStats = s.stats;
    in.metrics = everyMetric();
    in.playerGames = s.games;
    for (const Game &g : s.games) in.gamesById.insert(g.id, g);
    in.playerName = QStringLiteral("Maria Eduarda Dos Santos Oliveira");
    in.jersey = 7;
    // Only player 11's lines, so the game rows carry that athlete's figures alone.
    in.playerStats = linesOf(s.stats, [](const auto &l) { return l.playerId == 11; });
    in.teamId = kOwnId;
    in.teamName = kOwn.toUpper();
    in.teams = s.teams;
    in.today = QStringLiteral("21/03/2025");
    in.cover = loadPdfCover(QStringLiteral("cover-pdf-player-dark.jpg"));
    DocumentCase c{"player report", buildPlayerReportDocument(in, fonts), 2, {kOwn.toUpper()}, {}};
    const QList<StatKey> keys = orderedStatKeys(in.metrics);
    appendGameRows(c, s, in.playerStats, keys);
    return c;
}

DocumentCase standings(const LongSeason &s, const PdfFontSet &fonts) {
    // The own club meets each rival twice.
    QList<Game> games;
    // Ids run from 500, and two rounds of four rivals give games 500 to 507, one day apart from 1
    // March. In round 1 against the fourth rival the scores are 70 − 12 = 58 and 55 + 3 = 58, an
    // equal pair, which the conditional draws column below accounts for.
    qint64 id = 500;
    for (int round = 0; round < 2; ++round)
        for (qsizetype b = 0; b < kOpponents.size(); ++b, ++id)
            games.append(Season::game(id, kOwnId, kOpponents[b],
                                      QDate(2025, 3, 1).addDays(int(id - 500)),
                                      60 + round * 10 - int(b) * 4, 55 + int(b)));
    const QList<Team> teams = s.teams;
    // Only the own club is in teams; rivals are known to these games by name.
    const StandingsData data =
        buildStandings(games, s.players, s.stats, teams, standingsKey(QStringLiteral("Liga")),
                       std::nullopt, std::nullopt);
    StandingsDocumentInput in{data, std::nullopt, std::nullopt, QStringLiteral("21/03/2025"),
                              loadPdfCover(QStringLiteral("cover-pdf-team-dark.jpg"))};
    DocumentCase c{"standings", buildStandingsDocument(in, fonts), 2, {}, {}};
    for (qsizetype i = 0; i < data.rows.size(); ++i) {
        const StandingsRow &r = data.rows[i];
        c.names.append(r.name);
        // The key is the position counted from 1, then the club name. The figures follow the
        // table's columns, with draws only when the data has any.
        Row row{QString::number(i + 1) + u' ' + r.name,
                {QString::number(r.played), QString::number(r.wins), QString::number(r.losses)}};
        if (data.hasDraws()) row.figures << QString::number(r.draws);
        row.figures << QString::number(r.pointsFor) << QString::number(r.pointsAgainst)
                    << standingsSigned(r.pointsFor - r.pointsAgainst) << QString::number(r.points)
                    << standingsSuccessRate(r);
        c.rows.append(row);
    }
    return c;
}

DocumentCase sumula(const LongSeason &s, const PdfFontSet &fonts, int periods = 4) {
    SumulaExportData d;
    // Takes the newest game and overrides its opponent, competition and location with long texts
    // that must wrap without being cut.
    d.game = s.games.first();
    d.game.opponent = kOpponents[0];
    d.game.competition = QStringLiteral("Campeonato Estadual de Basquetebol Sub 17 Masculino");
    d.game.location = QStringLiteral("Ginásio Poliesportivo Municipal Professor Aurélio Teixeira");
    d.team = s.team;
    d.players = s.players;
    // Eight opponent athletes numbered 20 to 27, with long names that end in their index.
    for (qint64 i = 0; i < 8; ++i)
        d.opponentPlayers.append(
            {300 + i, d.game.id, 20 + i,
             QStringLiteral("Francisco de Assis Nascimento Filho ") + QString::number(i)});
    qint64 event = 1;
    // Each period adds one fg2Made event per own athlete and one fg3Made event for opponent 300 +
    // period % 8, so period 8 goes to athlete 300.
    for (qint64 period = 1; period <= periods; ++period) {
        for (const Player &p : s.players)
            d.events.append({event++, d.game.id, p.id, EventType::fg2Made, period, d.game.date});
        d.opponentEvents.append(
            {event++, d.game.id, 300 + period % 8, EventType::fg3Made, period, d.game.date});
    }
    d.opponentStatsEnabled = true;
    // Capped at 4 even when events reach later periods.
    d.currentPeriod = std::min(periods, 4);
    const SumulaFigures f = sumulaFiguresOf(d);
    // The names expected whole are both clubs in upper case, the competition, the location, and
    // one timeout heading per club.
    DocumentCase c{"scoresheet",
                   buildSumulaDocument(d, fonts),
                   1,
                   {kOwn.toUpper(), kOpponents[0].toUpper(), *d.game.competition, *d.game.location,
                    QStringLiteral("Tempos técnicos (") + kOwn + u')',
                    QStringLiteral("Tempos técnicos (") + kOpponents[0] + u')'},
                   {}};
    // The two score rows are keyed by the club names as given, followed by points per period and
    // then the total.
    Row ours{kOwn, {}}, theirs{kOpponents[0], {}};
    for (int p = 0; p < f.periods; ++p) {
        ours.figures.append(QString::number(f.ourPeriodPoints[p]));
        theirs.figures.append(QString::number(f.opponentPeriodPoints[p]));
    }
    ours.figures.append(QString::number(f.ourTotal));
    theirs.figures.append(QString::number(f.opponentTotal));
    c.rows << ours << theirs;
    // Roster rows of both sides are keyed by number and name, followed by points per period, then
    // points and fouls.
    for (const SumulaRosterRow &r : f.ourRows + f.opponentRows) {
        Row row{r.number + u' ' + r.name, {}};
        for (qint64 v : r.periodPoints) row.figures.append(QString::number(v));
        row.figures << QString::number(r.points) << QString::number(r.fouls);
        c.rows.append(row);
    }
    return c;
}

DocumentCase training(const LongSeason &s, const PdfFontSet &fonts) {
    // The optional is dereferenced, so the exercise fis_peso must exist.
    const TrainingExercise exercise = *trainingExercise(QStringLiteral("fis_peso"));
    TrainingDocumentInput in{exercise,     {},     std::nullopt,      {},
                             std::nullopt, s.team, QDate(2025, 3, 21)};
    for (qsizetype i = 0; i < s.players.size(); ++i) {
        // Two dated points per athlete, e.g. 70.0 rising to 71.5 for the first; the summary is
        // dereferenced as well.
        const QList<EvolutionPoint> points{
            {QDate(2025, 3, 1), 70.0 + double(i), std::nullopt, 1 + i, std::nullopt},
            {QDate(2025, 3, 8), 71.5 + double(i), std::nullopt, 10 + i, std::nullopt}};
        in.series.append({s.players[i], std::nullopt, points,
                          *summarizeTrainingEvolution(points, exercise.direction)});
    }
    DocumentCase c{"training", buildTrainingDocument(in, fonts), 1, {kOwn.toUpper()}, {}};
    // The expected rows come from trainingDocumentTable(in), with each row's first cell as its
    // key.
    const TrainingDocumentTable table = trainingDocumentTable(in);
    for (const QStringList &r : table.rows) c.rows.append({r.first(), r.mid(1)});
    c.names.append(trainingDocumentSummary(in));
    return c;
}

} // namespace

TEST(DocumentFit, EveryDocumentPrintsEveryNameAndFigureWholeInsideItsMargins) {
    const PdfFontSet fonts = loadPdfFontSet();
    ASSERT_TRUE(fonts.embedded);
    const LongSeason s = longSeason();
    const QList<DocumentCase> cases{teamReport(s, fonts), playerReport(s, fonts),
                                    standings(s, fonts), sumula(s, fonts), training(s, fonts)};
    // A word may reach half a point past the report margin before it counts as outside.
    constexpr double margin = PdfDocument::kReportMargin - 0.5;
    for (const DocumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        tessaly::test::keepPdf(c.bytes, QString::fromUtf8(c.name));
        const QString text = drawnText(c.bytes);
        // Nothing cut short, and no ligature glyph in place of two letters.
        EXPECT_FALSE(text.contains(QChar(0x2026)));
        EXPECT_FALSE(text.contains(QStringLiteral("...")));
        // U+FB00 to U+FB06 are the Latin ligatures such as ff and fi; any of them means two
        // letters were drawn as one glyph.
        for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
            EXPECT_FALSE(text.contains(QChar(ligature)));
        for (const QString &name : c.names) EXPECT_TRUE(text.contains(name)) << name.toStdString();
        for (const Row &row : c.rows)
            EXPECT_TRUE(rowHolds(text, row.key, row.figures))
                << row.key.toStdString() << ": " << row.figures.join(u' ').toStdString();
        // Every word of a content page inside its 2 cm margins.
        int outside = 0;
        // Only the first three words outside are reported one by one, while the count still
        // includes every one.
        for (const PdfWordBox &b : pdfWordBoxes(c.bytes)) {
            if (b.page < c.firstMarginPage) continue;
            const bool inside = b.xMin >= margin && b.yMin >= margin &&
                                b.xMax <= PdfDocument::kPageWidth - margin &&
                                b.yMax <= PdfDocument::kPageHeight - margin;
            if (!inside && ++outside <= 3)
                ADD_FAILURE() << "page " << b.page << " '" << b.word.toStdString() << "' at "
                              << b.xMin << "," << b.yMin << "-" << b.xMax << "," << b.yMax;
        }
        EXPECT_EQ(outside, 0);
    }
    // A plain search finds the word with "fi" in it.
    const QString standingsText = pdfTool(cases[2].bytes, QStringLiteral("pdftotext"), {});
    EXPECT_TRUE(standingsText.contains(QStringLiteral("Classificação")));
}

TEST(DocumentFit, WideTablesSplitIntoGroupsThatRepeatTheNamingColumns) {
    const PdfFontSet fonts = loadPdfFontSet();
    const LongSeason s = longSeason();
    const DocumentCase team = teamReport(s, fonts);
    const QStringList pages =
        pdfTool(team.bytes, QStringLiteral("pdftotext"), {QStringLiteral("-raw")})
            .split(u'\f', Qt::SkipEmptyParts);
    const QString all = pages.join(u' ').simplified();
    // Each game's date, opponent and score open a row in every group of columns.
    const Row &first = team.rows.first();
    // Two or more occurrences of the first game's key show that its row is repeated in at least a
    // second column group.
    EXPECT_GE(all.count(first.key + u' '), 2);
    // Every metric heads a column somewhere, and the "Últimos jogos" table never ends a page
    // with its heading alone or starts one with a lone tail.
    for (StatKey key : everyMetric())
        EXPECT_TRUE(all.contains(u' ' + pdfStatCode(key) + u' ')) << pdfStatCode(key).toStdString();
    for (const QString &page : pages) {
        const QString flat = page.simplified();
        // A page with the games heading must also hold at least three dated rows whose opponent
        // begins ASSOC, which covers all four upper-cased opponent names.
        if (!flat.contains(QStringLiteral("Data Adversário Placar Resultado"))) continue;
        const qsizetype rows =
            flat.count(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/2025 ASSOC")));
        EXPECT_GE(rows, 3) << flat.left(200).toStdString();
    }
}

namespace {

// The numbers of the words "<stem><n>" in the order they were drawn.
QList<int> numberedWords(const QString &text, const QString &stem) {
    // Word boundaries keep the stem from matching inside a longer word; e.g. "palavra3 xpalavra5
    // palavra12" gives 3 and 12.
    const QRegularExpression word(QStringLiteral("\\b") + stem + QStringLiteral("(\\d+)\\b"));
    QList<int> numbers;
    for (auto it = word.globalMatch(text); it.hasNext();)
        numbers.append(it.next().captured(1).toInt());
    return numbers;
}

// Counts words outside the margin on every page, cover pages included.
int outsideMargins(const QByteArray &bytes) {
    constexpr double margin = PdfDocument::kReportMargin - 0.5;
    int outside = 0;
    for (const PdfWordBox &b : pdfWordBoxes(bytes))
        if (b.xMin < margin || b.yMin < margin || b.xMax > PdfDocument::kPageWidth - margin ||
            b.yMax > PdfDocument::kPageHeight - margin)
            ++outside;
    return outside;
}

} // namespace

TEST(DocumentFit, ARowTallerThanAPageGoesOnUnderTheRepeatedHeader) {
    const PdfFontSet fonts = loadPdfFontSet();
    QStringList words;
    // 1500 numbered words form one cell far taller than a page; their numbers in order are the
    // exact list the drawn words are compared with.
    for (int i = 1; i <= 1500; ++i) words.append(QStringLiteral("palavra%1").arg(i));
    const QList<int> everyWord = numberedWords(words.join(u' '), QStringLiteral("palavra"));
    // The tall row first, between other rows, and last; each after a short paragraph.
    for (int at : {0, 1, 4}) {
        SCOPED_TRACE(at);
        PdfDocument doc(fonts, QStringLiteral("Notas"));
        doc.startPage(PdfDocument::kReportMargin);
        doc.sectionTitle(QStringLiteral("Anotações do jogo"));
        PdfTable t = PdfTable::withHeader({QStringLiteral("Jogo"), QStringLiteral("Anotação")});
        // Column 1 holds the long text and is left aligned.
        t.leftAlignedColumn = 1;
        for (int r = 0; r < 5; ++r)
            t.rows.append({QStringLiteral("jogo%1").arg(r),
                           r == at ? words.join(u' ') : QStringLiteral("curta")});
        doc.table(t);
        doc.body(QStringLiteral("fimdotexto"));
        const QByteArray bytes = doc.finish();
        tessaly::test::keepPdf(bytes, QStringLiteral("tall-row-%1").arg(at));

        const QStringList pages =
            pdfTool(bytes, QStringLiteral("pdftotext"), {QStringLiteral("-raw")})
                .split(u'\f', Qt::SkipEmptyParts);
        // A cell this tall cannot fit on one page, so the table must go on onto at least a second
        // page.
        ASSERT_GE(pages.size(), 2);
        const QList<int> drawn = numberedWords(pages.join(u' '), QStringLiteral("palavra"));
        // Comparing the whole sequence catches words lost, repeated or reordered at a page break.
        EXPECT_TRUE(drawn == everyWord)
            << drawn.size() << " words drawn, the last " << (drawn.isEmpty() ? 0 : drawn.last())
            << "; pages: " << pages.size();
        EXPECT_EQ(numberedWords(pages.join(u' '), QStringLiteral("jogo")),
                  (QList<int>{0, 1, 2, 3, 4}));
        EXPECT_TRUE(pages.join(u' ').contains(QStringLiteral("fimdotexto")));
        // The rows after the tall one are not left one or two to a page.
        EXPECT_TRUE(at == 4 || numberedWords(pages.last(), QStringLiteral("jogo")).size() >= 3);
        // Each page with part of the tall cell must show the header Jogo Anotação again.
        for (const QString &page : pages)
            EXPECT_TRUE(!page.contains(QStringLiteral("palavra")) ||
                        page.contains(QStringLiteral("Jogo Anotação")))
                << "the header";
        EXPECT_EQ(outsideMargins(bytes), 0);
    }
}

TEST(DocumentFit, NoPageHoldsFewerThanThreeRowsOfATableThatHasMore) {
    const PdfFontSet fonts = loadPdfFontSet();
    PdfDocument doc(fonts, QStringLiteral("Tabelas"));
    struct Probe {
        int rows = 0;
        double pad = 0;
    };
    QList<Probe> probes;
    // Every table length at every height near a page's end, each on a page of its own; one
    // row in three wraps onto more lines. A page costs the sanitized build much: the probes
    // start where the heading and the table could just fit above the margin.
    constexpr double room = PdfDocument::kPageHeight - 2 * PdfDocument::kReportMargin;
    for (int rows = 3; rows <= 6; ++rows)
        for (double pad = room - 40 - 18 * (rows + 2); pad < room; pad += 4) {
            const qsizetype probe = probes.size();
            probes.append({rows, pad});
            doc.startPage(PdfDocument::kReportMargin);
            doc.gap(pad);
            doc.sectionTitle(QStringLiteral("Tabela%1").arg(probe));
            PdfTable t = PdfTable::withHeader({QStringLiteral("Linha"), QStringLiteral("Texto")});
            // Every third row (r = 2 and r = 5) holds 300 characters turned into 60 words "abcd",
            // so that it wraps over several lines.
            for (int r = 0; r < rows; ++r)
                t.rows.append({QStringLiteral("t%1x%2").arg(probe).arg(r),
                               r % 3 == 2 ? QString(300, u'a').replace(QStringLiteral("aaaaa"),
                                                                       QStringLiteral("abcd "))
                                          : QStringLiteral("uma")});
            doc.table(t);
        }
    const QByteArray bytes = doc.finish();
    tessaly::test::keepPdf(bytes, QStringLiteral("short-tables"));
    const QStringList pages = pdfTool(bytes, QStringLiteral("pdftotext"), {QStringLiteral("-raw")})
                                  .split(u'\f', Qt::SkipEmptyParts);
    const QRegularExpression rowMark(QStringLiteral("\\bt(\\d+)x(\\d+)\\b"));
    // Indexed by probe number; one count per page on which that probe's rows appear.
    QList<QList<int>> perPage(probes.size()); // rows of each probe on each of its pages
    QList<int> headingPage(probes.size(), -1), firstRowPage(probes.size(), -1);
    for (qsizetype pg = 0; pg < pages.size(); ++pg) {
        QMap<int, int> counts;
        for (auto it = rowMark.globalMatch(pages[pg]); it.hasNext();) {
            const int probe = it.next().captured(1).toInt();
            ++counts[probe];
            // Pages are read in order, so the first page with a row mark is the probe's first page
            // of rows.
            if (firstRowPage[probe] < 0) firstRowPage[probe] = int(pg);
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            perPage[it.key()].append(it.value());
        static const QRegularExpression heading(QStringLiteral("\\bTabela(\\d+)\\b"));
        // The heading's page, to be compared with the page of its first row.
        for (auto it = heading.globalMatch(pages[pg]); it.hasNext();)
            headingPage[it.next().captured(1).toInt()] = int(pg);
    }
    int stranded = 0;
    for (qsizetype i = 0; i < probes.size(); ++i) {
        const QList<int> &counts = perPage[i];
        int total = 0;
        for (int c : counts) total += c;
        EXPECT_EQ(total, probes[i].rows) << "every row once";
        EXPECT_EQ(headingPage[i], firstRowPage[i]) << "the heading stays with its table";
        for (int c : counts) {
            // A page counts as stranded when it holds fewer than min(3, rows) rows, which here is
            // always 3 since tables have at least 3 rows. Only the first five stranded pages are
            // reported in detail.
            if (c >= std::min(3, probes[i].rows) || ++stranded > 5) continue;
            ADD_FAILURE() << probes[i].rows << " rows after " << probes[i].pad
                          << " points: pages of " << ::testing::PrintToString(counts);
        }
    }
    EXPECT_EQ(stranded, 0) << "of " << probes.size() << " probes";
}

TEST(DocumentFit, ScoresheetKeepsNamesAndHandWrittenLinesWholeAtEveryNumberOfPeriods) {
    const PdfFontSet fonts = loadPdfFontSet();
    const LongSeason s = longSeason();
    // Period counts from the usual 4 up to 10, beyond the cap of 4 on currentPeriod.
    for (int periods : {4, 6, 7, 8, 10}) {
        SCOPED_TRACE(periods);
        const DocumentCase c = sumula(s, fonts, periods);
        tessaly::test::keepPdf(c.bytes, QStringLiteral("scoresheet-%1").arg(periods));
        const QString text = drawnText(c.bytes);
        for (const Row &row : c.rows)
            EXPECT_TRUE(rowHolds(text, row.key, row.figures))
                << row.key.toStdString() << ": " << row.figures.join(u' ').toStdString();
        const QList<PdfWordBox> boxes = pdfWordBoxes(c.bytes);
        QSet<QString> words;
        int blanks = 0;
        for (const PdfWordBox &b : boxes) {
            words.insert(b.word);
            // A word made only of underscores is a blank line for hand-writing, and each must be
            // 25 underscores long; a shorter one was split.
            if (!b.word.isEmpty() && QString(b.word).remove(u'_').isEmpty()) {
                ++blanks;
                EXPECT_EQ(b.word.size(), 25) << "a line for a hand-written name broken in two";
            }
        }
        // Nine blank rows of ours, four of theirs, and the fields for referees, coaches,
        // timeouts and signatures.
        EXPECT_EQ(blanks, 9 + 4 + 3 + 2 + 2 + 4);
        // Names wrap between their words only.
        for (const Row &row : c.rows.mid(2))
            for (const QString &word : row.key.split(u' '))
                EXPECT_TRUE(words.contains(word)) << word.toStdString();
        EXPECT_EQ(boxes.last().page, 1) << "one page";
        // The scoresheet has no cover, so its one page is held to the margins as a whole.
        EXPECT_EQ(outsideMargins(c.bytes), 0);
    }
}
