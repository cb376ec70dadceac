#pragma once

#include <QWidget>

#include <optional>

namespace tessaly {

class AppContext;

// The full-page new-game form, starting on `selectedTeamId` (or the first team).
class NewGameWizardScreen final : public QWidget {
    Q_OBJECT
public:
    NewGameWizardScreen(AppContext &context, std::optional<qint64> selectedTeamId,
                        QWidget *parent = nullptr);
    std::optional<qint64> selectedTeamId() const { return m_selectedTeamId; }

private:
    std::optional<qint64> m_selectedTeamId;
};

} // namespace tessaly
