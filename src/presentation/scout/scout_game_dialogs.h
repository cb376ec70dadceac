#pragma once

#include "core/help/stats_glossary.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/scout/logic/game_summary.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QVBoxLayout;

namespace tessaly {

class AppContext;

// The dialogs with which the live scouting screen closes periods and the game. Each checks
// nothing of the screen: the screen passes what it shows and acts on the answer.

// "Salvar quarto 2?" with the played time and the period's score; yes or no.
QCoro::Task<bool> showSavePeriodDialog(QWidget *context, qint64 period, qint64 played,
                                       qint64 ourPoints, qint64 opponentPoints);
// The clock reached zero: "Tempo do quarto"; a tap outside does not close it.
QCoro::Task<bool> showTimeUpDialog(QWidget *context, qint64 period);

// Confirms, finishes the game through the notifier behind a progress dialog, tells what
// happened (sent, or kept here to be sent) and offers the scoresheet. True when the game is
// finished. `onFinished` runs once the game is finished, before the scoresheet is offered.
QCoro::Task<bool> finishScoutedGame(QWidget *context, AppContext &app, qint64 gameId,
                                    qint64 ourTotal, qint64 opponentTotal, int savedPeriods,
                                    std::function<void()> onFinished = {});
// The scoresheet offer of a game; nothing when the game or its team is gone.
QCoro::Task<> showSumulaOffer(QWidget *context, AppContext &app, qint64 gameId);

// What the scout menu offers, as the screen sees it.
struct ScoutMenuState {
    qint64 period = 1;
    bool periodOpen = true;
    bool finished = false;
    bool lineupLocked = false;
};
enum class ScoutMenuAction { savePeriod, summary, changeStarters, chooseStats, exportSumula };
// "Ações do scout"; yields the chosen entry (the menu is closed by then).
QCoro::Task<std::optional<ScoutMenuAction>> showScoutMenu(QWidget *context, ScoutMenuState state);

// "Resumo do jogo" / "Resumo até agora"; a finished game's summary offers the scoresheet.
QCoro::Task<> showGameSummary(QWidget *context, AppContext &app, qint64 gameId,
                              QList<StatKey> quarterStats);

namespace scout {

// One statistics table: optional team label, column headers and a line per player. Its
// columns are measured with the lines of `companions` too (the other team's table beside or
// under it), so that the two tables' columns line up.
class StatsTableView final : public QWidget {
    Q_OBJECT
public:
    StatsTableView(const QList<StatKey> &columns, const QList<StatsLine> &lines,
                   std::optional<QString> label, AppColor labelColor,
                   const QList<StatsLine> &companions = {}, QWidget *parent = nullptr);
};

// The card of a saved period: lock, title and score in a header that opens and closes the
// tables of the period.
class SavedPeriodCard final : public QWidget {
    Q_OBJECT
public:
    SavedPeriodCard(SavedPeriodCardModel model, bool wide, QWidget *parent = nullptr);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QWidget *header() const { return m_header; }
    const SavedPeriodCardModel &model() const { return m_model; }

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SavedPeriodCardModel m_model;
    bool m_expanded = false;
    AppTappable *m_header;
    QWidget *m_body;
    std::function<void()> m_syncHeader;
};

} // namespace scout
} // namespace tessaly
