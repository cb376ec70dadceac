// Texts with names in them: dialog titles, subtitles and sentences that carry a club's or a
// person's name, and the scoreboard's club names.
#include "kit/kit_fixture.h"
#include "support/text_fit_check.h"

#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/logic/named_text.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <limits>

using namespace tessaly;
using tessaly::test::KitFixture;

using NamedTexts = KitFixture;

namespace {

// A club name of 200 characters, as the opponent field takes at most.
QString longClub() {
    return QStringLiteral("ASSOCIAÇÃO ATLÉTICA RECREATIVA, ESPORTIVA E CULTURAL DOS AMIGOS DO "
                          "BASQUETE DO BAIRRO DE VILA NOVA, DA CIDADE DE SÃO JOSÉ DOS CAMPOS, NO "
                          "VALE DO PARAÍBA PAULISTA, FUNDADA EM MIL NOVECENTOS E CINQUENTA E DOIS")
        .left(200);
}

const QString kVilaNovaA = QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA A");

} // namespace

TEST_F(NamedTexts, NamesLoseTheirMiddleUntilTheTextTakesItsLines) {
    const QFont font = appSansFont(14, 700);
    struct Case {
        const char *what;
        NamedText text;
        int lines;
        bool wordsWhole;
    };
    const Case cases[] = {
        {"a title", NamedText(QStringLiteral("Elenco de ")).withName(longClub()), 2, false},
        {"two clubs and a score",
         NamedText::ofName(kVilaNovaA).with(QStringLiteral(" 2 × 3 ")).withName(longClub()), 2,
         false},
        {"a name in one line", NamedText::ofName(longClub()), 1, false},
        {"a crest's two lines", NamedText::ofName(longClub()), 2, true},
    };
    for (const Case &c : cases) {
        for (const double width : {180.0, 300.0, 396.0, 600.0}) {
            SCOPED_TRACE(std::string(c.what) + " in " + std::to_string(width));
            const FittedNamedText fit = fitNamedText(c.text, font, width, c.lines, c.wordsWhole);
            EXPECT_TRUE(fit.cut);
            EXPECT_LE(wrappedLineCount(fit.laid, font, width, c.wordsWhole), c.lines)
                << fit.shown.toStdString();
            // The words around the names stay; each name keeps its start and its end.
            EXPECT_TRUE(fit.shown.contains(kEllipsis));
            EXPECT_TRUE(fit.shown.endsWith(longClub().section(u' ', -1)))
                << fit.shown.toStdString();
            EXPECT_TRUE(fit.shown.startsWith(
                c.text.runs().first().name ? QStringLiteral("ASSO") : c.text.runs().first().text))
                << fit.shown.toStdString();
            // The long club, after the words before it, is cut between words: a whole word
            // on each side of the "…" and no comma left against it. (180 px do not hold its
            // first and last words beside the rest: there it is cut between letters.)
            if (width < 300) continue;
            const NamedText::Run &before = c.text.runs().value(c.text.runs().size() - 2);
            const QString shownClub =
                before.text.isEmpty() || before.name
                    ? fit.shown
                    : fit.shown.mid(fit.shown.lastIndexOf(before.text) + before.text.size());
            EXPECT_EQ(test::middleCutFault(longClub(), shownClub).toStdString(), "");
        }
    }
    // The short club of two keeps its whole name while cutting the long one is enough.
    const FittedNamedText both = fitNamedText(cases[1].text, font, 396, 2);
    EXPECT_TRUE(both.shown.startsWith(kVilaNovaA + QStringLiteral(" 2 × 3 ")))
        << both.shown.toStdString();
    // A text that fits is left whole.
    const NamedText shortTitle = NamedText(QStringLiteral("Elenco de ")).withName(kVilaNovaA);
    EXPECT_EQ(fitNamedText(shortTitle, font, 396, 2).shown, shortTitle.whole());
    EXPECT_FALSE(fitNamedText(shortTitle, font, 396, 2).cut);
}

