// The team report over a real state: cards, notes and game rows of a small season, the
// filter, the stale chip, "Atualizar" against a real tessaly-server, the PDF outcome and the
// way to the player report.
#include "report_fixture.h"

#include "presentation/home/report_training.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/reports/reports_screen.h"
#include "presentation/reports/team_report_screen.h"
#include "presentation/reports/widgets/reports_filters.h"
#include "presentation/reports/widgets/reports_team_tab.h"
#include "support/server_process.h"
#include "support/text_fit_check.h"
#include "support/window_helpers.h"

namespace tessaly::test {
namespace {

// Fixture for one report page. open() builds the page over the small season, tab() returns the
// report the page shows, and cards() flattens its stat cards into strings. The live subclass
// reuses it with a server address and a beforeSeason hook.
class TeamReportPage : public ReportFixture {
protected:
    // The steps run in a fixed order: boot() first, then the optional hook, then the season is
    // published, and only then is the screen created and pushed, so the screen starts over the
    // season. `competition` goes to the screen as its initial competition filter. The third
    // argument is the slot the narrow-window test fills with Season::leoes.
    void open(const QString &url = QStringLiteral("http://127.0.0.1:9"),
              std::optional<QString> competition = std::nullopt) {
        boot(url);
        // The hook is tested before the call because calling an empty std::function throws.
        if (beforeSeason) beforeSeason();
        // Season::state() is given the current state, so whatever boot() and the hook left there,
        // such as a login, is handed to it.
        notifier().publish(Season::state(state()));
        screen =
            new TeamReportScreen(context(), reportTrainingFactory(), std::nullopt, competition);
        window->pushPage(screen);
        settle();
    }
    // This can be null. Tests assert it before use, and the live test waits for it to come back
    // after a sync.
    ReportsTeamTab *tab() { return screen->tab(); }
    // Each card becomes "LABEL=value caption" with the label upper-cased, so a whole row of cards
    // compares as one list in card order.
    QStringList cards() {
        QStringList out;
        for (ReportStatCard *c : tab()->statCards())
            out << c->label().toUpper() + "=" + c->value() + " " + c->captionText();
        return out;
    }
    TeamReportScreen *screen = nullptr;
    // open() runs this between boot() and publishing the season. The live test uses it to sign up
    // and wait for the first sync.
    std::function<void()> beforeSeason;
};

// The small season has four games and three of them were scouted. So the per-game averages divide
// by three while the games card counts four.
TEST_F(TeamReportPage, SmallSeasonShowsCardsNoteAndGameRows) {
    open();
    ASSERT_TRUE(tab());
    EXPECT_EQ(tab()->subtitleText(), "LEÕES · 4 jogos · todos os campeonatos");
    EXPECT_EQ(cards(),
              QStringList({"JOGOS=4 2V · 1E · 1D", "PTS/JOGO=21.3 caindo", "AST/JOGO=5.0 caindo",
                           "OREB/JOGO=0.0 estável", "DREB/JOGO=0.0 estável", "TS%=54.2% subindo"}));
    // "outros 1" is the 4 games of the campaign minus the 3 with scout.
    EXPECT_EQ(tab()->noteText(),
              "Médias calculadas sobre 3 jogos com scout. Os outros 1 (W.O. ou scout feito pelo "
              "adversário) contam na campanha, mas não têm estatística de atleta.");
    // The games section is built on first opening, newest first.
    EXPECT_TRUE(tab()->gameRows().isEmpty());
    // Clicking the header of "Jogos" is what builds the rows. The settle lets them appear before
    // they are read.
    tab()->section("Jogos")->header()->click();
    settle();
    const QList<ReportGameRowCard *> rows = tab()->gameRows();
    // Every game gets a row, including the one without scout.
    ASSERT_EQ(rows.size(), 4);
    QStringList titles;
    for (auto *r : rows) titles << r->titleText();
    EXPECT_EQ(titles, QStringList({"URSOS", "TIGRES", "FALCÕES", "TIGRES"}));
    // The newest game is the unscouted one and carries the W.O. badge. rows[3] is the oldest,
    // dated 01/03.
    ASSERT_TRUE(rows[0]->badge());
    EXPECT_EQ(rows[0]->badge()->label(), "W.O.");
    EXPECT_EQ(rows[3]->detailsText(),
              "01/03 · Liga · PTS 30 · TS% 60.0% · AST 6 · OREB 0 · DREB 0 · 2 atletas");
    // Athletes in jersey order, then those without a number.
    QStringList athletes;
    // Bia comes before Ana Souza, so the order follows jersey numbers and not names.
    for (auto *a : tab()->athleteShortcuts()) athletes << a->text();
    EXPECT_EQ(athletes, QStringList({"Bia", "Ana Souza", "Caio"}));
    // Another state change that the report does not read renders nothing new.
    const int renders = screen->renderCount();
    notifier().toggleFavoriteTeam(Season::leoes);
    settle();
    EXPECT_EQ(screen->renderCount(), renders);
}

// Choosing a competition opens a second modal above the filters dialog. The test waits for that
// list to close before pressing "Aplicar", then waits for every modal to close.
TEST_F(TeamReportPage, FilterDialogNarrowsTheReportAndChipsClearIt) {
    open();
    screen->actionButton("Filtros")->click();
    settle();
    auto *dialog = topDialog<ReportsFiltersDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rowValue("Estatísticas dos cartões e gráficos"), "3 de 6 marcadas");
    dialog->rowLabelled("Campeonato")->click();
    settle();
    QList<AppModalRow *> options =
        window->openModals().last()->dialog()->findChildren<AppModalRow *>();
    ASSERT_EQ(options.size(), 3); // all, Copa, Liga
    options[1]->click();
    // A size of 1 means only the filters dialog is left open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->openModals().size() == 1; }, 20000));
    settle();
    dialog->actionButton("Aplicar")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));
    settle();
    ASSERT_EQ(screen->filter().competition, "Copa");
    // Copa holds one game, a win. The caption drops the "E" part but still shows "0D".
    EXPECT_EQ(cards().first(), "JOGOS=1 1V · 0D");
    // With no scouted game in the filter, the note switches to its second wording and still counts
    // the unscouted game.
    EXPECT_EQ(
        tab()->noteText(),
        "Nenhum jogo com scout no período, então as médias ficam vazias. Os 1 jogo (W.O. ou "
        "scout feito pelo adversário) contam na campanha, mas não têm estatística de atleta.");
    auto *chips = tab()->findChild<ActiveFilterChips *>();
    ASSERT_TRUE(chips);
    // Clearing the chips resets the filter held by the screen itself, and the report goes back to
    // all four games.
    chips->clearAllButton()->click();
    settle();
    EXPECT_FALSE(screen->filter().hasFilters());
    EXPECT_TRUE(cards().first().startsWith("JOGOS=4"));
}

