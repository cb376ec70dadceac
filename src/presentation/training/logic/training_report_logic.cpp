/*
 * Turns training series into the report's labels, chart heights, stat tiles, tables and PDF file
 * name, and keeps a per-team index that builds those series once and reuses them.
 * TrainingReportIndex::reset must come first: it holds the session and measure lists, and the
 * other index calls read them through lazily built caches. Those caches are the exercise list,
 * session notes, session dates by period, and measures keyed by exercise and cut. series() hands
 * them to trainingseries::buildSeries and memoizes the result. The series then feed
 * TrainingChartPlot::build over the dates from dateAxis, the tile builders and the two table
 * builders.
 */
#include "presentation/training/logic/training_report_logic.h"

#include "domain/text.h"
#include "presentation/documents/logic/pdf_kit.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessaly {
namespace trainingreport {

namespace {
// Two-digit year; every date shown in tiles, tables and period labels goes through here.
QString shortDate(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yy")); }
} // namespace

// Looks the exercise up again by id; when the id is not in the catalogue the result is empty, and
// chartDecimals and chartUnit fall back to one decimal and no unit.
std::optional<TrainingExercise> known(const TrainingExercise &exercise) {
    return trainingExercise(exercise.id);
}

QString playerLabel(const Player &player) {
    QString label = capitalizeWords(player.nickname);
    if (player.jerseyNumber)
        label += QStringLiteral(" (#") + QString::number(*player.jerseyNumber) + u')';
    return label;
}

QString seriesLabel(const TrainingPlayerSeries &series) {
    QString label = playerLabel(series.player);
    // The qualificador follows a middle dot, so several series of one player, split by
    // qualificador, read apart.
    if (series.qualificador) label += QStringLiteral(" · ") + *series.qualificador;
    return label;
}

QString formatPoint(const TrainingExercise &exercise, const EvolutionPoint &point) {
    // Points without a total use the exercise's own formatting; hits-of-attempts points show both
    // counts and compared() with no decimals.
    if (!point.total) return formatTrainingValue(known(exercise), point.value);
    return formatTrainingNumber(0, point.value) + u'/' + formatTrainingNumber(0, *point.total) +
           QStringLiteral(" (") + formatTrainingNumber(0, point.compared()) + QStringLiteral("%)");
}

// Each mark is first rounded to the decimals it is printed with, then subtracted. With 1 decimal,
// 10.26 and 10.24 print as 10.3 and 10.2, so the delta is 0.1, not 0.02. Percent marks are rounded
// to whole numbers.
double deltaExibido(const TrainingExercise &exercise, bool isPercent, double a, double b) {
    const int d = isPercent ? 0 : exercise.decimals;
    const auto shown = [d](double x) { return QString::number(x, 'f', d).toDouble(); };
    return shown(a) - shown(b);
}

QString formatDelta(const TrainingExercise &exercise, bool isPercent, double x) {
    if (x == 0) x = 0; // -0 reads as 0
    // Percent deltas are in percentage points with no decimals. Only a positive value gets a "+";
    // a negative one keeps the formatter's minus, and zero gets no sign.
    const QString text = isPercent ? formatTrainingNumber(0, x) + QStringLiteral(" p.p.")
                                   : formatTrainingValue(known(exercise), x);
    return x > 0 ? u'+' + text : text;
}

QString formatChartValue(const TrainingExercise &exercise, bool isPercent, double x) {
    if (isPercent) return formatTrainingNumber(0, x) + u'%';
    return formatTrainingValue(known(exercise), x);
}

QList<TrainingPlayerSeries> sortedSeries(const QList<TrainingPlayerSeries> &list,
                                         TrainingDirection direction) {
    // Sorts a copy, and stable_sort keeps input order among ties. Flipping the sign makes "larger
    // is better" come first either way: with deltas +2 and -3, maiorMelhor gives +2 then -3, and
    // menorMelhor gives -3 then +2.
    QList<TrainingPlayerSeries> out = list;
    if (direction == TrainingDirection::neutro) {
        std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
            return seriesLabel(a) < seriesLabel(b);
        });
        return out;
    }
    const double sign = direction == TrainingDirection::maiorMelhor ? 1 : -1;
    std::stable_sort(out.begin(), out.end(), [sign](const auto &a, const auto &b) {
        // Sorts on the raw summary delta, not the rounded one the table prints.
        return sign * a.summary.delta > sign * b.summary.delta;
    });
    return out;
}

