#pragma once

#include "presentation/scout/logic/sumula_export_data.h"

#include "presentation/documents/logic/pdf_kit.h"

#include <QMap>

namespace tessaly {

// The game scoresheet's input, filled by the scouting screen after a game ends.

// One side's figures of the sheet, computed once from the game's events.
struct SumulaRosterRow {
    QString number;
    QString name;
    QList<qint64> periodPoints;
    qint64 points = 0;
    qint64 fouls = 0;
};

struct SumulaFigures {
    int periods = 1;
    QList<qint64> ourPeriodPoints;
    QList<qint64> opponentPeriodPoints;
    qint64 ourTotal = 0;
    qint64 opponentTotal = 0;
    QList<SumulaRosterRow> ourRows;
    QList<SumulaRosterRow> opponentRows;
};

SumulaFigures sumulaFiguresOf(const SumulaExportData &data);
QString sumulaPeriodLabel(int index); // 0 -> "Q1", 4 -> "OT1"
QString sumulaFileName(const SumulaExportData &data);
QByteArray buildSumulaDocument(const SumulaExportData &data, const PdfFontSet &fonts);

} // namespace tessaly
