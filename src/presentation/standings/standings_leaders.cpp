#include "presentation/standings/standings_leaders.h"

#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/wrap_layout.h"
#include "presentation/standings/standings_paint.h"
#include "presentation/standings/standings_players_grid.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {
namespace {

// The disc colour for first place.
QColor gold() { return QColor(0xD4, 0xAF, 0x37); }
// The rank text colour on that disc.
QColor darkOnMedal() { return QColor(0x12, 0x16, 0x1F); }

} // namespace

// ---- StandingsLeaders ----

StandingsLeaders::StandingsLeaders(std::function<void(const StandingsLeader &)> onOpenPlayer,
                                   QWidget *parent)
    : QWidget(parent), m_onOpenPlayer(std::move(onOpenPlayer)) {
    setObjectName(QStringLiteral("StandingsLeaders"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(14);
}

void StandingsLeaders::setData(std::shared_ptr<const StandingsData> data) {
    // Setting the same data pointer does nothing. Page limits reset only when the competition key
    // changes. New data for the same competition keeps the pages, and for any new data the query
    // and category stay as they are.
    if (data == m_model.data()) return;
    const std::shared_ptr<const StandingsData> old = m_model.data();
    if (old && data && old->competition.key != data->competition.key) {
        m_rankLimit = 10;
        m_tableLimit = 10;
    }
    m_model.setData(std::move(data));
    rebuild();
}

void StandingsLeaders::followScroll(QScrollBar *bar) {
    // Only one page scroll bar is followed at a time. Its movement drives the table's automatic
    // paging in _onScroll.
    if (m_position == bar) return;
    if (m_position) disconnect(m_position, nullptr, this, nullptr);
    m_position = bar;
    if (bar) connect(bar, &QScrollBar::valueChanged, this, [this] { _onScroll(); });
}

QList<LeaderStat> StandingsLeaders::categoriesOnShow() const {
    return m_model.data() ? leaderStatsOnShow(*m_model.data()) : QList<LeaderStat>();
}

LeaderStat StandingsLeaders::effectiveCategory() const {
    const QList<LeaderStat> shown = categoriesOnShow();
    // A stored category that is no longer on show falls back to the first one shown. When nothing
    // is shown, the stored value is returned as is.
    if (shown.contains(m_category) || shown.isEmpty()) return m_category;
    return shown.first();
}

PlayerColumn StandingsLeaders::sortColumn() const {
    const QList<PlayerColumn> columns = playerColumnsFor(categoriesOnShow());
    // The name column is always kept. Otherwise an unavailable sort column falls back to the
    // second column when there is more than one, else to games.
    if (m_sortColumn == PlayerColumn::name || columns.contains(m_sortColumn)) return m_sortColumn;
    return columns.size() > 1 ? columns[1] : PlayerColumn::games;
}

const QList<RankedLeader> &StandingsLeaders::ranking() {
    return m_model.ranking(effectiveCategory(), m_query);
}

const QList<PlayerRow> &StandingsLeaders::tableRows() {
    return m_model.tableRows(m_query, sortColumn(), m_descending, m_perGame);
}

QList<RankedLeader> StandingsLeaders::shownRanking() {
    // With no categories on show the ranking stays empty, whatever the model holds.
    if (categoriesOnShow().isEmpty()) return {};
    return ranking().mid(0, m_rankLimit);
}

QList<PlayerRow> StandingsLeaders::tablePage() { return tableRows().mid(0, m_tableLimit); }

void StandingsLeaders::setCategory(LeaderStat stat) {
    // The ranking page restarts at 10 rows for each category choice.
    m_category = stat;
    m_rankLimit = 10;
    rebuildLeaders();
}

void StandingsLeaders::setPerGame(bool perGame) {
    if (m_perGame == perGame) return;
    m_perGame = perGame;
    rebuildPlayers();
}

void StandingsLeaders::openSearch() {
    m_searchOpen = true;
    rebuild();
}

void StandingsLeaders::_onQueryChanged(const QString &text) {
    // Both pages restart at 10. Only the bodies are rebuilt, so the card headers and the search
    // field widget stay in place.
    m_query = text;
    m_rankLimit = 10;
    m_tableLimit = 10;
    rebuildLeaders();
    rebuildPlayers();
}

void StandingsLeaders::_clearQuery() {
    // Empties the visible input as well as the stored query.
    if (m_searchField) m_searchField->input()->clear();
    _onQueryChanged(QString());
}

void StandingsLeaders::_closeSearch() {
    // rebuild is needed here so the header regains its search button and drops the field.
    m_searchOpen = false;
    m_query.clear();
    m_rankLimit = 10;
    m_tableLimit = 10;
    rebuild();
}

void StandingsLeaders::_loadMore() {
    // The limit grows only while rows remain hidden, but the body is rebuilt either way.
    if (m_rankLimit < ranking().size()) m_rankLimit += 10;
    rebuildLeaders();
}

void StandingsLeaders::_showLess() {
    m_rankLimit = 10;
    rebuildLeaders();
}

void StandingsLeaders::_loadMoreTable() {
    if (m_tableLimit >= tableRows().size()) return;
    m_tableLimit += 10;
    rebuildPlayers();
}

void StandingsLeaders::_showLessTable() {
    m_tableLimit = 10;
    rebuildPlayers();
}

void StandingsLeaders::_onSort(PlayerColumn column) {
    const PlayerColumn current = sortColumn();
    // Tapping the current column flips the direction. A new column starts descending, except the
    // name column, which starts ascending.
    if (column == current) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = column != PlayerColumn::name;
    }
    rebuildPlayers();
}

void StandingsLeaders::_onScroll() {
    if (!m_position || !m_playersCard || !m_grid) return;
    // Within 240 px of the page's bottom, ten more table rows are loaded.
    if (m_position->value() >= m_position->maximum() - 240) {
        // Deferred: growing the table changes the range this was called from.
        QPointer<StandingsLeaders> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_tableLimit < self->tableRows().size()) self->_loadMoreTable();
        });
    }
}

