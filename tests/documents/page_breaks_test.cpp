// Where the documents break their pages: no page holds a table's note, a scoresheet's
// signatures or a table's last rows alone, a roster longer than a page goes on under its
// header, and a table whose header fills a page still ends.
#include "pdf_reader.h"
#include "presentation/documents/logic/pdf_kit.h"
#include "presentation/reports/logic/player_report_document.h"
#include "presentation/scout/logic/sumula_document.h"
#include "reports/report_season.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace tessaly::page_breaks_test {
namespace {

using test::pageTexts;
using test::PdfWordBox;
using test::Season;

constexpr double kMargin = PdfDocument::kReportMargin;
constexpr double kRoom = PdfDocument::kPageHeight - 2 * kMargin;

// The words drawn outside the 2 cm margins.
int wordsOutsideMargins(const QByteArray &bytes) {
    int outside = 0;
    for (const PdfWordBox &b : test::pdfWordBoxes(bytes))
        if (b.xMin < kMargin - 0.5 || b.yMin < kMargin - 0.5 ||
            b.xMax > PdfDocument::kPageWidth - kMargin + 0.5 ||
            b.yMax > PdfDocument::kPageHeight - kMargin + 0.5)
            ++outside;
    return outside;
}

// Each match of `pattern` on the page, by its first captured number: how many times.
QMap<int, int> countsBy(const QString &page, const QRegularExpression &pattern) {
    QMap<int, int> counts;
    for (auto it = pattern.globalMatch(page); it.hasNext();)
        ++counts[it.next().captured(1).toInt()];
    return counts;
}

// A cell of `words` numbered words, "<stem>1 <stem>2 …".
QString numberedText(const QString &stem, int words) {
    QStringList out;
    for (int i = 1; i <= words; ++i) out.append(stem + QString::number(i));
    return out.join(u' ');
}

} // namespace

// Tables ending at every height near a page's end, each after a heading on a page of its own:
// the note under each is printed on the page of its table's last rows, with at least three of
// them (a shorter table moves whole).
TEST(PageBreaks, ANoteStaysWithTheLastRowsOfItsTable) {
    const PdfFontSet fonts = loadPdfFontSet();
    PdfDocument doc(fonts, QStringLiteral("Notas"));
    QList<int> rowsOf;
    for (int rows : {2, 4, 7})
        for (double pad = kRoom - 60 - 18 * (rows + 1); pad < kRoom; pad += 5) {
            const int probe = int(rowsOf.size());
            rowsOf.append(rows);
            doc.startPage(kMargin);
            doc.gap(pad);
            doc.sectionTitle(QStringLiteral("Tabela%1").arg(probe));
            PdfTable t = PdfTable::withHeader({QStringLiteral("Linha"), QStringLiteral("Texto")});
            for (int r = 0; r < rows; ++r)
                t.rows.append({QStringLiteral("n%1x%2").arg(probe).arg(r),
                               r % 3 == 2 ? numberedText(QStringLiteral("texto"), 40)
                                          : QStringLiteral("uma")});
            t.note = QStringLiteral("* = legenda%1").arg(probe);
            doc.table(t);
        }
    const QByteArray bytes = doc.finish();
    test::keepPdf(bytes, QStringLiteral("notes"));
    const QStringList pages = pageTexts(bytes);
    static const QRegularExpression rowMark(QStringLiteral("\\bn(\\d+)x\\d+\\b"));
    static const QRegularExpression noteMark(QStringLiteral("\\blegenda(\\d+)\\b"));
    QList<int> notes(rowsOf.size(), 0), rows(rowsOf.size(), 0);
    int alone = 0;
    for (const QString &page : pages) {
        const QMap<int, int> here = countsBy(page, rowMark);
        for (auto it = here.cbegin(); it != here.cend(); ++it) rows[it.key()] += it.value();
        const QMap<int, int> notesHere = countsBy(page, noteMark);
        for (auto it = notesHere.cbegin(); it != notesHere.cend(); ++it) {
            const int probe = it.key();
            notes[probe] += it.value();
            if (here.value(probe) >= std::min(3, rowsOf[probe]) || ++alone > 5) continue;
            ADD_FAILURE() << rowsOf[probe] << " rows, probe " << probe << ": the note with "
                          << here.value(probe) << " of them";
        }
    }
    for (qsizetype i = 0; i < rowsOf.size(); ++i) {
        EXPECT_EQ(notes[i], 1) << "probe " << i;
        EXPECT_EQ(rows[i], rowsOf[i]) << "probe " << i;
    }
    EXPECT_EQ(alone, 0) << "of " << rowsOf.size() << " probes";
    EXPECT_EQ(wordsOutsideMargins(bytes), 0);
}

