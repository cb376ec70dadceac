// Pictures of the team and player reports for looking at by eye. Runs only when
// TESSALY_SHOTS names a folder to write them to.
#include "report_fixture.h"

#include "presentation/reports/reports_screen.h"
#include "presentation/reports/team_report_screen.h"
#include "presentation/reports/widgets/reports_player_tab.h"
#include "presentation/reports/widgets/reports_team_tab.h"

#include <QDir>
#include <QScrollBar>

namespace tessaly::test {
namespace {

// Forty finished games of Leões with ten athletes.
AppState fortyGames(AppState s) {
    // Only team 1 remains. It has ten players, 100 to 109, whose numbers run 1, 4, … 28 through p
    // * 3 + 1.
    s.teams = {Team{1, QStringLiteral("Leões"), std::nullopt}};
    s.players.clear();
    for (int p = 0; p < 10; ++p)
        s.players.append(
            Player{100 + p, 1, QStringLiteral("atleta %1").arg(p + 1), p * 3 + 1, std::nullopt});
    s.games.clear();
    s.cachedStats.clear();
    const QStringList rivals{"Tigres", "Falcões", "Ursos", "Panteras", "Águias"};
    // Forty games, ids 1000 to 1039, are set four days apart from 5 January 2025. Scores vary
    // through the modulo formulas, each game whose index divides by 3 is a Copa game, and the rest
    // are Liga.
    for (int g = 0; g < 40; ++g) {
        Game game = Season::game(1000 + g, 1, rivals[g % 5], QDate(2025, 1, 5).addDays(g * 4),
                                 60 + (g * 7) % 25, 55 + (g * 5) % 30,
                                 g % 3 ? QStringLiteral("Liga") : QStringLiteral("Copa"));
        s.games.append(game);
        QList<qint64> starters;
        for (int p = 0; p < 10; ++p) {
            // Each counter comes from a different modulo of the game and player indexes, so lines
            // differ between games and athletes without random data.
            PlayerGameStats l = Season::line(game.id, 100 + p, (g + p) % 6, (g * p) % 5,
                                             (g + 2 * p) % 4, (g + p) % 3);
            l.fg3Made = (g * 3 + p) % 3;
            l.fg3Miss = (g + p) % 4;
            l.oreb = (g + p) % 3;
            l.dreb = (g * 2 + p) % 5;
            l.ftMade = (g + p) % 3;
            l.ftMiss = p % 2;
            s.cachedStats.append(l);
            // The first five players are recorded as starters of every game.
            if (p < 5) starters.append(100 + p);
        }
        s.gameStarters.insert(game.id, starters);
    }
    return s;
}

class ReportScreensLook : public ReportFixture {
protected:
    // Settles, waits 40 ms and settles again before grabbing the window to name.png in the folder.
    void shoot(const QString &name) {
        settle();
        QTest::qWait(40);
        settle();
        window->grab().save(QDir(folder).filePath(name + ".png"));
    }
    // Empty when the variable is unset, which makes the test skip.
    QString folder = qEnvironmentVariable("TESSALY_SHOTS");
};

TEST_F(ReportScreensLook, Shots) {
    if (folder.isEmpty()) GTEST_SKIP() << "TESSALY_SHOTS not set";
    // Two presets by two sizes by three states gives twelve boots, each torn down at the end of
    // its pass.
    for (AppThemePreset preset : {AppThemePreset::darkBlue, AppThemePreset::lightWarm})
        for (const QSize size : {QSize(1280, 800), QSize(800, 700)}) {
            const QString tag = appThemePresetName(preset) +
                                QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
            for (int which = 0; which < 3; ++which) {
                boot(QStringLiteral("http://127.0.0.1:9"), size);
                window->setThemePreset(preset);
                AppState s = state();
                // State 0 has one team, one player and no games. State 1 is the season without the
                // rival's game, leaving three finished games and a draft. State 2 is the
                // forty-game season.
                if (which == 0) {
                    s.teams = {Team{1, QStringLiteral("Leões"), std::nullopt}};
                    s.players = {Player{11, 1, QStringLiteral("ana"), 7, std::nullopt}};
                } else if (which == 1) {
                    s = Season::state(s);
                    s.games.removeIf([](const Game &g) { return g.id == Season::rivalGame; });
                } else {
                    s = fortyGames(s);
                }
                notifier().publish(s);
                const QString name = QStringList{"empty", "3games", "40games"}[which];
                auto *team = new TeamReportScreen(context());
                window->pushPage(team);
                shoot("team-" + name + "-" + tag);
                // When games are present, the games section is opened and the page scrolled to
                // half its range before a second picture.
                if (which > 0 && team->tab()) {
                    for (const QString &t : {QStringLiteral("Jogos")})
                        if (auto *sec = team->tab()->section(t)) sec->header()->click();
                    if (auto *area = team->tab()->scrollArea())
                        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() /
                                                            2);
                    shoot("team-" + name + "-scrolled-" + tag);
                }
                auto *player =
                    new ReportsScreen(context(), which == 2 ? 1 : 1, which == 2 ? 100 : 11);
                window->pushPage(player);
                shoot("player-" + name + "-" + tag);
                if (which > 0 && player->tab()) {
                    if (auto *area = player->tab()->scrollArea())
                        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() /
                                                            3);
                    shoot("player-" + name + "-charts-" + tag);
                    // Shows the same player again, compared with their own games.
                    player->setPlayer(*player->playerId(), ComparisonMode::vsSelf);
                    shoot("player-" + name + "-self-" + tag);
                }
                // Tears the window down so the next pass boots a fresh one.
                TearDown();
            }
        }
}

} // namespace
} // namespace tessaly::test
