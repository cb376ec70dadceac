#pragma once

#include "core/server/server_data_state.h"
#include "presentation/documents/logic/pdf_kit.h"

#include <QImage>

#include <optional>

namespace tessaly {

// What the team report document is drawn from: a copy, so it can be built off the UI thread.
struct TeamReportDocumentInput {
    ServerDataState data;             // teams (perspectives) and players (names)
    QList<StatKey> metrics;           // shown in StatKey order
    QList<PlayerGameStats> teamStats; // the team's lines of `games`
    QList<Game> games;                // newest first
    Team team;
    QString today; // dd/MM/yyyy
    std::optional<QImage> cover;
};

QString teamReportFileName(const Team &team);
QString teamReportSummary(const TeamReportDocumentInput &input);
QByteArray buildTeamReportDocument(const TeamReportDocumentInput &input, const PdfFontSet &fonts);

} // namespace tessaly
