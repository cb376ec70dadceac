/*
 * Tests the standings tab: its table, leaders, layout helpers, report links, states, export and
 * PDF document. The StandingsView fixture boots the app window, publishes an AppState and pushes a
 * StandingsTab. Each test then clicks, scrolls, types or exports through that tab and checks what
 * it shows. Some tests need no window and call the pure pieces directly: the column-fit and snap
 * functions, buildStandings with StandingsPlayersModel, and buildStandingsDocument. Data comes
 * from smallLeague here or from standingsSample. After every action settle() runs before any
 * assertion, so pending layout, animation and event work has finished first.
 */
#include "core/platform/share_or_print.h"
#include "documents/pdf_reader.h"
#include "presentation/documents/desktop_share_or_print.h"
#include "presentation/home/report_pages.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_text.h"
#include "presentation/reports/reports_screen.h"
#include "presentation/reports/team_report_screen.h"
#include "presentation/reports/widgets/reports_utils.h"
#include "presentation/standings/logic/standings_document.h"
#include "presentation/standings/standings_leaders.h"
#include "presentation/standings/standings_tab.h"
#include "reports/report_fixture.h"
#include "standings/standings_sample.h"
#include "support/capturing_share.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Every game made here is finished, belongs to the "Liga" competition and is dated at 19:00 on the
// given day. So a period that covers the day takes it whatever its time.
Game finished(qint64 id, qint64 team, const QString &opponent, QDate day, qint64 own,
              qint64 other) {
    Game g;
    g.id = id;
    g.teamId = team;
    g.opponent = opponent;
    g.date = DateTime::fromQDateTime(QDateTime(day, QTime(19, 0)));
    g.competition = QStringLiteral("Liga");
    g.status = QStringLiteral("finished");
    g.ourScore = own;
    g.opponentScore = other;
    return g;
}

// Leões (app) beat Tigres and Lobos and lost to Ursos; Tigres (app) beat Ursos, so the
// two teams on three points are ordered by their meeting.
AppState smallLeague(AppState base) {
    // Worked table: Leões win 70-60 and 80-60 and lose 50-55, giving 2+2+1 = 5 points, 200 for,
    // 175 against, +25. Tigres have the mirrored 60-70 loss and a 65-60 win: 3 points, -5. Ursos
    // split 55-50 and 60-65: 3 points, difference 0. Lobos lose 60-80: 1 point, -20.
    base.teams = {Team{1, QStringLiteral("Leões"), std::nullopt},
                  Team{2, QStringLiteral("Tigres"), std::nullopt}};
    base.players = {Player{11, 1, QStringLiteral("ana"), 7, std::nullopt},
                    Player{21, 2, QStringLiteral("rui"), 9, std::nullopt}};
    base.games = {finished(1, 1, QStringLiteral("Tigres"), QDate(2024, 3, 2), 70, 60),
                  finished(2, 1, QStringLiteral("Ursos"), QDate(2024, 3, 9), 50, 55),
                  finished(3, 1, QStringLiteral("Lobos"), QDate(2024, 3, 16), 80, 60),
                  finished(4, 2, QStringLiteral("Ursos"), QDate(2024, 3, 23), 65, 60)};
    // Ten made twos give Ana 20 points in game 1. Rui copies the line, so didPlay stays true, then
    // moves to game 4 with six twos for 12 points.
    PlayerGameStats ana;
    ana.gameId = 1;
    ana.playerId = 11;
    ana.didPlay = true;
    ana.fg2Made = 10;
    PlayerGameStats rui = ana;
    rui.gameId = 4;
    rui.playerId = 21;
    rui.fg2Made = 6;
    base.cachedStats = {ana, rui};
    return base;
}

// Row names in table order, for comparing a whole order in one expectation.
QStringList names(const QList<StandingsRow> &rows) {
    QStringList out;
    for (const StandingsRow &r : rows) out << r.name;
    return out;
}

// The document's text as read back, with the "fi" ligature the font draws spelled out.
QString documentText(const QByteArray &bytes) {
    // The text is flattened, and the single ligature code point is replaced, so that phrases
    // holding "fi" can be searched as typed.
    return flattened(readPdf(bytes).text).replace(QChar(0xFB01), QStringLiteral("fi"));
}

// Grid cell rects use floating coordinates, but QTest clicks take integer points, so the point is
// truncated here.
void click(QWidget *w, QPointF at) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

} // namespace

// Fixture for tests that need the full window. The tab pointer is set again by every call to
// open(), so it always names the most recent tab.
class StandingsView : public ReportFixture {
protected:
    // The state is published before the tab is built, so the tab starts on that data rather than
    // on an empty state.
    StandingsTab *open(const AppState &state, QSize size = QSize(1280, 800)) {
        boot(QStringLiteral("http://127.0.0.1:9"), size);
        notifier().publish(state);
        tab = new StandingsTab(context(), standingsReportPages(context()));
        window->pushPage(tab);
        settle();
        return tab;
    }
    QWidget *top() { return window->topPage(); }
    StandingsTab *tab = nullptr;
};