namespace {

// An athlete's report over `games` games; with `benched`, every fifth game is one he did not
// play, so its row carries the mark.
PlayerReportDocumentInput athleteSeason(int games, bool benched) {
    PlayerReportDocumentInput in;
    const Team team{1, QStringLiteral("Leões da Serra"), std::nullopt};
    in.teams = {team};
    in.teamId = team.id;
    in.teamName = team.name.toUpper();
    in.metrics = {StatKey::pts, StatKey::ast, StatKey::fouls, StatKey::efgPercent};
    in.playerName = QStringLiteral("João Pedro");
    in.jersey = 7;
    in.today = QStringLiteral("21/03/2025");
    for (int i = 0; i < games; ++i) {
        const Game g = Season::game(100 + i, team.id, QStringLiteral("Tigres"),
                                    QDate(2024, 1, 1).addDays(i), 60 + i % 7, 58);
        in.playerGames.append(g);
        in.gamesById.insert(g.id, g);
        PlayerGameStats line = Season::line(g.id, 11, 2 + i % 4, 1, i % 3);
        line.didPlay = !(benched && i % 5 == 3);
        in.playerStats.append(line);
    }
    in.teamGameCount = games;
    in.teamStats = in.playerStats;
    return in;
}

} // namespace

// Reports of seasons of different lengths, the games table ending near a page's end: the
// legend of the mark is never printed alone, always under its table's last rows, also where
// no row carries the mark.
TEST(PageBreaks, ThePlayerReportsLegendFollowsItsMarkedRows) {
    const PdfFontSet fonts = loadPdfFontSet();
    // A game's row, or the row of averages under them.
    static const QRegularExpression gameRow(
        QStringLiteral("\\b\\d\\d/\\d\\d/\\d\\d\\b|\\bMédia\\b"));
    int alone = 0;
    for (int games = 38; games <= 54; ++games) {
        SCOPED_TRACE(games);
        const QByteArray bytes = buildPlayerReportDocument(athleteSeason(games, true), fonts);
        test::keepPdf(bytes, QStringLiteral("player-report-%1-games").arg(games));
        const QStringList pages = pageTexts(bytes);
        qsizetype notePage = -1;
        for (qsizetype p = 0; p < pages.size(); ++p)
            if (pages[p].contains(QStringLiteral("* = não entrou em quadra"))) {
                EXPECT_EQ(notePage, -1) << "printed once";
                notePage = p;
            }
        ASSERT_GE(notePage, 0);
        const qsizetype rowsThere = pages[notePage].count(gameRow);
        if (rowsThere < 3 && ++alone <= 3)
            ADD_FAILURE() << "the legend under " << rowsThere << " rows";
    }
    EXPECT_EQ(alone, 0);
    const QString played =
        test::drawnText(buildPlayerReportDocument(athleteSeason(40, false), fonts));
    EXPECT_TRUE(played.contains(QStringLiteral("Jogos detalhados")));
    EXPECT_TRUE(played.contains(QStringLiteral("* = não entrou em quadra")));
}