QString exerciseTitle(const TrainingExercise &exercise, const QString &cut) {
    if (cut.isEmpty()) return exercise.label;
    return exercise.label + QStringLiteral(" — ") + trainingCutLabel(cut);
}

QString trendLabel(const TrainingExercise &exercise, const TrainingPlayerSeries &series) {
    // A neutral exercise or a single measure has no trend; an unset improved flag means the series
    // neither improved nor worsened.
    if (exercise.direction == TrainingDirection::neutro || series.points.size() < 2)
        return QStringLiteral("—");
    if (!series.summary.improved) return QStringLiteral("Sem mudança");
    return *series.summary.improved ? QStringLiteral("Melhorou") : QStringLiteral("Piorou");
}

QString chipLabel(const TrainingExercise &exercise, const TrainingPlayerSeries &series) {
    // The point count is checked before direction, so a neutral exercise with one measure still
    // reads "Só 1 medição".
    if (series.points.size() < 2) return QStringLiteral("Só 1 medição");
    if (exercise.direction == TrainingDirection::neutro)
        return exercise.label + QStringLiteral(" não tem lado bom: é acompanhamento");
    return trendLabel(exercise, series);
}

bool isPercentSeries(const TrainingPlayerSeries &series) {
    // Decided from the first point only; an empty series counts as not percent.
    return !series.points.isEmpty() && series.points.first().total.has_value();
}

QString periodLabel(const std::optional<TrainingPeriod> &period) {
    if (!period) return QStringLiteral("Todo o período");
    return shortDate(period->start) + QStringLiteral(" – ") + shortDate(period->end);
}

// --- chart ---

QList<QDate> dateAxis(const QList<TrainingPlayerSeries> &list) {
    // The set drops repeated days across athletes while the list collects them, and the final sort
    // makes the axis ascending whatever order the series came in.
    QSet<QDate> seen;
    QList<QDate> out;
    for (const auto &s : list)
        for (const auto &p : s.points)
            if (!seen.contains(p.date)) {
                seen.insert(p.date);
                out.append(p.date);
            }
    std::sort(out.begin(), out.end());
    return out;
}

bool temDoisNoMesmoDia(const QList<TrainingPlayerSeries> &list) {
    // Compares only neighbouring points, so a repeated day is found only when each series' points
    // are in date order.
    for (const auto &s : list)
        for (qsizetype i = 1; i < s.points.size(); ++i)
            if (s.points[i].date == s.points[i - 1].date) return true; // points are by day
    return false;
}

