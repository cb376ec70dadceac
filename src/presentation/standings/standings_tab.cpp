#include "presentation/standings/standings_tab.h"

#include "presentation/shared/placeholder_page.h"

#include <QVBoxLayout>

namespace tessaly {

// The tables come with the standings.
StandingsTab::StandingsTab(AppContext &, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StandingsTab"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(
        buildPlaceholderBody(QStringLiteral("Classificação"), QStringLiteral("Em breve.")));
}

} // namespace tessaly
