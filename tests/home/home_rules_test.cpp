/*
 * Checks the widget-free rules behind the home screen by calling them on hand-built values and
 * comparing the returned number or Portuguese text. The rules cover layout sizes derived from a
 * width, summary and confirmation wording, jersey number checking, the greeting by hour, the sync
 * banner's form, crop sizes and stored file names, and the scout entry texts with their live
 * score. Two helpers build Player and Game values from the few fields the tests vary, and each
 * test fills an AppState directly before asking a rule about it, so no notifier, server or window
 * is involved.
 */
#include "presentation/home/logic/home_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessaly;
using namespace tessaly::home;

namespace {

// Builds a Player positionally from id, team, nickname, optional jersey number and optional
// position, with the position absent unless given.
Player player(qint64 id, qint64 teamId, QString nickname, std::optional<qint64> number,
              std::optional<QString> position = std::nullopt) {
    return Player{id, teamId, std::move(nickname), number, std::move(position)};
}

// Builds a Game with the opponent always Tigres and a date given in microseconds since the epoch.
// Only ScoutEntryPeriodsScoresAndSummary passes distinct dates, to order games by how new they
// are.
Game game(qint64 id, qint64 teamId, QString status, qint64 micros = 0) {
    Game g;
    g.id = id;
    g.teamId = teamId;
    g.opponent = QStringLiteral("Tigres");
    g.status = std::move(status);
    g.date = DateTime::fromMicrosSinceEpoch(micros, true);
    return g;
}

} // namespace