// Cells taller than a page, in a row after none or two rows and in a header (cut over pages
// once, as it leaves no room for rows under it), before one to six rows, their last lines
// ending at every height of their page, up to cells of 1,000 words. The page of the cell's last
// lines holds two rows after them (all of the rows when fewer follow), the first page keeps the
// rows before the cell with its first lines, no other page holds fewer than three rows, and the
// note goes with the last rows.
TEST(PageBreaks, AfterARowTallerThanAPageNoPageHoldsFewerThanThreeRows) {
    const PdfFontSet fonts = loadPdfFontSet();
    PdfDocument doc(fonts, QStringLiteral("Linhas altas"));
    struct Shape {
        const char *name;
        int before;  // rows above the tall cell
        bool header; // the tall cell is in the header
    };
    // Where the cell's last lines end decides, not how long the cell is: each case's cells grow
    // by about two lines at a time over a page's worth of words. A page costs the sanitized build
    // much, so only the header's cells are long.
    struct Case {
        Shape shape;
        QList<int> after; // rows after the tall cell
        int fewest;       // words of its shortest cell
    };
    const Case cases[] = {
        {{"a tall first row", 0, false}, {1, 2, 3, 4, 5, 6}, 420},
        {{"a tall row under two rows", 2, false}, {1, 2, 3}, 420},
        {{"a tall header", 0, true}, {3, 4, 5, 6}, 766},
    };
    constexpr int kTwoLines = 13, kPageOfWords = 234;
    struct Probe {
        Shape shape;
        int after, words;
    };
    QList<Probe> probes;
    for (const Case &c : cases)
        for (int after : c.after)
            for (int words = c.fewest; words <= c.fewest + kPageOfWords; words += kTwoLines) {
                const Shape &shape = c.shape;
                const int probe = int(probes.size());
                probes.append({shape, after, words});
                doc.startPage(kMargin);
                doc.gap(shape.before == 0 ? 0 : 300);
                doc.sectionTitle(QStringLiteral("Sonda%1").arg(probe));
                const QString tall = numberedText(QStringLiteral("s%1w").arg(probe), words);
                PdfTable t = PdfTable::withHeader(
                    {QStringLiteral("Linha"), shape.header ? tall : QStringLiteral("Anotação")});
                t.leftAlignedColumn = 1;
                // Large print: fewer words for poppler to read back, the same lines to lay out.
                t.fontSize = t.headerFontSize = 16;
                for (int r = 0; r < shape.before + after + (shape.header ? 0 : 1); ++r)
                    t.rows.append(
                        {QStringLiteral("k%1r%2").arg(probe).arg(r),
                         !shape.header && r == shape.before ? tall : QStringLiteral("curta")});
                t.note = QStringLiteral("fim%1").arg(probe);
                doc.table(t);
            }
    const QByteArray bytes = doc.finish();
    test::keepPdf(bytes, QStringLiteral("tall-rows"));
    const QStringList pages = pageTexts(bytes);
    static const QRegularExpression rowMark(QStringLiteral("\\bk(\\d+)r(\\d+)\\b"));
    static const QRegularExpression wordMark(QStringLiteral("\\bs(\\d+)w(\\d+)\\b"));
    static const QRegularExpression noteMark(QStringLiteral("\\bfim(\\d+)\\b"));
    int thin = 0;
    QList<int> wordsDrawn(probes.size(), 0), rowsDrawn(probes.size(), 0),
        tallPages(probes.size(), 0);
    for (qsizetype pg = 0; pg < pages.size(); ++pg) {
        const QString &page = pages[pg];
        // Per probe: the rows other than the tall one, and the tall cell's first and last word.
        QMap<int, int> rows, firstWord, lastWord;
        for (auto it = rowMark.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            const int probe = m.captured(1).toInt();
            ++rowsDrawn[probe];
            const Shape &shape = probes[probe].shape;
            if (shape.header || m.captured(2).toInt() != shape.before) ++rows[probe];
        }
        const QMap<int, int> words = countsBy(page, wordMark);
        for (auto it = wordMark.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            const int probe = m.captured(1).toInt(), word = m.captured(2).toInt();
            lastWord[probe] = std::max(lastWord.value(probe), word);
            firstWord[probe] = std::min(firstWord.value(probe, word), word);
        }
        QSet<int> here;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) here.insert(it.key());
        for (auto it = words.cbegin(); it != words.cend(); ++it) here.insert(it.key());
        for (int probe : here) {
            const Probe &c = probes[probe];
            wordsDrawn[probe] += words.value(probe);
            if (words.contains(probe)) ++tallPages[probe];
            // The rows on the page, a piece of the tall cell counted as one.
            const int items = rows.value(probe) + (words.contains(probe) ? 1 : 0);
            int need = 3;
            if (firstWord.value(probe) == 1)
                need = std::min(3, c.shape.before + 1);
            else if (lastWord.value(probe) == c.words)
                need = std::min(3, c.after + 1);
            else if (rows.value(probe) == 0)
                need = 1; // only a piece of the tall cell: short of rows anyway
            if (items >= need || ++thin > 5) continue;
            ADD_FAILURE() << c.shape.name << " of " << c.words << " words, " << c.after
                          << " rows after it: page " << pg + 1 << " holds " << items;
        }
        for (int probe : countsBy(page, noteMark).keys())
            EXPECT_TRUE(here.contains(probe)) << "the note of probe " << probe << " alone";
    }
    for (qsizetype i = 0; i < probes.size(); ++i) {
        const Probe &c = probes[i];
        EXPECT_EQ(wordsDrawn[i], c.words) << "probe " << i << ": every word once";
        EXPECT_EQ(rowsDrawn[i], c.shape.before + c.after + (c.shape.header ? 0 : 1))
            << "probe " << i;
        EXPECT_GE(tallPages[i], 2) << "probe " << i << ": a cell taller than a page";
    }
    EXPECT_EQ(thin, 0) << "of " << probes.size() << " probes";
    EXPECT_EQ(wordsOutsideMargins(bytes), 0);
}

