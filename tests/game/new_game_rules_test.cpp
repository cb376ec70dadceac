// The pure rules of game set-up: recorded statistics and their dependencies, opponent
// suggestions, validators, the discard prompt and the team picker's filter and grid.
#include "presentation/game/logic/new_game_rules.h"
#include "presentation/kit/logic/recorded_stats.h"
#include "presentation/kit/logic/team_picker_rules.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::game;

namespace {

// Builds a finished game of team 1 at 20:00 on the given day of March 2026, so the day sets the
// order between games.
Game finished(qint64 id, const QString &opponent, int day) {
    Game g;
    g.id = id;
    g.teamId = 1;
    g.opponent = opponent;
    g.status = QStringLiteral("finished");
    g.date = DateTime::fromQDateTime(QDateTime(QDate(2026, 3, day), QTime(20, 0)));
    return g;
}

Team team(qint64 id, const QString &name) {
    Team t;
    t.id = id;
    t.name = name;
    return t;
}

// Turns a braced list into a QList for comparing with the rules' results.
QList<StatKey> keys(std::initializer_list<StatKey> k) { return QList<StatKey>(k); }

} // namespace

// Derived quarter keys need their inputs among the player keys. pts needs any shot type, so ft
// alone is enough, and fg2 and efgPercent need a field shot. tsPercent needs both a field shot and
// free throws, and a plain counter such as tov needs itself. steal passes even with no player
// keys.
TEST(StatRules, QuarterStatisticsFollowThePlayerCounters) {
    using K = StatKey;
    const QList<StatKey> noFieldShot = keys({K::ft, K::ast});
    const QList<StatKey> noFreeThrow = keys({K::band, K::fg2, K::fg3, K::ast});
    const QList<StatKey> noShot = keys({K::ast, K::tov, K::oreb});
    struct Case {
        K key;
        QList<StatKey> player;
        bool allowed;
        QString reason;
    } cases[] = {
        {K::pts, noFieldShot, true, {}},
        {K::pts, noShot, false, QStringLiteral("Requer ao menos um tipo de arremesso")},
        {K::fg2, noFieldShot, false, QStringLiteral("Requer arremesso de quadra (BAND/2PTS/3PTS)")},
        {K::ft, noFieldShot, true, {}},
        {K::ft, noFreeThrow, false, QStringLiteral("Ative \"Lances livres\" por atleta")},
        {K::tsPercent, noFreeThrow, false,
         QStringLiteral("Requer arremesso de quadra + lances livres")},
        {K::tsPercent, noFieldShot, false,
         QStringLiteral("Requer arremesso de quadra + lances livres")},
        {K::efgPercent, noFieldShot, false,
         QStringLiteral("Requer arremesso de quadra (BAND/2PTS/3PTS)")},
        {K::efgPercent, keys({K::band}), true, {}},
        {K::ast, noFieldShot, true, {}},
        {K::tov, noFieldShot, false, QStringLiteral("Ative esta estatística por atleta")},
        {K::oreb, noShot, true, {}},
        {K::steal, {}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(statKeyName(c.key).toStdString());
        EXPECT_EQ(isQuarterStatAllowed(c.key, c.player), c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(quarterDisabledReason(c.key), c.reason);
        }
    }

    // Switching off the field shots with free throws on leaves pts and ft.
    QList<StatKey> q = defaultQuarterStats();
    // syncQuarterWithPlayer edits q in place, keeping pts and ft while dropping the field-shot
    // keys.
    syncQuarterWithPlayer(keys({K::ft, K::ast, K::tov, K::oreb}), q);
    EXPECT_EQ(q, keys({K::pts, K::ft, K::ast, K::tov, K::oreb}));
}

// applyStatDependencies edits both lists in place and removes derived keys whose inputs are
// missing from the player list. With no shot at all, pts and both percentages go. Free throws
// alone drop both percentages, and field shots alone keep efgPercent but drop tsPercent. Keys
// whose inputs are present stay, even ast, which is absent from the player list in the fourth
// case.
TEST(StatRules, SavingDropsDerivedStatisticsWithoutInputs) {
    using K = StatKey;
    struct Case {
        const char *name;
        QList<StatKey> player, quarter, playerAfter, quarterAfter;
    } cases[] = {
        {"no shot at all", keys({K::pts, K::ast, K::tsPercent}),
         keys({K::pts, K::efgPercent, K::ast}), keys({K::ast}), keys({K::ast})},
        {"free throws only", keys({K::pts, K::ft}),
         keys({K::pts, K::ft, K::tsPercent, K::efgPercent}), keys({K::pts, K::ft}),
         keys({K::pts, K::ft})},
        {"field shots without free throws", keys({K::fg2}),
         keys({K::fg2, K::tsPercent, K::efgPercent}), keys({K::fg2}),
         keys({K::fg2, K::efgPercent})},
        {"everything kept, even an unshown key", keys({K::pts, K::fg2, K::ft}),
         keys({K::tsPercent, K::ast}), keys({K::pts, K::fg2, K::ft}), keys({K::tsPercent, K::ast})},
        {"both empty", {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<StatKey> p = c.player, q = c.quarter;
        applyStatDependencies(p, q);
        EXPECT_EQ(p, c.playerAfter);
        EXPECT_EQ(q, c.quarterAfter);
    }
}

TEST(StatRules, StoredNamesDefaultsAndDialogGeometry) {
    // An empty list gives the supplied default of 13 player keys. A list whose names all fail,
    // such as capital PTS and nada, also falls back to the default. A list with some known names
    // keeps only those, in their stored order.
    EXPECT_EQ(mapNamesToStatKeys({}, defaultPlayerStats()).size(), 13);
    EXPECT_EQ(
        mapNamesToStatKeys({QStringLiteral("PTS"), QStringLiteral("nada")}, defaultQuarterStats()),
        defaultQuarterStats());
    EXPECT_EQ(
        mapNamesToStatKeys({QStringLiteral("ast"), QStringLiteral("x"), QStringLiteral("fg2")},
                           defaultPlayerStats()),
        keys({StatKey::ast, StatKey::fg2}));
    EXPECT_EQ(statsCardSummary(13, 8), QStringLiteral("13 por atleta · 8 no resumo por quarto"));
    EXPECT_EQ(playerStatChoices().size(), 21);
    EXPECT_EQ(statTileCode(StatKey::fouls), QStringLiteral("Faltas C"));
    EXPECT_EQ(statTileName(StatKey::efgPercent), QStringLiteral("Effective FG %"));

    // The column count is one below 490 px and two at 490 and at 1280.
    EXPECT_EQ(statDialogColumns(489), 1);
    EXPECT_EQ(statDialogColumns(490), 2);
    EXPECT_EQ(statDialogColumns(1280), 2);
    // The extra item goes to the first column, so 21 split in two gives 11 and 10. Indices run in
    // order, so the first of two columns for 8 items holds 0 to 3.
    const auto two = splitInColumns(21, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].size(), 11);
    EXPECT_EQ(two[1].size(), 10);
    const auto quarters = splitInColumns(8, 2);
    EXPECT_EQ(quarters[0], QList<int>({0, 1, 2, 3}));
    EXPECT_EQ(splitInColumns(8, 1)[0].size(), 8);
}

TEST(FormRules, SuggestionsAndRecentOpponents) {
    AppState s;
    s.teams = {team(1, QStringLiteral("Leões")), team(2, QStringLiteral("Águias"))};
    s.games = {
        finished(10, QStringLiteral("Tigres"), 1), finished(11, QStringLiteral(" TIGRES "), 5),
        finished(12, QStringLiteral("águias"), 6), finished(13, QStringLiteral("Bravos"), 2)};
    // The in-progress game against Ursos never appears in the lists below, which come only from
    // finished games.
    Game live = finished(14, QStringLiteral("Ursos"), 7);
    live.status = QStringLiteral("in_progress");
    s.games.append(live);

    // Both letter cases stay in the suggestions; the chosen team's name does not. Order is
    // by lower-case code units, so accented initials come last.
    const QStringList all = opponentSuggestions(s, team(1, QStringLiteral(" leões ")));
    EXPECT_EQ(all, QStringList({QStringLiteral("Bravos"), QStringLiteral("Tigres"),
                                QStringLiteral("TIGRES"), QStringLiteral("águias"),
                                QStringLiteral("Águias")}));
    // The query is trimmed and matched ignoring case, and a blank query returns the whole list.
    EXPECT_EQ(filterSuggestions(all, QStringLiteral(" ti ")),
              QStringList({QStringLiteral("Tigres"), QStringLiteral("TIGRES")}));
    EXPECT_EQ(filterSuggestions(all, QStringLiteral("  ")), all);

    // One chip per name, the newest spelling; a name of the user's teams never shows.
    EXPECT_EQ(recentOpponents(s, true),
              QStringList({QStringLiteral("TIGRES"), QStringLiteral("Bravos")}));
    // With true, three chips show, newest first. Bravos (day 2) drops once Cobras (day 4) and
    // Lobos (day 3) arrive, and with false only two show.
    s.games.append(finished(15, QStringLiteral("Cobras"), 4));
    s.games.append(finished(16, QStringLiteral("Lobos"), 3));
    EXPECT_EQ(recentOpponents(s, false).size(), 2);
    EXPECT_EQ(
        recentOpponents(s, true),
        QStringList({QStringLiteral("TIGRES"), QStringLiteral("Cobras"), QStringLiteral("Lobos")}));
}

// Opponent text is trimmed and compared with the own team's name ignoring case, so LEÕES with
// spaces is refused while Leões B passes. With no own team, no name comparison happens.
TEST(FormRules, ValidatorsOutcomesAndPrompt) {
    const Team own = team(1, QStringLiteral("Leões"));
    struct OpponentCase {
        QString text;
        std::optional<QString> error;
    } opponents[] = {
        {QStringLiteral("   "), QStringLiteral("Informe o adversário")},
        {QStringLiteral("  LEÕES "),
         QStringLiteral("O adversário não pode ser o mesmo que seu time")},
        {QStringLiteral("Leões B"), std::nullopt},
    };
    for (const auto &c : opponents) EXPECT_EQ(validateOpponent(c.text, own), c.error);
    EXPECT_EQ(validateOpponent(QStringLiteral("Leões"), std::nullopt), std::nullopt);

    // A walkover score is trimmed, must be digits only and must lie between 1 and 999 inclusive.
    struct ScoreCase {
        QString text;
        std::optional<QString> error;
    } scores[] = {
        {QString(), QStringLiteral("Informe o placar")},
        {QStringLiteral("2a"), QStringLiteral("Use apenas números")},
        {QStringLiteral("0"), QStringLiteral("Mínimo 1")},
        {QStringLiteral("1000"), QStringLiteral("Máximo 999")},
        {QStringLiteral(" 20 "), std::nullopt},
        {QStringLiteral("999"), std::nullopt},
    };
    for (const auto &c : scores)
        EXPECT_EQ(validateWalkoverScore(c.text), c.error) << c.text.toStdString();

    EXPECT_EQ(walkoverOutcome(0, 5), WalkoverOutcome::loss);
    EXPECT_EQ(walkoverOutcome(5, 4), WalkoverOutcome::win);
    EXPECT_EQ(walkoverOutcome(3, 2), WalkoverOutcome::doubleWalkover);
    EXPECT_EQ(walkoverOutcome(5, 5), WalkoverOutcome::notWalkover);

    Game a = finished(1, QStringLiteral("Tigres"), 1), b = finished(2, QStringLiteral("Ursos"), 9),
         c = finished(3, QStringLiteral("Lobos"), 5);
    // The title switches to the plural and shows the count when more than one game is in progress.
    EXPECT_EQ(discardPromptTitle(1), QStringLiteral("Descartar partida em andamento?"));
    EXPECT_EQ(discardPromptTitle(3), QStringLiteral("Descartar 3 partidas em andamento?"));
    EXPECT_EQ(discardPromptBody({a}).whole(),
              QStringLiteral("Ao criar este jogo, o scout em andamento (TIGRES) será apagado "
                             "permanentemente. Deseja continuar?"));
    AppState s;
    // The three games become drafts so they count as unfinished. The newest-first order is Ursos
    // (day 9), Lobos (day 5), Tigres (day 1), and the body upper-cases each opponent.
    for (Game g : {a, b, c}) {
        g.status = QStringLiteral("draft");
        s.games.append(g);
    }
    EXPECT_EQ(discardPromptBody(unfinishedGamesNewestFirst(s)).whole(),
              QStringLiteral("Ao criar este jogo, os scouts em andamento (URSOS, LOBOS, TIGRES) "
                             "serão apagados permanentemente. Deseja continuar?"));
    // Dates are written day/month/year with leading zeros. A crest letter is the first non-space
    // character upper-cased, or ? when the name is blank.
    EXPECT_EQ(formatGameDate(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
    EXPECT_EQ(crestLetter(QStringLiteral("  leões")), QStringLiteral("L"));
    EXPECT_EQ(crestLetter(QStringLiteral("  ")), QStringLiteral("?"));
}

// Team 3 is the only favourite. The search is trimmed and ignores case but not accents, so LEO
// finds Leopardos but not Leões. With favourites only, an empty query shows just Tigres and leo
// finds nothing.
TEST(TeamPickerRules, SearchFavouritesAndGrid) {
    const QList<Team> teams = {team(1, QStringLiteral("Leões")),
                               team(2, QStringLiteral("Leopardos")),
                               team(3, QStringLiteral("Tigres"))};
    auto names = [](const QList<Team> &ts) {
        QStringList n;
        for (const Team &t : ts) n.append(t.name);
        return n;
    };
    struct Case {
        QString query;
        bool onlyFavorites;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("leõ"), false, {QStringLiteral("Leões")}},
        {QStringLiteral("LEO"), false, {QStringLiteral("Leopardos")}},
        {QStringLiteral("   "),
         false,
         {QStringLiteral("Leões"), QStringLiteral("Leopardos"), QStringLiteral("Tigres")}},
        {QStringLiteral(" ti "), false, {QStringLiteral("Tigres")}},
        {QString(), true, {QStringLiteral("Tigres")}},
        {QStringLiteral("leo"), true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(teamPickerVisibleTeams(teams, {3}, c.query, c.onlyFavorites)), c.expected)
            << c.query.toStdString();

    // A query gives a not-found message with the trimmed text in quotes, and an empty query gives
    // the favourites hint instead.
    EXPECT_EQ(teamPickerEmptyMessage(QStringLiteral("  xyz ")),
              QStringLiteral("Nenhum time encontrado para \"xyz\"."));
    EXPECT_EQ(teamPickerEmptyMessage(QString()),
              QStringLiteral("Nenhum time favorito ainda. Use a estrela no bloco para marcar seus "
                             "favoritos."));
    // At 516 px the grid has four columns of 121 px tiles. The tile height is fractional, so it is
    // compared within a tiny tolerance. A 100 px width still gives one column.
    const TeamPickerGrid g = teamPickerGrid(516);
    EXPECT_EQ(g.columns, 4);
    EXPECT_EQ(g.tileWidth, 121);
    EXPECT_NEAR(g.tileHeight, 113.2, 1e-9);
    EXPECT_EQ(teamPickerGrid(100).columns, 1);
    EXPECT_EQ(teamMonogram(QStringLiteral("  leões")), QStringLiteral("L"));
}
