/*
 * Checks the PDF helpers: file names made from free text, text mapped to plain forms only while
 * the fallback fonts are active, percentage and average-footer cells, and line wrapping.
 * loadPdfFontSet changes the font set that pdfText and pdfRow consult, so the font test's loads
 * must run in the order shown. That test ends on the embedded fonts, so later tests measure with
 * them.
 */
#include "presentation/documents/logic/pdf_kit.h"
#include "presentation/reports/logic/report_pdf_cells.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace tessaly;

TEST(PdfFileName, KeepsAccentsAndDropsWhatCouldLeaveTheFolder) {
    // Separators, reserved characters and control characters become underscores, and a run of them
    // becomes one underscore ("A/B: 2024" gives "A_B_2024"). A name left empty, or just "..",
    // becomes the default name.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Time A/B: 2024"), QStringLiteral("Time_A_B_2024")},
        {QStringLiteral("São José"), QStringLiteral("São_José")},
        {QStringLiteral(" / : \\ "), QStringLiteral("documento")},
        {QStringLiteral("..\\..\\etc"), QStringLiteral(".._.._etc")},
        {QStringLiteral(".."), QStringLiteral("documento")},
        {QStringLiteral("Leões\nSub\t17\x7f"), QStringLiteral("Leões_Sub_17")},
        {QStringLiteral("a*b?c\"d<e>f|g"), QStringLiteral("a_b_c_d_e_f_g")},
        {QString(200, u'x'), QString(kPdfFileNameMaxLength, u'x')},
        {QString(79, u'x') + QStringLiteral("😀"), QString(79, u'x')},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(pdfFileName(name), expected) << name.toStdString();
}

TEST(PdfText, TransliteratesOnlyOnTheFallbackFonts) {
    const QString sample = QStringLiteral("Łódź – ok… ≥ 😀 áãçéõ");
    // Before any font set the text is left alone.
    if (!activePdfFontSet()) {
        EXPECT_EQ(pdfText(sample), sample);
    }

    // Font paths that do not load give the fallback set, which becomes the active set at once.
    const PdfFontSet fallback =
        loadPdfFontSet({QStringLiteral(":/nada/x.ttf"), QStringLiteral(":/nada/y.ttf")});
    EXPECT_FALSE(fallback.embedded);
    // Ł and ź lose their marks and the dash and ellipsis turn to ASCII. ≥ and the emoji become ?,
    // while á, ã, ç, é and õ stay.
    EXPECT_EQ(pdfText(sample), QStringLiteral("Lódz - ok... ? ? áãçéõ"));
    EXPECT_EQ(pdfRow({QStringLiteral("“a”"), QStringLiteral("ŉ")}),
              (QStringList{QStringLiteral("\"a\""), QStringLiteral("n")}));

    // The next load tries the bundled fonts again.
    const PdfFontSet embedded = loadPdfFontSet();
    EXPECT_TRUE(embedded.embedded);
    EXPECT_EQ(pdfText(sample), sample);
}

TEST(PdfFigures, PercentagesAndAverageFooter) {
    PlayerGameStats typed;
    typed.allowManualPts = true;
    typed.ptsManual = 10;
    typed.bandAttManual = 2;
    typed.fg2AttManual = 3;
    typed.fg3AttManual = 1;
    typed.ftMade = 5; // counted free throws do not count when attempts are typed
    // The typed attempts 2 + 3 + 1 make the 6, and the free throws made add nothing, so 10 / 12
    // shows as 83.3%.
    EXPECT_EQ(pdfPct({typed}, StatKey::tsPercent), QStringLiteral("83.3%")); // 10 / (2 × 6)
    EXPECT_EQ(pdfPct({}, StatKey::tsPercent), QStringLiteral("-"));
    PlayerGameStats freeThrows;
    freeThrows.ftMade = 2;
    // Free throws alone give no field-goal attempts, so the percentage has no denominator.
    EXPECT_EQ(pdfPct({freeThrows}, StatKey::efgPercent), QStringLiteral("-"));
    EXPECT_EQ(pdfPct({PlayerGameStats{}}, StatKey::tsPercent), QStringLiteral("-"));

    EXPECT_EQ(avgFooterCells({StatKey::pts}, {typed}, 0), std::nullopt);
    // The 4 passed is the divisor, not the two lines: 10 typed points plus 2 from free throws make
    // 12, and 12 / 4 = 3.0. A divisor of 0 gives no footer at all.
    EXPECT_EQ(avgFooterCells({StatKey::pts, StatKey::tsPercent}, {typed, freeThrows}, 4),
              (QStringList{QString(), QStringLiteral("Média"), QString(), QStringLiteral("3.0"),
                           QStringLiteral("87%")}));
}

TEST(PdfWrapLines, BreaksAtSpacesOnlyAndLosesNothing) {
    const QFontMetricsF metrics(loadPdfFontSet().regular(9.5));
    const QString sentence =
        QStringLiteral("resultando em um aproveitamento de 50% sobre os 10 jogos com placar "
                       "(-% de aproveitamento) e 18.3 pts/jogo no período");
    const QString word = QStringLiteral("ASSOCIAÇÃODESPORTIVARIOCLAROAZUL");
    struct Case {
        QString text;
        double width;
        bool wordsWhole; // false: a word wider than the line is broken inside
    };
    const Case cases[] = {{sentence, 130, true},  {sentence, 200, true},
                          {sentence, 2000, true}, {word, 40, false},
                          {QString(), 50, true},  {QStringLiteral("a  |  b"), 500, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " @ " + std::to_string(c.width));
        const QStringList lines = pdfWrapLines(c.text, metrics, c.width);
        ASSERT_FALSE(lines.isEmpty());
        // Single spaces rejoin the text only if each break used up exactly one space, so the
        // double spaces in "a  |  b" must stay inside a line.
        EXPECT_EQ(lines.join(c.wordsWhole ? QStringLiteral(" ") : QString()), c.text);
        const QStringList words = c.text.split(u' ', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            // The 0.01 absorbs rounding in measured widths.
            EXPECT_LE(metrics.horizontalAdvance(line), c.width + 0.01);
            if (!c.wordsWhole) continue;
            for (const QString &w : line.split(u' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(words.contains(w)) << w.toStdString();
        }
    }
}