// Picks the band height of the grid so that about three bands cover the widest per-athlete range.
// The step is the smallest of 1, 2, 3, 4, 5, 6, 8 or 10 times a power of ten that is at least
// span/3. Example: span 7 gives v 2.33, p 1 and step 3. With a zero span and magnitude 50 at 1
// decimal, v is 0.5, p is 0.1 and the step is 0.5.
double gridStep(int decimals, double span, double magnitude) {
    const double minimum = std::pow(10.0, -decimals);
    double v = span / 3;
    // A zero or NaN span, as with one measure or all-equal marks, falls back to 1% of the largest
    // mark, or to one unit of the last shown decimal.
    if (!(v > 0)) v = magnitude > 0 ? magnitude / 100 : minimum;
    if (v < minimum) v = minimum;
    const double k = std::floor(std::log(v) / std::log(10.0));
    const double p = std::pow(10.0, k);
    for (const double m : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
        if (v / p <= m * 1.000001) return m * p;
    return 10 * p;
}

// Fewest decimals, from 0 to 2, that print the step as a whole number within tolerance: 3 gives 0,
// 0.5 gives 1, 0.25 gives 2. Any finer step gets 3.
int stepDecimals(double step) {
    for (int i = 0; i <= 2; ++i) {
        const double x = step * std::pow(10.0, i);
        if (std::abs(x - std::round(x)) < 0.000001) return i;
    }
    return 3;
}

int chartDecimals(const TrainingExercise &exercise, bool isPercent) {
    if (isPercent) return 0;
    const auto k = known(exercise);
    return k ? k->decimals : 1;
}

QString chartUnit(const TrainingExercise &exercise, bool isPercent) {
    if (isPercent) return QStringLiteral("%");
    const auto k = known(exercise);
    return k ? trainingUnitSuffix(k->unit) : QString();
}

// A percent sign sits against the number; any other unit follows a space.
QString withUnit(const QString &text, const QString &unit) {
    if (unit.isEmpty()) return text;
    if (unit == QLatin1String("%")) return text + u'%';
    return text + u' ' + unit;
}

// Returns the label itself when no series uses it yet, otherwise the first free " (n)" from 2 up:
// with "Ana" and "Ana (2)" taken it returns "Ana (3)".
QString uniqueKey(const ChartSeriesMap &map, const QString &label) {
    const auto has = [&map](const QString &key) {
        return std::any_of(map.begin(), map.end(),
                           [&key](const ChartSeries &s) { return s.label == key; });
    };
    if (!has(label)) return label;
    for (int n = 2;; ++n) {
        const QString key = label + QStringLiteral(" (") + QString::number(n) + u')';
        if (!has(key)) return key;
    }
}

// The step is the ceiling of last/(m-1), walked back from the last index. With 10 dates and 4
// labels the step is 3, the picks are 9, 6, 3, and 0 joins them since 3 ≥ 3. With 8 dates the
// picks are 7, 4, 1, and 0 is left out because 1 < 3. Zero or one date gives {0}.
QList<int> datePicks(int count, int mostLabels) {
    if (count <= 1) return {0};
    const int m = std::min(std::max(mostLabels, 2), count);
    const int last = count - 1;
    const int step = (last + (m - 1) - 1) / (m - 1);
    QList<int> collected;
    for (int i = last; i > 0; i -= step) collected.prepend(i);
    if (collected.first() >= step) collected.prepend(0);
    return collected;
}

TrainingChartPlot TrainingChartPlot::build(const TrainingExercise &exercise,
                                           const QList<TrainingPlayerSeries> &list,
                                           const QList<QDate> &dates) {
    // Heights are computed per series against that series' own best mark; only the grid step is
    // shared, taken from the widest range and largest mark over all kept series.
    const qsizetype n = list.size();
    const bool inverted = exercise.direction == TrainingDirection::menorMelhor;
    const bool isPercent = trainingseries::isPercentList(list);
    struct Kept {
        qsizetype index;
        QList<std::optional<double>> aligned;
        double lo, hi;
    };
    QList<Kept> kept;
    double span = 0, magnitude = 0;
    for (qsizetype i = 0; i < n; ++i) {
        auto aligned = list[i].alignedValues(dates);
        // Series with no aligned values are left off the chart, but keep their original index for
        // the height encoding.
        if (aligned.isEmpty()) continue;
        double lo = 1e300, hi = -1e300;
        for (const auto &v : aligned)
            if (v) {
                lo = std::min(lo, *v);
                hi = std::max(hi, *v);
            }
        span = std::max(span, hi - lo);
        magnitude = std::max(magnitude, std::abs(hi));
        kept.append({i, std::move(aligned), lo, hi});
    }
    TrainingChartPlot plot;
    if (kept.isEmpty()) return plot;
    const int decimals = chartDecimals(exercise, isPercent);
    const QString unit = chartUnit(exercise, isPercent);
    const double step = gridStep(decimals, span, magnitude);
    const auto k = known(exercise);
    for (const Kept &s : kept) {
        const double best = inverted ? s.lo : s.hi;
        QList<std::optional<qint64>> heights;
        for (const auto &v : s.aligned) {
            if (!v) {
                heights.append(std::nullopt);
                continue;
            }
            // g measures how far below the best mark a value lies, in units of three grid steps,
            // with "below" reversed for menorMelhor. The best mark gets g 0, at the top, and
            // anything three or more steps worse is clamped to 1, at the bottom.
            double g = inverted ? (*v - best) / (3 * step) : (best - *v) / (3 * step);
            g = std::clamp(g, 0.0, 1.0);
            // The 0–10000 height is multiplied by n and the series index is added, so y mod n is
            // the index. With n 3, series 1 and g 0.25, y is 1 + 3·7500 = 22501. valueLabels is
            // keyed by y, so two athletes with equal marks get distinct entries.
            const qint64 y = s.index + n * roundHalfAway((1 - g) * 10000);
            plot.valueLabels[y] =
                isPercent ? formatTrainingNumber(0, *v) + u'%' : formatTrainingValue(k, *v);
            heights.append(y);
        }
        plot.series.append(
            ChartSeries{uniqueKey(plot.series, seriesLabel(list[s.index])), heights});
        // Axis numbers are drawn only for a single athlete, since the scale differs per curve.
        // There are four: the best mark and then one step worse each, matching the three bands g
        // spans.
        if (n == 1)
            for (int j = 0; j < 4; ++j)
                plot.axisLabels.append(
                    formatTrainingNumber(decimals, inverted ? best + j * step : best - j * step));
    }
    // 10001·n−1 is the largest encoded height: the last index plus n·10000.
    plot.range = ChartValueRange{double(10001 * n - 1), 0};
    // The unit caption goes with the axis numbers, so it appears only when they do.
    plot.unitCaption = plot.axisLabels.isEmpty() ? QString() : unit;
    plot.gridText = withUnit(formatTrainingNumber(stepDecimals(step), step), unit);
    return plot;
}

QString chartNote(const TrainingExercise &exercise, const QList<TrainingPlayerSeries> &list,
                  const TrainingChartPlot &plot) {
    // Builds one sentence of clauses joined by " · " and closed with a period. The per-athlete and
    // missing-date clauses depend on how many series are drawn.
    const QString mark = exercise.direction == TrainingDirection::neutro
                             ? QStringLiteral("maior marca")
                             : QStringLiteral("melhor marca");
    QStringList parts;
    parts << (list.size() == 1
                  ? QStringLiteral("O topo do gráfico é a ") + mark + QStringLiteral(" do período")
                  : QStringLiteral("O topo de cada curva é a ") + mark +
                        QStringLiteral(" do próprio atleta"));
    if (!plot.gridText.isEmpty())
        parts << QStringLiteral("cada faixa da grade vale ") + plot.gridText;
    if (exercise.direction == TrainingDirection::menorMelhor)
        parts << QStringLiteral("menor é melhor, então a curva sobe quando a marca cai");
    if (list.size() > 1) parts << QStringLiteral("sem medição na data, a última marca é mantida");
    if (temDoisNoMesmoDia(list))
        parts << QStringLiteral(
            "dois treinos no mesmo dia: a curva usa o último, e a tabela mostra os dois");
    return parts.join(QStringLiteral(" · ")) + u'.';
}

// --- summary ---

TrainingTone toneOf(std::optional<bool> improved) {
    // An unset flag gives no tone; otherwise improved is success and worsened is danger.
    if (!improved) return TrainingTone::none;
    return *improved ? TrainingTone::success : TrainingTone::danger;
}

std::optional<TrainingStatTile> volumeTile(qint64 teamId, const QList<TrainingSession> &sessions,
                                           const std::optional<TrainingPeriod> &period) {
    int fisico = 0, quadra = 0;
    for (const auto &s : sessions) {
        // Only the team's sessions inside the period count, or all of them with no period. Kinds
        // other than físico and quadra are not counted.
        if (s.teamId != teamId || (period && !period->contains(s.date))) continue;
        if (s.kind == kTrainingKindFisico) ++fisico;
        if (s.kind == kTrainingKindQuadra) ++quadra;
    }
    if (fisico == 0 && quadra == 0) return std::nullopt;
    QString note;
    // When only one kind occurred, the note names that kind alone, without counts.
    if (quadra == 0)
        note = QStringLiteral("físico");
    else if (fisico == 0)
        note = QStringLiteral("de quadra");
    else
        note = QString::number(quadra) + QStringLiteral(" de quadra · ") + QString::number(fisico) +
               QStringLiteral(" físico");
    return TrainingStatTile{QStringLiteral("Treinos"), QString::number(fisico + quadra), note};
}

QList<TrainingStatTile> teamTiles(const TrainingExercise &exercise,
                                  const QList<TrainingPlayerSeries> &list,
                                  const std::optional<TrainingStatTile> &volume) {
    QList<TrainingStatTile> out;
    out.append(
        {QStringLiteral("Atletas"), QString::number(list.size()), QStringLiteral("com medição")});
    // Single-measure series are counted apart, and series with an unset improved flag count as
    // neither improved nor worsened. So Melhoraram plus Pioraram can be less than the athletes
    // with two or more measures.
    int single = 0, improved = 0, worsened = 0;
    for (const auto &s : list) {
        if (s.points.size() < 2) {
            ++single;
            continue;
        }
        // The ternary picks which counter to increment.
        if (s.summary.improved) ++(*s.summary.improved ? improved : worsened);
    }
    if (single > 0)
        out.append({QStringLiteral("Só 1 medição"), QString::number(single),
                    QStringLiteral("sem comparação")});
    if (exercise.direction != TrainingDirection::neutro) {
        out.append({QStringLiteral("Melhoraram"), QString::number(improved),
                    QStringLiteral("no período"), TrainingTone::success});
        out.append({QStringLiteral("Pioraram"), QString::number(worsened),
                    QStringLiteral("no período"), TrainingTone::danger});
    }
    if (volume) out.append(*volume);
    return out;
}

QList<TrainingStatTile> singleTiles(const TrainingExercise &exercise,
                                    const TrainingPlayerSeries &series) {
    const auto &sum = series.summary;
    const qsizetype n = series.points.size();
    const bool isPercent = isPercentSeries(series);
    QList<TrainingStatTile> out;
    out.append(
        {QStringLiteral("Primeira"), formatPoint(exercise, sum.first), shortDate(sum.first.date)});
    out.append(
        {QStringLiteral("Última"), formatPoint(exercise, sum.last), shortDate(sum.last.date)});
    QSet<QDate> days;
    for (const auto &p : series.points) days.insert(p.date);
    QString note =
        QString::number(n) + (n == 1 ? QStringLiteral(" medição") : QStringLiteral(" medições"));
    // The day count is added only when some day has two measures: 5 measures on 4 days read "5
    // medições em 4 dias".
    if (days.size() != n) note += QStringLiteral(" em ") + QString::number(days.size()) + " dias";
    if (n < 2)
        out.append({QStringLiteral("Variação"), QStringLiteral("—"), note});
    else
        out.append({QStringLiteral("Variação"),
                    formatDelta(exercise, isPercent,
                                deltaExibido(exercise, isPercent, sum.last.compared(),
                                             sum.first.compared())),
                    note, toneOf(sum.improved)});
    out.append({QStringLiteral("Média"), formatChartValue(exercise, isPercent, sum.mean),
                QStringLiteral("no período")});
    if (n >= 2)
        out.append({QStringLiteral("Regularidade"),
                    QStringLiteral("± ") + formatChartValue(exercise, isPercent, sum.spread),
                    QStringLiteral("quanto oscila")});
    if (sum.best)
        out.append({QStringLiteral("Melhor marca"), formatPoint(exercise, *sum.best),
                    shortDate(sum.best->date)});
    // Needs two measures, so a lone mark is not listed as both the best and the worst.
    if (sum.worst && n >= 2)
        out.append({QStringLiteral("Pior marca"), formatPoint(exercise, *sum.worst),
                    shortDate(sum.worst->date)});
    return out;
}

TrainingLatest latestByExercise(qint64 athleteId, const QList<TrainingSession> &sessions,
                                const QList<TrainingMeasure> &measures,
                                const std::optional<TrainingPeriod> &period) {
    QHash<qint64, QDate> dateOf;
    // Maps each session to its date; a measure whose session is not in the list is skipped.
    for (const auto &s : sessions) dateOf.insert(s.id, s.date);
    QHash<QString, std::pair<QDate, qint64>> chosen;
    TrainingLatest out;
    for (const auto &m : measures) {
        // Only the athlete's measures without a cut count.
        if (m.playerId != athleteId || !m.cut.isEmpty()) continue;
        const auto it = dateOf.constFind(m.sessionId);
        if (it == dateOf.constEnd() || (period && !period->contains(*it))) continue;
        const auto was = chosen.constFind(m.exerciseId);
        // Keeps the later date, and on the same date the larger measure id. So measures 5 and 8
        // from one day leave 8 chosen in either input order.
        if (was != chosen.constEnd() &&
            (*it < was->first || (*it == was->first && m.id < was->second)))
            continue;
        chosen.insert(m.exerciseId, {*it, m.id});
        out.dates.insert(m.exerciseId, *it);
        out.values.insert(m.exerciseId, m.value);
    }
    return out;
}

QList<TrainingStatTile> derivedTiles(const TrainingLatest &latest) {
    QList<TrainingStatTile> out;
    // A metric that cannot be computed from the latest values yields no tile. The note names its
    // inputs and the oldest date among them, which shows how old the derived figure may be.
    for (const auto &metric : trainingDerivedMetrics()) {
        const auto value = metric.compute(latest.values);
        if (!value) continue;
        QString text = formatTrainingNumber(metric.decimals, *value);
        const QString suffix = trainingUnitSuffix(metric.unit);
        if (!suffix.isEmpty()) text += u' ' + suffix;
        QStringList labels;
        std::optional<QDate> oldest;
        for (const QString &id : metric.inputs) {
            labels << trainingExerciseLabel(id);
            const auto d = latest.dates.constFind(id);
            if (d != latest.dates.constEnd() && (!oldest || *d < *oldest)) oldest = *d;
        }
        QString note = labels.join(QStringLiteral(" + "));
        if (oldest) note += QStringLiteral(" · desde ") + shortDate(*oldest);
        out.append({metric.label, text, note});
    }
    return out;
}

int tileColumns(double width, int count) {
    const double target = width >= 900 ? 190 : 150;
    // Width 1000 with target 190 gives floor(1009/199) = 5 columns, limited to the tile count and
    // never below 1.
    const int c = int(std::floor((width + 9) / (target + 9)));
    return std::clamp(c, 1, std::max(1, count));
}

// --- measures table ---

TrainingTableModel teamTable(const TrainingExercise &exercise,
                             const QList<TrainingPlayerSeries> &list, bool wide) {
    const bool directional = exercise.direction != TrainingDirection::neutro;
    const bool showTrend = directional && wide;
    // Rows follow sortedSeries. rows, rowTones, trends, jerseys and rowPlayers are parallel, one
    // entry per row.
    TrainingTableModel t;
    t.headers << QStringLiteral("Atleta");
    // Narrow tables drop the count and first-mark columns, which moves every later column index;
    // for that reason the colour column is looked up by header text.
    if (wide) t.headers << QStringLiteral("Med.") << QStringLiteral("Primeira");
    t.headers << QStringLiteral("Última") << QStringLiteral("Variação");
    // The trend column has an empty header and empty cells; its state per row is in trends.
    if (showTrend) t.headers << QString();
    // Set to an empty list rather than left unset, so jerseys are present even with no rows.
    t.jerseys = QList<std::optional<int>>();
    for (const auto &s : sortedSeries(list, exercise.direction)) {
        QStringList row{capitalizeWords(s.player.nickname)};
        if (wide) row << QString::number(s.points.size()) << formatPoint(exercise, s.summary.first);
        row << formatPoint(exercise, s.summary.last);
        if (s.points.size() > 1) {
            const bool isPercent = isPercentSeries(s);
            row << formatDelta(exercise, isPercent,
                               deltaExibido(exercise, isPercent, s.summary.last.compared(),
                                            s.summary.first.compared()));
        } else {
            row << QStringLiteral("—");
        }
        if (showTrend) row << QString();
        t.rows.append(row);
        t.rowTones.append(toneOf(s.summary.improved));
        t.trends.append(s.summary.improved);
        t.jerseys->append(s.player.jerseyNumber ? std::optional<int>(int(*s.player.jerseyNumber))
                                                : std::nullopt);
        t.rowPlayers.append(s.player.id);
    }
    if (directional) t.colorColumn = int(t.headers.indexOf(QStringLiteral("Variação")));
    // Column 1 is "Med." only in the wide layout.
    if (wide) t.centerColumn = 1;
    if (showTrend) t.trendColumn = int(t.headers.size() - 1);
    return t;
}

TrainingTableModel athleteTable(const TrainingExercise &exercise,
                                const TrainingPlayerSeries &series) {
    TrainingTableModel t;
    t.athleteView = true;
    t.headers << QStringLiteral("Data") << QStringLiteral("Marca") << QStringLiteral("Desde a 1ª");
    // Requires at least one point; every later row is compared with this first measure.
    const EvolutionPoint &base = series.points.first();
    const bool isPercent = base.total.has_value();
    for (qsizetype i = 0; i < series.points.size(); ++i) {
        const EvolutionPoint &p = series.points[i];
        QString date = shortDate(p.date);
        // A non-blank session note goes on a second line under its date.
        if (p.note && !p.note->trimmed().isEmpty()) date += u'\n' + p.note->trimmed();
        QStringList row{date, formatPoint(exercise, p)};
        TrainingTone tone = TrainingTone::none;
        if (i == 0) {
            row << QStringLiteral("—");
        } else {
            const double d = deltaExibido(exercise, isPercent, p.compared(), base.compared());
            row << formatDelta(exercise, isPercent, d);
            // Tone follows the sign of the printed delta; a delta that rounds to zero, or a
            // neutral exercise, leaves the row untoned.
            if (exercise.direction != TrainingDirection::neutro && d != 0) {
                const bool better =
                    exercise.direction == TrainingDirection::menorMelhor ? d < 0 : d > 0;
                tone = better ? TrainingTone::success : TrainingTone::danger;
            }
        }
        t.rows.append(row);
        t.rowTones.append(tone);
    }
    // Column 2 is "Desde a 1ª".
    if (exercise.direction != TrainingDirection::neutro) t.colorColumn = 2;
    return t;
}

QString swipeHint(const QStringList &headers) {
    // Takes the last non-empty header, skipping the blank trend header, and names the first header
    // lower-cased as the fixed column. The team table gives "Variação" and "atleta".
    QString last = headers.isEmpty() ? QString() : headers.last();
    for (auto it = headers.crbegin(); it != headers.crend(); ++it)
        if (!it->isEmpty()) {
            last = *it;
            break;
        }
    return QStringLiteral("Arraste a tabela para o lado para ver \"") + last +
           QStringLiteral("\". A coluna ") +
           (headers.isEmpty() ? QString() : headers[0].toLower()) + QStringLiteral(" fica fixa.");
}

// --- document ---

QString fileSlug(const QString &text) {
    // Built once: each accented Latin lower-case letter maps to its plain ASCII letter.
    static const QHash<char32_t, char> folded = [] {
        QHash<char32_t, char> m;
        const auto put = [&m](const QString &from, char to) {
            for (const char32_t c : from.toUcs4()) m.insert(c, to);
        };
        put(QStringLiteral("áàâãäå"), 'a');
        put(QStringLiteral("éèêë"), 'e');
        put(QStringLiteral("íìîï"), 'i');
        put(QStringLiteral("óòôõö"), 'o');
        put(QStringLiteral("úùûü"), 'u');
        put(QStringLiteral("ç"), 'c');
        put(QStringLiteral("ñ"), 'n');
        put(QStringLiteral("ýÿ"), 'y');
        return m;
    }();
    QString out;
    bool gap = false;
    // Text is lower-cased first, so upper-case accented letters reach the table too.
    for (const char32_t c : text.trimmed().toLower().toUcs4()) {
        // Combining accent marks are dropped, so decomposed "a" plus a tilde becomes "a".
        if (c >= 0x300 && c <= 0x36F) continue;
        char32_t ch = c;
        if (const auto it = folded.constFind(c); it != folded.constEnd()) ch = char32_t(*it);
        // Anything else outside a–z and 0–9 opens a gap, so " São  Paulo! " becomes "sao_paulo".
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
            if (gap && !out.isEmpty()) out += u'_';
            gap = false;
            out += QChar(char16_t(ch));
        } else {
            gap = true;
        }
    }
    // Runs become one "_" and the ends lose theirs: a gap is written only before a kept
    // character that follows one.
    if (out.startsWith(u'_')) out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("treino") : out;
}

