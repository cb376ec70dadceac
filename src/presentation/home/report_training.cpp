/*
 * Supplies the report screens with a training section through a factory that makes a new
 * TrainingInReports on every call. Each instance owns one TrainingExerciseHandle, and
 * hasExerciseChoice, exerciseSummary and editExercise all answer through it.
 */
#include "presentation/home/report_training.h"

#include "presentation/training/training_report_section.h"

namespace tessaly {

namespace {

class TrainingInReports final : public ReportTraining {
public:
    explicit TrainingInReports(AppContext &context) : m_context(context) {}

    QWidget *buildSection(qint64 teamId, std::optional<qint64> playerId,
                          const std::optional<std::pair<DateTime, DateTime>> &period) override {
        // The section receives the handle's address, so this object must outlive every section it
        // builds.
        return new TrainingReportSection(m_context, teamId, playerId, trainingPeriodOf(period), {},
                                         &m_handle);
    }
    bool hasExerciseChoice() const override { return m_handle.isBound(); }
    QString exerciseSummary() const override { return m_handle.summary(); }
    QCoro::Task<> editExercise(QWidget *context) override { return m_handle.edit(context); }

private:
    AppContext &m_context;
    TrainingExerciseHandle m_handle;
};

} // namespace

ReportTrainingFactory reportTrainingFactory() {
    return [](AppContext &context) -> std::unique_ptr<ReportTraining> {
        return std::make_unique<TrainingInReports>(context);
    };
}

} // namespace tessaly