TEST_F(StandingsView, ShowsTheTableAndSortsItByTheTappedColumns) {
    open(smallLeague(AppState()));
    ASSERT_EQ(tab->content(), StandingsTab::Content::table);
    // The summary counts all four game records and spans the first to the last date, formatted
    // dd/MM/yyyy.
    EXPECT_EQ(tab->scopeSummary(), QStringLiteral("4 jogos · de 02/03/2024 a 23/03/2024"));
    StandingsTable *table = tab->table();
    StandingsGrid *grid = table->grid();
    // At 1280 wide all columns fit, so the team column does not freeze.
    EXPECT_FALSE(grid->isFrozen());
    EXPECT_EQ(names(table->shownRows()),
              (QStringList{QStringLiteral("LEÕES"), "TIGRES", "URSOS", "LOBOS"}));
    EXPECT_EQ(tab->findChild<AppText *>(QStringLiteral("tableNotes"))->text(),
              QStringLiteral("Pontos: vitória 2 · derrota 1 · derrota por W.O. 0"));

    // The header cell index is the column's position in this list. A column the table does not
    // show would give index -1, which is the name header.
    const QList<StandingsColumn> columns = table->columns();
    const auto tapHeader = [&](StandingsColumn c) {
        click(grid, grid->headerCellRect(int(columns.indexOf(c))).center());
        settle();
    };
    // First tap on a new column sorts it descending and a second tap on the same column flips it.
    // With differences +25, 0, -5 and -20, URSOS passes TIGRES when sorting by difference,
    // although head-to-head ranks TIGRES higher.
    const struct {
        StandingsColumn column;
        bool descending;
        QStringList order;
    } taps[] = {
        {StandingsColumn::diff, true, {QStringLiteral("LEÕES"), "URSOS", "TIGRES", "LOBOS"}},
        {StandingsColumn::diff, false, {QStringLiteral("LOBOS"), "TIGRES", "URSOS", "LEÕES"}},
        {StandingsColumn::pointsFor, true, {QStringLiteral("LEÕES"), "TIGRES", "URSOS", "LOBOS"}},
    };
    for (const auto &t : taps) {
        tapHeader(t.column);
        EXPECT_EQ(table->sortColumn(), t.column);
        EXPECT_EQ(table->descending(), t.descending);
        EXPECT_EQ(names(table->shownRows()), t.order);
    }
    // Back on points the ranked order returns; a second tap orders by points alone.
    tapHeader(StandingsColumn::points);
    // Descending on points gives the ranked order, head-to-head ties included, which is the data's
    // own row order.
    EXPECT_EQ(names(table->shownRows()), names(tab->data()->rows));
    tapHeader(StandingsColumn::points);
    // Ascending on points alone puts LOBOS (1) first and LEÕES (5) last, with the two 3-point
    // teams between.
    EXPECT_EQ(names(table->shownRows()),
              (QStringList{QStringLiteral("LOBOS"), "TIGRES", "URSOS", "LEÕES"}));
    tapHeader(StandingsColumn::points);
    // The third tap on points goes back to descending, so LEÕES leads and its +25 shows with an
    // explicit plus sign.
    EXPECT_EQ(standingsColumnText(StandingsColumn::diff, table->shownRows().first()),
              QStringLiteral("+25"));
}

TEST_F(StandingsView, KeepsTheTeamColumnInPlaceWhenTheWidthIsShort) {
    open(smallLeague(AppState()));
    QList<QString> opened;
    // A standalone table whose row callback records the opened team names, so that the frozen
    // grid's clicks can be checked without the tab.
    StandingsTable table([&](const StandingsRow &row) { opened << row.name; }, {});
    table.setData(tab->data(), {});
    table.show();
    StandingsGrid *grid = table.grid();
    const struct {
        int width;
        bool frozen;
    } widths[] = {{900, false}, {26 + 136 + 7 * 40, false}, {320, true}, {200, true}};
    for (const auto &w : widths) {
        table.resize(w.width, 400);
        settle();
        EXPECT_EQ(grid->isFrozen(), w.frozen) << w.width;
        if (!w.frozen) continue;
        // At least two numeric columns stay in view beside the team column, the block
        // scrolls no further than its end, and a row still opens its team.
        EXPECT_GE(grid->geometry().viewport, 2 * grid->geometry().colWidth);
        EXPECT_LT(grid->geometry().viewport, table.columns().size() * grid->geometry().colWidth);
        // An offset far past the end is clamped to maxScroll.
        grid->setScrollOffset(1000);
        EXPECT_DOUBLE_EQ(grid->scrollOffset(), grid->maxScroll());
        // A drag of the numbers that stops before letting go rests on the nearest column.
        grid->setScrollOffset(0);
        // The press starts 4 px inside the right edge of the scrolling block, on the second row,
        // so the drag moves the numbers and not the team column.
        const QPoint from(int(grid->geometry().leftWidth + grid->geometry().viewport - 4),
                          int(grid->rowRect(1).center().y()));
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, from);
        for (int dx = 10; dx <= 50; dx += 10) QTest::mouseMove(grid, from - QPoint(dx, 0));
        // The pause after the last move lets the drag come to rest, so the release is not taken as
        // a fling. The 50 px drag then rests on exactly one column.
        QTest::qWait(120);
        QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, from - QPoint(50, 0));
        EXPECT_DOUBLE_EQ(grid->scrollOffset(), grid->geometry().colWidth) << w.width;
        opened.clear();
        // A point 5 px into the frozen team column, on row 0, must still open LEÕES while the
        // numbers are scrolled.
        click(grid, QPointF(grid->geometry().leftWidth + 5, grid->rowRect(0).center().y()));
        EXPECT_EQ(opened, QList<QString>{QStringLiteral("LEÕES")});
        grid->setScrollOffset(0);
    }
}