QString trainingDocumentFileName(const TrainingExercise &exercise, const Team &team,
                                 const std::optional<Player> &player) {
    // The slugs are plain ASCII; the bound keeps a long team or athlete name from making a
    // name the file system refuses.
    const QString name = QStringLiteral("treino_") + fileSlug(exercise.id) + u'_' +
                         fileSlug(player ? player->nickname : team.name);
    // Truncation comes before the extension, so ".pdf" is always kept.
    return name.left(kPdfFileNameMaxLength) + QStringLiteral(".pdf");
}

} // namespace trainingreport

// --- memo ---

namespace {
// Names and numbers of the roster are drawn, so its content is part of what a series was
// built from.
bool sameDrawnRoster(const QList<Player> &a, const QList<Player> &b) {
    // Lists sharing data are equal at once. Otherwise only the drawn fields are compared, so other
    // Player changes keep a memo valid. Lists of different length are unequal.
    if (a.isSharedWith(b)) return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Player &x, const Player &y) {
        return x.id == y.id && x.nickname == y.nickname && x.jerseyNumber == y.jerseyNumber;
    });
}
} // namespace

bool TrainingReportIndex::SeriesMemo::answers(const QList<Player> &roster_,
                                              std::optional<qint64> athlete_,
                                              const std::optional<TrainingPeriod> &period_,
                                              const QString &exerciseId_, const QString &cut_,
                                              const std::optional<QString> &qualificador_) const {
    // The roster comparison comes last, as the costliest test.
    return exerciseId == exerciseId_ && cut == cut_ && period == period_ && athlete == athlete_ &&
           qualificador == qualificador_ && sameDrawnRoster(roster, roster_);
}