// A header cell long enough to fill a page, or to leave less than a few lines under it, is
// cut over pages like a tall row, once; a shorter one repeats on every page. Either way the
// table ends, on a few pages, with every word and row.
TEST(PageBreaks, ATableWhoseHeaderFillsThePageStillEnds) {
    const PdfFontSet fonts = loadPdfFontSet();
    struct Case {
        const char *name;
        int headerWords;
        bool pageHeader; // a flow with a header of its own on every page
        bool repeated;   // the header leaves room for rows under it
    };
    const Case cases[] = {
        {"a thousand words", 1000, false, true},
        {"two thousand words", 2000, false, false},
        {"two thousand words under a page header", 2000, true, false},
        {"about a page", 1150, false, false},
        {"about a page under a page header", 1100, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc(fonts, QStringLiteral("Cabeçalho"));
        std::function<void(PdfDocument &)> header;
        if (c.pageHeader)
            header = [](PdfDocument &d) {
                d.subPageHeader(QStringLiteral("Relatório — Jogos"), QStringLiteral("21/03/2025"));
            };
        doc.startPage(kMargin, header);
        PdfTable t = PdfTable::withHeader(
            {QStringLiteral("Jogo"), numberedText(QStringLiteral("cab"), c.headerWords)});
        for (int r = 0; r < 8; ++r)
            t.rows.append({QStringLiteral("jogo%1").arg(r), QStringLiteral("curta")});
        doc.table(t);
        doc.body(QStringLiteral("fimdotexto"));
        const QByteArray bytes = doc.finish();
        test::keepPdf(bytes, QStringLiteral("tall-header-%1").arg(c.headerWords));
        const QStringList pages = pageTexts(bytes);
        EXPECT_LE(pages.size(), 6);
        const QString all = pages.join(u' ');
        static const QRegularExpression headerWord(QStringLiteral("\\bcab(\\d+)\\b"));
        const QMap<int, int> words = countsBy(all, headerWord);
        EXPECT_EQ(words.size(), c.headerWords);
        EXPECT_EQ(words.lastKey(), c.headerWords);
        const QSet<int> times(words.cbegin(), words.cend());
        EXPECT_EQ(times.size(), 1) << "every word as often as the others";
        if (!c.repeated) {
            EXPECT_EQ(*times.cbegin(), 1) << "once";
        } else {
            EXPECT_GE(*times.cbegin(), 2) << "on every page";
        }
        static const QRegularExpression rowMark(QStringLiteral("\\bjogo(\\d+)\\b"));
        EXPECT_EQ(countsBy(all, rowMark).size(), 8);
        EXPECT_TRUE(all.contains(QStringLiteral("fimdotexto")));
        EXPECT_EQ(wordsOutsideMargins(bytes), 0);
    }
}

namespace {

// A probe table whose one long cell puts the table's ends at a page's last edges.
struct LongCellProbe {
    bool inHeader = false; // the long cell is the header's; otherwise a row's
    bool narrow = false;   // two more columns of long header texts narrow its column
    int before = 0;        // rows above the long row
    int after = 0;         // rows after the long cell
    int words = 0;
    // What the long cell's words read before their number: "w", or "palavra" for a cell as tall
    // in fewer words.
    QString stem = QStringLiteral("w");

    int rows() const { return before + after + (inHeader ? 0 : 1); }
};

std::ostream &operator<<(std::ostream &out, const LongCellProbe &p) {
    return out << (p.narrow ? "narrow " : "wide ") << (p.inHeader ? "header" : "row") << " of "
               << p.words << " words, " << p.before << " rows before, " << p.after << " after";
}

// A probe from a page of its own: the heading "Sonda<n>", the table, whose header opens with
// "Linha", whose rows read "r<row>" and whose long cell reads "w1 w2 …" (or "palavra1 …"), and
// the note "fim".
// Its text does not depend on its number, so it is laid out alike in any list of probes.
void drawLongCellProbe(PdfDocument &doc, int n, const LongCellProbe &p) {
    doc.startPage(kMargin);
    doc.sectionTitle(QStringLiteral("Sonda%1").arg(n));
    QStringList words;
    for (int w = 1; w <= p.words; ++w) words.append(p.stem + QString::number(w));
    const QString tall = words.join(u' ');
    QStringList header{QStringLiteral("Linha"), p.inHeader ? tall : QStringLiteral("Anotação")};
    if (p.narrow)
        header << QStringLiteral("Observações do treinador sobre o lance e a defesa")
               << QStringLiteral("Comentário do auxiliar técnico sobre a equipe adversária");
    PdfTable t = PdfTable::withHeader(header);
    t.leftAlignedColumn = 1;
    for (int r = 0; r < p.rows(); ++r) {
        QStringList row{QStringLiteral("r%1").arg(r),
                        !p.inHeader && r == p.before ? tall : QStringLiteral("curta")};
        while (row.size() < header.size()) row.append(QStringLiteral("-"));
        t.rows.append(row);
    }
    t.note = QStringLiteral("fim");
    doc.table(t);
}

// What a probe's pages show, by page: its rows, its long cell's words, its notes and its
// header's first cells.
struct LongCellPages {
    QMap<int, QSet<int>> rows;
    QMap<int, QList<int>> words;
    QMap<int, int> notes, headers;
    int outside = 0; // words above the top margin or below the bottom one
};

// The pages of each probe, from the one of its heading to the next probe's.
QMap<int, LongCellPages> readLongCellProbes(const QByteArray &bytes) {
    static const QRegularExpression mark(QStringLiteral("^(r|w|palavra|fim|Linha)(\\d*)$"));
    const QList<PdfWordBox> boxes = test::pdfWordBoxes(bytes);
    QMap<int, int> probeFrom; // its first page, by probe
    for (const PdfWordBox &b : boxes)
        if (b.word.startsWith(QStringLiteral("Sonda")))
            probeFrom.insert(b.page, b.word.mid(5).toInt());
    QMap<int, LongCellPages> probes;
    for (const PdfWordBox &b : boxes) {
        const auto owner = probeFrom.upperBound(b.page);
        if (owner == probeFrom.cbegin()) continue;
        LongCellPages &p = probes[std::prev(owner).value()];
        if (b.yMin < kMargin - 0.5 || b.yMax > PdfDocument::kPageHeight - kMargin + 0.5)
            ++p.outside;
        const auto m = mark.match(b.word);
        const QString kind = m.captured(1);
        if (kind == u"r") p.rows[b.page].insert(m.captured(2).toInt());
        if (kind == u"w" || kind == u"palavra") p.words[b.page].append(m.captured(2).toInt());
        if (kind == u"fim") ++p.notes[b.page];
        if (kind == u"Linha") ++p.headers[b.page];
    }
    return probes;
}

// The rules a probe's pages break, or nothing.
QStringList longCellFaults(const LongCellProbe &p, const LongCellPages &pages) {
    QStringList faults;
    if (pages.outside > 0) faults << QStringLiteral("%1 words past the margins").arg(pages.outside);
    QMap<int, int> rowTimes, wordTimes;
    for (const QSet<int> &rows : pages.rows)
        for (int r : rows) ++rowTimes[r];
    for (const QList<int> &words : pages.words)
        for (int w : words) ++wordTimes[w];
    const QSet<int> rowCounts(rowTimes.cbegin(), rowTimes.cend());
    if (rowTimes.size() != p.rows() || (p.rows() > 0 && rowCounts != QSet<int>{1}))
        faults << QStringLiteral("%1 of %2 rows, not each once").arg(rowTimes.size()).arg(p.rows());
    // Each word as often as the others: once, or on every page for a repeated header.
    const QSet<int> times(wordTimes.cbegin(), wordTimes.cend());
    if (wordTimes.size() != p.words || times.size() != 1 || (!p.inHeader && times != QSet<int>{1}))
        faults << QStringLiteral("the long cell drawn unevenly");
    const bool longHeaderRepeated = p.inHeader && !times.isEmpty() && *times.cbegin() > 1;
    int notes = 0;
    for (auto it = pages.notes.cbegin(); it != pages.notes.cend(); ++it) {
        notes += it.value();
        // Under a repeated header, the long words on the page are no piece of the table.
        if (!pages.rows.contains(it.key()) &&
            (longHeaderRepeated || !pages.words.contains(it.key())))
            faults << QStringLiteral("the note alone on page %1").arg(it.key());
    }
    if (notes != 1) faults << QStringLiteral("the note %1 times").arg(notes);
    // A long cell cut over pages, or a header drawn once, ends on a page that holds two rows
    // after it (all, when fewer).
    if (!longHeaderRepeated && (p.inHeader || pages.words.size() > 1)) {
        const int end = std::prev(pages.words.cend()).key();
        const QSet<int> rowsThere = pages.rows.value(end);
        const qsizetype after = std::count_if(rowsThere.cbegin(), rowsThere.cend(), [&](int r) {
            return r >= p.before + (p.inHeader ? 0 : 1);
        });
        if (after < std::min(2, p.after))
            faults << QStringLiteral("%1 rows after the long cell's end on page %2")
                          .arg(after)
                          .arg(end);
    }
    if (p.inHeader && !longHeaderRepeated) return faults;
    // A repeated header opens every page of the table; a long one has three rows under it (all,
    // when fewer) on every page, the table's last included.
    QSet<int> table;
    for (int page : pages.rows.keys() + pages.words.keys() + pages.notes.keys()) table.insert(page);
    for (int page : table) {
        if (pages.headers.value(page) != 1)
            faults << QStringLiteral("page %1 without the header").arg(page);
        const qsizetype under = pages.rows.value(page).size();
        if (p.inHeader && under < std::min(3, p.rows()))
            faults << QStringLiteral("the header over %1 rows on page %2").arg(under).arg(page);
    }
    return faults;
}

// The probes drawn one after another in one document of `title`, read back with poppler: none
// breaks a rule (the first few that do are named).
void expectProbesWhole(const PdfFontSet &fonts, const QList<LongCellProbe> &probes,
                       const QString &title, const QString &kept) {
    PdfDocument doc(fonts, title);
    for (qsizetype i = 0; i < probes.size(); ++i) drawLongCellProbe(doc, int(i), probes[i]);
    const QByteArray bytes = doc.finish();
    test::keepPdf(bytes, kept);
    const QMap<int, LongCellPages> pages = readLongCellProbes(bytes);
    int faulty = 0;
    for (qsizetype i = 0; i < probes.size(); ++i) {
        const QStringList faults = longCellFaults(probes[i], pages.value(int(i)));
        if (faults.isEmpty() || ++faulty > 8) continue;
        ADD_FAILURE() << "probe " << i << ", " << probes[i] << ": "
                      << faults.join(QStringLiteral("; ")).toStdString();
    }
    EXPECT_EQ(faulty, 0) << "of " << probes.size() << " probes";
}

} // namespace

// Probe tables under a heading, whose one long cell of 600 to 1,500 words is in the header or in
// a row with rows before and after it, in a wide column or a narrow one, over a note: at word
// counts across the range, and at those where the long row's last lines ended a line or two
// above the bottom margin, the header just filled the first page, or it left room for one or
// two rows under it. No word is drawn past a margin, the note never goes alone onto a page, a
// header that leaves no room for three rows under it on every page it would open is drawn once
// and cut over pages like a long row, where a shorter one opens every page, and a long cell cut
// over pages ends on a page that holds two rows after it.
TEST(PageBreaks, LongCellsKeepTheMarginsTheNoteAndTheHeaderWithTheirRows) {
    const PdfFontSet fonts = loadPdfFontSet();
    struct Case {
        bool inHeader, narrow;
        int before;
        QList<int> after, words;
    };
    const Case cases[] = {
        {false, false, 0, {0, 1, 3, 8}, {700, 1097, 1494}},
        {false, false, 2, {0, 5}, {900, 1300}},
        {false, true, 0, {0, 2, 8}, {650, 978, 1383}},
        {false, true, 2, {0, 4}, {954, 1362}},
        {true, false, 0, {0, 1, 2, 3, 4, 6, 8}, {600, 1375, 1420, 1455, 1500}},
        {true, true, 0, {0, 3}, {982, 1396}},
    };
    QList<LongCellProbe> probes;
    for (const Case &c : cases)
        for (int after : c.after)
            for (int words : c.words) probes.append({c.inHeader, c.narrow, c.before, after, words});
    expectProbesWhole(fonts, probes, QStringLiteral("Sondas"), QStringLiteral("long-cells"));
}

// Probe tables whose header of 700 to 760 words, in a wide column or a narrow one, leaves room on
// the first page for three rows under it and little more, before none to six rows and a note:
// a header that repeats has three rows under it on every page it opens (all of them, when the
// table has fewer), and one that could not is drawn once and cut over pages, ending on a page
// that holds two rows after it; nothing goes past a margin and the note stays with its rows.
TEST(PageBreaks, ARepeatedHeaderHasThreeRowsUnderItOnEveryPage) {
    const PdfFontSet fonts = loadPdfFontSet();
    QList<LongCellProbe> probes;
    // A narrow column's header is longer than a page at these counts: two probes keep it cut.
    for (bool narrow : {false, true})
        for (int after = 0; after <= 6; ++after)
            for (int words = 700; words <= 760; words += narrow ? 60 : 5)
                probes.append({true, narrow, 0, after, words, QStringLiteral("palavra")});
    expectProbesWhole(fonts, probes, QStringLiteral("Cabeçalhos"), QStringLiteral("header-band"));
}

// Headings that fill a page down to a few rows above the bottom margin, down to less than a row:
// the table under each has its header on every page of its rows, its note with its last rows,
// and nothing past the margin; under a heading that leaves no room for a line of it, it starts
// on the next page.
TEST(PageBreaks, ATableUnderAHeadingThatFillsThePageStaysInsideTheMargins) {
    const PdfFontSet fonts = loadPdfFontSet();
    PdfDocument doc(fonts, QStringLiteral("Títulos"));
    QList<int> headingWords;
    for (int words = 850; words <= 945; words += 15) {
        const int probe = int(headingWords.size());
        headingWords.append(words);
        doc.startPage(kMargin);
        doc.sectionTitle(numberedText(QStringLiteral("t"), words));
        PdfTable t = PdfTable::withHeader({QStringLiteral("Linha"), QStringLiteral("Texto")});
        for (int r = 0; r < 6; ++r)
            t.rows.append({QStringLiteral("k%1r%2").arg(probe).arg(r), QStringLiteral("curta")});
        t.note = QStringLiteral("fim%1").arg(probe);
        doc.table(t);
    }
    const QByteArray bytes = doc.finish();
    test::keepPdf(bytes, QStringLiteral("tall-headings"));
    static const QRegularExpression rowMark(QStringLiteral("\\bk(\\d+)r\\d\\b"));
    static const QRegularExpression noteMark(QStringLiteral("\\bfim(\\d+)\\b"));
    QList<int> rows(headingWords.size(), 0);
    for (const QString &page : pageTexts(bytes)) {
        const QMap<int, int> here = countsBy(page, rowMark);
        for (auto it = here.cbegin(); it != here.cend(); ++it) {
            rows[it.key()] += it.value();
            EXPECT_EQ(page.count(QStringLiteral("Linha")), 1)
                << headingWords[it.key()] << " words: the header over the rows";
        }
        for (int probe : countsBy(page, noteMark).keys())
            EXPECT_TRUE(here.contains(probe)) << headingWords[probe] << " words: the note alone";
    }
    for (qsizetype i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], 6) << headingWords[i];
    EXPECT_EQ(wordsOutsideMargins(bytes), 0);
}