// Checks when the leaders card places its search field inside the header row.
TEST_F(StandingsView, PlacesTheSearchFieldInlineOnlyWhenTheHeaderHasRoom) {
    boot(QStringLiteral("http://127.0.0.1:9"));
    // The change and close callbacks do nothing; only the field's placement is tested.
    auto *field = new StandingsSearchField(
        QStringLiteral("Buscar atleta ou time…"), [](const QString &) {}, [] {});
    auto *page = new QWidget();
    auto *card = new StandingsCard(QStringLiteral("Líderes"), QString(), {}, field, page);
    card->setHeaderMargins(QMargins(0, 0, 0, 4));
    window->pushPage(page);
    settle();
    // The card's own insets on a wide window are 18 on each side.
    for (const auto &[width, inlined] : {std::pair{459 + 36, false}, std::pair{460 + 36, true}}) {
        card->setGeometry(0, 0, width, 200);
        settle();
        EXPECT_EQ(card->searchFieldInline(), inlined) << width;
        if (inlined) {
            // When inline, the field keeps a width between 150 and 220.
            EXPECT_GE(field->width(), 150);
            EXPECT_LE(field->width(), 220);
        }
    }
}

// Tests the pure width-sharing functions, with no window involved.
TEST(StandingsLayout, SharesTheWidthAsTheTablesNeed) {
    const struct {
        int n;
        double width, minCol, nameMax, nameMin, reserved;
        bool grow;
        double col, name, pad;
    } fits[] = {
        {7, 900, 46, 260, 132, 0, true, 88, 260, 12},
        {7, 700, 46, 260, 132, 0, true, 64, 252, 0},
        {3, 1200, 46, 260, 132, 0, true, 88, 260, 338},
        {8, 700, 44, 900, 136, 34, false, 44, 314, 0},
        {8, 500, 44, 900, 136, 34, false, 44, 136, 0},
    };
    for (const auto &f : fits) {
        const StandingsColumnFit r =
            fitStandingsColumns(f.n, f.width, f.minCol, f.nameMax, f.nameMin, f.reserved,
                                f.grow ? 88 : 0, f.grow ? 64 : 0, f.grow);
        EXPECT_DOUBLE_EQ(r.colWidth, f.col) << f.width;
        EXPECT_DOUBLE_EQ(r.nameWidth, f.name) << f.width;
        EXPECT_DOUBLE_EQ(r.sidePad, f.pad) << f.width;
    }
    // The standings table: exactly enough room is plain with a 136 name, a pixel less frozen.
    const double exact = 26 + 136 + 7 * 40; // narrow: position 26, columns 40
    EXPECT_FALSE(standingsTableLayout(exact, 1, 7).frozen);
    EXPECT_DOUBLE_EQ(standingsTableLayout(exact, 1, 7).nameWidth, 136);
    EXPECT_TRUE(standingsTableLayout(exact - 1, 1, 7).frozen);
    // Crests are drawn only while the name column stays at least 80 wide; at 150 it falls under
    // that.
    EXPECT_TRUE(standingsTableLayout(200, 1, 7).crests);
    EXPECT_FALSE(standingsTableLayout(150, 1, 7).crests); // a name column under 80
    EXPECT_DOUBLE_EQ(standingsTableLayout(900, 5, 7).rowHeight, 88);
    // The players table.
    const struct {
        double width;
        double name, visible;
        bool frozen;
    } players[] = {{900, 900 - 7 * 88, 7 * 88, false},
                   {1200, 1200 - 7 * 88, 7 * 88, false},
                   {400, 160, 240, true},
                   {200, 120, 80, true}};
    for (const auto &p : players) {
        const PlayersTableLayout l = playersTableLayout(p.width, 1, 7);
        EXPECT_DOUBLE_EQ(l.nameWidth, p.name) << p.width;
        EXPECT_DOUBLE_EQ(l.visible, p.visible) << p.width;
        EXPECT_EQ(l.frozen, p.frozen) << p.width;
        EXPECT_DOUBLE_EQ(l.sidePad, 0) << p.width;
    }
    // Snapping: to the nearest column, a fling projected 0.15 s ahead, never past the ends.
    EXPECT_DOUBLE_EQ(*standingsSnapTarget(50, 0, 40, 0, 400), 40);
    EXPECT_DOUBLE_EQ(*standingsSnapTarget(60, 0, 40, 0, 400), 80);
    EXPECT_DOUBLE_EQ(*standingsSnapTarget(1, 1000, 40, 0, 400), 160);
    EXPECT_DOUBLE_EQ(*standingsSnapTarget(1, 1000, 40, 0, 100), 100);
    // Offset 0 drifting back at 10 px/s gives no target at all.
    EXPECT_FALSE(standingsSnapTarget(0, -10, 40, 0, 400).has_value());
}