void TrainingReportIndex::reset(qint64 teamId, const QList<TrainingSession> &sessions,
                                const QList<TrainingMeasure> &measures) {
    // Keeps the caches only for the same team and lists sharing the very same data. A modified
    // copy no longer shares it, so it forces a rebuild.
    if (m_valid && teamId == m_teamId && sessions.isSharedWith(m_sessions) &&
        measures.isSharedWith(m_measures))
        return;
    *this = TrainingReportIndex();
    m_valid = true;
    m_teamId = teamId;
    m_sessions = sessions;
    m_measures = measures;
}

const QList<TrainingExercise> &TrainingReportIndex::available() {
    // Built on first use after each reset.
    if (!m_available)
        m_available = trainingseries::availableExercises(m_teamId, m_sessions, m_measures);
    return *m_available;
}

const QHash<qint64, QString> &TrainingReportIndex::notes() {
    if (!m_notes) m_notes = trainingseries::sessionNotes(m_sessions);
    return *m_notes;
}

const QHash<qint64, QDate> &
TrainingReportIndex::sessionDates(const std::optional<TrainingPeriod> &period) {
    // Caches one period only. The outer optional tells "never computed" from "computed for no
    // period", and asking for another period overwrites the returned hash.
    if (!m_daysPeriod || *m_daysPeriod != period) {
        m_days = trainingseries::sessionDates(m_teamId, m_sessions, period);
        m_daysPeriod = period;
    }
    return m_days;
}

