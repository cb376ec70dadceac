#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace tessaly {

class AppContext;

// The full-page player report of one athlete of a team.
class ReportsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(AppContext &context, std::optional<qint64> initialTeamId = std::nullopt,
                           std::optional<qint64> initialPlayerId = std::nullopt,
                           std::optional<QString> initialCompetition = std::nullopt,
                           QWidget *parent = nullptr);
    std::optional<qint64> initialTeamId() const { return m_initialTeamId; }
    std::optional<qint64> initialPlayerId() const { return m_initialPlayerId; }
    std::optional<QString> initialCompetition() const { return m_initialCompetition; }

private:
    AppContext &m_context;
    std::optional<qint64> m_initialTeamId;
    std::optional<qint64> m_initialPlayerId;
    std::optional<QString> m_initialCompetition;
};

} // namespace tessaly
