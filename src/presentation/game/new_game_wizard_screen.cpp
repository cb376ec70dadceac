#include "presentation/game/new_game_wizard_screen.h"

#include "presentation/shared/placeholder_page.h"

#include <QVBoxLayout>

namespace tessaly {

// The form itself comes with game set-up; meanwhile the page exists so the home screen's
// scouting flow can be followed to its end.
NewGameWizardScreen::NewGameWizardScreen(AppContext &, std::optional<qint64> selectedTeamId,
                                         QWidget *parent)
    : QWidget(parent), m_selectedTeamId(selectedTeamId) {
    setObjectName(QStringLiteral("NewGameWizardScreen"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(buildPlaceholderPage(
        QStringLiteral("Novo jogo"), AppNavDest::scout, AppScreenBg::newGame,
        buildPlaceholderBody(QStringLiteral("Novo jogo"), QStringLiteral("Em breve."))));
}

} // namespace tessaly