// The initial competition is trimmed before use. A name that matches no game gives the empty art,
// whose action clears the filter and brings the report back.
TEST_F(TeamReportPage, InitialCompetitionAndAFilterWithoutGames) {
    open(QStringLiteral("http://127.0.0.1:9"), QString("  Nada  "));
    EXPECT_EQ(screen->filter().competition, "Nada");
    ASSERT_TRUE(tab()->emptyArt());
    EXPECT_EQ(tab()->emptyArt()->title(), "Nenhum jogo no filtro selecionado.");
    qobject_cast<QAbstractButton *>(tab()->emptyArt()->action())->click();
    settle();
    EXPECT_FALSE(screen->filter().hasFilters());
    EXPECT_FALSE(tab()->emptyArt());
}

// The exporter is swapped for a coroutine that counts its calls and returns each outcome in turn.
// Only PdfExportResult::done may end with the success toast.
TEST_F(TeamReportPage, PdfSuccessOnlyWhenTheExportSaysSo) {
    open();
    for (PdfExportResult outcome :
         {PdfExportResult::failed, PdfExportResult::cancelled, PdfExportResult::done}) {
        int calls = 0;
        // Besides counting, the stub checks what the screen hands over: the team, its 4 games and
        // 5 stat lines.
        screen->setPdfExporter([&calls, outcome](QWidget *, ServerDataState, QList<StatKey>,
                                                 QList<PlayerGameStats> lines, QList<Game> games,
                                                 Team team) -> QCoro::Task<PdfExportResult> {
            ++calls;
            EXPECT_EQ(team.name, "Leões");
            EXPECT_EQ(games.size(), 4);
            EXPECT_EQ(lines.size(), 5);
            co_return outcome;
        });
        // A different toast is shown first. For failed and cancelled, the check then compares
        // against a real toast instead of none.
        showAppToast(window.get(), "outro aviso");
        screen->actionButton("PDF")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isExporting(); }, 20000));
        settle();
        // One click runs the exporter exactly once. `calls` is reset every round.
        EXPECT_EQ(calls, 1);
        if (outcome == PdfExportResult::done)
            EXPECT_EQ(toastText(), "PDF do relatório gerado.");
        else
            EXPECT_NE(toastText(), "PDF do relatório gerado.");
        EXPECT_TRUE(screen->actionButton("PDF"));
    }
}