// Each case pairs a width with the expected dashboard and player column counts, placed on both
// sides of each threshold: 430 gives two dashboard columns and 429 one, 274 gives two player
// columns and 273 one. Zero, NaN and infinity must still give sane counts; NaN and infinity both
// land on one dashboard column and two player columns.
TEST(HomeRules, GridColumnsFollowTheWidth) {
    struct Case {
        double width;
        int dashColumns;
        int playerColumns;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case &c :
         {Case{1280, 5, 9}, Case{430, 2, 3}, Case{429, 1, 3}, Case{100, 1, 1}, Case{0, 1, 1},
          Case{274, 1, 2}, Case{273, 1, 1}, Case{nan, 1, 2}, Case{inf, 1, 2}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(dashGridMetrics(c.width).columns, c.dashColumns);
        EXPECT_EQ(playerGridColumns(c.width), c.playerColumns);
    }
    // At 1280 the 40 taken off before splitting leaves 1240, shared over 5 columns, so each cell
    // is 248 wide.
    EXPECT_DOUBLE_EQ(dashGridMetrics(1280).cellWidth, (1280 - 40) / 5.0);
    // 240 gives 208, 32 less, while a width too small for that margin, such as 20, gives the floor
    // of 1 rather than zero or a negative width.
    EXPECT_DOUBLE_EQ(dashTextWidth(20), 1);
    EXPECT_DOUBLE_EQ(dashTextWidth(240), 208);
}

TEST(HomeRules, RowHeights) {
    // The row height is 78 more than its argument, but never below 112: 34 is exactly where 34 +
    // 78 reaches the floor, so 0 and 34 both give 112 and 60 gives 138.
    EXPECT_DOUBLE_EQ(dashRowHeight(0), 112);
    EXPECT_DOUBLE_EQ(dashRowHeight(34), 112);
    EXPECT_DOUBLE_EQ(dashRowHeight(60), 138);
    // Name line 14 x 1.2, the fixed 97 and 2, and a 12 x 1.2 position line only when used.
    EXPECT_DOUBLE_EQ(playerRowHeight(1.0, false), 16.8 + 97 + 2);
    EXPECT_DOUBLE_EQ(playerRowHeight(1.0, true), 16.8 + 97 + 14.4 + 2);
    // At scale 2 both text lines double, to 33.6 and 28.8, while the fixed 97 and 2 stay as they
    // are.
    EXPECT_DOUBLE_EQ(playerRowHeight(2.0, true), 33.6 + 97 + 28.8 + 2);
}

// Only the team's own players and games count, and draft games count too. Setting
// woOpponentPlayers on a game, even to 0, leaves it out whatever its status, so the three games of
// team 1 give 2. The counts switch between singular and plural wording at exactly 1.
TEST(HomeRules, TeamSummaryCountsPlayersAndGamesThatAreNotWalkovers) {
    AppState s;
    s.teams = {Team{1, QStringLiteral("Leões"), {}}, Team{2, QStringLiteral("Outro"), {}}};
    EXPECT_EQ(teamSummaryLine(s, 1), QStringLiteral("0 atletas · 0 jogos com scout"));
    s.players = {player(10, 1, QStringLiteral("Ana"), 7), player(11, 2, QStringLiteral("Bia"), 8)};
    s.games = {game(100, 1, QStringLiteral("draft")), game(101, 2, QStringLiteral("finished"))};
    EXPECT_EQ(teamSummaryLine(s, 1), QStringLiteral("1 atleta · 1 jogo com scout"));
    Game wo = game(102, 1, QStringLiteral("finished"));
    wo.woOpponentPlayers = 0;
    s.games.append(wo);
    s.games.append(game(103, 1, QStringLiteral("finished")));
    s.players.append(player(12, 1, QStringLiteral("Cris"), 9));
    EXPECT_EQ(teamSummaryLine(s, 1), QStringLiteral("2 atletas · 2 jogos com scout"));
    EXPECT_EQ(athleteCount(1), QStringLiteral("1 atleta"));
    EXPECT_EQ(athleteCount(3), QStringLiteral("3 atletas"));
}

// The shown name is the trimmed nickname, or Atleta when it is missing or blank. The badge is #
// plus the jersey number whenever there is one, 0 included, and otherwise the upper-cased first
// letter of the shown name, so éder gives É and a nameless player without a number gives A.
TEST(HomeRules, CardNamesBadgesAndCrestLetters) {
    struct Case {
        Player p;
        QString name;
        QString badge;
    };
    for (const Case &c : {Case{player(1, 1, QStringLiteral("  Ana "), 7), QStringLiteral("Ana"),
                               QStringLiteral("#7")},
                          Case{player(1, 1, QString(), std::nullopt), QStringLiteral("Atleta"),
                               QStringLiteral("A")},
                          Case{player(1, 1, QStringLiteral("   "), 0), QStringLiteral("Atleta"),
                               QStringLiteral("#0")},
                          Case{player(1, 1, QStringLiteral("éder"), std::nullopt),
                               QStringLiteral("éder"), QStringLiteral("É")}}) {
        SCOPED_TRACE(c.p.nickname.toStdString());
        EXPECT_EQ(playerCardName(c.p), c.name);
        EXPECT_EQ(playerBadge(c.p), c.badge);
    }
    // crestLetter trims and upper-cases in the same way, falling back to ? for a name that is only
    // spaces.
    EXPECT_EQ(crestLetter(QStringLiteral("   ")), QStringLiteral("?"));
    EXPECT_EQ(crestLetter(QStringLiteral(" leões")), QStringLiteral("L"));
}

// The text is trimmed before any check: blank means the number is missing, and anything that is
// not all digits, such as 7a, gets the three-digit message. A clash is found by numeric value
// while the message quotes the trimmed text, so 007 collides with 7 and is quoted as 007; leading
// zeros are otherwise accepted, as 08 shows.
TEST(HomeRules, NumberRule) {
    const QList<qint64> used = {7, 12};
    struct Case {
        QString text;
        std::optional<QString> error;
    };
    for (const Case &c : {
             Case{QString(), QStringLiteral("Informe o número do atleta.")},
             Case{QStringLiteral("   "), QStringLiteral("Informe o número do atleta.")},
             Case{QStringLiteral("7"),
                  QStringLiteral("Já existe um jogador com o número 7 neste time.")},
             Case{QStringLiteral("007"),
                  QStringLiteral("Já existe um jogador com o número 007 neste time.")},
             Case{QStringLiteral(" 12 "),
                  QStringLiteral("Já existe um jogador com o número 12 neste time.")},
             Case{QStringLiteral("7a"), QStringLiteral("Use um número de até 3 dígitos.")},
             Case{QStringLiteral("0"), std::nullopt},
             Case{QStringLiteral("08"), std::nullopt},
             Case{QStringLiteral("999"), std::nullopt},
         }) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(jerseyNumberError(c.text, used), c.error);
    }
    AppState s;
    s.players = {player(1, 1, QStringLiteral("A"), 7),
                 player(2, 1, QStringLiteral("B"), std::nullopt),
                 player(3, 2, QStringLiteral("C"), 9), player(4, 1, QStringLiteral("D"), 4)};
    // usedJerseyNumbers keeps the list order, skipping players without a number and players of
    // other teams; the third argument leaves out the player with that id, so player 1's own 7 is
    // not counted against it.
    EXPECT_EQ(usedJerseyNumbers(s, 1), (QList<qint64>{7, 4}));
    EXPECT_EQ(usedJerseyNumbers(s, 1, 1), (QList<qint64>{4}));
}

