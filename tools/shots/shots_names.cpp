// A new coach's season with the names that are hard to show: two clubs that differ in their
// last letter, an opponent of 200 characters, athletes who share their names and one without
// a shirt number. The scouting screen with its dialogs, scouting one team or both with
// three-figure scores, the home's scout question, the new game's discard question and the
// team report with its filters, chart, games and pickers; the standings' leaders.
#include "shots.h"

#include "core/app_state/app_state_notifier.h"
#include "presentation/game/new_game_wizard_screen.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/report_training.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/collapsible_section.h"
#include "presentation/reports/reports_screen.h"
#include "presentation/reports/team_report_screen.h"
#include "presentation/reports/widgets/reports_filters.h"
#include "presentation/reports/widgets/reports_player_tab.h"
#include "presentation/reports/widgets/reports_team_tab.h"
#include "presentation/scout/scout_game_dialogs.h"
#include "presentation/scout/scout_lineup.h"
#include "presentation/scout/scout_screen.h"
#include "presentation/scout/scout_widgets.h"
#include "presentation/standings/standings_leaders.h"
#include "presentation/standings/standings_tab.h"
#include "reports/report_season.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace tessaly::shots {
namespace {

// Ids of the two clubs; clubName gives both the same long name and makes them differ only in the
// last letter, "A" for kClubA and "B" for any other id.
constexpr qint64 kClubA = 1, kClubB = 2;
// Ids of the two games in progress. Their opponent athletes take ids from id * 10 upward (9000 to
// 9005 and 9010 to 9015), clear of the season's games (1000 to 1058), our athletes (101 to 107)
// and the staged events (90000 upward).
constexpr qint64 kVersusB = 900, kVersusLong = 901;
// These must match the ids given in namesSeason's athlete list: kUnnumbered is the athlete whose
// shirt number is std::nullopt, and kMaria is the one with the longest name.
constexpr qint64 kUnnumbered = 104, kMaria = 103;

// Cut to at most 200 characters with left(200); a shorter text would be kept whole.
QString longOpponent() {
    return QStringLiteral("Associação Atlética Recreativa, Esportiva e Cultural dos Amigos do "
                          "Basquete do Bairro de Vila Nova, da Cidade de São José dos Campos, "
                          "no Vale do Paraíba Paulista, Fundada em Mil Novecentos e Cinquenta e "
                          "Dois")
        .left(200);
}

QString clubName(qint64 id) {
    return QStringLiteral("Associação Atlética Vila Nova ") +
           (id == kClubA ? QStringLiteral("A") : QStringLiteral("B"));
}

// Fifty-nine finished games of club A, two games in progress (against club B and against the
// long name), both teams scouted.
AppState namesSeason(AppState s) {
    s.teams = {Team{kClubA, clubName(kClubA), std::nullopt},
               Team{kClubB, clubName(kClubB), std::nullopt}};
    s.players = {Player{101, kClubA, QStringLiteral("Conceição Conceição"), 4, std::nullopt},
                 Player{102, kClubA, QStringLiteral("Conceição Gonçalves"), 5, std::nullopt},
                 Player{kMaria, kClubA, QStringLiteral("Maria da Conceição Gonçalves Pereira"),
                        6, QStringLiteral("Ala")},
                 Player{kUnnumbered, kClubA, QStringLiteral("Duda Ferreira"), std::nullopt,
                        QStringLiteral("Armadora")},
                 Player{105, kClubA, QStringLiteral("Ana Souza"), 8, std::nullopt},
                 Player{106, kClubA, QStringLiteral("Bia Lima"), 9, std::nullopt},
                 Player{107, kClubA, QStringLiteral("Eva Reis"), 10, std::nullopt}};
    const QStringList rivals{clubName(kClubB), QStringLiteral("Associação Atlética Sorocaba"),
                             longOpponent(), QStringLiteral("Clube de Regatas do Flamengo"),
                             QStringLiteral("Tigres")};
    // Games and cached statistics are emptied because the loop below only appends to them; teams
    // and athletes are replaced outright by the assignments above.
    s.games.clear();
    s.cachedStats.clear();
    // Game g gets id 1000 + g and is dated 4 days after the one before, starting on 5 January
    // 2025. Our score is 60 + (g * 7) % 25 and the rival's is 55 + (g * 5) % 30. For example, g =
    // 3 gives 81 to 70.
    for (int g = 0; g < 59; ++g) {
        // Rivals rotate with g % 5, so club B is met at g = 0, 5, 10 and so on, and the long name
        // at g = 2, 7, 12 and so on.
        const Game game = test::Season::game(1000 + g, kClubA, rivals[g % rivals.size()],
                                             QDate(2025, 1, 5).addDays(g * 4), 60 + (g * 7) % 25,
                                             55 + (g * 5) % 30);
        s.games.append(game);
        // One statistics line per athlete per game, 59 × 7 = 413 lines in all. The four figures
        // come from modulos, so they stay below 6, 5, 4 and 3.
        for (qint64 p = 101; p <= 107; ++p)
            s.cachedStats.append(test::Season::line(game.id, p, (g + p) % 6, (g * p) % 5,
                                                    (g + 2 * p) % 4, (g + p) % 3));
    }
    // Both games in progress get today's date, a 0 to 0 score, the same five starters (including
    // the long name and the athlete without a number), opponent statistics switched on and period
    // 1.
    for (const auto &[id, opponent] :
         {std::pair{kVersusB, clubName(kClubB)}, std::pair{kVersusLong, longOpponent()}}) {
        Game game = test::Season::game(id, kClubA, opponent, QDate::currentDate(), 0, 0);
        game.status = QStringLiteral("in_progress");
        s.games.append(game);
        s.gameStarters.insert(id, {101, 102, kMaria, kUnnumbered, 105});
        s.gameOpponentStatsEnabled.insert(id, true);
        s.gameCurrentPeriod.insert(id, 1);
        const qint64 first = id * 10;
        // Six opponent athletes per game, with shirt numbers 4 to 9. The one at k == 2 has no
        // name, so an unnamed opponent also appears. shootNames later makes the first five of them
        // starters.
        for (int k = 0; k < 6; ++k)
            s.opponentPlayers.append(
                OpponentPlayer{first + k, id, 4 + k,
                               k == 2 ? std::nullopt
                                      : std::optional<QString>(QStringLiteral("Rival %1").arg(k))});
    }
    s.selectedTeamId = kClubA;
    return s;
}

// Clicks at the widget's centre. A null widget is skipped, but the events are still settled, so
// callers can pass a findChild result unchecked.
void tap(QWidget *w) {
    if (w) QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    settle();
}

// Looks through the open modals for a dialog with that object name, and returns nullptr when none
// is open.
QWidget *openDialog(AppWindow &window, const QString &name) {
    for (AppModalRoute *route : window.openModals())
        if (route->dialog() && route->dialog()->objectName() == name) return route->dialog();
    return nullptr;
}

void shootNamesScout(Shooter &shots, AppContext &context) {
    AppStateNotifier &n = context.state();
    auto window = shots.window(new QWidget());
    // The game against club B is built first only for its scoreboard, then popped so that the long
    // opponent's game takes its place.
    auto *versusB = new ScoutScreen(context, kVersusB);
    window->pushPage(versusB);
    shots.save(window.get(), QStringLiteral("names-scoreboard"));
    window->popToFirst();
    settle();

    // The game is selected in the state before its screen is built.
    n.selectGame(kVersusLong);
    auto *screen = new ScoutScreen(context, kVersusLong);
    window->pushPage(screen);
    settle();
    const auto dialog = [&](const QString &name, const std::function<void()> &open) {
        shootDialog(shots, *window, name, open);
    };
    // Opens the more menu, then clicks the entry with that object name in whichever modal holds
    // it. If no entry matches, nothing is clicked and the following wait only times out with a
    // warning.
    const auto menu = [&](const char *entry) {
        tap(screen->findChild<QWidget *>(QStringLiteral("moreButton")));
        for (AppModalRoute *route : window->openModals())
            if (auto *item = route->findChild<QAbstractButton *>(QString::fromLatin1(entry)))
                item->click();
        settle();
    };
    shots.save(window.get(), QStringLiteral("names-scout"));
    // The first athlete's card header is tapped once for the picture and again afterwards, so the
    // later pictures see the card as it was.
    if (shots.wants(QStringLiteral("names-card"))) {
        const auto header = [&] {
            QWidget *card = screen->findChild<QWidget *>(QStringLiteral("card_101"));
            return card ? card->findChild<QWidget *>(QStringLiteral("cardHeader")) : nullptr;
        };
        tap(header());
        shots.save(window.get(), QStringLiteral("names-card"));
        tap(header());
    }
    dialog(QStringLiteral("names-starters"), [&] { menu("menuStarters"); });
    dialog(QStringLiteral("names-roster"),
           [&] { tap(screen->findChild<QWidget *>(QStringLiteral("twoTeamButton"))); });
    // Opens the two-team roster dialog and taps its left choice, if that dialog is found among the
    // open modals. It then waits again for the dialog the tap leads to, before shootDialog's own
    // wait.
    dialog(QStringLiteral("names-only-ours"), [&] {
        tap(screen->findChild<QWidget *>(QStringLiteral("twoTeamButton")));
        if (QWidget *roster = openDialog(*window, QStringLiteral("opponentRosterDialog")))
            tap(roster->findChild<QWidget *>(QStringLiteral("rosterLeft")));
        awaitDialog(*window);
    });
    dialog(QStringLiteral("names-substitution"), [&] {
        if (QWidget *card = screen->findChild<QWidget *>(QStringLiteral("card_%1").arg(kUnnumbered)))
            tap(card->findChild<QWidget *>(QStringLiteral("substituteButton")));
    });
    dialog(QStringLiteral("names-reset"), [&] {
        if (QWidget *card = screen->findChild<QWidget *>(QStringLiteral("card_%1").arg(kMaria)))
            tap(card->findChild<QWidget *>(QStringLiteral("resetButton")));
    });
    dialog(QStringLiteral("names-opponent-starters"), [&] {
        auto task = scout::showOpponentStartersDialog(screen, screen->view().opponentPlayers);
        Q_UNUSED(task);
    });
    // One of our two-pointers and one opponent three-pointer, credited to the first opponent
    // athlete (kVersusLong * 10 = 9010), so the summary has figures on both sides.
    n.addEvent(EventType::fg2Made, 101);
    n.setOpponentEventCount(EventType::fg3Made, 1, kVersusLong * 10);
    settle();
    dialog(QStringLiteral("names-summary"), [&] { menu("menuSummary"); });
    dialog(QStringLiteral("names-exit"),
           [&] { tap(screen->findChild<QWidget *>(QStringLiteral("scoutBack"))); });
    dialog(QStringLiteral("names-sumula"), [&] {
        auto task = showSumulaOffer(screen, context, kVersusLong);
        Q_UNUSED(task);
    });
    // Period 1 is given a duration of 600 before the game moves to period 2. Every saved period
    // card is then expanded for the picture.
    if (shots.wants(QStringLiteral("names-saved-card"))) {
        n.setQuarterDuration(kVersusLong, 1, 600);
        n.setPeriod(2);
        settle();
        for (scout::SavedPeriodCard *card : screen->savedPeriodCards()) card->setExpanded(true);
        shots.save(window.get(), QStringLiteral("names-saved-card"));
    }
    // The window and its pages are destroyed before settling, so the next step starts without this
    // screen.
    window.reset();
    settle();
}

// The long club's game with three-figure scores, scouting our team alone (the opponent's
// points typed, the stepper beside the score) with its finish question, then both teams
// before the opponent's roster is entered (the empty opponent column). The season is put
// back afterwards.
void shootNamesScoreboards(Shooter &shots, AppContext &context) {
    // These names are checked up front, so the state edits below are skipped when none of the
    // pictures is wanted.
    const QStringList names{QStringLiteral("names-one-team"), QStringLiteral("names-finish"),
                            QStringLiteral("names-no-roster")};
    const auto wanted = [&](const QString &name) { return shots.wants(name); };
    if (std::none_of(names.cbegin(), names.cend(), wanted)) return;
    AppStateNotifier &n = context.state();
    // A copy of the season is kept and published again at the end, so the reports see the season
    // without these edits.
    const AppState kept = n.state();
    AppState oneTeam = kept;
    // Adds 51 made two-point events to the long opponent's game, credited in turn to athletes 101
    // to 105. Opponent statistics are switched off, and the opponent's period 1 score is set to 99
    // by hand.
    for (qint64 k = 0; k < 51; ++k)
        oneTeam.events.append(GameEvent{90000 + k, kVersusLong, 101 + k % 5, EventType::fg2Made,
                                        1, DateTime::now()});
    oneTeam.gameOpponentStatsEnabled.insert(kVersusLong, false);
    oneTeam.opponentManualQuarterScores.insert(kVersusLong, PeriodMap{{1, 99}});
    n.publish(oneTeam);
    n.selectGame(kVersusLong);
    auto window = shots.window(new QWidget());
    auto *screen = new ScoutScreen(context, kVersusLong);
    window->pushPage(screen);
    shots.save(window.get(), QStringLiteral("names-one-team"));
    shootDialog(shots, *window, QStringLiteral("names-finish"),
                [&] { tap(screen->findChild<QWidget *>(QStringLiteral("finishButton"))); });
    window->popToFirst();
    settle();

    // Builds on oneTeam, so our 51 events stay. Opponent statistics come back on with starters
    // marked as defined, but only the long game's opponent athletes are removed; those of the game
    // against club B are kept.
    AppState noRoster = oneTeam;
    noRoster.gameOpponentStatsEnabled.insert(kVersusLong, true);
    noRoster.gameOpponentStartersDefined.insert(kVersusLong, true);
    QList<OpponentPlayer> others;
    for (const OpponentPlayer &p : std::as_const(noRoster.opponentPlayers))
        if (p.gameId != kVersusLong) others.append(p);
    noRoster.opponentPlayers = others;
    n.publish(noRoster);
    // A new screen is needed because popToFirst removed the one-team screen; the new one is built
    // from the republished state.
    screen = new ScoutScreen(context, kVersusLong);
    window->pushPage(screen);
    settle();
    // A narrow window shows one column: the opponent's.
    if (QWidget *tabs = screen->findChild<QWidget *>(QStringLiteral("teamSwitch")))
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                          QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
    shots.save(window.get(), QStringLiteral("names-no-roster"));
    // The window goes away before the kept season is published, so no screen of this game lays
    // itself out over the restored state.
    window.reset();
    settle();
    n.publish(kept);
}

void shootNamesHome(Shooter &shots, AppContext &context) {
    // The standings' leaders, each under the long name of the club.
    if (shots.wants(QStringLiteral("names-standings"))) {
        auto *home = new HomeScreen(context);
        auto window = shots.window(home);
        home->setView(home::HomeView::standings);
        settle();
        // The leaders are scrolled into view with no margin, and only when the tab, its leaders
        // and its scroll area all exist.
        if (auto *tab = window->findChild<StandingsTab *>())
            if (tab->leaders() && tab->scrollArea())
                tab->scrollArea()->ensureWidgetVisible(tab->leaders(), 0, 0);
        shots.save(window.get(), QStringLiteral("names-standings"));
        window.reset();
        settle();
    }
    if (shots.wants(QStringLiteral("names-entry"))) {
        auto *home = new HomeScreen(context);
        auto window = shots.window(home);
        // The task is discarded. The picture depends only on awaitDialog seeing the dialog it
        // brings up.
        auto task = home->openScout();
        Q_UNUSED(task);
        awaitDialog(*window);
        shots.save(window.get(), QStringLiteral("names-entry"));
        closeModals(*window);
    }
    if (shots.wants(QStringLiteral("names-discard"))) {
        auto window = shots.window(new QWidget());
        // The factory passed to the form builds a blank page for any game id.
        auto *form = new NewGameWizardScreen(context, kClubA, [](qint64) { return new QWidget(); });
        window->pushPage(form);
        settle();
        if (auto *field = form->findChild<QLineEdit *>(QStringLiteral("opponentField"))) {
            QTest::keyClicks(field, QStringLiteral("Tigres"));
            settle();
        }
        tap(form->findChild<QWidget *>(QStringLiteral("mainButton")));
        awaitDialog(*window);
        shots.save(window.get(), QStringLiteral("names-discard"));
        closeModals(*window);
    }
}

void shootNamesReports(Shooter &shots, AppContext &context) {
    const QStringList names{QStringLiteral("names-report-chart"),
                            QStringLiteral("names-report-games"),
                            QStringLiteral("names-filter-opponents"),
                            QStringLiteral("names-athlete-picker"),
                            QStringLiteral("names-report-empty")};
    if (std::none_of(names.cbegin(), names.cend(),
                     [&](const QString &name) { return shots.wants(name); }))
        return;
    auto window = shots.window(new QWidget());
    auto *team = new TeamReportScreen(context, reportTrainingFactory());
    window->pushPage(team);
    settle();
    // The chart section is scrolled to its top edge inside the scroll area's content. The value is
    // clamped to the bar's maximum, so a short report just ends at its bottom.
    if (team->tab()) {
        if (CollapsibleSection *charts = team->tab()->section(QStringLiteral("Gráficos")))
            if (QScrollArea *area = team->tab()->scrollArea()) {
                area->ensureWidgetVisible(charts, 0, 0);
                QScrollBar *bar = area->verticalScrollBar();
                bar->setValue(std::min(bar->maximum(), charts->mapTo(area->widget(), QPoint()).y()));
            }
    }
    shots.save(window.get(), QStringLiteral("names-report-chart"));
    // The games, newest first, with three-figure scores and games without scout among them.
    if (shots.wants(QStringLiteral("names-report-games"))) {
        AppStateNotifier &n = context.state();
        const AppState kept = n.state();
        AppState scores = kept;
        QSet<qint64> unscouted;
        // Takes every third game among the last twelve. With 61 games (59 finished, then the 2 in
        // progress) these are indices 49, 52, 55 and 58, all finished. Index 49, for example,
        // becomes 104 to 98. This needs at least twelve games, or the first index is negative.
        for (qsizetype g = scores.games.size() - 12; g < scores.games.size(); g += 3) {
            Game &game = scores.games[g];
            if (game.status != QStringLiteral("finished")) continue;
            game.ourScore = 100 + g % 9;
            game.opponentScore = 98 + g % 7;
            unscouted.insert(game.id);
        }
        // The statistics lines of those four games are dropped, so they appear as games without
        // scout.
        QList<PlayerGameStats> lines;
        for (const PlayerGameStats &line : std::as_const(scores.cachedStats))
            if (!unscouted.contains(line.gameId)) lines.append(line);
        scores.cachedStats = lines;
        n.publish(scores);
        settle();
        if (ReportsTeamTab *tab = team->tab())
            if (CollapsibleSection *games = tab->section(QStringLiteral("Jogos"))) {
                // The games section is expanded only when it is collapsed, because clicking its
                // header would otherwise close it.
                if (!games->isExpanded()) games->header()->click();
                settle();
                if (QScrollArea *area = tab->scrollArea())
                    area->verticalScrollBar()->setValue(
                        std::min(area->verticalScrollBar()->maximum(),
                                 games->mapTo(area->widget(), QPoint()).y()));
            }
        shots.save(window.get(), QStringLiteral("names-report-games"));
        n.publish(kept);
        settle();
    }
    // A plain object serves as the context for the picker connections below; their results are
    // ignored, and the connections end when this object is destroyed at the end of the function.
    QObject ctx;
    if (shots.wants(QStringLiteral("names-filter-opponents"))) {
        QStringList opponents;
        // Opponent names are listed in upper case with duplicates removed, so repeated rivals
        // appear once.
        for (const Game &g : context.state().state().games)
            if (!opponents.contains(g.opponent.toUpper())) opponents.append(g.opponent.toUpper());
        QCoro::connect(pickReportOption(team, QString(), QStringLiteral("Todos os adversários"),
                                        opponents, QStringLiteral("Adversário")),
                       &ctx, [](auto) {});
        awaitDialog(*window);
        shots.save(window.get(), QStringLiteral("names-filter-opponents"));
        closeModals(*window);
    }
    if (shots.wants(QStringLiteral("names-athlete-picker"))) {
        QList<Player> players;
        for (const Player &p : context.state().state().players)
            if (p.teamId == kClubA) players.append(p);
        QCoro::connect(showPlayerPicker(team, players, 101, {}), &ctx, [](auto) {});
        awaitDialog(*window);
        shots.save(window.get(), QStringLiteral("names-athlete-picker"));
        closeModals(*window);
    }
    // Games and statistics are cleared without being restored. This is the last step of the names
    // pictures, and a fresh report screen is pushed so that it is built over the empty season.
    if (shots.wants(QStringLiteral("names-report-empty"))) {
        AppState s = context.state().state();
        s.games.clear();
        s.cachedStats.clear();
        context.state().publish(s);
        window->popToFirst();
        window->pushPage(new TeamReportScreen(context, reportTrainingFactory()));
        shots.save(window.get(), QStringLiteral("names-report-empty"));
    }
    window.reset();
    settle();
}

} // namespace

// The prefix "names" keeps this whole set, with its own data folder, whenever any names picture is
// wanted.
void shootNames(Shooter &shots) {
    if (!shots.wantsSet(QStringLiteral("names"))) return;
    // Uses its own data folder and an address where nothing answers, apart from the round's, so
    // this season never reaches the other areas.
    test::TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
    AppStateNotifier &n = ctx.context->state();
    n.build();
    test::runTask(n.whenLoaded());
    // The season is published before the opponent starters are set, because those starters refer
    // to athletes the season creates.
    n.publish(namesSeason(n.state()));
    for (const qint64 game : {kVersusB, kVersusLong})
        n.setOpponentStarters(game, {game * 10, game * 10 + 1, game * 10 + 2, game * 10 + 3,
                                     game * 10 + 4});
    // Reports run last because their empty-report picture clears the games. Scoreboards puts back
    // the state it changed, but the scout step's added events and period change remain for the
    // later steps.
    shootNamesHome(shots, *ctx.context);
    shootNamesScout(shots, *ctx.context);
    shootNamesScoreboards(shots, *ctx.context);
    shootNamesReports(shots, *ctx.context);
    settle();
}

} // namespace tessaly::shots