TEST_F(StandingsView, PagesAndSearchesTheLeaders) {
    // Eight players on each of the three app teams give 24 ranked leaders.
    open(standingsSample(AppState(), 8));
    StandingsLeaders *leaders = tab->leaders();
    ASSERT_NE(leaders, nullptr);
    const qsizetype ranked = leaders->ranking().size();
    ASSERT_EQ(ranked, 24);
    // Reads the first text of the card's "pageFooter" child, or an empty string when the card has
    // no footer.
    const auto footer = [&](QWidget *card) {
        QWidget *f = card->findChild<QWidget *>(QStringLiteral("pageFooter"));
        return f ? f->findChildren<AppText *>().first()->text() : QString();
    };
    // Only a button shown within the card counts, so a hidden "Ver mais" reads as absent.
    const auto button = [&](QWidget *card, const QString &label) -> StandingsPageButton * {
        for (auto *b : card->findChildren<StandingsPageButton *>())
            if (b->text() == label && b->isVisibleTo(card)) return b;
        return nullptr;
    };
    const struct {
        const char *tap;
        const char *shown;
        bool more, less;
    } steps[] = {{nullptr, "Mostrando 10 de 24", true, false},
                 {"Ver mais", "Mostrando 20 de 24", true, true},
                 {"Ver mais", "Mostrando 24 de 24", false, true},
                 {"Ver menos", "Mostrando 10 de 24", true, false}};
    for (const auto &s : steps) {
        if (s.tap) {
            button(leaders->leadersCard(), QString::fromUtf8(s.tap))->click();
            settle();
        }
        EXPECT_EQ(footer(leaders->leaderRowsHost()), QString::fromUtf8(s.shown));
        EXPECT_EQ(button(leaders->leadersCard(), QStringLiteral("Ver mais")) != nullptr, s.more);
        EXPECT_EQ(button(leaders->leadersCard(), QStringLiteral("Ver menos")) != nullptr, s.less);
    }

    // The search opens from its button and filters both cards, keeping the whole ranking's
    // places.
    leaders->leadersCard()->findChild<StandingsSearchButton *>()->click();
    settle();
    ASSERT_NE(leaders->searchField(), nullptr);
    // The unaccented query still matches "FALCÕES", so matching folds accents.
    QTest::keyClicks(leaders->searchField()->input(), QStringLiteral("falcoes"));
    settle();
    QList<int> ranks;
    for (const RankedLeader &r : leaders->ranking()) {
        EXPECT_EQ(r.leader.teamName, QStringLiteral("FALCÕES"));
        ranks << r.rank;
    }
    EXPECT_EQ(ranks.size(), 8);
    // Filtered leaders keep their places in the whole ranking, so the eighth Falcões leader ranks
    // below 8.
    EXPECT_GT(ranks.last(), 8);
    EXPECT_EQ(leaders->tableRows().size(), 8);
    QLineEdit *input = leaders->searchField()->input();
    input->clear();
    QTest::keyClicks(input, QStringLiteral("xyz"));
    settle();
    EXPECT_TRUE(leaders->ranking().isEmpty());
    QStringList texts;
    for (AppText *t : tab->findChildren<AppText *>())
        if (t->isVisibleTo(tab)) texts << t->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Nenhum atleta encontrado.")));
    // A query with no match shows the empty message twice, plain and quoting the query. The
    // players card header also reports zero of 24.
    EXPECT_TRUE(texts.contains(QStringLiteral("Nenhum atleta encontrado para “xyz”.")));
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "0 de 24 atletas com scout neste campeonato. Toque no cabeçalho para ordenar.")));
    leaders->searchField()->closeButton()->click();
    settle();
    // Closing the search clears the filter and brings back all 24.
    EXPECT_EQ(leaders->ranking().size(), 24);
    EXPECT_FALSE(leaders->searchOpen());

    // A collapsed card keeps its header and stays collapsed when new data arrives.
    StandingsCard *players = leaders->playersCard();
    players->toggleButton()->click();
    settle();
    EXPECT_FALSE(players->body()->isVisibleTo(players));
    // Publishing the sample again rebuilds the data. The card must be the same widget and stay
    // collapsed rather than reopen.
    notifier().publish(standingsSample(state(), 8));
    settle();
    ASSERT_EQ(leaders->playersCard(), players);
    EXPECT_FALSE(players->isExpanded());
    EXPECT_FALSE(players->body()->isVisibleTo(players));
    EXPECT_TRUE(players->toggleButton()->isVisibleTo(players));
}

