#include "kit/kit_fixture.h"
#include "support/screen_fit_check.h"
#include "support/text_fit_check.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/logic/text_fit.h"
#include "presentation/kit/text_field.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace tessaly;
using tessaly::test::KitFixture;
using tessaly::test::textsCutWithoutTrace;

using TextFit = KitFixture;

namespace {
const QString kAzul = QStringLiteral("ASSOCIAÇÃO DESPORTIVA RIO CLARO AZUL");
const QString kVerde = QStringLiteral("ASSOCIAÇÃO DESPORTIVA RIO CLARO VERDE");
} // namespace

// Every room gets the whole text or a cut that fits. A middle cut falls between words once
// the first and last words fit, a short last word with the one before it; no cut leaves a
// comma or a dash against its "…".
TEST_F(TextFit, EveryRoomGetsTheWholeTextOrACutThatFitsAndKeepsItsSide) {
    const QFont font = appSansFont(14, 700);
    const QFontMetricsF fm(font);
    const QString commas =
        QStringLiteral("RECREATIVA, ESPORTIVA E CULTURAL — DA CIDADE DE SÃO JOSÉ, FUNDADA EM MIL");
    const struct {
        QString text;
        TextFitMode mode;
    } cases[] = {{kAzul, TextFitMode::end},
                 {kAzul, TextFitMode::middle},
                 {commas, TextFitMode::end},
                 {commas, TextFitMode::middle},
                 {QStringLiteral("Campeonato Paulista Sub-17"), TextFitMode::end},
                 {QStringLiteral("Ação"), TextFitMode::middle},
                 {QString(), TextFitMode::end}};
    for (const auto &c : cases) {
        const double whole = fm.horizontalAdvance(c.text);
        // The least cut between words: the first word and the last, with the word before a
        // short last one ("…EM MIL").
        const QStringList words = c.text.split(u' ');
        const QString end = words.size() >= 3 && words.last().size() <= 3
                                ? words.mid(words.size() - 2).join(u' ')
                                : words.last();
        const double firstAndLast = fm.horizontalAdvance(words.first() + kEllipsis + end) + 0.5;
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
            const QString head = fit.shown.left(at), tail = fit.shown.mid(at + 1);
            for (const QString &side : {head.right(1), tail.left(1)})
                EXPECT_FALSE(side == u"," || side == u"—" || side == u" ")
                    << fit.shown.toStdString();
            if (c.mode == TextFitMode::end) {
                EXPECT_TRUE(fit.shown.endsWith(kEllipsis));
            } else if (words.size() > 1 && room >= firstAndLast) {
                EXPECT_EQ(test::middleCutFault(c.text, fit.shown).toStdString(), "");
            }
        }
    }
}

