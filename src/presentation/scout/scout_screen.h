#pragma once

#include <QWidget>

namespace tessaly {

class AppContext;

// The full-page live scouting screen of one game.
class ScoutScreen final : public QWidget {
    Q_OBJECT
public:
    ScoutScreen(AppContext &context, qint64 selectedGameId, QWidget *parent = nullptr);
    qint64 selectedGameId() const { return m_selectedGameId; }

private:
    qint64 m_selectedGameId;
};

} // namespace tessaly