void StandingsLeaders::_openPlayerReport(const StandingsLeader &leader) {
    if (m_onOpenPlayer) m_onOpenPlayer(leader);
}

QList<SiglasEntry> StandingsLeaders::leadersGlossary() const {
    QList<SiglasEntry> out;
    for (LeaderStat s : categoriesOnShow()) out.append({leaderStatCode(s), leaderStatTitle(s)});
    return out;
}

QList<SiglasEntry> StandingsLeaders::tableGlossary() const {
    QList<SiglasEntry> out;
    for (PlayerColumn c : playerColumnsFor(categoriesOnShow()))
        out.append({playerColumnLabel(c), playerColumnWord(c)});
    return out;
}

void StandingsLeaders::rebuild() {
    QPointer<StandingsLeaders> self(this);
    const QList<LeaderStat> shown = categoriesOnShow();
    const QString subtitle =
        QStringLiteral("Só entram atletas com scout. Jogo de W.O. não gera estatística.");
    if (shown.isEmpty()) {
        // Going empty deletes both cards. Pointers to widgets inside them are cleared too, so
        // later code never touches the deleted search field or grid.
        if (m_leadersCard) {
            m_leadersCard->hide();
            m_leadersCard->deleteLater();
            m_leadersCard = nullptr;
            m_searchField = nullptr;
        }
        if (m_playersCard) {
            m_playersCard->hide();
            m_playersCard->deleteLater();
            m_playersCard = nullptr;
            m_grid = nullptr;
        }
        if (!m_emptyCard) {
            m_emptyCard = new StandingsCard(QStringLiteral("Líderes"), subtitle, {}, nullptr);
            m_emptyCard->setHeaderMargins(QMargins(2, 0, 2, 4));
            m_emptyCard->setBody(messageCard(
                QStringLiteral("Nenhuma estatística de atleta neste campeonato ainda."), {}));
            m_layout->addWidget(m_emptyCard);
        }
        return;
    }
    if (m_emptyCard) {
        m_emptyCard->hide();
        m_emptyCard->deleteLater();
        m_emptyCard = nullptr;
    }
    // The two cards are created together once and reused by later rebuilds. Only their actions and
    // bodies are replaced.
    if (!m_leadersCard) {
        m_leadersCard = new StandingsCard(QStringLiteral("Líderes"), subtitle, {}, nullptr);
        m_leadersCard->setObjectName(QStringLiteral("leadersCard"));
        m_leadersCard->setHeaderMargins(QMargins(2, 0, 2, 4));
        m_layout->addWidget(m_leadersCard);
        m_playersCard =
            new StandingsCard(QStringLiteral("Todos os atletas"), QString(), {}, nullptr);
        m_playersCard->setObjectName(QStringLiteral("playersCard"));
        m_playersCard->setHeaderMargins(QMargins(2, 0, 2, 4));
        m_layout->addWidget(m_playersCard);
    }
    // Header actions: the search button while the field is closed, then the glossary.
    QList<QWidget *> actions;
    if (!m_searchOpen)
        actions << new StandingsSearchButton([self] {
            if (self) self->openSearch();
        });
    actions << new SiglasButton([self] {
        if (!self) return;
        auto task = showSiglasDialog(self, self->leadersGlossary(),
                                     QStringLiteral("Categorias dos líderes"));
        fireAndForget(std::move(task), QStringLiteral("Classificação: siglas"));
    });
    StandingsSearchField *field = nullptr;
    if (m_searchOpen) {
        // An open field is reused so its text and cursor survive. A new field is seeded with the
        // current query.
        if (m_searchField) {
            field = m_searchField;
        } else {
            field = new StandingsSearchField(
                QStringLiteral("Buscar atleta ou time…"),
                [self](const QString &text) {
                    if (self) self->_onQueryChanged(text);
                },
                [self] {
                    if (self) self->_closeSearch();
                });
            field->input()->setText(m_query);
        }
    }
    m_searchField = field;
    m_leadersCard->setActions(actions, field);
    m_playersCard->setActions(
        {new SiglasButton([self] {
            if (!self) return;
            auto task =
                showSiglasDialog(self, self->tableGlossary(), QStringLiteral("Tabela de atletas"));
            fireAndForget(std::move(task), QStringLiteral("Classificação: siglas"));
        })},
        nullptr);
    rebuildLeaders();
    rebuildPlayers();
}

