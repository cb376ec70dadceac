#include "presentation/reports/team_report_screen.h"

#include "presentation/shared/placeholder_page.h"

#include <QVBoxLayout>

namespace tessaly {

// The report itself comes with reports and statistics.
TeamReportScreen::TeamReportScreen(AppContext &, std::optional<qint64> initialTeamId,
                                   std::optional<QString> initialCompetition, QWidget *parent)
    : QWidget(parent), m_initialTeamId(initialTeamId),
      m_initialCompetition(std::move(initialCompetition)) {
    setObjectName(QStringLiteral("TeamReportScreen"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(buildPlaceholderPage(
        QStringLiteral("Relatórios"), AppNavDest::reports, AppScreenBg::reports,
        buildPlaceholderBody(QStringLiteral("Relatórios"), QStringLiteral("Em breve."))));
}

} // namespace tessaly