// Shortcuts keep the order checked in the first test, so index 1 is Ana Souza. The player report
// it pushes is preset to her team and to her.
TEST_F(TeamReportPage, AnAthleteOpensThePlayerReport) {
    open();
    tab()->athleteShortcuts()[1]->click();
    settle();
    auto *player = qobject_cast<ReportsScreen *>(window->topPage());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->initialTeamId(), Season::leoes);
    EXPECT_EQ(player->initialPlayerId(), Season::ana);
}

// Athletes who share a first name, and athletes without a number, in "Relatório por atleta".
TEST_F(TeamReportPage, AthleteTilesTellNamesApartAndLineThemUpAtBothWidths) {
    // Thirteen players join the season's three, with shared first names, missing numbers and one
    // three-digit number. Every tile is checked at two widths.
    boot(QStringLiteral("http://127.0.0.1:9"));
    AppState s = Season::state(state());
    const QStringList names{"Conceição Conceição",
                            "Conceição Gonçalves",
                            "Isabela Lima",
                            "Isabela Costa",
                            "Giovana",
                            "Giovana Xavier Lima",
                            "Ana Paula Souza",
                            "Ana Beatriz Souza",
                            "Bruna Alves",
                            "Carla Dias",
                            "Daniela Rocha",
                            "Elaine Prado",
                            "Fernanda Reis"};
    // numbers[i] belongs to names[i]. std::nullopt leaves that athlete without a jersey number.
    const std::optional<qint64> numbers[] = {43, 48, 5, std::nullopt, 12, std::nullopt, 110, 9, 1,
                                             2,  3,  6, std::nullopt};
    for (qsizetype i = 0; i < names.size(); ++i)
        s.players.append(Player{300 + i, Season::leoes, names[i], numbers[i], std::nullopt});
    notifier().publish(s);
    screen = new TeamReportScreen(context(), reportTrainingFactory());
    window->pushPage(screen);
    settle();
    ASSERT_TRUE(tab());
    for (const QSize size : {QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        const QList<QAbstractButton *> tiles = tab()->athleteShortcuts();
        ASSERT_EQ(tiles.size(), 3 + names.size());
        QStringList shown;
        QList<double> starts;
        int shortened = 0;
        for (QAbstractButton *tile : tiles) {
            (void)tile->grab();
            const QList<FittedTextNote> notes = fittedTextNotes(tile);
            // Each tile fits exactly one text, its name. The note records the whole text, the
            // shown text and the room it had.
            ASSERT_EQ(notes.size(), 1) << tile->text().toStdString();
            EXPECT_EQ(notes[0].whole, tile->text());
            EXPECT_LE(notes[0].shownWidth, notes[0].room.width());
            shown << notes[0].shown;
            starts << notes[0].room.left();
            // A shortened name stays reachable, because its whole form becomes the tooltip and the
            // accessible description.
            if (notes[0].shown != notes[0].whole) {
                ++shortened;
                EXPECT_EQ(tile->toolTip(), notes[0].whole);
                EXPECT_EQ(tile->accessibleDescription(), notes[0].whole);
            }
        }
        // At least one name has to be cut at each width, otherwise the tooltip checks above would
        // test nothing.
        EXPECT_GT(shortened, 0) << shown.join(" | ").toStdString();
        // A set of shown texts as large as the list means no two tiles read the same after
        // shortening.
        EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()).size(), shown.size())
            << shown.join(" | ").toStdString();
        // With or without a number, every name starts where the others do.
        for (double x : starts) EXPECT_DOUBLE_EQ(x, starts.first());
        EXPECT_EQ(textsCutWithoutTrace(tiles.first()->parentWidget()).join("\n").toStdString(), "");
    }
}

