#include "presentation/scout/scout_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/shared/placeholder_page.h"

#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

// The scouting board comes with live scouting; meanwhile the page tells which game is live.
ScoutScreen::ScoutScreen(AppContext &context, qint64 selectedGameId, QWidget *parent)
    : QWidget(parent), m_selectedGameId(selectedGameId) {
    setObjectName(QStringLiteral("ScoutScreen"));
    const AppState &s = context.state().state();
    QString message;
    const auto game = std::find_if(s.games.cbegin(), s.games.cend(),
                                   [&](const Game &g) { return g.id == selectedGameId; });
    if (game == s.games.cend()) {
        message = QStringLiteral("Jogo não encontrado.");
    } else if (std::none_of(s.teams.cbegin(), s.teams.cend(),
                            [&](const Team &t) { return t.id == game->teamId; })) {
        message = QStringLiteral("Time não encontrado.");
    } else {
        message = game->displayOpponent();
    }
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(buildPlaceholderPage(QStringLiteral("Scout"), AppNavDest::scout,
                                      AppScreenBg::scout,
                                      buildPlaceholderBody(QStringLiteral("Scout"), message)));
}

} // namespace tessaly
