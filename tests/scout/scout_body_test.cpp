// What makes the scouting screen rebuild its body, and the texts of the body's notices.
#include "presentation/scout/logic/scout_body.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessaly;
using namespace tessaly::scout;

namespace {

// The view is in period 2 with six players. Players 11 to 15 are on court and 16 is on the bench,
// plus seven opponents.
ScoutView bodyTestView() {
    ScoutView view;
    view.period = 2;
    for (qint64 id : {11, 12, 13, 14, 15, 16}) {
        Player p;
        p.id = id;
        p.nickname = QStringLiteral("Atleta %1").arg(id);
        p.jerseyNumber = id;
        view.teamPlayers.append(p);
        if (id <= 15) view.onCourt.append(p);
    }
    for (qint64 id = 1; id <= 7; ++id) {
        OpponentPlayer p;
        p.id = id;
        p.jerseyNumber = id;
        view.opponentPlayers.append(p);
    }
    return view;
}

TEST(ScoutBodyShape, ChangesExactlyWhenTheBodyMustBeRebuilt) {
    const ScoutView view = bodyTestView();
    BodyMarks marks;
    marks.savedPeriods = {3, 1};
    marks.periodOpen = true;
    // bodyShapeOf() gives the opponents 1 to 5 on court even though this view sets no opponent
    // court list.
    const BodyShape base = bodyShapeOf(view, marks);
    // Saved periods come out sorted: {3, 1} becomes {1, 3}.
    EXPECT_EQ(base.savedPeriods, (QList<qint64>{1, 3}));
    EXPECT_EQ(base.onCourt, (QList<qint64>{11, 12, 13, 14, 15}));
    EXPECT_EQ(base.opponentOnCourt, (QList<qint64>{1, 2, 3, 4, 5}));
    // The same inputs give an equal shape, so comparing shapes is what decides a rebuild.
    EXPECT_EQ(bodyShapeOf(view, marks), base);

    // A renamed player, a focused card, another period or a saved one rebuild; the counts on
    // the cards do not enter the shape.
    struct Case {
        const char *what;
        std::function<void(ScoutView &, BodyMarks &)> change;
        bool rebuilds;
    };
    // Each case changes one thing on a fresh copy of the view and marks. Only the change of points
    // must leave the shape equal.
    const QList<Case> cases = {
        {"renamed player",
         [](ScoutView &v, BodyMarks &) { v.teamPlayers[5].nickname = QStringLiteral("Novo"); },
         true},
        {"renamed opponent",
         [](ScoutView &v, BodyMarks &) { v.opponentPlayers[6].name = QStringLiteral("Rival"); },
         true},
        {"focused card", [](ScoutView &, BodyMarks &m) { m.focusedPlayerId = 12; }, true},
        {"next period", [](ScoutView &v, BodyMarks &) { v.period = 3; }, true},
        {"saved period", [](ScoutView &, BodyMarks &m) { m.savedPeriods.insert(2); }, true},
        {"wide window", [](ScoutView &, BodyMarks &m) { m.wide = true; }, true},
        {"points", [](ScoutView &v, BodyMarks &) { v.ourTotal = 42; }, false},
    };
    for (const Case &c : cases) {
        ScoutView v = view;
        BodyMarks m = marks;
        c.change(v, m);
        EXPECT_EQ(bodyShapeOf(v, m) != base, c.rebuilds) << c.what;
    }
}

// The count asked for is 5 minus the players present. 4 gives "1 atleta" and 2 gives "3 atletas",
// and the broken-lineup text also switches "ele" to "eles".
TEST(ScoutBodyTexts, NoticesCountWhatIsMissing) {
    EXPECT_EQ(shortRosterText(QStringLiteral("LEÕES"), 4),
              QStringLiteral("O scout precisa de 5 atletas em quadra e LEÕES tem 4. Cadastre mais "
                             "1 atleta para escolher os titulares."));
    EXPECT_EQ(shortRosterText(QStringLiteral("LEÕES"), 2),
              QStringLiteral("O scout precisa de 5 atletas em quadra e LEÕES tem 2. Cadastre mais "
                             "3 atletas para escolher os titulares."));
    EXPECT_TRUE(brokenLineupText(QStringLiteral("LEÕES"), 1)
                    .startsWith(QStringLiteral("Falta 1 atleta em quadra: ele não está mais no "
                                               "elenco de LEÕES.")));
    EXPECT_TRUE(brokenLineupText(QStringLiteral("LEÕES"), 2)
                    .startsWith(QStringLiteral("Faltam 2 atletas em quadra: eles não estão mais "
                                               "no elenco de LEÕES.")));
}

} // namespace