TEST(HomeRules, DeleteConfirmTexts) {
    // The subtitle uses the trimmed team name.
    EXPECT_EQ(deleteTeamSubtitle(QStringLiteral(" Leões ")),
              QStringLiteral("Todos os atletas de Leões serão removidos permanentemente."));
    // No notice for a team without games; one game and three games use the singular and plural
    // wording.
    EXPECT_EQ(deleteTeamNotice(0), std::nullopt);
    EXPECT_EQ(deleteTeamNotice(1), QStringLiteral("Este time tem 1 jogo registrado. Todos os "
                                                  "relatórios e dados de scout serão perdidos."));
    EXPECT_EQ(deleteTeamNotice(3), QStringLiteral("Este time tem 3 jogos registrados. Todos os "
                                                  "relatórios e dados de scout serão perdidos."));
    struct Case {
        Player p;
        QString title;
    };
    // The player's title adds the number in brackets when there is one and falls back to este
    // atleta when the nickname is missing or blank.
    for (const Case &c :
         {Case{player(1, 1, QStringLiteral("Ana"), 7), QStringLiteral("Excluir Ana (#7)?")},
          Case{player(1, 1, QString(), 7), QStringLiteral("Excluir este atleta (#7)?")},
          Case{player(1, 1, QStringLiteral(" "), std::nullopt),
               QStringLiteral("Excluir este atleta?")}}) {
        EXPECT_EQ(deletePlayerTitle(c.p), c.title);
    }
}

TEST(HomeRules, GreetingByLocalHour) {
    struct Case {
        QTime time;
        QString text;
    };
    // Each band starts inclusive at its first minute: 00:00 to 11:59 morning, 12:00 to 17:59
    // afternoon and 18:00 to 23:59 evening.
    for (const Case &c : {Case{QTime(0, 0), QStringLiteral("Bom dia, treinador")},
                          Case{QTime(11, 59), QStringLiteral("Bom dia, treinador")},
                          Case{QTime(12, 0), QStringLiteral("Boa tarde, treinador")},
                          Case{QTime(17, 59), QStringLiteral("Boa tarde, treinador")},
                          Case{QTime(18, 0), QStringLiteral("Boa noite, treinador")},
                          Case{QTime(23, 59), QStringLiteral("Boa noite, treinador")}}) {
        EXPECT_EQ(greeting(c.time), c.text) << c.time.toString().toStdString();
    }
}

TEST(HomeRules, BannerFormFromPhaseAndCounts) {
    struct Case {
        SyncPhase phase;
        std::optional<QString> message;
        bool failed;
        qsizetype queued;
        SyncBannerLook look;
        QString text;
        std::optional<QString> action;
    };
    // The queued count of 3 is written into both texts, so they match only the cases with three
    // queued saves.
    const QString waiting = QStringLiteral("3 jogo(s) aguardando sincronização");
    const QString failed = QStringLiteral(
        "Não foi possível sincronizar. 3 jogo(s) continuam guardados neste aparelho.");
    // The cases set the order of precedence. A running phase shows its message, or a default text,
    // whatever the counts. Done shows success even with failed saves. Otherwise queued saves
    // decide, and the failed flag turns the warning into danger with a retry action. With nothing
    // queued, idle and error show no banner even when failed, and an error phase without the flag
    // still gives only a warning.
    for (const Case &c : {
             Case{SyncPhase::idle, {}, false, 0, SyncBannerLook::none, {}, {}},
             Case{SyncPhase::error, {}, true, 0, SyncBannerLook::none, {}, {}},
             Case{SyncPhase::idle,
                  {},
                  false,
                  3,
                  SyncBannerLook::warning,
                  waiting,
                  QStringLiteral("Sincronizar agora")},
             Case{SyncPhase::error,
                  {},
                  false,
                  3,
                  SyncBannerLook::warning,
                  waiting,
                  QStringLiteral("Sincronizar agora")},
             Case{SyncPhase::idle,
                  {},
                  true,
                  3,
                  SyncBannerLook::danger,
                  failed,
                  QStringLiteral("Tentar de novo")},
             Case{SyncPhase::done,
                  {},
                  true,
                  3,
                  SyncBannerLook::success,
                  QStringLiteral("Dados sincronizados"),
                  {}},
             Case{SyncPhase::done,
                  {},
                  false,
                  0,
                  SyncBannerLook::success,
                  QStringLiteral("Dados sincronizados"),
                  {}},
             Case{SyncPhase::syncingTeams,
                  {},
                  false,
                  3,
                  SyncBannerLook::running,
                  QStringLiteral("Sincronizando dados…"),
                  {}},
             Case{SyncPhase::fetchingData,
                  QStringLiteral("Baixando dados"),
                  true,
                  0,
                  SyncBannerLook::running,
                  QStringLiteral("Baixando dados"),
                  {}},
         }) {
        SCOPED_TRACE(int(c.phase));
        const SyncBannerForm form =
            syncBannerForm(SyncStatus{c.phase, 0.5, c.message}, c.failed, c.queued);
        EXPECT_EQ(form.look, c.look);
        EXPECT_EQ(form.text, c.text);
        EXPECT_EQ(form.action, c.action);
    }
}

