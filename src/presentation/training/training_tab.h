/*
 * Declares the training tab widget, whose form state lives in m_form and is changed by the public
 * operations and the private dialog coroutines. Each dialog coroutine snapshots what it needs,
 * waits for a modal or sheet, then writes the answer into m_form, calls rebuild or refresh to
 * redraw, and calls schedulePersist to store the draft. The flags m_ready, m_saving and
 * m_draining, with their signals, let callers follow the asynchronous work. rows() and
 * sharedTotalField() expose parts of the built form.
 */
#pragma once

#include "domain/models.h"
#include "presentation/training/logic/training_form.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

namespace tessaly {

class AppButton;
class AppContext;
struct AppState;
class AppText;

namespace training {
class MeasureRow;
class NumberField;
} // namespace training

// The training view of the home screen: the form in which a coach records one measure per
// athlete for the tests of a training session, and the team's evolution one tap away.
// `onOpenTeams` switches the home screen to its teams.
class TrainingTab final : public QWidget {
    Q_OBJECT
public:
    // The context is held by reference in m_context, so it must outlive the tab; onOpenTeams is
    // stored for later use.
    TrainingTab(AppContext &context, std::function<void()> onOpenTeams, QWidget *parent = nullptr);
    ~TrainingTab() override;

    const TrainingFormState &form() const { return m_form; }
    bool isReady() const { return m_ready; }
    bool isSaving() const { return m_saving; }
    bool isDraining() const { return m_draining; }
    int pendingCount() const { return m_pendingCount; }
    // The sessions the server refused, one line each with its reason, as the tab shows them.
    QStringList refusalLines() const { return m_refusals; }
    bool isShowingReport() const { return m_showingReport; }
    QList<training::MeasureRow *> rows() const { return m_rows; }
    training::NumberField *sharedTotalField() const { return m_sharedTotal; }
    QString statusText() const;

    // The operations behind the controls, reachable for tests and the keyboard.
    void selectExercise(const QString &id);
    void changeKind(const QString &kind);
    void setCut(const QString &cut);
    // These return coroutines that must be awaited or detached to run to completion, as the dialog
    // code does with co_await and detach.
    QCoro::Task<void> changeTeam(qint64 teamId);
    QCoro::Task<void> confirmSave();
    QCoro::Task<void> save();
    QCoro::Task<void> drainPending();
    void openReport();
    void closeReport();

signals:
    void readyChanged();
    void saveFinished();
    void drainFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> restoreDraft();
    // The dialog coroutines call schedulePersist after each change they make to m_form.
    void schedulePersist();
    void persistNow();
    void persistBlocking();
    void onStateChanged(const AppState &state);
    std::optional<QString> owner() const;
    QList<Team> teams() const;
    std::optional<Team> shownTeam() const;
    QList<Player> roster() const;
    QSet<qint64> rosterIds() const;
    void toast(const QString &message, TrainingToastKind kind = TrainingToastKind::good);

    void rebuild();
    void refresh();
    void refreshRefusals();
    QWidget *buildControlBar(const std::optional<Team> &team,
                             const std::optional<TrainingExercise> &exercise, bool wide);
    QWidget *buildTeamButton(const QString &teamName, bool wide);
    QWidget *buildExerciseButton(const std::optional<TrainingExercise> &exercise, bool wide);
    QWidget *buildDateButton(bool wide);
    QWidget *buildForm(const std::optional<TrainingExercise> &exercise, const QList<Player> &roster,
                       bool wide);
    QWidget *buildShowcase(bool wide);
    QHBoxLayout *buildKindTabs();
    QWidget *buildExerciseCard(const TrainingExercise &exercise, int count);
    QWidget *buildCreateShotCard();
    QWidget *buildCutChips(const TrainingExercise &exercise);
    QWidget *buildTotalField(const TrainingExercise &exercise);
    QWidget *buildRows(const TrainingExercise &exercise, const QList<Player> &roster, bool wide);
    QWidget *buildBottomBar(const std::optional<TrainingExercise> &exercise, bool wide);
    QWidget *buildReport();

    QCoro::Task<void> openTeamPicker();
    // Resolves to true at once, without asking, when the form has no values and no totals.
    QCoro::Task<bool> confirmDiscard();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> pickExercise();
    // Resolves to an exercise id, to "kind:" followed by a kind when the other kind's tab is
    // tapped, or to nullopt when dismissed.
    QCoro::Task<std::optional<QString>> showExerciseSheet();
    QCoro::Task<void> criarExercicio();
    // Parameters are taken by value so they stay valid across the coroutine's suspension.
    QCoro::Task<void> typeHits(QString valueKey, QString name, std::optional<double> cap);
    // Taken by value so the exercise outlives the caller while the tutorial is awaited.
    QCoro::Task<void> showTutorial(TrainingExercise exercise);

    // A reference, not an owned object; see the constructor.
    AppContext &m_context;
    std::function<void()> m_onOpenTeams;
    // Read and written by every dialog coroutine after its await, once the tab is known to still
    // exist.
    TrainingFormState m_form;
    bool m_ready = false;
    // confirmSave returns without opening its summary while this is set.
    bool m_saving = false;
    bool m_draining = false;
    int m_pendingCount = 0;
    QStringList m_refusals;
    bool m_showingReport = false;
    bool m_reportOpened = false;
    int m_reportKey = 0;
    bool m_wide = false;
    QTimer *m_draftTimer;
    QList<Team> m_teamsSeen;
    QList<Player> m_playersSeen;

    QVBoxLayout *m_root;
    QWidget *m_body = nullptr;
    QWidget *m_bottomBar = nullptr;
    QList<training::MeasureRow *> m_rows;
    QHash<QString, QWidget *> m_chipDots;
    training::NumberField *m_sharedTotal = nullptr;
    AppText *m_barTitle = nullptr;
    AppText *m_barStatus = nullptr;
    QWidget *m_refusalBox = nullptr;
    AppButton *m_saveButton = nullptr;
};

} // namespace tessaly
