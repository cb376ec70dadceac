#include "presentation/training/training_report_section.h"

#include "presentation/reports/widgets/reports_utils.h"

#include <QVBoxLayout>

namespace tessaly {

QString TrainingExerciseHandle::summary() const {
    if (summaryCallback)
        if (std::optional<QString> text = summaryCallback(); text) return *text;
    return QStringLiteral("Seção ainda carregando");
}

QCoro::Task<> TrainingExerciseHandle::edit(QWidget *context) const {
    if (!editCallback) co_return;
    auto task = editCallback(context);
    co_await task;
}

TrainingReportSection::TrainingReportSection(qint64 teamId, std::optional<qint64> playerId,
                                             std::optional<std::pair<DateTime, DateTime>> period,
                                             TrainingExerciseHandle *, QWidget *parent)
    : QWidget(parent), m_teamId(teamId), m_playerId(playerId), m_period(std::move(period)) {
    setObjectName(QStringLiteral("TrainingReportSection"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new ReportEmptyArt(QStringLiteral("assets/img/art-empty-evo.png"), std::nullopt,
                                    QStringLiteral("Nenhum treino registrado para este time ainda"),
                                    QStringLiteral("Registre um treino para acompanhar a evolução "
                                                   "do elenco.")));
}

} // namespace tessaly
