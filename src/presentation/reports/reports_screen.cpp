#include "presentation/reports/reports_screen.h"

#include "presentation/shared/placeholder_page.h"

#include <QVBoxLayout>

namespace tessaly {

ReportsScreen::ReportsScreen(AppContext &context, std::optional<qint64> initialTeamId,
                             std::optional<qint64> initialPlayerId,
                             std::optional<QString> initialCompetition, QWidget *parent)
    : QWidget(parent), m_context(context), m_initialTeamId(initialTeamId),
      m_initialPlayerId(initialPlayerId), m_initialCompetition(std::move(initialCompetition)) {
    setObjectName(QStringLiteral("ReportsScreen"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(buildPlaceholderPage(
        QStringLiteral("Relatórios"), AppNavDest::reports, AppScreenBg::reports,
        buildPlaceholderBody(QStringLiteral("Relatório do atleta"), QStringLiteral("Em breve."))));
}

} // namespace tessaly
