/*
 * Turns one exercise's measurement series into the Portuguese text and table of a training report,
 * then lays them out as a PDF. With no player set it covers the whole team, one series per
 * athlete. With a player set only the first series is used. buildTrainingDocument calls the
 * summary and table builders and streams their output, after the header, into a PdfDocument whose
 * bytes it returns.
 */
#include "presentation/training/logic/training_document.h"

#include "domain/text.h"
#include "presentation/training/logic/training_report_logic.h"

namespace tessaly {

namespace tr = trainingreport;

namespace {

// Used both as the body ink and as the table header fill.
const QColor kDarkGrey(0x42, 0x42, 0x42);

// Four-digit years here; the player table uses the short dd/MM/yy form instead.
QString longDate(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// No period means all dates, described in words rather than as a range.
QString trainingDocumentPeriodText(const std::optional<TrainingPeriod> &period) {
    if (!period) return QStringLiteral("todo o período");
    return longDate(period->start) + QStringLiteral(" a ") + longDate(period->end);
}

QString trainingDocumentSummary(const TrainingDocumentInput &in) {
    const QString title = tr::exerciseTitle(in.exercise, in.cut);
    const QString periodText = trainingDocumentPeriodText(in.period);
    QStringList sentences;
    if (!in.player) {
        // A series with fewer than 2 points counts as single. Otherwise an empty improved flag
        // counts as unchanged, and a set flag counts as improved or worsened. For example, points
        // {1, 3, 2} with flags {–, up, none} give single 1, improved 1, unchanged 1.
        int single = 0, improved = 0, worsened = 0, unchanged = 0;
        for (const auto &s : in.series) {
            if (s.points.size() < 2)
                ++single;
            else if (!s.summary.improved)
                ++unchanged;
            else
                ++(*s.summary.improved ? improved : worsened);
        }
        // The athlete count includes single-point series, which are excluded later only from the
        // comparison.
        sentences << in.team.name.toUpper() + QStringLiteral(" tem ") +
                         QString::number(in.series.size()) + u' ' +
                         wordForCount(in.series.size(), "atleta", "atletas") +
                         QStringLiteral(" com medição de ") + title + QStringLiteral(" em ") +
                         periodText + u'.';
        // For a neutral exercise only the first sentence is kept, since better and worse have no
        // meaning.
        if (in.exercise.direction != TrainingDirection::neutro) {
            sentences << QString::number(improved) + u' ' +
                             wordForCount(improved, "melhorou", "melhoraram") +
                             QStringLiteral(" e ") + QString::number(worsened) + u' ' +
                             wordForCount(worsened, "piorou", "pioraram") +
                             QStringLiteral(" entre a primeira e a última marca.");
            if (unchanged > 0)
                sentences << QString::number(unchanged) + u' ' +
                                 wordForCount(unchanged, "ficou", "ficaram") +
                                 QStringLiteral(" na mesma.");
            if (single > 0)
                sentences << QString::number(single) + u' ' + wordForCount(single, "tem", "têm") +
                                 QStringLiteral(" uma medição só e ") +
                                 wordForCount(single, "não entra", "não entram") +
                                 QStringLiteral(" na comparação.");
        }
        return sentences.join(u' ');
    }
    // Player mode with no series gives an empty summary.
    if (in.series.isEmpty()) return {};
    const TrainingPlayerSeries &s = in.series.first();
    const auto &sum = s.summary;
    const qsizetype n = s.points.size();
    const bool isPercent = tr::isPercentSeries(s);
    sentences << tr::playerLabel(*in.player) + QStringLiteral(" tem ") + QString::number(n) + u' ' +
                     wordForCount(n, "medição", "medições") + QStringLiteral(" de ") + title +
                     QStringLiteral(" em ") + periodText + u'.';
    // Start, end, variation and trend need two points. A trend of "—" adds no sentence.
    if (n >= 2) {
        sentences << QStringLiteral("Saiu de ") + tr::formatPoint(in.exercise, sum.first) +
                         QStringLiteral(" em ") + longDate(sum.first.date) +
                         QStringLiteral(" e chegou a ") + tr::formatPoint(in.exercise, sum.last) +
                         QStringLiteral(" em ") + longDate(sum.last.date) +
                         QStringLiteral(", variação de ") +
                         tr::formatDelta(in.exercise, isPercent, sum.delta) + u'.';
        const QString trend = tr::trendLabel(in.exercise, s);
        if (trend != QStringLiteral("—")) sentences << trend + QStringLiteral(" no período.");
    }
    if (sum.best)
        sentences << QStringLiteral("Melhor marca: ") + tr::formatPoint(in.exercise, *sum.best) +
                         QStringLiteral(" em ") + longDate(sum.best->date) + u'.';
    // The worst mark is skipped for one point, where it would repeat the best.
    if (sum.worst && n >= 2)
        sentences << QStringLiteral("Pior marca: ") + tr::formatPoint(in.exercise, *sum.worst) +
                         QStringLiteral(" em ") + longDate(sum.worst->date) + u'.';
    // Spread is appended only with two or more points, because for a single point it is always
    // zero.
    QString mean =
        QStringLiteral("Média de ") + tr::formatChartValue(in.exercise, isPercent, sum.mean);
    if (n >= 2)
        mean += QStringLiteral(", oscilando ± ") +
                tr::formatChartValue(in.exercise, isPercent, sum.spread);
    sentences << mean + u'.';
    if (in.exercise.direction == TrainingDirection::neutro)
        sentences << QStringLiteral(
            "Este exercício não tem sentido de melhora: a curva é acompanhamento.");
    return sentences.join(u' ');
}

// Team rows follow tr::sortedSeries for the exercise's direction. The "Sentido" column exists only
// for directional exercises, so each row's length matches the header.
TrainingDocumentTable trainingDocumentTable(const TrainingDocumentInput &in) {
    TrainingDocumentTable t;
    const bool directional = in.exercise.direction != TrainingDirection::neutro;
    if (!in.player) {
        t.columns << QStringLiteral("Atleta") << QStringLiteral("Medições")
                  << QStringLiteral("Primeira") << QStringLiteral("Última")
                  << QStringLiteral("Variação");
        if (directional) t.columns << QStringLiteral("Sentido");
        for (const auto &s : tr::sortedSeries(in.series, in.exercise.direction)) {
            QStringList row{tr::seriesLabel(s), QString::number(s.points.size()),
                            tr::formatPoint(in.exercise, s.summary.first),
                            tr::formatPoint(in.exercise, s.summary.last),
                            tr::formatDelta(in.exercise, tr::isPercentSeries(s), s.summary.delta)};
            if (directional) row << tr::trendLabel(in.exercise, s);
            t.rows.append(row);
        }
        return t;
    }
    // Player columns are date, mark and change since the first point. The first row shows "-", and
    // later rows compare by compared(), so hit-based series differ in percentage.
    t.columns << QStringLiteral("Data") << QStringLiteral("Marca") << QStringLiteral("Desde a 1ª");
    if (in.series.isEmpty()) return t;
    const TrainingPlayerSeries &s = in.series.first();
    const bool isPercent = tr::isPercentSeries(s);
    for (qsizetype i = 0; i < s.points.size(); ++i) {
        const EvolutionPoint &p = s.points[i];
        t.rows.append({p.date.toString(QStringLiteral("dd/MM/yy")), tr::formatPoint(in.exercise, p),
                       i == 0 ? QStringLiteral("-")
                              : tr::formatDelta(in.exercise, isPercent,
                                                p.compared() - s.points.first().compared())});
    }
    return t;
}

// Precomputes every string before the document opens. The protocol joins timing and description
// with " — " and is left out when both are empty.
QByteArray buildTrainingDocument(const TrainingDocumentInput &in, const PdfFontSet &fonts) {
    const QString today = longDate(in.today);
    const QString periodText = trainingDocumentPeriodText(in.period);
    const QString title = tr::exerciseTitle(in.exercise, in.cut);
    const QString subject = in.player ? tr::playerLabel(*in.player) : in.team.name.toUpper();
    QStringList protocolParts;
    if (!in.exercise.protocol().isEmpty()) protocolParts << in.exercise.protocol();
    if (!in.exercise.description.isEmpty()) protocolParts << in.exercise.description;
    const QString protocol = protocolParts.join(QStringLiteral(" — "));
    const TrainingDocumentTable table = trainingDocumentTable(in);

    PdfDocument doc(fonts, subject + QStringLiteral(" — ") + title);
    doc.setInk(kDarkGrey);
    doc.setSubtitleInk(QColor(0xE0, 0xE0, 0xE0));
    // No header on the first page; every later page of the flow repeats the sub-header.
    const QString line = subject + QStringLiteral(" — ") + title;
    // The callback captures copies of the header line and date, so it keeps them for later pages
    // after these locals go out of scope.
    doc.startBannerPage(PdfDocument::kReportMargin,
                        [line, today](PdfDocument &d) { d.subPageHeader(line, today); });
    doc.pageHeader(QStringLiteral("Relatório de Treino"), line,
                   QStringLiteral("Período: ") + periodText + QStringLiteral("  |  Gerado em ") +
                       today);
    doc.gap(14);
    if (!protocol.isEmpty()) doc.body(QStringLiteral("Protocolo: ") + protocol);
    doc.body(trainingDocumentSummary(in));
    // The section title follows the mode: single-player measurements or per-athlete evolution.
    doc.sectionTitle(in.player ? QStringLiteral("Medições")
                               : QStringLiteral("Evolução por atleta"));
    PdfTable t = PdfTable::withHeader(table.columns, table.rows);
    t.headerFill = kDarkGrey;
    t.centred = true;
    t.keyColumns = 1;
    doc.table(t);
    return doc.finish();
}

} // namespace tessaly