TEST_F(StandingsView, ListsEveryPlayerInTotalsOrAveragesAndSortsByTheHeaders) {
    open(standingsSample(AppState(), 8));
    // The table of the twelve teams: a draw brings the E column and its rule, the mirrored
    // record its note; sorted by E, a period without draws gives the ranked order back.
    StandingsTable *table = tab->table();
    // The sample's 66-66 draw makes the table show the E column and adds the draw rule. The
    // mirrored Leões–Tigres record adds the one-game note.
    ASSERT_TRUE(table->columns().contains(StandingsColumn::draws));
    EXPECT_EQ(tab->findChild<AppText *>(QStringLiteral("tableNotes"))->text(),
              QStringLiteral("Pontos: vitória 2 · empate 1 · derrota 1 · derrota por W.O. 0\n"
                             "1 jogo já contado pelo outro time não entrou de novo."));
    // Sorting by the draws column, then choosing a period whose games have no draws, removes the
    // column. The sort then falls back to points, descending.
    table->_onSort(StandingsColumn::draws);
    const DateTime firstDay = DateTime::fromQDateTime(QDateTime(QDate(2024, 2, 3), QTime(0, 0)));
    tab->setPeriod(firstDay, firstDay);
    settle();
    EXPECT_FALSE(table->columns().contains(StandingsColumn::draws));
    EXPECT_EQ(table->sortColumn(), StandingsColumn::points);
    EXPECT_TRUE(table->descending());
    // The first day holds only the Leões–Tigres meeting, and it is reported as one game.
    EXPECT_EQ(tab->scopeSummary(), QStringLiteral("1 jogo no período"));
    tab->_clearPeriod();
    settle();

    StandingsLeaders *leaders = tab->leaders();
    EXPECT_EQ(leaders->sortColumn(), PlayerColumn::pts);
    EXPECT_EQ(leaders->tablePage().size(), 10);
    const auto column = [&](PlayerColumn c) {
        // Values of one column for the visible rows: the games count as is, otherwise the per-game
        // average or the total, depending on perGame.
        QList<double> out;
        for (const PlayerRow &r : leaders->tableRows())
            out << (c == PlayerColumn::games ? double(r.leader.games)
                    : leaders->perGame()     ? r.average(*playerColumnStat(c))
                                             : double(r.total(*playerColumnStat(c))));
        return out;
    };
    // Reading the list backwards and checking it rises is the same as checking it falls.
    const auto sortedDown = [](QList<double> v) { return std::is_sorted(v.rbegin(), v.rend()); };
    EXPECT_TRUE(sortedDown(column(PlayerColumn::pts)));
    leaders->setPerGame(true);
    EXPECT_TRUE(sortedDown(column(PlayerColumn::pts)));

    // Header taps through the real table: PTS flips, Atleta gives A to Z, REB highest first.
    StandingsGrid *grid = leaders->playersGrid();
    const QList<PlayerColumn> columns = playerColumnsFor(leaders->categoriesOnShow());
    click(grid, grid->headerCellRect(int(columns.indexOf(PlayerColumn::pts))).center());
    settle();
    EXPECT_FALSE(leaders->descending());
    grid = leaders->playersGrid();
    // Header index -1 is the name column ("Atleta"), which sorts A to Z on the folded name key.
    click(grid, grid->headerCellRect(-1).center());
    settle();
    EXPECT_EQ(leaders->sortColumn(), PlayerColumn::name);
    QStringList keys;
    for (const PlayerRow &r : leaders->tableRows()) keys << r.nameKey;
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    grid = leaders->playersGrid();
    // A new stat column starts descending, highest first.
    click(grid, grid->headerCellRect(int(columns.indexOf(PlayerColumn::reb))).center());
    settle();
    EXPECT_EQ(leaders->sortColumn(), PlayerColumn::reb);
    EXPECT_TRUE(leaders->descending());
    EXPECT_TRUE(sortedDown(column(PlayerColumn::reb)));

    // Scrolling near the end grows the table by ten, never the ranking.
    QScrollBar *bar = tab->scrollArea()->verticalScrollBar();
    // Reaching the end of the scroll area adds ten rows to the players table but leaves the
    // ranking limit at 10.
    bar->setValue(bar->maximum());
    settle();
    EXPECT_EQ(leaders->tablePage().size(), 20);
    EXPECT_EQ(leaders->rankLimit(), 10);

    // Scrolled into the table, its header holds the top of the view and still sorts.
    grid = leaders->playersGrid();
    // The grid's top in the scroll content tells how far to scroll so that the view starts 150 px
    // into the grid.
    const int gridTop = grid->mapTo(tab->scrollArea()->widget(), QPoint(0, 0)).y();
    ASSERT_GT(bar->maximum(), gridTop + 150);
    bar->setValue(gridTop + 150);
    settle();
    // The header is shifted by the distance scrolled past the grid's top, so it stays pinned to
    // the view. Its hit rect moves with it, so a tap there still sorts.
    EXPECT_NEAR(grid->headerShift(), 150, 1);
    EXPECT_NEAR(grid->headerCellRect(-1).top(), 150, 1);
    click(grid, grid->headerCellRect(int(columns.indexOf(PlayerColumn::games))).center());
    settle();
    EXPECT_EQ(leaders->sortColumn(), PlayerColumn::games);
    bar->setValue(0);
    settle();
    // Back at the top the header is not shifted.
    EXPECT_EQ(leaders->playersGrid()->headerShift(), 0);
}