const QList<TrainingMeasure> &TrainingReportIndex::measuresOf(const QString &exercise,
                                                              const QString &cut) {
    if (!m_byKey) {
        m_byKey.emplace();
        // Groups all measures once. An unknown key gets a static empty list, so the returned
        // reference always refers to a live list.
        for (const auto &m : m_measures) (*m_byKey)[{m.exerciseId, m.cut}].append(m);
    }
    static const QList<TrainingMeasure> none;
    const auto it = m_byKey->constFind({exercise, cut});
    return it == m_byKey->constEnd() ? none : *it;
}

TrainingExercise TrainingReportIndex::mostMeasured(const QList<TrainingExercise> &list,
                                                   const std::optional<TrainingPeriod> &period) {
    // Counts measures per exercise whose session falls in the period for this team, and recomputes
    // only when the period changes.
    if (!m_countsPeriod || *m_countsPeriod != period) {
        const auto &days = sessionDates(period);
        m_counts.clear();
        for (const auto &m : m_measures)
            if (days.contains(m.sessionId)) ++m_counts[m.exerciseId];
        m_countsPeriod = period;
    }
    return trainingseries::mostCounted(list, m_counts);
}

QList<TrainingPlayerSeries>
TrainingReportIndex::series(const QList<Player> &roster, std::optional<qint64> athlete,
                            const std::optional<TrainingPeriod> &period,
                            const TrainingExercise &exercise, const QString &cut,
                            const std::optional<QString> &qualificador) {
    // Linear scan over the memos, which stay few. A hit returns a copy of the stored series.
    for (const SeriesMemo &memo : m_series)
        if (memo.answers(roster, athlete, period, exercise.id, cut, qualificador))
            return memo.series;
    auto built =
        trainingseries::buildSeries(roster, athlete, sessionDates(period), notes(),
                                    measuresOf(exercise.id, cut), exercise, cut, qualificador);
    // More than 64 memos drops them all before the new one is stored.
    if (m_series.size() > 64) m_series.clear();
    m_series.append(SeriesMemo{roster, athlete, period, exercise.id, cut, qualificador, built});
    return built;
}

const trainingreport::TrainingLatest &
TrainingReportIndex::latest(qint64 athleteId, const std::optional<TrainingPeriod> &period) {
    // Memoized by athlete and period alike; the same 64-entry clearing bounds the list.
    for (const LatestMemo &memo : m_latest)
        if (memo.athleteId == athleteId && memo.period == period) return memo.latest;
    if (m_latest.size() > 64) m_latest.clear();
    m_latest.append(
        LatestMemo{athleteId, period,
                   trainingreport::latestByExercise(athleteId, m_sessions, m_measures, period)});
    return m_latest.last().latest;
}

} // namespace tessaly