QWidget *StandingsLeaders::messageCard(const QString &text, std::function<void()> action) {
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 18, 12, 18);
    column->setSpacing(8);
    AppTextStyle style = AppTokensOf::theme().text(AppTextRole::bodyMedium);
    style.size = 13;
    auto *label = new AppText(text, style, AppColor::textMuted);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(label);
    // The "Limpar busca" button appears only when an action is given.
    if (action) {
        auto *button = new AppTextButton(QStringLiteral("Limpar busca"));
        button->setOnTap(std::move(action));
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    return box;
}

void StandingsLeaders::addPageFooter(QVBoxLayout *column, qsizetype shown, qsizetype total,
                                     void (StandingsLeaders::*more)(),
                                     void (StandingsLeaders::*less)()) {
    // No footer is shown when everything fits in the first page. For example, 7 of 7 shows
    // nothing, 10 of 25 shows "Ver mais", and 20 of 20 shows only "Ver menos".
    if (shown >= total && shown <= 10) return;
    QPointer<StandingsLeaders> self(this);
    // Wraps a member function in a callback that does nothing once the widget has been destroyed.
    const auto tapTo = [self](void (StandingsLeaders::*op)()) {
        return std::function<void()>([self, op] {
            if (self) (self.data()->*op)();
        });
    };
    auto *footer = new QWidget();
    footer->setObjectName(QStringLiteral("pageFooter"));
    auto *wrap = new WrapLayout(footer, 8, 6);
    wrap->setContentsMargins(0, 10, 0, 0);
    AppTextStyle style = AppTokensOf::theme().text(AppTextRole::bodySmall);
    style.size = 11;
    auto *count = new AppText(QStringLiteral("Mostrando ") + QString::number(shown) +
                                  QStringLiteral(" de ") + QString::number(total),
                              style, AppColor::textMuted);
    count->setWordWrap(false);
    wrap->addWidget(count);
    if (shown > 10)
        wrap->addWidget(new StandingsPageButton(QStringLiteral("Ver menos"), true, tapTo(less)));
    if (shown < total)
        wrap->addWidget(new StandingsPageButton(QStringLiteral("Ver mais"), false, tapTo(more)));
    column->addWidget(footer);
}

