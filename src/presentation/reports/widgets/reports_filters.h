#pragma once

#include "domain/date_time.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/date_range_picker.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/logic/reports_filter_state.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly {

class AppText;
class AppButton;

// What the filter dialog is given besides the filter.
struct ReportsFiltersOptions {
    QStringList opponentOptions;
    QStringList competitionOptions;
    std::function<QString()> metricsSummary;
    std::function<QCoro::Task<>(QWidget *)> onEditMetrics;
    std::function<QString()> exerciseSummary;
    std::function<QCoro::Task<>(QWidget *)> onEditExercise;
};

// The working copy of a filter with its period, opponent and competition, and the two
// rows that act at once (statistics, training exercise).
class ReportsFiltersDialog final : public AppAlertDialog {
    Q_OBJECT
public:
    ReportsFiltersDialog(const ReportsFilterState &initial, ReportsFiltersOptions options,
                         std::function<void(const ReportsFilterState &)> onApply,
                         QWidget *parent = nullptr);

    ReportsFilterState workingFilter() const;
    // The period chips as they are drawn: text and whether chosen.
    QList<std::pair<QString, bool>> periodChoices() const;
    QAbstractButton *periodChip(int index) const;
    QAbstractButton *rowLabelled(const QString &label) const;
    QString rowValue(const QString &label) const;
    QAbstractButton *actionButton(const QString &label) const;

    // The period choices, as the chips run them.
    void chooseWholeSeason();
    void chooseLastGames();
    QCoro::Task<> chooseDates();
    QCoro::Task<> pickOpponent();
    QCoro::Task<> pickCompetition();
    void clearAll();

private:
    void refresh();
    QCoro::Task<> editMetrics();
    QCoro::Task<> editExercise();

    ReportsFiltersOptions m_options;
    std::optional<DateTime> m_dateFrom;
    std::optional<DateTime> m_dateTo;
    std::optional<QString> m_competition;
    std::optional<QString> m_opponent;
    std::optional<qint64> m_lastGames;
    QList<QAbstractButton *> m_periodChips;
    QList<QAbstractButton *> m_rows;
    QList<QAbstractButton *> m_actions;
};

// Opens the filter dialog; yields the applied filter, or none when cancelled.
QCoro::Task<std::optional<ReportsFilterState>>
showReportsFiltersDialog(QWidget *context, const ReportsFilterState &initial,
                         ReportsFiltersOptions options);

// The option picker of the filter dialog: none when dismissed, an empty value for "all".
struct OptionChoice {
    QString value;
};
QCoro::Task<std::optional<OptionChoice>> pickReportOption(QWidget *context, QString current,
                                                          QString allLabel, QStringList options,
                                                          QString title);

} // namespace tessaly
