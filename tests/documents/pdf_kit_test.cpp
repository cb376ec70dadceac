#include "presentation/documents/logic/pdf_kit.h"

#include <gtest/gtest.h>

using namespace tessaly;

TEST(PdfFileName, KeepsAccentsAndDropsWhatCouldLeaveTheFolder) {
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

    const PdfFontSet fallback =
        loadPdfFontSet({QStringLiteral(":/nada/x.ttf"), QStringLiteral(":/nada/y.ttf")});
    EXPECT_FALSE(fallback.embedded);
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
    EXPECT_EQ(pdfPct({typed}, StatKey::tsPercent), QStringLiteral("83.3%")); // 10 / (2 × 6)
    EXPECT_EQ(pdfPct({}, StatKey::tsPercent), QStringLiteral("-"));
    PlayerGameStats freeThrows;
    freeThrows.ftMade = 2;
    EXPECT_EQ(pdfPct({freeThrows}, StatKey::efgPercent), QStringLiteral("-"));
    EXPECT_EQ(pdfPct({PlayerGameStats{}}, StatKey::tsPercent), QStringLiteral("-"));

    EXPECT_EQ(avgFooterCells({StatKey::pts}, {typed}, 0), std::nullopt);
    EXPECT_EQ(avgFooterCells({StatKey::pts, StatKey::tsPercent}, {typed, freeThrows}, 4),
              (QStringList{QString(), QStringLiteral("Média"), QString(), QStringLiteral("3.0"),
                           QStringLiteral("87%")}));
}