namespace {

// A club whose name takes four lines of its team box.
const QString kLongClub = QStringLiteral(
    "Associação Atlética Recreativa e Cultural dos Servidores Públicos Municipais de São José "
    "do Rio Preto e Região Noroeste Paulista");

// A finished game of `periods` periods between `ours` athletes of ours and `theirs` of theirs,
// all with long names and points in every period.
SumulaExportData rosterSheet(int periods, int ours, int theirs) {
    SumulaExportData d;
    d.team = {1, QStringLiteral("Associação Desportiva Rio Claro Azul"), std::nullopt};
    d.game = Season::game(500, d.team.id, kLongClub, QDate(2025, 3, 9), std::nullopt, std::nullopt);
    d.game.competition = QStringLiteral("Campeonato Estadual de Basquetebol Sub 17 Masculino");
    d.game.location = QStringLiteral("Ginásio Poliesportivo Municipal Professor Aurélio Teixeira");
    for (int i = 1; i <= ours; ++i)
        d.players.append({100 + i, d.team.id,
                          QStringLiteral("maria eduarda dos santos oliveira %1").arg(i), i,
                          std::nullopt});
    for (int i = 1; i <= theirs; ++i)
        d.opponentPlayers.append({300 + i, d.game.id, i,
                                  QStringLiteral("Francisco de Assis Nascimento Filho %1").arg(i)});
    qint64 event = 1;
    for (int period = 1; period <= periods; ++period) {
        for (const Player &p : d.players)
            d.events.append({event++, d.game.id, p.id, EventType::fg2Made, period, d.game.date});
        for (const OpponentPlayer &p : d.opponentPlayers)
            d.opponentEvents.append(
                {event++, d.game.id, p.id, EventType::ftMade, period, d.game.date});
    }
    d.opponentStatsEnabled = true;
    d.currentPeriod = 4;
    return d;
}

// The rows of each roster on a page, by the number that ends each name.
struct RosterRowsOnPage {
    QMap<int, int> ours, theirs;
    int count() const { return int(ours.size() + theirs.size()); }
};

RosterRowsOnPage rosterRowsOn(const QString &page) {
    static const QRegularExpression ours(QStringLiteral("\\bSantos Oliveira (\\d+)\\b"));
    static const QRegularExpression theirs(QStringLiteral("\\bNascimento Filho (\\d+)\\b"));
    const QString flat = page.simplified();
    return {countsBy(flat, ours), countsBy(flat, theirs)};
}

} // namespace