TEST(StandingsPlayers, CarriesEveryPlayersTotalsBeyondTheLeadersCap) {
    // 600 scorers: the points leaders stop at 500, the table still knows the 600th's points.
    QList<Player> players;
    QList<PlayerGameStats> lines;
    Game g;
    g.id = 1;
    g.teamId = 1;
    g.opponent = QStringLiteral("Tigres");
    g.date = DateTime::fromQDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    g.competition = QStringLiteral("Liga");
    g.status = QStringLiteral("finished");
    g.ourScore = 90;
    g.opponentScore = 80;
    for (int i = 1; i <= 600; ++i) {
        // Names are zero-padded to three digits, and each player's free throws equal the id, so
        // player i scores i points. Player 1 is the lowest.
        players.append(
            Player{i, 1, QStringLiteral("Atleta %1").arg(i, 3, 10, QChar(u'0')), i, std::nullopt});
        PlayerGameStats s;
        s.gameId = 1;
        s.playerId = i;
        s.didPlay = true;
        s.ftMade = i;
        lines.append(s);
    }
    const StandingsData data =
        buildStandings({g}, players, lines, {Team{1, QStringLiteral("Leões"), std::nullopt}},
                       QStringLiteral("liga"), std::nullopt, std::nullopt);
    ASSERT_EQ(data.leadersOf(LeaderStat::pts).size(), 500);
    StandingsPlayersModel model;
    // The model reads the data through a shared pointer to const. The points leaders are capped at
    // 500, but its table rows still cover all 600 players.
    model.setData(std::make_shared<const StandingsData>(data));
    // Arguments after the empty filter are the column, ascending order (false) and totals rather
    // than averages (false).
    const QList<PlayerRow> &ascending = model.tableRows(QString(), PlayerColumn::pts, false, false);
    ASSERT_EQ(ascending.size(), 600);
    EXPECT_EQ(ascending.first().leader.playerId, 1);
    EXPECT_EQ(ascending.first().total(LeaderStat::pts), 1);
}

TEST_F(StandingsView, OpensTheReportsOfTeamsAndPlayers) {
    open(smallLeague(AppState()));
    StandingsGrid *grid = tab->table()->grid();
    // An app team's row: its team report with the competition preset.
    click(grid, grid->rowRect(1).center());
    settle();
    auto *team = qobject_cast<TeamReportScreen *>(top());
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->initialTeamId(), std::optional<qint64>(2));
    EXPECT_EQ(team->initialCompetition(), std::optional<QString>(QStringLiteral("Liga")));
    window->popPage();
    settle();

    // A team known only as an opponent: the campaign dialog, then the own team's report, with
    // the period toast when a period is in force.
    tab->setPeriod(DateTime::fromQDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0))),
                   DateTime::fromQDateTime(QDateTime(QDate(2024, 3, 31), QTime(0, 0))));
    grid = tab->table()->grid();
    // An opponent-only row opens the campaign dialog instead of a report. Its button leads to the
    // own team's report, team 1 here.
    click(grid, grid->rowRect(2).center()); // URSOS
    settle();
    auto *dialog = topDialog<QWidget>();
    ASSERT_NE(dialog, nullptr);
    QAbstractButton *mine = nullptr;
    for (auto *b : dialog->findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("Relatório do meu time")) mine = b;
    ASSERT_NE(mine, nullptr);
    mine->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qobject_cast<TeamReportScreen *>(top()) != nullptr; }, 20000));
    team = qobject_cast<TeamReportScreen *>(top());
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->initialTeamId(), std::optional<qint64>(1));
    // The report cannot take the period, so a toast names the period in dd/MM/yy and asks the user
    // to filter again.
    EXPECT_EQ(toastText(), QStringLiteral("O relatório abre sem o período 01/03/24 – 31/03/24: "
                                          "refaça o filtro dentro dele para comparar."));
    window->popPage();
    settle();

    // A leader: the player report of that player, with the team.
    QWidget *rows = tab->leaders()->leaderRowsHost();
    QList<AppTappable *> leaderRows;
    for (auto *b : rows->findChildren<AppTappable *>())
        if (b->text() == QStringLiteral("Ana")) leaderRows << b;
    ASSERT_EQ(leaderRows.size(), 1);
    leaderRows.first()->click();
    settle();
    auto *player = qobject_cast<ReportsScreen *>(top());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->initialPlayerId(), std::optional<qint64>(11));
    EXPECT_EQ(player->initialTeamId(), std::optional<qint64>(1));
    // The player report gets the player, the team and the table's competition.
    EXPECT_EQ(player->initialCompetition(), std::optional<QString>(QStringLiteral("Liga")));
    window->popPage();
    settle();

    // A leader handed over without a team opens with the player's own team.
    StandingsLeader orphan{21, QStringLiteral("Rui"), std::nullopt, QString(), 12, 1};
    tab->_openPlayerReport(orphan, QStringLiteral("Liga"));
    settle();
    player = qobject_cast<ReportsScreen *>(top());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->initialTeamId(), std::optional<qint64>(2));
}