TEST(HomeRules, CropSideAndFileNames) {
    // The side is the width less 80, held between 240 and 360: 300 would give 220 and is raised to
    // 240, 400 gives 320, and 1000 stops at 360.
    for (auto [w, side] :
         {std::pair{300.0, 240.0}, {320.0, 240.0}, {400.0, 320.0}, {440.0, 360.0}, {1000.0, 360.0}})
        EXPECT_DOUBLE_EQ(cropSide(w), side) << w;
    // Both file names join the prefix, the id and the second number with underscores and end in
    // .png.
    EXPECT_EQ(teamLogoFileName(42, 1700000000123), QStringLiteral("team_42_1700000000123.png"));
    EXPECT_EQ(playerPhotoFileName(7, 5), QStringLiteral("player_7_5.png"));
}

TEST(HomeRules, ScoutEntryPeriodsScoresAndSummary) {
    // Periods 1 to 4 are quarters; from 5 on they are overtimes counted from 1, so 6 is
    // prorrogação 2.
    EXPECT_EQ(periodLabel(1), QStringLiteral("quarto 1"));
    EXPECT_EQ(periodLabel(4), QStringLiteral("quarto 4"));
    EXPECT_EQ(periodLabel(5), QStringLiteral("prorrogação 1"));
    EXPECT_EQ(periodLabel(6), QStringLiteral("prorrogação 2"));

    AppState s;
    s.teams = {Team{1, QStringLiteral("Leões"), {}}};
    s.games = {
        game(100, 1, QStringLiteral("in_progress"), 10), game(101, 1, QStringLiteral("draft"), 30),
        game(102, 1, QStringLiteral("finished"), 50), game(103, 9, QStringLiteral("draft"), 20)};
    // Among the games that are not finished, the newest by date wins: draft 101 at 30 beats 100 at
    // 10 and 103 at 20, while finished 102 is skipped although it is the newest.
    EXPECT_EQ(newestUnfinishedGame(s)->id, 101);
    EXPECT_FALSE(newestUnfinishedGame(AppState()).has_value());

    const Game g = s.games.first();
    // With no events at all the score is 0 to 0.
    EXPECT_EQ(liveScore(s, g), std::make_pair(qint64(0), qint64(0)));
    s.events.append(GameEvent{1, 100, 10, EventType::fg3Made, 1, {}});
    s.events.append(GameEvent{2, 100, 10, EventType::fg2Made, 2, {}});
    s.events.append(GameEvent{3, 101, 10, EventType::fg2Made, 2, {}});
    s.opponentEvents.append(OpponentEvent{1, 100, 5, EventType::ftMade, 1, {}});
    s.opponentManualQuarterScores.insert(100, PeriodMap{});
    PeriodMap manual;
    manual.insert(1, 10);
    manual.insert(2, 4);
    s.opponentManualQuarterScores.insert(100, manual);
    // Ours is 3 + 2 from game 100's two made shots, with game 101's shot left out; without
    // opponent stats enabled, theirs is the sum of the manual quarters, 10 + 4 = 14.
    EXPECT_EQ(liveScore(s, g), std::make_pair(qint64(5), qint64(14)));
    s.gameOpponentStatsEnabled.insert(100, true);
    // Once opponent stats are enabled, the opponent's events count instead of the manual quarters,
    // and the single made free throw gives 1.
    EXPECT_EQ(liveScore(s, g), std::make_pair(qint64(5), qint64(1)));

    // Both names are upper-cased and the period label appears only once a current period is
    // stored; period 5 reads prorrogação 1.
    EXPECT_EQ(scoutEntrySummary(s, g).whole(), QStringLiteral("LEÕES × TIGRES · 5 × 1"));
    s.gameCurrentPeriod.insert(100, 5);
    EXPECT_EQ(scoutEntrySummary(s, g).whole(),
              QStringLiteral("LEÕES × TIGRES · prorrogação 1 · 5 × 1"));
    // A game whose team has gone shows the opponent alone.
    EXPECT_EQ(scoutEntrySummary(s, s.games.at(3)).whole(), QStringLiteral("TIGRES · 0 × 0"));
    // Any unfinished game in the state turns the scout card into a resume prompt; an empty state
    // offers a new game.
    EXPECT_EQ(scoutCardSubtitle(s), QStringLiteral("Partida em andamento · toque para retomar"));
    EXPECT_EQ(scoutCardSubtitle(AppState()), QStringLiteral("Criar um novo jogo e começar"));
    EXPECT_EQ(homeViewTitle(HomeView::dashboard), QStringLiteral("Início"));
    EXPECT_EQ(homeViewTitle(HomeView::teams), QStringLiteral("Times e elenco"));
}
