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

class TeamReportPage : public ReportFixture {
protected:
    void open(const QString &url = QStringLiteral("http://127.0.0.1:9"),
              std::optional<QString> competition = std::nullopt) {
        boot(url);
        if (beforeSeason) beforeSeason();
        notifier().publish(Season::state(state()));
        screen =
            new TeamReportScreen(context(), reportTrainingFactory(), std::nullopt, competition);
        window->pushPage(screen);
        settle();
    }
    ReportsTeamTab *tab() { return screen->tab(); }
    QStringList cards() {
        QStringList out;
        for (ReportStatCard *c : tab()->statCards())
            out << c->label().toUpper() + "=" + c->value() + " " + c->captionText();
        return out;
    }
    TeamReportScreen *screen = nullptr;
    std::function<void()> beforeSeason;
};

TEST_F(TeamReportPage, SmallSeasonShowsCardsNoteAndGameRows) {
    open();
    ASSERT_TRUE(tab());
    EXPECT_EQ(tab()->subtitleText(), "LEÕES · 4 jogos · todos os campeonatos");
    EXPECT_EQ(cards(),
              QStringList({"JOGOS=4 2V · 1E · 1D", "PTS/JOGO=21.3 caindo", "AST/JOGO=5.0 caindo",
                           "OREB/JOGO=0.0 estável", "DREB/JOGO=0.0 estável", "TS%=54.2% subindo"}));
    EXPECT_EQ(tab()->noteText(),
              "Médias calculadas sobre 3 jogos com scout. Os outros 1 (W.O. ou scout feito pelo "
              "adversário) contam na campanha, mas não têm estatística de atleta.");
    // The games section is built on first opening, newest first.
    EXPECT_TRUE(tab()->gameRows().isEmpty());
    tab()->section("Jogos")->header()->click();
    settle();
    const QList<ReportGameRowCard *> rows = tab()->gameRows();
    ASSERT_EQ(rows.size(), 4);
    QStringList titles;
    for (auto *r : rows) titles << r->titleText();
    EXPECT_EQ(titles, QStringList({"URSOS", "TIGRES", "FALCÕES", "TIGRES"}));
    ASSERT_TRUE(rows[0]->badge());
    EXPECT_EQ(rows[0]->badge()->label(), "W.O.");
    EXPECT_EQ(rows[3]->detailsText(),
              "01/03 · Liga · PTS 30 · TS% 60.0% · AST 6 · OREB 0 · DREB 0 · 2 atletas");
    // Athletes in jersey order, then those without a number.
    QStringList athletes;
    for (auto *a : tab()->athleteShortcuts()) athletes << a->text();
    EXPECT_EQ(athletes, QStringList({"Bia", "Ana Souza", "Caio"}));
    // Another state change that the report does not read renders nothing new.
    const int renders = screen->renderCount();
    notifier().toggleFavoriteTeam(Season::leoes);
    settle();
    EXPECT_EQ(screen->renderCount(), renders);
}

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->openModals().size() == 1; }, 20000));
    settle();
    dialog->actionButton("Aplicar")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));
    settle();
    ASSERT_EQ(screen->filter().competition, "Copa");
    EXPECT_EQ(cards().first(), "JOGOS=1 1V · 0D");
    EXPECT_EQ(
        tab()->noteText(),
        "Nenhum jogo com scout no período, então as médias ficam vazias. Os 1 jogo (W.O. ou "
        "scout feito pelo adversário) contam na campanha, mas não têm estatística de atleta.");
    auto *chips = tab()->findChild<ActiveFilterChips *>();
    ASSERT_TRUE(chips);
    chips->clearAllButton()->click();
    settle();
    EXPECT_FALSE(screen->filter().hasFilters());
    EXPECT_TRUE(cards().first().startsWith("JOGOS=4"));
}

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

TEST_F(TeamReportPage, PdfSuccessOnlyWhenTheExportSaysSo) {
    open();
    for (PdfExportResult outcome :
         {PdfExportResult::failed, PdfExportResult::cancelled, PdfExportResult::done}) {
        int calls = 0;
        screen->setPdfExporter([&calls, outcome](QWidget *, ServerDataState, QList<StatKey>,
                                                 QList<PlayerGameStats> lines, QList<Game> games,
                                                 Team team) -> QCoro::Task<PdfExportResult> {
            ++calls;
            EXPECT_EQ(team.name, "Leões");
            EXPECT_EQ(games.size(), 4);
            EXPECT_EQ(lines.size(), 5);
            co_return outcome;
        });
        showAppToast(window.get(), "outro aviso");
        screen->actionButton("PDF")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isExporting(); }, 20000));
        settle();
        EXPECT_EQ(calls, 1);
        if (outcome == PdfExportResult::done)
            EXPECT_EQ(toastText(), "PDF do relatório gerado.");
        else
            EXPECT_NE(toastText(), "PDF do relatório gerado.");
        EXPECT_TRUE(screen->actionButton("PDF"));
    }
}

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
            ASSERT_EQ(notes.size(), 1) << tile->text().toStdString();
            EXPECT_EQ(notes[0].whole, tile->text());
            EXPECT_LE(notes[0].shownWidth, notes[0].room.width());
            shown << notes[0].shown;
            starts << notes[0].room.left();
            if (notes[0].shown != notes[0].whole) {
                ++shortened;
                EXPECT_EQ(tile->toolTip(), notes[0].whole);
                EXPECT_EQ(tile->accessibleDescription(), notes[0].whole);
            }
        }
        EXPECT_GT(shortened, 0) << shown.join(" | ").toStdString();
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
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        EXPECT_EQ(message->shownLines(message->width()).join(u' '), sentence);
    }
}

TEST_F(TeamReportPage, NoTeamShowsTheNoticeByTheLastSynchronisation) {
    boot(QStringLiteral("http://127.0.0.1:9"));
    screen = new TeamReportScreen(context(), reportTrainingFactory());
    window->pushPage(screen);
    settle();
    auto *notice = qobject_cast<ReportEmptyArt *>(screen->noticeView());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Nenhum relatório de time disponível ainda");
    notifier().publish(state().copyWith({.syncFailed = true}));
    settle();
    notice = qobject_cast<ReportEmptyArt *>(screen->noticeView());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Não deu para falar com o servidor");
}

class TeamReportPageLive : public TeamReportPage {
protected:
    static void SetUpTestSuite() { server = std::make_unique<ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    void signUp() {
        const QString email = QStringLiteral("relatorio%1@exemplo.com").arg(++counter);
        ASSERT_TRUE(
            registerConfirmed(context().auth(), *server, email, QStringLiteral("segredo123"))
                .success);
        notifier().onLoggedIn(email);
    }
    static inline std::unique_ptr<ServerProcess> server;
    static inline int counter = 0;
};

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
    QObject watcher;
    QObject::connect(&notifier(), &AppStateNotifier::stateChanged, &watcher, [&](const AppState &) {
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