TEST_F(StandingsView, CentresTheCampaignOfAnOpponentAndShowsEveryFigureWhole) {
    // A very long opponent name tests that the dialog still centres and lays out its figures
    // whole.
    const QString longName = QStringLiteral("Associação Desportiva e Recreativa dos Ursos do Vale");
    AppState state = smallLeague(AppState());
    for (Game &g : state.games)
        if (g.opponent == QStringLiteral("Ursos")) g.opponent = longName;
    // Each size gets its own window. The window is reset at the end of the loop, so the next
    // open() boots afresh.
    for (const QSize size : {QSize(1280, 800), QSize(800, 700)}) {
        open(state, size);
        StandingsGrid *grid = tab->table()->grid();
        click(grid, grid->rowRect(2).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return topDialog<QWidget>() != nullptr; }, 20000));
        settle();
        QWidget *dialog = topDialog<QWidget>();
        ASSERT_EQ(dialog->objectName(), QStringLiteral("campaignDialog"));
        const QRect box(dialog->mapTo(window.get(), QPoint(0, 0)), dialog->size());
        // The dialog's centre may be off the window's centre by at most one pixel, allowing for
        // rounding.
        EXPECT_LE(std::abs(box.center().x() - window->width() / 2), 1) << size.width();
        // The eight figures stand whole inside the part of the dialog that shows them.
        auto *area = dialog->findChild<QScrollArea *>();
        ASSERT_NE(area, nullptr);
        const QRect view(area->viewport()->mapTo(window.get(), QPoint(0, 0)),
                         area->viewport()->size());
        int figures = 0;
        for (auto *text : area->widget()->findChildren<AppText *>()) {
            const QRect r(text->mapTo(window.get(), QPoint(0, 0)), text->size());
            EXPECT_TRUE(view.contains(r)) << text->text().toStdString() << " at " << size.width();
            // Each text is at least as wide as it asks to be, so no figure is cut.
            EXPECT_GE(text->width(), text->sizeHint().width()) << text->text().toStdString();
            ++figures;
        }
        EXPECT_EQ(figures, 14); // a label and a value for each of the seven figures (no draws)
        for (AppModalRoute *route : window->openModals()) route->dismiss();
        // Modals are dismissed and the test waits until none is open before tearing the window
        // down.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));
        window.reset();
        settle();
    }
}

TEST_F(StandingsView, ShowsItsStatesByTheGamesAndTheSynchronisation) {
    // An empty state has no competition to show.
    open(AppState());
    EXPECT_EQ(tab->content(), StandingsTab::Content::noCompetition);
    // A failed sync turns the tab to its error state even without games.
    notifier().publish(state().copyWith({.syncFailed = true}));
    settle();
    EXPECT_EQ(tab->content(), StandingsTab::Content::error);
    notifier().publish(smallLeague(state()));
    settle();
    EXPECT_EQ(tab->content(), StandingsTab::Content::table);
    // A period without games.
    tab->setPeriod(DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0))),
                   DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 2), QTime(0, 0))));
    settle();
    EXPECT_EQ(tab->content(), StandingsTab::Content::empty);
    EXPECT_EQ(tab->scopeSummary(), QStringLiteral("0 jogos no período"));
    auto *chip = tab->findChild<ActiveFilterChip *>();
    ASSERT_NE(chip, nullptr);
    // Removing the filter chip clears the period and the table returns.
    chip->removeButton()->click();
    settle();
    EXPECT_EQ(tab->content(), StandingsTab::Content::table);
}

TEST_F(StandingsView, ExportsTheDocumentAndSaysSoOnlyWhenItWasHandedOver) {
    open(smallLeague(AppState()));
    // Each share answer maps to a toast. A cancelled share shows none, and a failure says the PDF
    // was made but could not be opened.
    const struct {
        ShareOutcome answer;
        const char *toast;
    } cases[] = {
        {ShareOutcome::done, "PDF da classificação gerado."},
        {ShareOutcome::cancelled, ""},
        {ShareOutcome::failed, "O PDF foi gerado, mas este aparelho não conseguiu abri-lo."}};
    for (const auto &c : cases) {
        // A toast left from the previous case is hidden first, so each case reads only its own
        // toast.
        if (AppToast *t = currentAppToast(window.get())) t->hideToast();
        settle();
        auto owned = std::make_unique<CapturingShare>(c.answer);
        CapturingShare *share = owned.get();
        // The context takes ownership of the capturing share; the raw pointer stays usable for the
        // checks.
        context().setShareOrPrint(std::move(owned));
        auto *button = tab->findChild<QAbstractButton *>(QStringLiteral("exportButton"));
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return share->calls == 1 && !tab->isExporting(); }, 20000));
        settle();
        // The file name is built from the competition key "liga".
        EXPECT_EQ(share->fileName, QStringLiteral("classificacao_liga.pdf"));
        AppToast *toast = currentAppToast(window.get());
        // A toast that is leaving counts as no toast.
        EXPECT_EQ(toast && !toast->isLeaving() ? toast->message() : QString(),
                  QString::fromUtf8(c.toast));
    }
}

TEST_F(StandingsView, ASavedDocumentThatNoViewerOpensSaysWhereItIs) {
    open(smallLeague(AppState()));
    QTemporaryDir folder;
    int viewerCalls = 0;
    // The viewer callback always fails and counts its calls, so the save succeeds but opening does
    // not.
    context().setShareOrPrint(std::make_unique<DesktopShareOrPrint>([&](const QUrl &) {
        ++viewerCalls;
        return false;
    }));
    auto *button = tab->findChild<QAbstractButton *>(QStringLiteral("exportButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    // The real save dialog, answered as the coach would.
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QFileDialog *d : window->findChildren<QFileDialog *>())
                if (d->isVisible()) dialog = d;
            return dialog != nullptr;
        },
        20000));
    const QString path = folder.filePath(QStringLiteral("classificacao_liga.pdf"));
    dialog->selectFile(path);
    // Accepting through QDialog ends the real dialog with the chosen path, as if the user saved.
    static_cast<QDialog *>(dialog)->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewerCalls == 1 && !tab->isExporting(); }, 20000));
    settle();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file exists and begins with the PDF header.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    AppToast *toast = currentAppToast(window.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->kind(), AppToastKind::warn);
    // The warning names the folder in native separators and then the file name, so the user can
    // find the file.
    EXPECT_EQ(toast->message(),
              QStringLiteral("O PDF foi salvo, mas este aparelho não conseguiu abri-lo. Ele está "
                             "na pasta ") +
                  QDir::toNativeSeparators(QDir(folder.path()).absolutePath()) +
                  QStringLiteral(", com o nome classificacao_liga.pdf."));
}

