#pragma once

#include "core/help/stats_glossary.h"
#include "presentation/kit/app_buttons.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly {

class AppContext;
class AppStateNotifier;

// The statistics chosen in the dialog, per player and per quarter, in their order.
struct GameStatsChoice {
    QList<StatKey> player;
    QList<StatKey> quarter;
};

// Lets the user choose the recorded statistics starting from `player` and `quarter`. On
// "Salvar" the choice, cleaned of statistics whose inputs are off, is stored as the user's
// preference before the dialog closes; yields it, or none when the dialog is left otherwise.
QCoro::Task<std::optional<GameStatsChoice>> showGameStatsDialog(QWidget *context, AppContext &app,
                                                                QList<StatKey> player,
                                                                QList<StatKey> quarter);

// One statistic of the dialog: box, name (with the reason it is off under it) and code.
class StatToggleTile final : public AppTappable {
    Q_OBJECT
public:
    StatToggleTile(StatKey key, bool selected, bool enabled, std::optional<QString> disabledReason,
                   std::function<void()> onTap, QWidget *parent = nullptr);
    StatKey key() const { return m_key; }
    bool isSelected() const { return m_selected; }
    std::optional<QString> disabledReason() const { return m_reason; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StatKey m_key;
    bool m_selected;
    std::optional<QString> m_reason;
};

// The dialog's body; edits its working sets in place and redraws its tiles.
class GameStatsBody final : public QWidget {
    Q_OBJECT
public:
    GameStatsBody(GameStatsChoice start, int columns, QWidget *parent = nullptr);
    // The tiles in `columns` columns from now on (the window changed width).
    void setColumns(int columns);
    const GameStatsChoice &choice() const { return m_choice; }
    QList<StatToggleTile *> playerTiles() const { return m_playerTiles; }
    QList<StatToggleTile *> quarterTiles() const { return m_quarterTiles; }
    StatToggleTile *tileFor(StatKey key, bool quarter) const;

    void selectAllPlayer();
    void clearPlayer();
    void selectAllQuarter();
    void clearQuarter();

private:
    void rebuild();

    GameStatsChoice m_choice;
    int m_columns;
    QVBoxLayout *m_playerBox;
    QVBoxLayout *m_quarterBox;
    QList<StatToggleTile *> m_playerTiles;
    QList<StatToggleTile *> m_quarterTiles;
};

} // namespace tessaly
