#pragma once

#include "presentation/standings/logic/standings_view_logic.h"
#include "presentation/standings/standings_card.h"
#include "presentation/standings/standings_grid.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollBar;
class QVBoxLayout;

namespace tessaly {

class WrapLayout;

// ---- The leaders panel ----

// The two lower cards of the standings view: the leaders of each category, ranked and
// searchable, and every player in a sortable table of totals or averages.
class StandingsLeaders final : public QWidget {
    Q_OBJECT
public:
    StandingsLeaders(std::function<void(const StandingsLeader &)> onOpenPlayer,
                     QWidget *parent = nullptr);
    void setData(std::shared_ptr<const StandingsData> data);
    // The vertical scroll bar of the enclosing view: near its end the table grows.
    void followScroll(QScrollBar *bar);

    // State and operations, as the controls run them.
    LeaderStat effectiveCategory() const;
    QList<LeaderStat> categoriesOnShow() const;
    int rankLimit() const { return m_rankLimit; }
    int tableLimit() const { return m_tableLimit; }
    PlayerColumn sortColumn() const;
    bool descending() const { return m_descending; }
    bool perGame() const { return m_perGame; }
    QString query() const { return m_query; }
    bool searchOpen() const { return m_searchOpen; }
    const QList<RankedLeader> &ranking();
    const QList<PlayerRow> &tableRows();
    QList<RankedLeader> shownRanking();
    QList<PlayerRow> tablePage();

    void setCategory(LeaderStat stat);
    void setPerGame(bool perGame);
    void openSearch();
    void _onQueryChanged(const QString &text);
    void _clearQuery();
    void _closeSearch();
    void _loadMore();
    void _showLess();
    void _loadMoreTable();
    void _showLessTable();
    void _onSort(PlayerColumn column);
    void _onScroll();
    void _openPlayerReport(const StandingsLeader &leader);

    StandingsCard *leadersCard() const { return m_leadersCard; }
    StandingsCard *playersCard() const { return m_playersCard; }
    StandingsGrid *playersGrid() const { return m_grid; }
    QWidget *leaderRowsHost() const { return m_leadersBody; }
    StandingsSearchField *searchField() const { return m_searchField; }

private:
    void rebuild();
    void rebuildLeaders();
    void rebuildPlayers();
    // "Mostrando n de m" with "Ver menos"/"Ver mais", when there is more than one page.
    void addPageFooter(QVBoxLayout *column, qsizetype shown, qsizetype total,
                       void (StandingsLeaders::*more)(), void (StandingsLeaders::*less)());
    // A card body: a column that opens with a wrapping row of chips.
    QWidget *chipsBody(const QString &name, QVBoxLayout *&column, WrapLayout *&chipRow);
    StandingsGrid *buildPlayersGrid();
    QWidget *messageCard(const QString &text, std::function<void()> action);
    QList<SiglasEntry> leadersGlossary() const;
    QList<SiglasEntry> tableGlossary() const;

    std::function<void(const StandingsLeader &)> m_onOpenPlayer;
    StandingsPlayersModel m_model;
    LeaderStat m_category = LeaderStat::pts;
    int m_rankLimit = 10;
    QString m_query;
    bool m_searchOpen = false;
    int m_tableLimit = 10;
    PlayerColumn m_sortColumn = PlayerColumn::pts;
    bool m_descending = true;
    bool m_perGame = false;
    QPointer<QScrollBar> m_position;
    QList<PlayerRow> m_page;

    QVBoxLayout *m_layout;
    StandingsCard *m_leadersCard = nullptr;
    StandingsCard *m_playersCard = nullptr;
    StandingsCard *m_emptyCard = nullptr;
    StandingsSearchField *m_searchField = nullptr;
    QWidget *m_leadersBody = nullptr;
    QWidget *m_playersBody = nullptr;
    StandingsGrid *m_grid = nullptr;
    double m_gridOffset = 0;
};

} // namespace tessaly