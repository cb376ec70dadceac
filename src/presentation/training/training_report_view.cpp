/*
 * Builds the training evolution report page. A content widget tagged with the report key holds one
 * TrainingReportSection, capped at 1280 px and centred between two stretches. The section is added
 * only when a team is given; without one the page holds only the empty row and the closing
 * stretch. The result is wrapped in a frameless scroll area.
 */
#include "presentation/training/training_report_view.h"

#include "presentation/training/training_report_section.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly {

QWidget *buildTrainingReportView(AppContext &context, QWidget *, const std::optional<Team> &team,
                                 int key, std::function<void()> onLaunch) {
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("trainingReport"));
    content->setProperty("reportKey", key);
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(20, 16, 20, 30);
    auto *row = new QHBoxLayout();
    row->addStretch(0);
    if (team) {
        // No player and no period, so the section covers the team's whole history; onLaunch is
        // moved into it.
        auto *section = new TrainingReportSection(context, team->id, std::nullopt, std::nullopt,
                                                  std::move(onLaunch));
        section->setMaximumWidth(1280);
        row->addWidget(section, 1);
    }
    row->addStretch(0);
    l->addLayout(row);
    l->addStretch(1);
    return trainingReportScroll(content);
}

QScrollArea *trainingReportScroll(QWidget *content) {
    auto *scroll = new QScrollArea();
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace tessaly
