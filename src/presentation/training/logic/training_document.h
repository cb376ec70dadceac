#pragma once

#include "presentation/documents/logic/pdf_kit.h"
#include "presentation/training/logic/training_series.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace tessaly {

// What the training evolution document is drawn from: copies, so it can be drawn off the
// UI thread.
struct TrainingDocumentInput {
    TrainingExercise exercise;
    QString cut;
    std::optional<TrainingPeriod> period;
    QList<TrainingPlayerSeries> series; // never compared exercises
    std::optional<Player> player;       // none: the whole team
    Team team;
    QDate today;
};

// "todo o período" or "01/03/2024 a 08/03/2024".
QString trainingDocumentPeriodText(const std::optional<TrainingPeriod> &period);
QString trainingDocumentSummary(const TrainingDocumentInput &input);
struct TrainingDocumentTable {
    QStringList columns;
    QList<QStringList> rows;
};
TrainingDocumentTable trainingDocumentTable(const TrainingDocumentInput &input);
QByteArray buildTrainingDocument(const TrainingDocumentInput &input, const PdfFontSet &fonts);

} // namespace tessaly
