#pragma once

#include "presentation/kit/logic/chart_geometry.h"
#include "presentation/training/logic/training_series.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaly {

// The texts and figures of the training evolution report, shared by the screen and the
// document.
namespace trainingreport {

std::optional<TrainingExercise> known(const TrainingExercise &exercise);
// "Ana (#7)"; the capitalised nickname alone without a jersey number.
QString playerLabel(const Player &player);
QString seriesLabel(const TrainingPlayerSeries &series);
// "7/10 (70%)" for hits of attempts, else the exercise's value.
QString formatPoint(const TrainingExercise &exercise, const EvolutionPoint &point);
// The change between two marks as they are shown, so it equals the difference of the two
// numbers the coach reads.
double deltaExibido(const TrainingExercise &exercise, bool isPercent, double a, double b);
QString formatDelta(const TrainingExercise &exercise, bool isPercent, double x);
QString formatChartValue(const TrainingExercise &exercise, bool isPercent, double x);
// Most improved first; by label for an exercise without a better side.
QList<TrainingPlayerSeries> sortedSeries(const QList<TrainingPlayerSeries> &list,
                                         TrainingDirection direction);
QString exerciseTitle(const TrainingExercise &exercise, const QString &cut);
QString trendLabel(const TrainingExercise &exercise, const TrainingPlayerSeries &series);
QString chipLabel(const TrainingExercise &exercise, const TrainingPlayerSeries &series);
bool isPercentSeries(const TrainingPlayerSeries &series);

// "Todo o período" or "01/03/24 – 08/03/24".
QString periodLabel(const std::optional<TrainingPeriod> &period);

// --- chart ---
QList<QDate> dateAxis(const QList<TrainingPlayerSeries> &list);
bool temDoisNoMesmoDia(const QList<TrainingPlayerSeries> &list);
double gridStep(int decimals, double span, double magnitude);
int stepDecimals(double step);
int chartDecimals(const TrainingExercise &exercise, bool isPercent);
QString chartUnit(const TrainingExercise &exercise, bool isPercent);
QString withUnit(const QString &text, const QString &unit);
QString uniqueKey(const ChartSeriesMap &map, const QString &label);
// Indexes of the dates that get a label: the last always, the first only a full step away.
QList<int> datePicks(int count, int mostLabels);

// Each curve scaled to its own athlete's best mark: the encoded height keeps the series
// index in its lowest digits, so equal marks of two athletes never share a label.
struct TrainingChartPlot {
    ChartSeriesMap series;
    ChartValueRange range{1, 0};
    QHash<qint64, QString> valueLabels;
    QStringList axisLabels;
    QString unitCaption;
    QString gridText;

    static TrainingChartPlot build(const TrainingExercise &exercise,
                                   const QList<TrainingPlayerSeries> &list,
                                   const QList<QDate> &dates);
};
QString chartNote(const TrainingExercise &exercise, const QList<TrainingPlayerSeries> &list,
                  const TrainingChartPlot &plot);

// --- summary ---
enum class TrainingTone { none, success, danger };
TrainingTone toneOf(std::optional<bool> improved);

struct TrainingStatTile {
    QString label;
    QString value;
    QString note;
    TrainingTone tone = TrainingTone::none;
    bool operator==(const TrainingStatTile &) const = default;
};

// The "Treinos" tile: sessions of the team in the period by kind; none without any.
std::optional<TrainingStatTile> volumeTile(qint64 teamId, const QList<TrainingSession> &sessions,
                                           const std::optional<TrainingPeriod> &period);
QList<TrainingStatTile> teamTiles(const TrainingExercise &exercise,
                                  const QList<TrainingPlayerSeries> &list,
                                  const std::optional<TrainingStatTile> &volume);
QList<TrainingStatTile> singleTiles(const TrainingExercise &exercise,
                                    const TrainingPlayerSeries &series);

struct TrainingLatest {
    QHash<QString, QDate> dates;
    QHash<QString, double> values;
};
// The athlete's latest uncut measure of each exercise in the period.
TrainingLatest latestByExercise(qint64 athleteId, const QList<TrainingSession> &sessions,
                                const QList<TrainingMeasure> &measures,
                                const std::optional<TrainingPeriod> &period);
QList<TrainingStatTile> derivedTiles(const TrainingLatest &latest);
// Columns of a tile grid of `count` tiles over `width`.
int tileColumns(double width, int count);

// --- measures table ---
struct TrainingTableModel {
    QStringList headers;
    QList<QStringList> rows;
    QList<TrainingTone> rowTones;
    std::optional<int> colorColumn;
    std::optional<int> centerColumn;
    std::optional<int> trendColumn;
    QList<std::optional<bool>> trends;                // per row, with a trend column
    std::optional<QList<std::optional<int>>> jerseys; // the leading chips of the team view
    QList<qint64> rowPlayers;                         // team view: the athlete of each row
    bool athleteView = false;
};
TrainingTableModel teamTable(const TrainingExercise &exercise,
                             const QList<TrainingPlayerSeries> &list, bool wide);
TrainingTableModel athleteTable(const TrainingExercise &exercise,
                                const TrainingPlayerSeries &series);
// The hint under a table that scrolls sideways.
QString swipeHint(const QStringList &headers);

// --- document ---
// Lower-case ASCII letters, digits and "_"; "treino" when nothing is left.
QString fileSlug(const QString &text);
// Bounded like the other documents' names.
QString trainingDocumentFileName(const TrainingExercise &exercise, const Team &team,
                                 const std::optional<Player> &player);

} // namespace trainingreport