// Scoresheets of four to ten periods with fourteen athletes against twelve and long names: a
// sheet that is a little too long for its page is drawn tighter and stays on it, so the
// signatures are on the page of the score they certify.
TEST(PageBreaks, TheScoresheetsSignaturesStayOnThePageOfTheScore) {
    const PdfFontSet fonts = loadPdfFontSet();
    for (int periods = 4; periods <= 10; ++periods) {
        SCOPED_TRACE(periods);
        const QByteArray bytes = buildSumulaDocument(rosterSheet(periods, 14, 12), fonts);
        test::keepPdf(bytes, QStringLiteral("sumula-14x12-%1").arg(periods));
        const QStringList pages = pageTexts(bytes);
        ASSERT_EQ(pages.size(), 1);
        const QString page = pages.first().simplified();
        for (const char *block : {"Placar por período", "Elenco e estatísticas", "Tempos técnicos",
                                  "Assinaturas", "Cronometrista"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(block))) << block;
        const RosterRowsOnPage rows = rosterRowsOn(pages.first());
        EXPECT_EQ(rows.ours.size(), 14);
        EXPECT_EQ(rows.theirs.size(), 12);
        EXPECT_EQ(wordsOutsideMargins(bytes), 0);
    }
}

// Rosters longer than a page, side by side and one under the other, and rosters ending at
// every height near the first page's end: they go on over the next pages under their bar and
// header, every name once and inside the margins, and the timeouts and the signatures close
// the sheet under the last rows, never alone.
TEST(PageBreaks, ARosterLongerThanAPageGoesOnUnderItsHeader) {
    const PdfFontSet fonts = loadPdfFontSet();
    struct Case {
        int periods, ours, theirs;
    };
    QList<Case> cases{{4, 60, 12}, {4, 40, 41}, {8, 60, 12}, {8, 12, 60}};
    for (int ours = 76; ours <= 83; ++ours) cases.append({4, ours, 12});
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.periods << " periods, " << c.ours << " x " << c.theirs);
        const QByteArray bytes =
            buildSumulaDocument(rosterSheet(c.periods, c.ours, c.theirs), fonts);
        test::keepPdf(bytes,
                      QStringLiteral("sumula-%1x%2-%3").arg(c.ours).arg(c.theirs).arg(c.periods));
        const QStringList pages = pageTexts(bytes);
        QMap<int, int> ours, theirs;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const RosterRowsOnPage rows = rosterRowsOn(pages[p]);
            for (auto it = rows.ours.cbegin(); it != rows.ours.cend(); ++it)
                ours[it.key()] += it.value();
            for (auto it = rows.theirs.cbegin(); it != rows.theirs.cend(); ++it)
                theirs[it.key()] += it.value();
            const QString flat = pages[p].simplified();
            // A page that goes on with a roster opens it again with its header.
            if (rows.count() > 0) {
                EXPECT_TRUE(flat.contains(QStringLiteral("# Nome Q1"))) << "page " << p + 1;
            }
            if (flat.contains(QStringLiteral("Assinaturas"))) {
                EXPECT_EQ(p, pages.size() - 1);
                EXPECT_GE(rows.count(), 3) << "the signatures under the last rows";
                EXPECT_TRUE(flat.contains(QStringLiteral("Tempos técnicos")));
                EXPECT_TRUE(pages.size() == 1 ||
                            !pages[p - 1].contains(QStringLiteral("Tempos técnicos")));
            }
        }
        EXPECT_EQ(ours.size(), c.ours);
        EXPECT_EQ(theirs.size(), c.theirs);
        for (int n : ours) EXPECT_EQ(n, 1);
        for (int n : theirs) EXPECT_EQ(n, 1);
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Assinaturas")));
        EXPECT_EQ(wordsOutsideMargins(bytes), 0);
    }
}

} // namespace tessaly::page_breaks_test