TEST(StandingsDocument, ReadsBackAsTheTableSummaryNotesAndLeaders) {
    AppState s = smallLeague(AppState());
    // A game with an empty opponent is incomplete. It is left out of the table and gets its own
    // note.
    Game skipped = finished(9, 1, QStringLiteral(""), QDate(2024, 3, 30), 10, 5);
    s.games.append(skipped);
    const StandingsData data = buildStandings(s.games, s.players, s.cachedStats, s.teams,
                                              QStringLiteral("liga"), std::nullopt, std::nullopt);
    const PdfFontSet fonts = loadPdfFontSet();
    StandingsDocumentInput input{data, std::nullopt, std::nullopt, QStringLiteral("10/06/2024"),
                                 std::nullopt};
    const QString text = documentText(buildStandingsDocument(input, fonts));
    // Worked lines: 5 points out of the 6 possible in three games is 83%. Ana's 20 points in one
    // game give 20.0 per game.
    for (const char *expected :
         {"Classificação", "Gerado em 10/06/2024", "Liga: 4 times e 4 jogos contabilizados.",
          "LEÕES lidera com 5 pontos em 3 jogos (2V-1D, 83% de aproveitamento).",
          "Ana (LEÕES) é o cestinha, com 20 pontos em 1 jogo (20.0 por jogo).",
          "# Time J V D PP PC SP Pts %", "+25",
          "1 jogo incompleto (sem placar ou com um dos lados sem nome) não entrou na tabela.",
          "Vitória vale 2 pontos, derrota disputada 1 e derrota por W.O. nenhum (regra FIBA).",
          "Líderes", "Cestinha (PTS)", "# Atleta Time Jogos Total Média"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // No game here is a walkover, so the document has no walkover columns.
    EXPECT_FALSE(text.contains(QStringLiteral("W.O. vitórias/derrotas")));

    // A period in the banner, and the file names.
    input.from = DateTime::fromQDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_TRUE(documentText(buildStandingsDocument(input, fonts))
                    .contains(QStringLiteral("Gerado em 10/06/2024 | Período: 01/03/2024 a hoje")));
    const std::pair<const char *, const char *> slugs[] = {{"Copa Verão 2024", "copa_verao_2024"},
                                                           {"#?!", "sem_campeonato"}};
    for (const auto &[name, slug] : slugs)
        EXPECT_EQ(standingsFileSlug(QString::fromUtf8(name)), QString::fromUtf8(slug));
    // Without rows only the banner and the sentence.
    StandingsDocumentInput empty{StandingsData{}, std::nullopt, std::nullopt,
                                 QStringLiteral("10/06/2024"), std::nullopt};
    const QString emptyText = documentText(buildStandingsDocument(empty, fonts));
    EXPECT_TRUE(
        emptyText.contains(QStringLiteral("Nenhum jogo finalizado neste campeonato ainda.")));
    EXPECT_FALSE(emptyText.contains(QStringLiteral("Tabela")));

    // A twelve-team competition with its cover: the flow opens on page 2 with the banner and
    // every later page carries the running header.
    const AppState sample = standingsSample(AppState(), 8);
    StandingsDocumentInput big{buildStandings(sample.games, sample.players, sample.cachedStats,
                                              sample.teams, QStringLiteral("copa verao 2024"),
                                              std::nullopt, std::nullopt),
                               std::nullopt, std::nullopt, QStringLiteral("10/06/2024"),
                               loadPdfCover(QStringLiteral("cover-pdf-team-dark.jpg"))};
    ASSERT_TRUE(big.cover.has_value());
    // Pages are split on form feeds, and empty pieces are dropped.
    const QStringList pages = readPdf(buildStandingsDocument(big, fonts))
                                  .text.replace(QChar(0xFB01), QStringLiteral("fi"))
                                  .split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 4);
    const QString running = QStringLiteral("Copa Verão 2024 — Classificação");
    // Page 0 is the cover. Page 1 opens the flow with the banner and no running header. Its table
    // has E and W.O. columns because the sample has a draw and a walkover.
    EXPECT_TRUE(flattened(pages[0]).contains(QStringLiteral("Copa Verão 2024 · tabela e líderes")));
    EXPECT_FALSE(pages[1].contains(running));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Gerado em 10/06/2024")));
    EXPECT_TRUE(flattened(pages[1]).contains(QStringLiteral("# Time J V D E W.O. PP PC SP Pts %")));
    for (qsizetype i = 2; i < pages.size(); ++i) EXPECT_TRUE(pages[i].contains(running)) << i;
}