// What a report draws for one set of inputs, kept while the loaded lists are the very same:
// the available exercises, the session notes, the measures indexed by exercise and cut, and
// the last series, most-measured and latest-by-exercise answers.
class TrainingReportIndex {
public:
    // Drops everything when the lists or the team are not the ones indexed.
    void reset(qint64 teamId, const QList<TrainingSession> &sessions,
               const QList<TrainingMeasure> &measures);

    const QList<TrainingExercise> &available();
    const QHash<qint64, QString> &notes();
    const QHash<qint64, QDate> &sessionDates(const std::optional<TrainingPeriod> &period);
    TrainingExercise mostMeasured(const QList<TrainingExercise> &list,
                                  const std::optional<TrainingPeriod> &period);
    QList<TrainingPlayerSeries> series(const QList<Player> &roster, std::optional<qint64> athlete,
                                       const std::optional<TrainingPeriod> &period,
                                       const TrainingExercise &exercise, const QString &cut,
                                       const std::optional<QString> &qualificador);
    const trainingreport::TrainingLatest &latest(qint64 athleteId,
                                                 const std::optional<TrainingPeriod> &period);

    const QList<TrainingSession> &sessions() const { return m_sessions; }
    const QList<TrainingMeasure> &measures() const { return m_measures; }

private:
    const QList<TrainingMeasure> &measuresOf(const QString &exercise, const QString &cut);

    qint64 m_teamId = 0;
    bool m_valid = false;
    QList<TrainingSession> m_sessions;
    QList<TrainingMeasure> m_measures;
    std::optional<QList<TrainingExercise>> m_available;
    std::optional<QHash<qint64, QString>> m_notes;
    std::optional<std::optional<TrainingPeriod>> m_daysPeriod;
    QHash<qint64, QDate> m_days;
    // By exercise and cut.
    std::optional<QHash<std::pair<QString, QString>, QList<TrainingMeasure>>> m_byKey;
    std::optional<std::optional<TrainingPeriod>> m_countsPeriod;
    QHash<QString, int> m_counts;
    // The answers kept with copies of what they were built from; a report asks for a handful.
    struct SeriesMemo {
        QList<Player> roster;
        std::optional<qint64> athlete;
        std::optional<TrainingPeriod> period;
        QString exerciseId;
        QString cut;
        std::optional<QString> qualificador;
        QList<TrainingPlayerSeries> series;
        bool answers(const QList<Player> &roster, std::optional<qint64> athlete,
                     const std::optional<TrainingPeriod> &period, const QString &exerciseId,
                     const QString &cut, const std::optional<QString> &qualificador) const;
    };
    QList<SeriesMemo> m_series;
    struct LatestMemo {
        qint64 athleteId = 0;
        std::optional<TrainingPeriod> period;
        trainingreport::TrainingLatest latest;
    };
    QList<LatestMemo> m_latest;
};

} // namespace tessaly
