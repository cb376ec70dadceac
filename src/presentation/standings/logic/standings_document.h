#pragma once

#include "presentation/documents/logic/pdf_kit.h"
#include "presentation/standings/logic/standings_engine.h"

#include <QImage>

#include <optional>

namespace tessaly {

// What the standings document is drawn from: a copy, so it can be built off the UI thread.
struct StandingsDocumentInput {
    StandingsData data;
    std::optional<DateTime> from;
    std::optional<DateTime> to;
    QString generatedOn; // dd/MM/yyyy
    std::optional<QImage> cover;
};

// The title of the document: the competition's label, or "Sem campeonato".
QString standingsDocumentTitle(const StandingsData &data);
// "copa_verao_2024" for "Copa Verão 2024"; "sem_campeonato" when nothing is left.
QString standingsFileSlug(const QString &name);
QString standingsDocumentFileName(const StandingsData &data);
// "  |  Período: 01/03/2024 a hoje"; empty without a period.
QString standingsPeriodText(const std::optional<DateTime> &from, const std::optional<DateTime> &to);
// The success rate of a row: "75%".
QString standingsSuccessRate(const StandingsRow &row);
QString standingsDocumentSummary(const StandingsData &data);
QString standingsDocumentLegend(const StandingsData &data);
QByteArray buildStandingsDocument(const StandingsDocumentInput &input, const PdfFontSet &fonts);

} // namespace tessaly
