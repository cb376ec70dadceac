#include "kit/kit_fixture.h"
#include "support/text_fit_check.h"

#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/logic/text_fit.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>

using namespace tessaly;
using tessaly::test::KitFixture;
using tessaly::test::textsCutWithoutTrace;

using TextFit = KitFixture;

namespace {
const QString kAzul = QStringLiteral("ASSOCIAÇÃO DESPORTIVA RIO CLARO AZUL");
const QString kVerde = QStringLiteral("ASSOCIAÇÃO DESPORTIVA RIO CLARO VERDE");
} // namespace

TEST_F(TextFit, EveryRoomGetsTheWholeTextOrACutThatFitsAndKeepsItsSide) {
    const QFont font = appSansFont(14, 700);
    const QFontMetricsF fm(font);
    const struct {
        QString text;
        TextFitMode mode;
    } cases[] = {{kAzul, TextFitMode::end},
                 {kAzul, TextFitMode::middle},
                 {QStringLiteral("Campeonato Paulista Sub-17"), TextFitMode::end},
                 {QStringLiteral("Ação"), TextFitMode::middle},
                 {QString(), TextFitMode::end}};
    for (const auto &c : cases) {
        const double whole = fm.horizontalAdvance(c.text);
        for (double room = 0; room <= whole + 20; room += 1.5) {
            SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(room));
            const FittedText fit = fitText(c.text, font, room, c.mode);
            ASSERT_LE(fm.horizontalAdvance(fit.shown), room);
            if (room >= whole) {
                EXPECT_EQ(fit.shown, c.text);
                EXPECT_FALSE(fit.cut);
                continue;
            }
            EXPECT_TRUE(fit.cut);
            if (fit.shown.isEmpty()) {
                EXPECT_GT(fm.horizontalAdvance(kEllipsis), room);
                continue;
            }
            ASSERT_EQ(fit.shown.count(kEllipsis), 1);
            const qsizetype at = fit.shown.indexOf(kEllipsis);
            EXPECT_TRUE(c.text.startsWith(fit.shown.left(at)));
            EXPECT_TRUE(c.text.endsWith(fit.shown.mid(at + 1)));
            if (c.mode == TextFitMode::end) {
                EXPECT_TRUE(fit.shown.endsWith(kEllipsis));
            }
        }
    }
}

TEST_F(TextFit, ClubsThatShareTheirStartStayApartWhenCutInTheMiddle) {
    const QFont font = appSansFont(13, 700);
    const double room = QFontMetricsF(font).horizontalAdvance(kAzul) * 0.6;
    const FittedText azul = fitText(kAzul, font, room, TextFitMode::middle);
    const FittedText verde = fitText(kVerde, font, room, TextFitMode::middle);
    EXPECT_TRUE(azul.shown.endsWith(QStringLiteral("AZUL")));
    EXPECT_TRUE(verde.shown.endsWith(QStringLiteral("VERDE")));
    EXPECT_TRUE(azul.shown.startsWith(QStringLiteral("ASSOC")));
    EXPECT_NE(azul.shown, verde.shown);
    // Cut at the end, the two read alike: that is why names are cut in the middle.
    EXPECT_EQ(fitText(kAzul, font, room).shown, fitText(kVerde, font, room).shown);

    // Two lines of a tile: the second line carries the rest and keeps the name's end.
    const FittedLines lines = fitLines(kVerde, font, room / 1.6, 2, TextFitMode::middle);
    ASSERT_EQ(lines.lines.size(), 2);
    EXPECT_TRUE(lines.cut);
    EXPECT_TRUE(lines.lines[1].contains(kEllipsis));
    EXPECT_TRUE(lines.lines[1].endsWith(QStringLiteral("VERDE")));
    for (const QString &l : lines.lines)
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(l), room / 1.6);
    const FittedLines short_ = fitLines(QStringLiteral("LEÕES"), font, 200, 2);
    EXPECT_EQ(short_.lines, QStringList{QStringLiteral("LEÕES")});
    EXPECT_FALSE(short_.cut);
}

TEST_F(TextFit, SqueezedWidgetsShowTheCutAndKeepTheWholeTextForTooltipAndAccessibility) {
    auto *row = new QWidget(home);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    auto *button =
        new AppButton(QStringLiteral("Criar jogo e começar o scout"), AppButtonVariant::filled);
    button->setFixedWidth(140);
    auto *text = new AppText(kAzul, AppTextRole::bodyMedium);
    text->setWordWrap(false);
    setTextFitMode(text, TextFitMode::middle);
    text->setFixedWidth(120);
    auto *chip = new AppChip(kVerde);
    chip->setFixedWidth(110);
    auto *combo = new QComboBox();
    combo->addItem(QStringLiteral("Campeonato Paulista Sub-17"));
    combo->setFixedWidth(150);
    auto *roomy = new AppButton(QStringLiteral("Finalizar jogo"), AppButtonVariant::tonal);
    auto *own = new AppText(QStringLiteral("Buscar atleta ou time…"), AppTextRole::bodySmall);
    own->setWordWrap(false);
    own->setFixedWidth(60);
    own->setToolTip(QStringLiteral("Própria"));
    for (QWidget *w : QList<QWidget *>{button, text, chip, combo, roomy, own}) l->addWidget(w);
    row->resize(900, 60);
    row->show();
    settle();

    EXPECT_EQ(textsCutWithoutTrace(row).join(QLatin1Char('\n')).toStdString(), "");
    const struct {
        QWidget *widget;
        QString whole;
        bool cut;
    } table[] = {{button, QStringLiteral("Criar jogo e começar o scout"), true},
                 {text, kAzul, true},
                 {chip, kVerde, true},
                 {combo, QStringLiteral("Campeonato Paulista Sub-17"), true},
                 {roomy, QStringLiteral("Finalizar jogo"), false}};
    for (const auto &c : table) {
        SCOPED_TRACE(c.whole.toStdString());
        const QList<FittedTextNote> notes = fittedTextNotes(c.widget);
        ASSERT_EQ(notes.size(), 1);
        EXPECT_EQ(notes[0].whole, c.whole);
        EXPECT_EQ(notes[0].shown.contains(kEllipsis), c.cut);
        EXPECT_EQ(notes[0].shown == c.whole, !c.cut);
        EXPECT_LE(notes[0].shownWidth, notes[0].room.width());
        EXPECT_EQ(c.widget->toolTip(), c.cut ? c.whole : QString());
        EXPECT_EQ(c.widget->accessibleDescription(), c.cut ? c.whole : QString());
        EXPECT_FALSE(c.widget->accessibleName().isEmpty());
    }
    EXPECT_TRUE(fittedTextNotes(text)[0].shown.endsWith(QStringLiteral("AZUL")));
    EXPECT_EQ(text->accessibleName(), kAzul);
    // A tooltip the widget chose itself is kept; the whole text goes to the description.
    EXPECT_EQ(own->toolTip(), QStringLiteral("Própria"));
    EXPECT_EQ(own->accessibleDescription(), QStringLiteral("Buscar atleta ou time…"));

    // Given room again, the text shows whole and the trace goes away.
    button->setFixedWidth(button->sizeHint().width());
    text->setFixedWidth(text->sizeHint().width());
    settle();
    (void)row->grab();
    EXPECT_EQ(fittedTextNotes(button)[0].shown, QStringLiteral("Criar jogo e começar o scout"));
    EXPECT_EQ(fittedTextNotes(text)[0].shown, kAzul);
    EXPECT_EQ(button->toolTip(), QString());
    EXPECT_EQ(text->toolTip(), QString());
}