// Lines are counted as the kit's text widget lays them out; with whole words, a line may
// end after a blank, a hyphen or the "…" of a cut, never inside a word.
TEST_F(NamedTexts, LinesAreCountedAsTheyAreLaidOut) {
    const QFont font = appSansFont(14, 700);
    const QFontMetricsF fm(font);
    const QString cut = QStringLiteral("ASSOCIAÇÃO ATLÉTICA…NOVECENTOS");
    const QString word = QStringLiteral("PARALELEPIPEDOS");
    const double afterCut = fm.horizontalAdvance(QStringLiteral("ASSOCIAÇÃO ATLÉTICA…")) + 2;
    // A score the layout breaks after its "×", where the line-break rules see no break.
    const QString score = QStringLiteral("quarto 1 · 10 × 12");
    const double beforeLast = fm.horizontalAdvance(QStringLiteral("quarto 1 · 10 ×")) + 2;
    const struct {
        QString text;
        double width;
        bool wordsWhole;
        int lines;
    } cases[] = {
        {cut, fm.horizontalAdvance(cut) + 2, true, 1},
        {cut, afterCut, true, 2},
        {QStringLiteral("PRÉ-MIRIM FEMININO"), fm.horizontalAdvance(QStringLiteral("FEMININO")) + 2,
         true, 3},
        {score, beforeLast, true, 2},
        // A word no line holds is cut to one line, or, with whole words, does not fit.
        {word, fm.horizontalAdvance(word) * 0.6, false, 1},
        {word, fm.horizontalAdvance(word) * 0.6, true, std::numeric_limits<int>::max()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(c.width));
        EXPECT_EQ(wrappedLineCount(c.text, font, c.width, c.wordsWhole), c.lines);
    }
}

// A title with a club of 200 characters keeps to two lines at every window width, its
// subtitle too, the whole title and subtitle in the tooltip and the accessible text; a
// sentence keeps its words and gives its names two lines.
TEST_F(NamedTexts, DialogTitlesAndTextsKeepNamesToTwoLines) {
    const NamedText title = NamedText(QStringLiteral("Elenco de ")).withName(longClub());
    const NamedText subtitle =
        NamedText::ofName(kVilaNovaA).with(QStringLiteral(" 2 × 3 ")).withName(longClub());
    const NamedText sentence = NamedText(QStringLiteral("O que já foi marcado para "))
                                   .withName(longClub())
                                   .with(QStringLiteral(" fica guardado e volta se você ligar o "
                                                        "scout duplo de novo."));
    for (const int windowWidth : {800, 1280, 1920}) {
        SCOPED_TRACE(windowWidth);
        window->resize(windowWidth, 800);
        settle();
        QPointer<AppAlertDialog> dialog;
        QPointer<AppModalTitle> heading;
        auto task = showAppModal<int>(home, [&](const AppModal<int> &) {
            dialog = new AppAlertDialog();
            heading = new AppModalTitle(title, subtitle);
            dialog->setTitle(heading);
            dialog->setContentText(sentence);
            return dialog.data();
        });
        settle();
        ASSERT_NE(dialog, nullptr);
        EXPECT_LE(dialog->width(), 440);
        for (AppText *text : {heading->titleText(), heading->subtitleText()}) {
            SCOPED_TRACE(text->text().toStdString());
            text->repaint();
            const QStringList lines = text->shownLines(text->width());
            EXPECT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
            EXPECT_TRUE(lines.join(u' ').contains(kEllipsis));
            EXPECT_EQ(text->toolTip(), text->text());
            EXPECT_EQ(text->accessibleName(), text->text());
            EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        }
        EXPECT_EQ(heading->titleText()->text(), title.whole());
        auto *body = dialog->findChildren<AppText *>().last();
        ASSERT_EQ(body->text(), sentence.whole());
        const QStringList bodyLines = body->shownLines(body->width());
        const QString shown = bodyLines.join(u' ');
        EXPECT_TRUE(shown.startsWith(QStringLiteral("O que já foi marcado para ASSOC")));
        EXPECT_TRUE(shown.endsWith(QStringLiteral("scout duplo de novo.")));
        EXPECT_LE(bodyLines.size(), 4) << bodyLines.join(u'|').toStdString();
        EXPECT_EQ(test::textsCutWithoutTrace(dialog).join(u'\n').toStdString(), "");
        window->openModals().last()->dismiss();
        ASSERT_TRUE(noDialogOpen());
        (void)resultOf(std::move(task));
    }
}

