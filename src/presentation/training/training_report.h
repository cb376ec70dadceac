#pragma once

#include "core/theme/app_icons.h"
#include "presentation/training/logic/training_report_logic.h"
#include "presentation/training/training_measures_table.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLayout;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace tessaly {

class AppButton;
class AppContext;
class AppText;
class MultiMetricChart;
struct MultiMetricChartInput;
struct TrainingExerciseHandle;

// What the section hands the report; the report never changes any of it.
struct TrainingReportInputs {
    Team team;
    QList<Player> players;
    QList<TrainingSession> sessions;
    QList<TrainingMeasure> measures;
    std::optional<Player> player;
    std::optional<TrainingPeriod> period;
    std::function<void()> onLaunch;
    TrainingExerciseHandle *exerciseHandle = nullptr;
    std::function<QCoro::Task<void>()> onReload;
};

// The evolution of one exercise for a team or one athlete: filters, header, summary, chart
// and measures, and the document of what is shown.
class TrainingReport final : public QWidget {
    Q_OBJECT
public:
    TrainingReport(AppContext &context, TrainingReportInputs inputs, QWidget *parent = nullptr);
    ~TrainingReport() override;

    // New inputs from the section: keeps the coach's choices that still apply.
    void setInputs(TrainingReportInputs inputs);

    std::optional<QString> exerciseId() const { return m_exerciseId; }
    QString cut() const { return m_cut; }
    std::optional<qint64> focusPlayerId() const { return m_focusPlayerId; }
    const std::optional<TrainingPeriod> &period() const { return m_period; }
    const QSet<QString> &comparedIds() const { return m_comparedIds; }
    const QSet<QString> &shownKinds() const { return m_shownKinds; }
    const QList<TrainingPlayerSeries> &series() const { return m_series; }
    bool isExporting() const { return m_exporting; }
    TrainingMeasuresTable *measuresTable() const { return m_table; }

    QList<TrainingExercise> availableExercises();
    void selectExercise(const TrainingExercise &exercise);
    void setFocusPlayer(std::optional<qint64> playerId);
    void setCut(const QString &cut);
    void setPeriod(std::optional<TrainingPeriod> period);
    void alternarKind(const QString &kind);
    void setCompared(const QString &id, bool on);
    void clearCompared();

    QCoro::Task<void> escolherExercicio(QWidget *context);
    QCoro::Task<void> exportAtual();
    QCoro::Task<void> confirmarExclusaoMedicao(TrainingPlayerSeries series, int index,
                                               TrainingExercise exercise);

signals:
    void rendered();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The table's columns and the chart's insets follow the window's layout: a render made
    // before the report was in its window is made again once it is.
    void followLayout();
    QList<Player> roster() const;
    std::optional<Player> focusAthlete() const;
    std::optional<TrainingExercise> focusExercise();
    QString focusCut(const TrainingExercise &exercise) const;
    QList<TrainingExercise> exerciciosComparados(const QList<TrainingExercise> &list,
                                                 const TrainingExercise &focus) const;
    QStringList filterKinds();
    QList<TrainingExercise> visibleExercises();
    void ensureSelection();
    void bindHandle(TrainingExerciseHandle *handle);
    void unbindHandle(TrainingExerciseHandle *handle);
    void render();
    // The parts of the report, top to bottom; each is built again only when its inputs change.
    enum class Part { filters, header, summary, chart, measures, count };
    void placePart(Part part, QWidget *next);
    QWidget *buildFilters();
    void addFilterSelects(QLayout *flow, const std::optional<TrainingExercise> &focus, bool wide);
    QWidget *buildHeader();
    QWidget *buildSummary();
    QWidget *buildChart();
    bool updateChart();
    MultiMetricChartInput chartInput(const trainingreport::TrainingChartPlot &plot,
                                     const QList<QDate> &dates) const;
    QWidget *buildMeasures();
    bool fillMeasures();
    void syncFilterChoices();
    QCoro::Task<void> pickPeriod();
    QCoro::Task<void> pickComparacao();

    AppContext &m_context;
    TrainingReportInputs m_in;
    TrainingReportIndex m_index;
    std::optional<TrainingPeriod> m_period;
    std::optional<qint64> m_focusPlayerId;
    std::optional<QString> m_exerciseId;
    QString m_cut;
    QSet<QString> m_comparedIds;
    QSet<QString> m_shownKinds;
    bool m_exporting = false;
    std::optional<bool> m_renderedWide;
    QList<TrainingPlayerSeries> m_series;
    QVBoxLayout *m_root;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    std::array<QPointer<QWidget>, size_t(Part::count)> m_parts;

    // What each part was built from. The lists handed by the section count by a generation
    // that moves whenever they are replaced; the coach's choices are kept as they are.
    quint64 m_inputsGeneration = 0;
    struct SeriesInputs {
        quint64 generation = 0;
        std::optional<qint64> athlete;
        std::optional<TrainingPeriod> period;
        std::optional<QString> focus;
        QString cut;
        QStringList compared;
        bool wide = false;
        friend bool operator==(const SeriesInputs &, const SeriesInputs &) = default;
    };
    struct FiltersInputs {
        quint64 generation = 0;
        QStringList shownKinds;
        std::optional<QString> focus;
        QStringList compared;
        std::optional<TrainingPeriod> period;
        bool pdfReady = false;
        bool exporting = false;
        bool wide = false;
        friend bool operator==(const FiltersInputs &, const FiltersInputs &) = default;
    };
    struct HeaderInputs {
        quint64 generation = 0;
        std::optional<QString> focus;
        QString cut;
        std::optional<TrainingPeriod> period;
        bool wide = false;
        friend bool operator==(const HeaderInputs &, const HeaderInputs &) = default;
    };
    struct ChartInputs {
        SeriesInputs series;
        int width = 0;
        friend bool operator==(const ChartInputs &, const ChartInputs &) = default;
    };

    SeriesInputs seriesInputs();
    FiltersInputs filtersInputs();
    std::optional<FiltersInputs> m_filtersInputs;
    std::optional<HeaderInputs> m_headerInputs;
    std::optional<SeriesInputs> m_summaryInputs;
    std::optional<ChartInputs> m_chartInputs;
    std::optional<SeriesInputs> m_measuresInputs;
    QPointer<QComboBox> m_athleteSelect;
    QPointer<QComboBox> m_cutSelect;
    TrainingMeasuresTable *m_table = nullptr;
    // The pieces of the chart part that a filter change updates in place.
    struct ChartParts {
        QPointer<MultiMetricChart> chart;
        QPointer<QWidget> dateAxis;
        QPointer<QWidget> valueAxis;
        QPointer<AppText> note;
    };
    ChartParts m_chartParts;
    QPointer<QWidget> m_comparisonDialog;
    std::function<void()> m_refreshComparison;
};

} // namespace tessaly
