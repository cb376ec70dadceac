#include "presentation/training/training_tab.h"

#include "presentation/shared/placeholder_page.h"

#include <QVBoxLayout>

namespace tessaly {

// The entry form and reports come with training assessments.
TrainingTab::TrainingTab(AppContext &, std::function<void()> onOpenTeams, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TrainingTab"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(buildPlaceholderBody(QStringLiteral("Treinos"), QStringLiteral("Em breve."),
                                      QStringLiteral("Abrir Times e elenco"),
                                      std::move(onOpenTeams)));
}

} // namespace tessaly