// Returns the body and, through the reference parameters, its column layout and the chip row at
// its top, for the caller to fill.
QWidget *StandingsLeaders::chipsBody(const QString &name, QVBoxLayout *&column,
                                     WrapLayout *&chipRow) {
    auto *body = new QWidget();
    body->setObjectName(name);
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *chips = new QWidget();
    chipRow = new WrapLayout(chips, 6, 6);
    chipRow->setContentsMargins(0, 0, 0, 8);
    column->addWidget(chips);
    return body;
}

namespace {

// One line of the ranking: medal or place, name over team and games, total over average.
class LeaderRow final : public AppTappable {
public:
    // m_rightW is computed in the initialiser list. This works only because m_entry and m_stat are
    // declared before it. The row's name is registered with the shared list together with a
    // callback that gives its current room.
    LeaderRow(RankedLeader entry, LeaderStat stat, PersonNameList *names,
              std::function<void()> onTap)
        : m_entry(std::move(entry)), m_stat(stat), m_rightW(rightWidth()), m_names(names) {
        setOnTap(std::move(onTap));
        setText(m_entry.leader.name);
        setToolTip(QString());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        names->add(this, m_entry.leader.name, [this] { return nameRoom(); });
    }
    const RankedLeader &entry() const { return m_entry; }
    QSize sizeHint() const override { return QSize(320, 58); }
    QSize minimumSizeHint() const override { return QSize(160, 58); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRect(box);
        ink()->paint(p, shape, t.text);
        p.fillRect(QRectF(0, height() - 1, width(), 1), t.border);
        // The centre line excludes the 1 px bottom border.
        const double cy = (height() - 1) / 2.0;
        // Place.
        const QRectF disc(4, cy - 15, 30, 30);
        // Rank 1 gets the gold disc and dark text. Other ranks get a muted disc.
        const bool first = m_entry.rank == 1;
        QPainterPath circle;
        circle.addEllipse(disc);
        p.fillPath(circle, first ? gold() : t.subtleFill);
        standings::drawFittedText(p, disc.adjusted(2, 0, -2, 0), QString::number(m_entry.rank),
                                  standings::pixelFont(15, 700),
                                  first ? darkOnMedal() : t.textMuted, Qt::AlignCenter);
        // Right side: total and average.
        const StandingsLeader &l = m_entry.leader;
        const QString total = totalText(), average = averageText();
        const double rightW = m_rightW;
        // The right column ends before the chevron's 23 px and a further 4 px.
        const double rightX = width() - kChevron - rightW - 4;
        const QFont totalFont = standings::pixelFont(17, 700),
                    avgFont = standings::pixelFont(11, 500);
        standings::drawElidedText(p, QRectF(rightX, cy - 21, rightW, 24), total, totalFont, t.text,
                                  Qt::AlignRight | Qt::AlignVCenter);
        standings::drawElidedText(p, QRectF(rightX, cy + 3, rightW, 16), average, avgFont,
                                  t.textMuted, Qt::AlignRight | Qt::AlignVCenter);
        paintGlyph(p, QRectF(width() - 17 - 4, cy - 8.5, 17, 17), glyph::chevronRight, 17,
                   t.textMuted);
        // Name over team and games.
        const double nameX = kNameX;
        const double nameW = nameRoom();
        p.setPen(t.text);
        paintPersonName(p, this, QRectF(nameX, cy - 20, nameW, 20), l.name,
                        standings::pixelFont(14, 700), Qt::AlignLeft | Qt::AlignVCenter, m_names);
        // The games are a count, never cut; the club gives way from its middle, keeping the
        // end that tells clubs of one family apart.
        const QString team = l.teamName.trimmed();
        const QString club = team.isEmpty() ? QStringLiteral("SEM TIME") : team.toUpper();
        const QString games = QStringLiteral(" · ") + standingsGamesText(l.games);
        const QFont subFont = standings::pixelFont(11, 500);
        const QFontMetricsF sub(subFont);
        // The width of the games text is reserved first, so the count is never cut. The club is
        // then elided from its middle into what remains, and the games text starts where the drawn
        // club text ends.
        const double clubRoom = std::max(0.0, nameW - sub.horizontalAdvance(games));
        const double clubW = sub.horizontalAdvance(standings::drawElidedText(
            p, QRectF(nameX, cy + 2, clubRoom, 16), club, subFont, t.textMuted,
            Qt::AlignLeft | Qt::AlignVCenter, TextFitMode::middle));
        standings::drawElidedText(p, QRectF(nameX + clubW, cy + 2, nameW - clubW, 16), games,
                                  subFont, t.textMuted, Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    static constexpr double kChevron = 17 + 6;
    static constexpr double kNameX = 4 + 30 + 12;
    QString totalText() const {
        return QString::number(m_entry.leader.value) + u' ' + leaderStatCode(m_stat);
    }
    QString averageText() const {
        const StandingsLeader &l = m_entry.leader;
        // A leader with zero games reads 0 per game instead of dividing by zero.
        return standingsOneDecimal(l.games == 0 ? 0.0 : double(l.value) / double(l.games)) +
               QStringLiteral(" por jogo");
    }
    double rightWidth() const {
        return std::max(
                   QFontMetricsF(standings::pixelFont(17, 700)).horizontalAdvance(totalText()),
                   QFontMetricsF(standings::pixelFont(11, 500)).horizontalAdvance(averageText())) +
               2;
    }
    double nameRoom() const {
        const double rightX = width() - kChevron - m_rightW - 4;
        // For example, a width of 320 with m_rightW 60 gives rightX 233, and a name room of 233 -
        // 10 - 46 = 177. A row too narrow for that gets 0.
        return std::max(0.0, rightX - 10 - kNameX);
    }
    RankedLeader m_entry;
    LeaderStat m_stat;
    // The total and average beside the name never change for a row: measured once.
    double m_rightW;
    QPointer<PersonNameList> m_names;
};

} // namespace

void StandingsLeaders::rebuildLeaders() {
    // In the empty state there is no leaders card, so there is nothing to rebuild.
    if (!m_leadersCard) return;
    QPointer<StandingsLeaders> self(this);
    QVBoxLayout *column = nullptr;
    WrapLayout *chipRow = nullptr;
    QWidget *body = chipsBody(QStringLiteral("leadersBody"), column, chipRow);
    const LeaderStat effective = effectiveCategory();
    // There is one chip per shown category. The chip for the effective category, which may be a
    // fallback, is drawn selected.
    for (LeaderStat s : categoriesOnShow())
        chipRow->addWidget(new StandingsChip(leaderStatCode(s), s == effective, [self, s] {
            if (self) self->setCategory(s);
        }));
    const QList<RankedLeader> &ranked = ranking();
    const qsizetype total = ranked.size();
    const qsizetype shown = std::min<qsizetype>(total, m_rankLimit);
    if (shown > 0) {
        // The name list is parented to the body, so it goes away with the rows that share it.
        auto *names = new PersonNameList(body);
        for (qsizetype i = 0; i < shown; ++i) {
            // The leader is copied into the callback, so a tap still opens the right player after
            // the ranking list is rebuilt.
            const StandingsLeader leader = ranked[i].leader;
            column->addWidget(new LeaderRow(ranked[i], effective, names, [self, leader] {
                if (self) self->_openPlayerReport(leader);
            }));
        }
    } else {
        // The "clear search" action is offered whenever the ranking is empty.
        column->addWidget(messageCard(QStringLiteral("Nenhum atleta encontrado."), [self] {
            if (self) self->_clearQuery();
        }));
    }
    addPageFooter(column, shown, total, &StandingsLeaders::_loadMore, &StandingsLeaders::_showLess);
    m_leadersCard->setBody(body);
    m_leadersBody = body;
}

void StandingsLeaders::rebuildPlayers() {
    if (!m_playersCard) return;
    QPointer<StandingsLeaders> self(this);
    const QList<PlayerRow> &rows = tableRows();
    // The subtitle compares the filtered count with all of the model's rows.
    m_playersCard->setSubtitle(playersTableSubtitle(rows.size(), m_model.allRows().size()));
    m_page = rows.mid(0, m_tableLimit);
    // The old grid's scroll offset is saved before its body is replaced, so the new grid can start
    // where the old one was.
    if (m_grid) m_gridOffset = m_grid->scrollOffset();
    QVBoxLayout *column = nullptr;
    WrapLayout *chipRow = nullptr;
    QWidget *body = chipsBody(QStringLiteral("playersBody"), column, chipRow);
    chipRow->addWidget(new StandingsChip(QStringLiteral("Total"), !m_perGame, [self] {
        if (self) self->setPerGame(false);
    }));
    chipRow->addWidget(new StandingsChip(QStringLiteral("Por jogo"), m_perGame, [self] {
        if (self) self->setPerGame(true);
    }));
    // m_grid is cleared first, so _onScroll sees no grid when the page comes out empty.
    m_grid = nullptr;
    if (!m_page.isEmpty()) {
        m_grid = buildPlayersGrid();
        column->addWidget(m_grid);
    } else if (!m_query.trimmed().isEmpty()) {
        column->addWidget(messageCard(QStringLiteral("Nenhum atleta encontrado para “") +
                                          m_query.trimmed() + QStringLiteral("”."),
                                      [self] {
                                          if (self) self->_clearQuery();
                                      }));
    } else {
        column->addWidget(messageCard(
            QStringLiteral("Nenhuma estatística de atleta neste campeonato ainda."), {}));
    }
    addPageFooter(column, m_page.size(), rows.size(), &StandingsLeaders::_loadMoreTable,
                  &StandingsLeaders::_showLessTable);
    m_playersCard->setBody(body);
    m_playersBody = body;
}

StandingsGrid *StandingsLeaders::buildPlayersGrid() {
    QPointer<StandingsLeaders> self(this);
    const QList<PlayerColumn> columns = playerColumnsFor(categoriesOnShow());
    auto *grid = new StandingsGrid();
    grid->setObjectName(QStringLiteral("playersGrid"));
    grid->setStickyHeader(true);
    paintPlayersGrid(*grid, {m_page, columns, sortColumn(), m_descending, m_perGame});
    // The header index -1 maps to the name column. Any other index maps into the same column list
    // the grid was painted with.
    grid->onHeaderTap = [self, columns](int c) {
        if (self) self->_onSort(c < 0 ? PlayerColumn::name : columns[c]);
    };
    // The page is captured by value, so row indices match the rows drawn even after m_page
    // changes.
    grid->onRowTap = [self, page = m_page](int row) {
        if (self) self->_openPlayerReport(page[row].leader);
    };
    grid->setRowCount(int(m_page.size()));
    grid->relayout();
    const double offset = m_gridOffset;
    QPointer<StandingsGrid> g(grid);
    // The saved offset is applied on the next event loop turn, after the grid has been placed and
    // sized. Set now, it would be clamped against the geometry of the not-yet-placed widget.
    QTimer::singleShot(0, grid, [g, offset] {
        if (g) g->setScrollOffset(offset);
    });
    return grid;
}

} // namespace tessaly
