#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace tessaly {

class AppContext;

// The full-page team report; without an initial team it chooses one itself.
class TeamReportScreen final : public QWidget {
    Q_OBJECT
public:
    explicit TeamReportScreen(AppContext &context,
                              std::optional<qint64> initialTeamId = std::nullopt,
                              std::optional<QString> initialCompetition = std::nullopt,
                              QWidget *parent = nullptr);
    std::optional<qint64> initialTeamId() const { return m_initialTeamId; }
    std::optional<QString> initialCompetition() const { return m_initialCompetition; }

private:
    std::optional<qint64> m_initialTeamId;
    std::optional<QString> m_initialCompetition;
};

} // namespace tessaly