// Labels that differ only in a figure or a letter at their end keep that end at every room
// where more than "…" fits, even where the caller asked for the end to be cut: the cut goes
// into the middle ("Arrem…de 2"), between words where they fit.
TEST_F(TextFit, LabelsThatDifferOnlyAtTheEndKeepTheirEnds) {
    const QFont font = appSansFont(14, 600);
    const QFontMetricsF fm(font);
    const std::pair<QString, QString> pairs[] = {
        {QStringLiteral("Arremesso de 2"), QStringLiteral("Arremesso de 3")},
        {QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA A"),
         QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA B")},
        {QStringLiteral("Quarto 1"), QStringLiteral("Quarto 4")},
    };
    for (const auto &[a, b] : pairs) {
        const QString lastWord = a.split(u' ').last();
        for (double room = fm.horizontalAdvance(kEllipsis + lastWord);
             room < fm.horizontalAdvance(a); room += 1) {
            SCOPED_TRACE(a.toStdString() + " in " + std::to_string(room));
            const FittedText fitA = fitText(a, font, room);
            const FittedText fitB = fitText(b, font, room);
            EXPECT_TRUE(fitA.cut);
            EXPECT_LE(fm.horizontalAdvance(fitA.shown), room);
            const QString tail = fitA.shown.mid(fitA.shown.indexOf(kEllipsis) + 1);
            EXPECT_TRUE(a.endsWith(tail) && tail.size() >= lastWord.size())
                << fitA.shown.toStdString();
            EXPECT_NE(fitA.shown, fitB.shown);
        }
    }
    const QString arremesso = QStringLiteral("Arrem…de 2");
    EXPECT_EQ(fitText(QStringLiteral("Arremesso de 2"), font, fm.horizontalAdvance(arremesso) + 0.5)
                  .shown,
              arremesso);
    // A text whose end is a word goes on losing its end.
    EXPECT_TRUE(
        fitText(QStringLiteral("Lance livre convertido"), font, 90).shown.endsWith(kEllipsis));

    // The kit's one-line text shows it so, with the whole label for its tooltip.
    auto *row = new QWidget(home);
    auto *l = new QHBoxLayout(row);
    AppText *texts[2];
    for (int i = 0; i < 2; ++i) {
        texts[i] = new AppText(i == 0 ? QStringLiteral("Arremesso de 2")
                                      : QStringLiteral("Arremesso de 3"),
                               AppTextRole::bodyMedium);
        texts[i]->setWordWrap(false);
        const QFontMetricsF own(texts[i]->font());
        texts[i]->setFixedWidth(int(own.horizontalAdvance(arremesso)) + 2);
        l->addWidget(texts[i]);
    }
    row->show();
    settle();
    (void)row->grab();
    QStringList fitted;
    for (AppText *t : texts)
        for (const FittedTextNote &n : fittedTextNotes(t)) fitted << n.shown;
    ASSERT_EQ(fitted.size(), 2);
    EXPECT_TRUE(fitted[0].endsWith(QStringLiteral("de 2"))) << fitted[0].toStdString();
    EXPECT_TRUE(fitted[1].endsWith(QStringLiteral("de 3"))) << fitted[1].toStdString();
    EXPECT_EQ(textsCutWithoutTrace(row).join(QLatin1Char('\n')).toStdString(), "");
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
    // A short end keeps the word before it: "…A" alone would hardly tell a club. A mark
    // between them is no word and stays between them; a long end stands alone.
    const struct {
        const char *whole;
        const char *cut;
    } ends[] = {
        {"ASSOCIAÇÃO ATLÉTICA VILA NOVA A", "ASSOCIAÇÃO…NOVA A"},
        {"ASSOCIAÇÃO ATLÉTICA VILA NOVA B", "ASSOCIAÇÃO…NOVA B"},
        {"ASSOCIAÇÃO ATLÉTICA VILA NOVA - B", "ASSOCIAÇÃO…NOVA - B"},
        {"ASSOCIAÇÃO ATLÉTICA VILA NOVA – B", "ASSOCIAÇÃO…NOVA – B"},
        {"ASSOCIAÇÃO ATLÉTICA VILA NOVA / 2", "ASSOCIAÇÃO…NOVA / 2"},
        {"ASSOCIAÇÃO ATLÉTICA VILA NOVA - SUB 17", "ASSOCIAÇÃO…SUB 17"},
        {"ASSOCIAÇÃO ATLÉTICA VILA NOVA - BRASIL", "ASSOCIAÇÃO…BRASIL"},
    };
    for (const auto &e : ends) {
        const QString cut = QString::fromUtf8(e.cut);
        const double shortRoom = QFontMetricsF(font).horizontalAdvance(cut) + 1;
        EXPECT_EQ(fitText(QString::fromUtf8(e.whole), font, shortRoom, TextFitMode::middle).shown,
                  cut)
            << e.whole;
    }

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

// A wrapped text breaks between words only: a word that no line holds (a tile's "Assistência",
// an e-mail address in bold) is cut with "…" on a line of its own, the whole text in the
// tooltip, and the words around it and the runs after it keep their place.
TEST_F(TextFit, WrappedTextsBreakBetweenWordsAndCutAWordNoLineHolds) {
    const AppTextStyle tile = AppTextStyle{}.withSize(12.5).withWeight(600).withLineHeight(1.25);
    const QString email = QStringLiteral("treinadora.conceicao.goncalves@associacao.esp.br");
    const QFontMetricsF tileFm(appFont(tile));
    const int word = int(tileFm.horizontalAdvance(QStringLiteral("Assistência")));
    const struct {
        QString text;
        QList<AppTextSpan> spans;
        int maxLines;
        int width;
    } cases[] = {
        {QStringLiteral("Assistência"), {}, 3, word - 8},
        {QStringLiteral("Roubo de bola"), {}, 3, word - 8},
        {QStringLiteral("Falta confirmar o e-mail ") + email +
             QStringLiteral(". Sem isso a conta."),
         {{QStringLiteral("Falta confirmar o e-mail "), std::nullopt, std::nullopt},
          {email, 700, std::nullopt},
          {QStringLiteral(". Sem isso a conta."), std::nullopt, AppColor::danger}},
         0,
         180},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(c.width));
        auto *box = new QWidget(home);
        auto *text = new AppText(c.text, tile, AppColor::text, box);
        if (!c.spans.isEmpty()) text->setSpans(c.spans);
        text->setMaxLines(c.maxLines);
        text->resize(c.width, text->heightForWidth(c.width));
        box->resize(text->size());
        box->show();
        text->repaint();
        const QStringList lines = text->shownLines(c.width);
        const QStringList words = c.text.split(u' ');
        bool cut = false;
        for (const QString &line : lines) {
            EXPECT_LE(QFontMetricsF(text->font()).horizontalAdvance(line), c.width + 1)
                << line.toStdString();
            // Every word shown is one of the text's, or a cut one that says so.
            for (const QString &shown : line.split(u' ')) {
                const bool whole = words.contains(shown);
                EXPECT_TRUE(whole || shown.contains(kEllipsis)) << shown.toStdString();
                cut = cut || !whole;
            }
        }
        EXPECT_EQ(cut, text->toolTip() == c.text);
        EXPECT_EQ(text->accessibleName(), c.text);
        EXPECT_GE(text->height(), text->heightForWidth(c.width));
        EXPECT_EQ(test::screenFitFaults(box).join(u'\n').toStdString(), "");
        delete box;
    }
    // A file's path is needed whole: it breaks after its separators, and a part longer than
    // a line between its letters, with nothing cut.
    const QString path = QStringLiteral("Apague /home/treinadora/.local/share/Tessaly/") +
                         QString(60, u'x') + QStringLiteral("/tessaly.lock e abra de novo.");
    auto *pathText = new AppText(path, tile, AppColor::text, home);
    pathText->resize(word, pathText->heightForWidth(word));
    pathText->show();
    pathText->repaint();
    const QStringList pathLines = pathText->shownLines(word);
    EXPECT_EQ(pathLines.join(QString()).remove(u' '), QString(path).remove(u' '))
        << pathLines.join(u'|').toStdString();
    EXPECT_GE(pathLines.size(), 4);
    for (const QString &line : pathLines)
        EXPECT_LE(QFontMetricsF(pathText->font()).horizontalAdvance(line), word + 1)
            << line.toStdString();
    EXPECT_EQ(fittedTextNotes(pathText).value(0).shown, path);
    EXPECT_EQ(pathText->toolTip(), QString());

    // The same rule in the kit's own lines.
    const FittedLines fitted =
        fitLines(QStringLiteral("Assistência de quadra"), appFont(tile), word - 8, 2);
    EXPECT_TRUE(fitted.cut);
    ASSERT_EQ(fitted.lines.size(), 2);
    EXPECT_TRUE(fitted.lines[0].endsWith(kEllipsis)) << fitted.lines[0].toStdString();
    EXPECT_EQ(fitted.lines[1], QStringLiteral("de quadra"));
}

TEST_F(TextFit, PersonNamesShortenAsPeopleWriteThemBeforeAnyCut) {
    EXPECT_EQ(personNameForms(QStringLiteral("Conceição Gonçalves")),
              QStringList{QStringLiteral("C. Gonçalves")});
    EXPECT_EQ(personNameForms(QStringLiteral("Maria Eduarda da Conceição Santos")),
              QStringList({QStringLiteral("Maria E. C. Santos"), QStringLiteral("M. E. C. Santos"),
                           QStringLiteral("M. Santos")}));
    EXPECT_EQ(personNameForms(QStringLiteral("Ana Clara dos Santos")),
              QStringList({QStringLiteral("Ana C. dos Santos"), QStringLiteral("A. C. dos Santos"),
                           QStringLiteral("A. dos Santos")}));
    EXPECT_EQ(
        personNameForms(QStringLiteral("João Pedro Silva Júnior")),
        QStringList({QStringLiteral("João P. Silva Júnior"), QStringLiteral("J. P. Silva Júnior"),
                     QStringLiteral("J. Silva Júnior")}));
    EXPECT_EQ(personNameForms(QStringLiteral("#7 Ana Souza")),
              QStringList{QStringLiteral("#7 A. Souza")});
    EXPECT_EQ(personNameForms(QStringLiteral("Ana Souza (#7) · Mão fraca")),
              QStringList{QStringLiteral("A. Souza (#7) · Mão fraca")});
    EXPECT_EQ(personNameForms(QStringLiteral("Élida Ávila")),
              QStringList{QStringLiteral("É. Ávila")});
    for (const char *single : {"Giovana", "Atleta 7", "#12", ""})
        EXPECT_TRUE(personNameForms(QString::fromUtf8(single)).isEmpty()) << single;

    const QFont font = appSansFont(12, 600);
    const QFontMetricsF fm(font);
    const auto at = [&](const char *text) { return fm.horizontalAdvance(QString::fromUtf8(text)); };
    const struct {
        const char *name;
        double room;
        const char *shown;
    } cases[] = {
        {"Conceição Gonçalves", at("Conceição Gonçalves"), "Conceição Gonçalves"},
        {"Conceição Gonçalves", at("C. Gonçalves"), "C. Gonçalves"},
        {"Maria Eduarda Santos", at("Maria E. Santos"), "Maria E. Santos"},
        {"Maria Eduarda Santos", at("M. E. Santos") + 1, "M. E. Santos"},
        {"Maria Eduarda Santos", at("M. Santos"), "M. Santos"},
        {"#7 Ana Souza", at("#7 A. Souza"), "#7 A. Souza"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FittedText fit =
            fitText(QString::fromUtf8(c.name), font, c.room, TextFitMode::person);
        EXPECT_EQ(fit.shown, QString::fromUtf8(c.shown));
        EXPECT_EQ(fit.cut, fit.shown != QString::fromUtf8(c.name));
    }
    // Narrower than every shortened form: the middle cut keeps both ends of the name.
    const FittedText cut =
        fitPersonName(QStringLiteral("Conceição Gonçalves"), font, at("C. Gonçalves") - 4);
    ASSERT_EQ(cut.shown.count(kEllipsis), 1);
    EXPECT_FALSE(cut.shown.endsWith(kEllipsis));
    EXPECT_TRUE(cut.shown.startsWith(u'C'));
    EXPECT_EQ(fitPersonName(QStringLiteral("Giovana"), font, at("…") - 1).shown, QString());
}

TEST_F(TextFit, NamesOfOneListNeverReadAlikeWhileAnyCutCanTellThemApart) {
    const QFont font = appSansFont(12, 600);
    const QFontMetricsF fm(font);
    const QStringList lists[] = {
        {QStringLiteral("Conceição Conceição"), QStringLiteral("Conceição Gonçalves")},
        {QStringLiteral("Isabela Lima"), QStringLiteral("Isabela Costa"),
         QStringLiteral("Isabela Cardoso")},
        {QStringLiteral("Giovana"), QStringLiteral("Giovana Xavier")},
        {QStringLiteral("Ana Paula Souza"), QStringLiteral("Ana Beatriz Souza"),
         QStringLiteral("Ana Souza")},
        {QStringLiteral("Atleta 7"), QStringLiteral("Atleta 17"), QStringLiteral("Atleta 71")},
        {QStringLiteral("A. Souza"), QStringLiteral("Ana Souza"), QStringLiteral("Ana Souza")},
    };
    // The narrowest room in which an end cut shows where two names part: from there on the
    // list must tell them apart.
    const auto partingRoom = [&](const QString &a, const QString &b) {
        qsizetype d = 0;
        while (d < a.size() && d < b.size() && a[d] == b[d]) ++d;
        return std::max(fm.horizontalAdvance(a.left(d + 1) + kEllipsis),
                        fm.horizontalAdvance(b.left(d + 1) + kEllipsis));
    };
    for (const QStringList &names : lists) {
        double widest = 0;
        for (const QString &n : names) widest = std::max(widest, fm.horizontalAdvance(n));
        for (double room = 0; room <= widest + 4; room += 1) {
            SCOPED_TRACE(names.join(" / ").toStdString() + " in " + std::to_string(room));
            // One member a little narrower: rooms of a list need not be equal.
            QList<double> rooms(names.size(), room);
            rooms.last() = std::max(0.0, room - 3);
            const QList<FittedText> fits = fitPersonNames(names, font, rooms);
            ASSERT_EQ(fits.size(), names.size());
            for (qsizetype i = 0; i < names.size(); ++i) {
                const QString &shown = fits[i].shown;
                ASSERT_LE(fm.horizontalAdvance(shown), rooms[i]) << shown.toStdString();
                EXPECT_EQ(fits[i].cut, shown != names[i]);
                double narrowest = rooms[i];
                for (qsizetype j = 0; j < names.size(); ++j)
                    if (names[j] == names[i]) narrowest = std::min(narrowest, rooms[j]);
                if (narrowest >= fm.horizontalAdvance(names[i])) {
                    EXPECT_EQ(shown, names[i]);
                }
                if (shown.isEmpty() || shown == names[i]) continue;
                const bool formed =
                    personNameForms(names[i]).contains(shown) || shown.count(kEllipsis) == 1;
                EXPECT_TRUE(formed) << shown.toStdString();
            }
            for (qsizetype i = 0; i < names.size(); ++i)
                for (qsizetype j = i + 1; j < names.size(); ++j) {
                    if (names[i] == names[j]) {
                        EXPECT_EQ(fits[i].shown, fits[j].shown);
                        continue;
                    }
                    if (std::min(rooms[i], rooms[j]) >= partingRoom(names[i], names[j])) {
                        EXPECT_NE(fits[i].shown, fits[j].shown)
                            << fits[i].shown.toStdString() << " for " << names[i].toStdString()
                            << " and " << names[j].toStdString();
                    }
                }
        }
    }
}

TEST_F(TextFit, NamesThatWouldReadAlikeAreBothFittedAnew) {
    const QFont font = appSansFont(12, 600);
    const QFontMetricsF fm(font);
    const auto widest = [&](const QStringList &texts) {
        double w = 0;
        for (const QString &t : texts) w = std::max(w, fm.horizontalAdvance(t));
        return w;
    };
    const auto fitted = [&](const QStringList &names, double room) {
        QStringList out;
        for (const FittedText &f : fitPersonNames(names, font, QList<double>(names.size(), room)))
            out << f.shown;
        return out.join(QStringLiteral(" / ")).toStdString();
    };
    // The surname tells two who share a first name apart.
    EXPECT_EQ(fitted({QStringLiteral("Conceição Conceição"), QStringLiteral("Conceição Gonçalves")},
                     widest({QStringLiteral("C. Conceição"), QStringLiteral("C. Gonçalves")})),
              "C. Conceição / C. Gonçalves");
    EXPECT_EQ(fitted({QStringLiteral("Isabela Lima"), QStringLiteral("Isabela Costa")},
                     widest({QStringLiteral("I. Lima"), QStringLiteral("I. Costa")}) + 2),
              "I. Lima / I. Costa");
    // Same first and last names: the middle initial, and with no room for it neither keeps
    // the shared "A. Souza".
    const QStringList anas{QStringLiteral("Ana Paula Souza"), QStringLiteral("Ana Beatriz Souza")};
    EXPECT_EQ(fitted(anas, widest({QStringLiteral("A. P. Souza"), QStringLiteral("A. B. Souza")})),
              "A. P. Souza / A. B. Souza");
    const std::string tight = fitted(anas, fm.horizontalAdvance(QStringLiteral("A. Souza")) + 1);
    const qsizetype bar = QString::fromStdString(tight).indexOf(QStringLiteral(" / "));
    EXPECT_NE(QString::fromStdString(tight).left(bar), QString::fromStdString(tight).mid(bar + 3))
        << tight;
    EXPECT_EQ(tight.find("A. Souza"), std::string::npos) << tight;
    // A name shown whole stays; the one shortened into it takes another form.
    const std::string whole = fitted({QStringLiteral("A. Souza"), QStringLiteral("Ana Souza")},
                                     fm.horizontalAdvance(QStringLiteral("A. Souza")) + 1);
    EXPECT_EQ(whole.rfind("A. Souza / ", 0), 0u) << whole;
    EXPECT_EQ(whole.find("A. Souza", 1), std::string::npos) << whole;
    // The same person twice reads the same, in the narrower room of the two.
    const QList<FittedText> twice = fitPersonNames(
        {QStringLiteral("Conceição Gonçalves"), QStringLiteral("Conceição Gonçalves")}, font,
        {300, fm.horizontalAdvance(QStringLiteral("C. Gonçalves"))});
    EXPECT_EQ(twice[0].shown.toStdString(), "C. Gonçalves");
    EXPECT_EQ(twice[1].shown.toStdString(), "C. Gonçalves");
}

// A line box tighter than its font still shows every glyph whole: capitals with accents
// above the first line, descenders below the last.
TEST_F(TextFit, TightLinesKeepAccentsAndDescendersWhole) {
    auto *column = new QWidget(home);
    auto *l = new QVBoxLayout(column);
    const AppTextStyle tight =
        currentAppTheme().text(AppTextRole::displayMedium).withSize(32).withLineHeight(1.0);
    for (const QString &text : {QStringLiteral("LEÕES DO NORTE"), QStringLiteral("ÂNGULO ÉPICO"),
                                QStringLiteral("jogging gaja")}) {
        auto *t = new AppText(text, tight);
        t->setMaxLines(2);
        l->addWidget(t);
    }
    l->addStretch(1);
    column->setFixedSize(220, 400);
    column->show();
    settle();
    EXPECT_EQ(test::screenFitFaults(window.get()).join(QLatin1Char('\n')).toStdString(), "");
}

// A field's placeholder too long for the field shows the kit's cut with the whole in the
// field's tooltip, never Qt's own cut; one that fits shows whole. Plain fields (the opponent
// roster's name), the labelled password fields with their glyph and eye, and fields with a
// leading icon alike; typing hides the placeholder and its trace, and a placeholder set later
// is the whole one.
TEST_F(TextFit, FieldPlaceholdersAreCutByTheKit) {
    enum Kind { plain, password, searching };
    const struct {
        Kind kind;
        QString hint;
        int width;
        bool cut;
    } cases[] = {{plain, QStringLiteral("Vazio = \"Jogador #7\""), 110, true},
                 {plain, QStringLiteral("Vazio = \"Jogador #7\""), 400, false},
                 {password, QStringLiteral("mínimo 6 caracteres"), 180, true},
                 {password, QStringLiteral("mínimo 6 caracteres"), 400, false},
                 {searching, QStringLiteral("Buscar atleta pelo nome"), 150, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hint.toStdString() + " at " + std::to_string(c.width));
        auto *holder = new QWidget(home);
        auto *l = new QVBoxLayout(holder);
        QLineEdit *edit = nullptr;
        if (c.kind == password) {
            AuthField *field =
                makeAuthPasswordField(QStringLiteral("Nova senha"), c.hint, glyph::lockReset);
            edit = field->lineEdit();
            l->addWidget(field);
        } else {
            edit = new QLineEdit();
            if (c.kind == searching) addLeadingIcon(edit, glyph::search);
            edit->setPlaceholderText(c.hint);
            l->addWidget(edit);
        }
        holder->setFixedWidth(c.width);
        holder->show();
        settle();
        EXPECT_EQ(test::screenFitFaults(holder).join(QLatin1Char('\n')).toStdString(), "");
        QList<FittedTextNote> notes = fittedTextNotes(edit);
        ASSERT_EQ(notes.size(), 1);
        EXPECT_EQ(notes[0].whole, c.hint);
        if (c.cut) {
            EXPECT_TRUE(notes[0].shown.contains(kEllipsis)) << notes[0].shown.toStdString();
            EXPECT_GT(notes[0].shown.size(), 4) << notes[0].shown.toStdString();
            EXPECT_EQ(edit->toolTip(), c.hint);
        } else {
            EXPECT_EQ(notes[0].shown, c.hint);
            EXPECT_EQ(edit->toolTip(), QString());
        }

        edit->setText(QStringLiteral("7"));
        (void)holder->grab();
        EXPECT_TRUE(fittedTextNotes(edit).isEmpty());
        EXPECT_EQ(edit->toolTip(), QString());
        edit->clear();
        edit->setPlaceholderText(QStringLiteral("Ex: 7"));
        EXPECT_EQ(test::screenFitFaults(holder).join(QLatin1Char('\n')).toStdString(), "");
        notes = fittedTextNotes(edit);
        ASSERT_EQ(notes.size(), 1);
        EXPECT_EQ(notes[0].shown, QStringLiteral("Ex: 7"));
        delete holder;
    }
}
