#pragma once

#include "presentation/kit/app_buttons.h"
#include "presentation/standings/logic/standings_view_logic.h"

#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QScrollBar;
class QVBoxLayout;

namespace tessaly {

class AppText;

// ---- Shared elements of the standings view ----

// The collapsible card around each block of the standings view. The body stays built
// while collapsed, so the choices made in it survive.
class StandingsCard final : public QWidget {
    Q_OBJECT
public:
    StandingsCard(const QString &title, std::optional<QString> subtitle, QList<QWidget *> actions,
                  QWidget *searchField, QWidget *parent = nullptr);
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    void setSubtitle(const QString &subtitle);
    void setActions(QList<QWidget *> actions, QWidget *searchField);
    void setHeaderMargins(QMargins margins);
    bool isExpanded() const { return m_expanded; }
    void toggle();
    QAbstractButton *toggleButton() const { return m_toggle; }
    QWidget *searchField() const { return m_search; }
    bool searchFieldInline() const { return m_searchInline; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSearch();
    void applyInsets();
    QVBoxLayout *m_column;
    QHBoxLayout *m_row;
    QHBoxLayout *m_actionsRow;
    QWidget *m_actionsHost;
    QWidget *m_headerHost = nullptr;
    QWidget *m_below;
    QVBoxLayout *m_belowLayout;
    QWidget *m_inlineHost;
    QHBoxLayout *m_inlineLayout;
    AppText *m_subtitle;
    AppTappable *m_toggle;
    QPointer<QWidget> m_search;
    QPointer<QWidget> m_body;
    std::optional<QMargins> m_headerMargins;
    bool m_expanded = true;
    bool m_searchInline = false;
    bool m_wide = true;
};

// The small "Siglas" pill of a card header.
class SiglasButton final : public AppTappable {
    Q_OBJECT
public:
    explicit SiglasButton(std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

struct SiglasEntry {
    QString code;
    QString meaning;
};

// "O que cada sigla significa": the abbreviations of a table, closed with "Entendi".
QCoro::Task<> showSiglasDialog(QWidget *context, QList<SiglasEntry> entries, QString subtitle,
                               std::optional<QString> footnote = std::nullopt);

class StandingsSearchButton final : public AppTappable {
    Q_OBJECT
public:
    explicit StandingsSearchButton(std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The inline search input of the leaders card; it hands the whole text over after each edit.
class StandingsSearchField final : public QWidget {
    Q_OBJECT
public:
    StandingsSearchField(const QString &hintText, std::function<void(const QString &)> onChanged,
                         std::function<void()> onClose, QWidget *parent = nullptr);
    QLineEdit *input() const { return m_input; }
    QAbstractButton *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_input;
    AppTappable *m_close;
};

// A rounded chip of the leaders panel; selected in the accent colours.
class StandingsChip final : public AppTappable {
    Q_OBJECT
public:
    StandingsChip(const QString &label, bool selected, std::function<void()> onTap,
                  QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
};

// "Ver mais" (framed) and "Ver menos" (quiet).
class StandingsPageButton final : public AppTappable {
    Q_OBJECT
public:
    StandingsPageButton(const QString &label, bool quiet, std::function<void()> onTap,
                        QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_quiet;
};

// A table of a name part and numeric columns, painted row by row. When the numeric columns
// do not fit beside the name part it keeps the name part in place and scrolls the numeric
// block sideways (drag, wheel or its bar), always coming to rest on a whole column.
class StandingsGrid final : public QWidget {
    Q_OBJECT
public:
    struct Geometry {
        double leftWidth = 0; // the frozen part: position and name
        double sidePad = 0;
        double colWidth = 40;
        int columns = 0;
        double viewport = 0; // the numeric block's visible width
        double rowHeight = 52;
        double headerHeight = 26;
        bool frozen = false;
    };
    explicit StandingsGrid(QWidget *parent = nullptr);

    std::function<Geometry(double width)> geometryFor;
    std::function<void(QPainter &, const QRectF &)> paintLeftHeader;
    std::function<void(QPainter &, const QRectF &, int row)> paintLeftCell;
    std::function<void(QPainter &, const QRectF &, int column)> paintHeaderCell;
    std::function<void(QPainter &, const QRectF &, int row, int column)> paintValueCell;
    std::function<std::optional<QColor>(int row)> rowTint;
    std::function<QString(int row)> rowTooltip;
    std::function<QString(int column)> headerTooltip; // -1: the name header
    std::function<void(int column)> onHeaderTap;      // -1: the name header
    std::function<void(int row)> onRowTap;

    void setRowCount(int rows);
    int rowCount() const { return m_rows; }
    // The header row stays at the top of the page's view while the rows scroll under it.
    void setStickyHeader(bool sticky);
    // How far the header is drawn below the table's top to stay in view.
    double headerShift() const;
    // Recomputes the geometry for the current width and repaints.
    void relayout();
    const Geometry &geometry() const { return m_geometry; }
    bool isFrozen() const { return m_geometry.frozen; }
    double scrollOffset() const { return m_offset; }
    double maxScroll() const;
    void setScrollOffset(double offset);
    // Where things are drawn, in this widget's coordinates.
    QRectF headerCellRect(int column) const; // -1: the name header
    QRectF rowRect(int row) const;
    QRectF leftRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followPageScroll();
    double numericLeft() const;
    double rowTop(int row) const;
    int rowAt(double y) const;
    int columnAt(double x) const; // -1 outside the numeric block
    void snap(double velocity);
    bool inScrollStrip(QPointF pos) const;

    Geometry m_geometry;
    int m_rows = 0;
    double m_offset = 0;
    int m_hoverRow = -1;
    // Dragging the numeric block.
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_barDrag = false;
    QPointF m_pressPos;
    double m_pressOffset = 0;
    qint64 m_lastMoveAt = 0;
    double m_lastMoveX = 0;
    double m_velocity = 0;
    QVariantAnimation m_snap;
    QTimer *m_wheelSettle;
    bool m_stickyHeader = false;
    QPointer<QScrollArea> m_page;
};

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
    QWidget *pageFooter(int shown, int total, std::function<void()> more,
                        std::function<void()> less);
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