// "…VILA NOVA" over a lone "B" would leave the letter that tells two clubs apart alone: the
// word before it comes along, and a text that fits on one line stays on one.
TEST_F(NamedTexts, ALoneLastLetterTakesTheWordBeforeItAlong) {
    const AppTextStyle style = AppTextStyle{}.withSize(14).withWeight(700);
    const QString club = QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA B");
    auto *text = new AppText(club, style, AppColor::text, home);
    text->setNamedText(NamedText::ofName(club), 2);
    const QFontMetricsF fm(text->font());
    const int tight = int(std::ceil(fm.horizontalAdvance(club.chopped(2)))) + 2;
    const struct {
        int width;
        QStringList lines;
    } cases[] = {
        {tight, {QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA"), QStringLiteral("NOVA B")}},
        {int(std::ceil(fm.horizontalAdvance(club))) + 2, {club}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(text->shownLines(c.width), c.lines);
        EXPECT_EQ(text->heightForWidth(c.width) > text->heightForWidth(10000), c.lines.size() > 1);
    }
    // A plain sentence wraps as it always has.
    auto *plain = new AppText(club, style, AppColor::text, home);
    EXPECT_EQ(plain->shownLines(tight).last(), QStringLiteral("B"));
}

// A name cut with "…" is never broken again: in a sentence it stands on one line, and a name
// alone on its two lines is not parted beside its "…"; a whole name's short last letter never
// starts a line, where it would read as the score's ("A 7 × 0"), and the score stays whole.
// The dialogs' sentences, at every width from 200 to 420 px.
TEST_F(NamedTexts, ACutNameIsNeverBrokenAgainOverLines) {
    const QString vilaNovaB = QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA B");
    const QString longShort = QStringLiteral(
        "ASSOCIAÇÃO ATLÉTICA RECREATIVA, ESPORTIVA E CULTURAL DOS AMIGOS DO BASQUETE DE "
        "VILA NOVA, FUNDADA EM MIL NOVECENTOS E CINQUENTA");
    const AppTextStyle small = AppTextStyle{}.withSize(13).withLineHeight(1.5);
    const struct {
        const char *what;
        NamedText text;
        int lines;
        int linesForNames;
    } cases[] = {
        {"the scout under way",
         NamedText::ofName(kVilaNovaA)
             .with(QStringLiteral(" × "))
             .withName(vilaNovaB)
             .with(QStringLiteral(" · quarto 1 · 0 × 0")),
         2, 1},
        {"the game saved",
         NamedText::ofName(kVilaNovaA)
             .with(QStringLiteral(" × "))
             .withName(longShort)
             .with(QStringLiteral(" — a súmula em PDF inclui os dois times e o placar.")),
         0, 2},
        {"the summary",
         NamedText::ofName(kVilaNovaA).with(QStringLiteral(" 7 × 0 ")).withName(longShort), 2, 1},
        {"a crest", NamedText::ofName(longShort), 2, 0},
    };
    auto *text = new AppText(QString(), small, AppColor::text, home);
    for (const auto &c : cases) {
        text->setNamedText(c.text, c.lines, c.linesForNames);
        for (int width = 200; width <= 420; width += 10) {
            SCOPED_TRACE(std::string(c.what) + " in " + std::to_string(width));
            const QStringList lines = text->shownLines(width);
            const QString shown = lines.join(u' ');
            const auto onOneLine = [&](const QString &part) {
                return std::any_of(lines.cbegin(), lines.cend(),
                                   [&](const QString &line) { return line.contains(part); });
            };
            // Each name as shown, between the words around it.
            QStringList names;
            qsizetype at = 0;
            for (qsizetype r = 0; r < c.text.runs().size(); ++r) {
                const NamedText::Run &run = c.text.runs()[r];
                if (!run.name) {
                    at += run.text.trimmed().size() + 1;
                    // A score is one figure.
                    const QRegularExpressionMatch score =
                        QRegularExpression(QStringLiteral("\\d+ × \\d+")).match(run.text);
                    if (score.hasMatch()) {
                        EXPECT_TRUE(onOneLine(score.captured())) << lines.join(u'|').toStdString();
                    }
                    continue;
                }
                const NamedText::Run *next =
                    r + 1 < c.text.runs().size() ? &c.text.runs()[r + 1] : nullptr;
                const qsizetype end = next ? shown.indexOf(next->text.trimmed(), at) : shown.size();
                ASSERT_GE(end, at) << shown.toStdString();
                names.append(shown.mid(at, end - at).trimmed());
                at = end;
            }
            for (const QString &name : names) {
                if (!name.contains(kEllipsis)) {
                    if (name.endsWith(QStringLiteral(" A"))) {
                        EXPECT_TRUE(onOneLine(QStringLiteral("NOVA A")))
                            << lines.join(u'|').toStdString();
                    }
                    continue;
                }
                // In a sentence the whole name; alone, the words on each side of its "…".
                const QString kept =
                    c.text.runs().size() > 1
                        ? name
                        : name.section(u' ', name.left(name.indexOf(kEllipsis)).count(u' '),
                                       name.left(name.indexOf(kEllipsis)).count(u' '));
                EXPECT_TRUE(onOneLine(kept))
                    << kept.toStdString() << " in " << lines.join(u'|').toStdString();
            }
        }
    }
}