// A team without finished games: the empty state's sentence is whole, however wide the
// window and however narrow the column it is centred in.
TEST_F(TeamReportPage, AnEmptySeasonSaysWhatComesInAWholeSentence) {
    // Games and cached stats are emptied, so the team exists but has no finished game to report.
    boot(QStringLiteral("http://127.0.0.1:9"));
    AppState s = Season::state(state());
    s.games.clear();
    s.cachedStats.clear();
    notifier().publish(s);
    screen = new TeamReportScreen(context(), reportTrainingFactory());
    window->pushPage(screen);
    const QString sentence = QStringLiteral("Assim que você finalizar seu primeiro jogo com "
                                            "scout, o desempenho do time aparece aqui.");
    for (const QSize size : {QSize(800, 700), QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        ASSERT_TRUE(tab() && tab()->emptyArt());
        AppText *message = nullptr;
        for (AppText *t : tab()->emptyArt()->findChildren<AppText *>())
            if (t->text() == sentence) message = t;
        ASSERT_TRUE(message);
        // A height of at least heightForWidth() means no wrapped line is clipped. Joining the
        // shown lines back into the full sentence shows that none was cut either.
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        EXPECT_EQ(message->shownLines(message->width()).join(u' '), sentence);
    }
}

TEST_F(TeamReportPage, NoTeamShowsTheNoticeByTheLastSynchronisation) {
    // No season is published, so the screen has no team and shows a notice instead of a tab.
    boot(QStringLiteral("http://127.0.0.1:9"));
    screen = new TeamReportScreen(context(), reportTrainingFactory());
    window->pushPage(screen);
    settle();
    auto *notice = qobject_cast<ReportEmptyArt *>(screen->noticeView());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Nenhum relatório de time disponível ainda");
    // Only syncFailed changes, and the notice switches to the server message. The notice is looked
    // up again afterwards.
    notifier().publish(state().copyWith({.syncFailed = true}));
    settle();
    notice = qobject_cast<ReportEmptyArt *>(screen->noticeView());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Não deu para falar com o servidor");
}

// A club whose name is long on both sides of its games, in the narrowest windows: the header
// stays inside the window without a word broken over its lines, every score is whole, and
// two clubs that differ only in their last letter read apart.
TEST_F(TeamReportPage, NarrowWindowsKeepScoresWholeAndClubsApart) {
    // The setup is a long own name, two opponents that differ only in their last letter, and one
    // very long name, all checked at 300 and 360 pixels wide.
    boot(QStringLiteral("http://127.0.0.1:9"));
    const QString own = QStringLiteral("Associação Atlética Recreativa São José dos Campos");
    const QString clubA = QStringLiteral("Associação Atlética Vila Nova A");
    const QString clubB = QStringLiteral("Associação Atlética Vila Nova B");
    const QString longClub = QStringLiteral(
        "Associação Atlética Recreativa, Esportiva e Cultural dos Amigos do Basquete "
        "do Bairro de Vila Nova, da Cidade de São José dos Campos, no Vale do "
        "Paraíba Paulista, Fundada em Mil Novecentos e Cinquenta e Dois");
    AppState s = Season::state(state());
    s.teams[0].name = own;
    // Scouted and not, two- and three-figure scores.
    s.games = {Season::game(201, Season::leoes, clubA, QDate(2025, 4, 1), 22, 88),
               Season::game(202, Season::leoes, clubB, QDate(2025, 4, 2), 14, 34),
               Season::game(203, Season::leoes, longClub, QDate(2025, 4, 3), 100, 101),
               Season::game(204, Season::leoes, clubB, QDate(2025, 4, 4), 108, 99)};
    // Only games 201 and 204 get stat lines, so 202 and 203 are unscouted. Club B appears once
    // scouted and once not.
    s.cachedStats = {Season::line(201, Season::ana, 5, 5, 2),
                     Season::line(204, Season::bia, 4, 2, 1)};
    notifier().publish(s);
    screen = new TeamReportScreen(context(), reportTrainingFactory(), Season::leoes);
    window->pushPage(screen);
    settle();
    ASSERT_TRUE(tab());
    tab()->section(QStringLiteral("Jogos"))->header()->click();
    for (const int width : {300, 360}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        settle();
        const QRect inWindow = window->rect();
        // placed() maps a widget's rectangle into window coordinates, so containment can be tested
        // against the window.
        const auto placed = [&](QWidget *w) {
            return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        };
        ASSERT_TRUE(tab()->teamSwitch());
        EXPECT_TRUE(inWindow.contains(placed(tab()->teamSwitch())))
            << placed(tab()->teamSwitch()).right();
        QWidget *header = tab()->teamSwitch()->parentWidget();
        EXPECT_EQ(textsCutWithoutTrace(header).join("\n").toStdString(), "");
        // A word of the header is whole on its line or cut with "…", never split over two.
        const QList<AppText *> titles =
            tab()->findChildren<AppText *>(QStringLiteral("ReportHeaderText"));
        // The two header texts are the title and then the subtitle, so titles[1] below is the
        // subtitle.
        ASSERT_EQ(titles.size(), 2);
        for (AppText *text : titles) {
            const QStringList words = text->text().split(u' ');
            for (const QString &line : text->shownLines(text->width()))
                for (const QString &word : line.split(u' ', Qt::SkipEmptyParts))
                    EXPECT_TRUE(words.contains(word) || word.contains(kEllipsis))
                        << word.toStdString() << " of " << line.toStdString();
        }
        // The team's name gives way to the words around it.
        const QString subtitle = titles[1]->shownLines(titles[1]->width()).join(u' ');
        // The suffix must stay whole, so only the team name gets shortened.
        EXPECT_TRUE(subtitle.endsWith(QStringLiteral(" · 4 jogos · todos os campeonatos")))
            << subtitle.toStdString();
        const QList<ReportGameRowCard *> rows = tab()->gameRows();
        ASSERT_EQ(rows.size(), 4);
        QHash<QString, QStringList> shown;
        QStringList scores;
        for (ReportGameRowCard *row : rows) {
            EXPECT_TRUE(placed(row).left() >= 0 && placed(row).right() < window->width())
                << row->titleText().toStdString();
            EXPECT_EQ(textsCutWithoutTrace(row).join("\n").toStdString(), "");
            for (AppText *text : row->findChildren<AppText *>())
                for (const FittedTextNote &n : fittedTextNotes(text)) {
                    // Title notes are grouped by the upper-case club name, so one club's rows
                    // collect together. Any text containing "×" counts as a score.
                    if (n.whole == row->titleText()) shown[n.whole] << n.shown;
                    if (n.whole.contains(u'×')) scores << n.shown;
                }
        }
        // Scores come newest first, 204 down to 201, and every figure is whole, including
        // three-digit ones.
        EXPECT_EQ(scores, QStringList({"108×99", "100×101", "14×34", "22×88"}));
        const QString a = shown.value(clubA.toUpper()).value(0);
        const QStringList b = shown.value(clubB.toUpper());
        // Club B has two rows, and both must be cut the same way.
        ASSERT_EQ(b.size(), 2);
        EXPECT_EQ(b[0], b[1]) << "the same club reads alike with and without a badge";
        EXPECT_TRUE(a.endsWith(QStringLiteral("NOVA A"))) << a.toStdString();
        EXPECT_TRUE(b[0].endsWith(QStringLiteral("NOVA B"))) << b[0].toStdString();
        for (const QString &text : {a, b[0]})
            EXPECT_EQ(middleCutFault(clubA.toUpper().chopped(1) + text.back(), text).toStdString(),
                      "");
    }
}

// In the live variant, one server process serves the whole suite. signUp() registers a confirmed
// account and logs the notifier in.
class TeamReportPageLive : public TeamReportPage {
protected:
    static void SetUpTestSuite() { server = std::make_unique<ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    void signUp() {
        // The static counter gives every sign-up its own email on the shared server.
        const QString email = QStringLiteral("relatorio%1@exemplo.com").arg(++counter);
        ASSERT_TRUE(
            registerConfirmed(context().auth(), *server, email, QStringLiteral("segredo123"))
                .success);
        notifier().onLoggedIn(email);
    }
    static inline std::unique_ptr<ServerProcess> server;
    static inline int counter = 0;
};

// The season is published only after the sign-up's sync has gone idle.
TEST_F(TeamReportPageLive, AtualizarSynchronisesAndAFailureLeavesTheStaleChip) {
    beforeSeason = [this] {
        signUp();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return state().syncStatus.phase == SyncPhase::idle; }, 20000));
    };
    open(server->baseUrl());
    settle();
    ASSERT_TRUE(tab());
    EXPECT_FALSE(screen->staleChip());
    bool sawLoading = false;
    // `watcher` is the context object of the connection, so the slot is dropped when it goes out
    // of scope.
    QObject watcher;
    QObject::connect(&notifier(), &AppStateNotifier::stateChanged, &watcher, [&](const AppState &) {
        // Events are processed inside the slot so the screen has reacted to the new state before
        // loadingView() is checked.
        QApplication::processEvents();
        if (screen->loadingView()) sawLoading = true;
    });
    screen->actionButton("Atualizar")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawLoading; }, 20000));
    EXPECT_TRUE(sawLoading);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state().syncStatus.phase == SyncPhase::idle && screen->tab(); }, 15000));
    settle();
    ASSERT_TRUE(screen->tab());
    EXPECT_FALSE(state().syncFailed);
    EXPECT_FALSE(screen->staleChip());

    // With the server stopped, the next refresh fails. The report stays on screen and gains the
    // stale chip.
    server->stop();
    screen->actionButton("Atualizar")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().syncFailed && screen->tab(); }, 20000));
    settle();
    ASSERT_TRUE(screen->tab());
    EXPECT_TRUE(screen->staleChip());
    EXPECT_EQ(screen->staleChip()->toolTip(),
              "Não deu para falar com o servidor: estes números são a última cópia salva neste "
              "aparelho. Toque em Atualizar para tentar de novo.");
}

} // namespace
} // namespace tessaly::test
