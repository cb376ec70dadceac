/*
 * Coroutine actions on TrainingReport that each open a modal or start background work and then act
 * on the answer. Every action takes a QPointer to the report before its first co_await and checks
 * it after each resume, because the report can be destroyed while a dialog, a worker thread or a
 * store call is pending. Answers go back through selectExercise, setPeriod, setCompared and
 * clearCompared, render, and the reload callback held in m_in. The comparison dialog installs
 * m_refreshComparison while it is open and clears it afterwards. Export holds m_exporting set for
 * its whole run, so a second request made meanwhile returns at once.
 */
#include "core/theme/app_icons.h"
#include "core/theme/app_tokens.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/empty_state.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/training/training_report.h"
#include "presentation/training/training_report_section.h"
#include "presentation/training/training_widgets.h"
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <cmath>

#include "core/app_context.h"
#include "core/net/errors.h"
#include "core/platform/share_or_print.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/date_range_picker.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/logic/training_document.h"
#include "presentation/training/training_report_widgets.h"

#include <QCheckBox>
#include <QDebug>
#include <QFuture>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

// The report's dialogs and the work they start: choosing an exercise, a period or the
// exercises compared, the document, and deleting a measure.
namespace tessaly {

namespace tr = trainingreport;
namespace tv = trainingview;

// Only exercises from m_index.available() are offered, and with none the method returns without
// opening a dialog. The modal yields nullopt when it is dismissed through "Fechar", so
// selectExercise runs only when a row was tapped and the report still exists.
QCoro::Task<void> TrainingReport::escolherExercicio(QWidget *context) {
    QPointer<TrainingReport> self(this);
    const QList<TrainingExercise> available = m_index.available();
    if (available.isEmpty()) co_return;
    // Copied for the lambda so the active exercise's row can be marked; with no current exercise
    // no row is marked.
    const std::optional<QString> current = m_exerciseId;
    auto task = showAppModal<TrainingExercise>(
        context ? context : this, [available, current](const AppModal<TrainingExercise> &modal) {
            auto *dialog = new AppAlertDialog();
            dialog->setObjectName(QStringLiteral("exerciseChooser"));
            dialog->setTitle(
                new AppModalTitle(QStringLiteral("Escolher exercício"),
                                  QStringLiteral("Só aparecem os que já têm medida lançada.")));
            auto *content = new QWidget();
            auto *cl = new QVBoxLayout(content);
            cl->setContentsMargins(0, 0, 0, 0);
            cl->setSpacing(6);
            for (const auto &e : available)
                cl->addWidget(new AppModalRow(trainingKindIcon(e.kind), e.label, std::nullopt,
                                              current && *current == e.id, true,
                                              [modal, e] { modal.close(e); }));
            content->setMaximumWidth(396);
            dialog->setContent(content);
            auto *close = new AppTextButton(QStringLiteral("Fechar"));
            close->setOnTap([modal] { modal.dismiss(); });
            dialog->addAction(close);
            return dialog;
        });
    const std::optional<TrainingExercise> chosen = co_await task;
    if (!self || !chosen) co_return;
    selectExercise(*chosen);
}

// Seeds the picker with the current period as start-of-day values, or with no range when no period
// is set. The chosen range goes back through local time to plain dates, so times of day are
// dropped.
QCoro::Task<void> TrainingReport::pickPeriod() {
    QPointer<TrainingReport> self(this);
    std::optional<ReportDateRange> initial;
    if (m_period)
        initial = ReportDateRange{DateTime::fromQDateTime(m_period->start.startOfDay()),
                                  DateTime::fromQDateTime(m_period->end.startOfDay())};
    auto task = showCompactDateRangePicker(this, initial);
    const std::optional<ReportDateRange> range = co_await task;
    if (!self || !range) co_return;
    setPeriod(TrainingPeriod{range->start.toLocal().toQDateTime().date(),
                             range->end.toLocal().toQDateTime().date()});
}

// Returns at once when no exercise is in focus. Each checkbox calls setCompared as soon as it is
// toggled, so comparisons apply while the dialog is still open and "Pronto" only closes it.
QCoro::Task<void> TrainingReport::pickComparacao() {
    QPointer<TrainingReport> self(this);
    const auto focus = focusExercise();
    if (!focus) co_return;
    const auto candidates = trainingseries::candidatosComparacao(visibleExercises(), *focus);
    auto task = showAppModal<bool>(this, [self, candidates](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("comparisonDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Comparar no mesmo gráfico")));
        auto *content = new QWidget();
        content->setFixedWidth(420);
        auto *cl = new QVBoxLayout(content);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(2);
        cl->addWidget(
            tv::label(QStringLiteral("Só aparecem exercícios na mesma unidade do que está "
                                     "em foco — é o que mantém a régua honesta."),
                      tv::textStyleOf(12, 400, 1.5), AppColor::textMuted));
        QList<QCheckBox *> boxes;
        for (const auto &e : candidates) {
            auto *box = new QCheckBox(e.label);
            box->setObjectName(QStringLiteral("compare_") + e.id);
            // The dialog is built from a QPointer capture, so every read of the report's state
            // checks that it still exists.
            box->setChecked(self && self->m_comparedIds.contains(e.id));
            const QString id = e.id;
            // The checkbox is the connection's context object, so the connection ends when the
            // checkbox is destroyed.
            QObject::connect(box, &QCheckBox::toggled, box, [self, id](bool on) {
                if (self) self->setCompared(id, on);
            });
            cl->addWidget(box);
            boxes << box;
        }
        dialog->setContent(content);
        auto *clear = new AppTextButton(QStringLiteral("Limpar"));
        clear->setObjectName(QStringLiteral("compareClear"));
        clear->setOnTap([self] {
            if (self) self->clearCompared();
        });
        // "Limpar" is shown only while something is being compared.
        clear->setVisible(self && !self->m_comparedIds.isEmpty());
        dialog->addAction(clear);
        auto *done = new AppFilledButton(QStringLiteral("Pronto"));
        done->setOnTap([modal] { modal.close(true); });
        dialog->addAction(done);
        if (self) {
            QPointer<QWidget> clearGuard(clear);
            // The report calls this callback to push m_comparedIds back into the open dialog, for
            // example after clearCompared. clearGuard covers the case where the dialog's widgets
            // are gone before the callback has been cleared.
            self->m_refreshComparison = [self, boxes, clearGuard] {
                if (!self || !clearGuard) return;
                for (QCheckBox *b : boxes) {
                    // Blocks toggled while the box is set from code; otherwise each sync would
                    // call setCompared again.
                    const QSignalBlocker block(b);
                    b->setChecked(self->m_comparedIds.contains(
                        b->objectName().mid(int(QStringLiteral("compare_").size()))));
                }
                clearGuard->setVisible(!self->m_comparedIds.isEmpty());
            };
        }
        return dialog;
    });
    co_await task;
    // Cleared once the dialog has ended, so the report no longer reaches into its checkboxes.
    if (self) self->m_refreshComparison = {};
}

QCoro::Task<void> TrainingReport::exportAtual() {
    QPointer<TrainingReport> self(this);
    const auto focus = focusExercise();
    // Returns when there is no focus exercise or when an export is already running.
    if (!focus || m_exporting) co_return;
    const QString cut = focusCut(*focus);
    const std::optional<Player> athlete = focusAthlete();
    const auto series =
        m_index.series(roster(), athlete ? std::optional<qint64>(athlete->id) : std::nullopt,
                       m_period, *focus, cut, std::nullopt);
    // An empty series ends the method silently: no toast is shown and m_exporting is never set.
    if (series.isEmpty()) co_return;
    m_exporting = true;
    // Re-rendered so the view reflects m_exporting while the document is built.
    render();
    AppToastOptions busy;
    busy.kind = AppToastKind::warn;
    // The long toast stays visible while the document is generated and is normally replaced by the
    // result toast.
    busy.durationMs = 30000;
    showAppToast(this, QStringLiteral("Gerando PDF…"), busy);
    TrainingDocumentInput input{
        *focus, cut, m_period, series, athlete, m_in.team, QDate::currentDate()};
    const QString fileName = tr::trainingDocumentFileName(*focus, m_in.team, athlete);
    const PdfFontSet fonts = loadPdfFontSet();
    ShareOrPrint *share = m_context.shareOrPrint();
    QString error;
    std::optional<ShareOutcome> outcome;
    QString savedPath;
    // The document is built on a worker thread from captured copies of the input and fonts. Any
    // exception becomes an empty byte array, which is then reported as "documento vazio" instead
    // of escaping the thread.
    QFuture<QByteArray> future = QtConcurrent::run([input, fonts]() -> QByteArray {
        try {
            return buildTrainingDocument(input, fonts);
        } catch (...) {
            return {};
        }
    });
    const QByteArray bytes = co_await future;
    if (bytes.isEmpty()) {
        error = QStringLiteral("documento vazio");
    } else if (!share || !self) {
        error = QStringLiteral("nenhum serviço para entregar o PDF");
    } else {
        auto handOff = share->share(self.data(), bytes, fileName);
        const ShareResult result = co_await handOff;
        if (result.outcome == ShareOutcome::failed)
            error = result.error;
        else
            outcome = result.outcome;
        // The saved path is kept on every outcome; only the savedNotOpened message uses it.
        savedPath = result.savedPath;
    }
    // The error is logged even when the report is gone, since the log does not use the widget.
    if (!error.isEmpty())
        qDebug().noquote() << QStringLiteral("PDF: falha ao gerar ") + fileName +
                                  QStringLiteral(": ") + error;
    // With the report destroyed there is no toast to show and no flag to reset.
    if (!self) co_return;
    AppToastOptions options;
    // Comparing the optional with an enumerator is false while it is empty, so every error path
    // ends in the final "bad" toast.
    if (outcome == ShareOutcome::done) {
        options.kind = AppToastKind::good;
        showAppToast(this, QStringLiteral("PDF gerado."), options);
    } else if (outcome == ShareOutcome::cancelled) {
        options.kind = AppToastKind::warn;
        showAppToast(this, QStringLiteral("Geração do PDF cancelada."), options);
    } else if (outcome == ShareOutcome::savedNotOpened) {
        // The document exists: the coach is told where, not that it failed.
        options.kind = AppToastKind::warn;
        options.durationMs = kPdfSavedToastMs;
        showAppToast(this, pdfSavedNotOpenedMessage(savedPath), options);
    } else {
        options.kind = AppToastKind::bad;
        showAppToast(this, QStringLiteral("Não foi possível gerar o PDF."), options);
    }
    // Cleared only after the result toast; the render then shows the export as available again.
    m_exporting = false;
    render();
}

// Arguments are taken by value so they stay valid across the suspensions. An index outside the
// series ends the call with no dialog.
QCoro::Task<void> TrainingReport::confirmarExclusaoMedicao(TrainingPlayerSeries series, int index,
                                                           TrainingExercise exercise) {
    QPointer<TrainingReport> self(this);
    if (index < 0 || index >= series.points.size()) co_return;
    const EvolutionPoint point = series.points[index];
    const QString subtitle = exercise.label + QStringLiteral(" · ") +
                             point.date.toString(QStringLiteral("dd/MM/yy")) +
                             QStringLiteral(" · ") + tr::formatPoint(exercise, point) +
                             QStringLiteral(". O resto do treino deste dia continua salvo.");
    auto ask = showAppModal<bool>(this, [subtitle](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("deleteMeasureDialog"));
        // The title's close callback answers false, the same as "Cancelar".
        dialog->setTitle(new AppModalTitle(QStringLiteral("Excluir esta medição?"), subtitle,
                                           [modal] { modal.close(false); }),
                         QMargins(22, 20, 22, 14));
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setObjectName(QStringLiteral("cancelDelete"));
        cancel->setOnTap([modal] { modal.close(false); });
        auto *confirm = new AppFilledButton(QStringLiteral("Excluir"));
        confirm->setObjectName(QStringLiteral("confirmDelete"));
        confirm->setOnTap([modal] { modal.close(true); });
        dialog->addAction(cancel);
        dialog->addAction(confirm);
        dialog->setActionsInsets(QMargins(22, 0, 22, 20));
        return dialog;
    });
    const std::optional<bool> answer = co_await ask;
    // A dismissed modal (nullopt) counts as "no".
    if (!self || !answer.value_or(false)) co_return;
    TrainingStore &store = m_context.training();
    // Taken before the store call so later steps do not read m_in again; it is used only after
    // self has been checked.
    const auto reload = m_in.onReload;
    AppToastOptions bad;
    bad.kind = AppToastKind::bad;
    std::optional<SaveFailure> localWriteFailed;
    // Specific failures are caught before std::exception, which is treated as the server being
    // unreachable. In each of those cases the method returns without reloading.
    try {
        auto deleting = store.deleteMeasure(point.id);
        co_await deleting;
    } catch (const TrainingLocalWriteException &e) {
        // A failed local write is not returned from here: the method still reloads and then shows
        // a warning saying the measure was deleted on the server but not on this device.
        localWriteFailed = e.cause();
    } catch (const UnauthenticatedException &) {
        if (self)
            showAppToast(this,
                         QStringLiteral("Não encontrei sua credencial neste aparelho. A medição "
                                        "NÃO foi apagada — entre de novo e tente outra vez."),
                         bad);
        co_return;
    } catch (const TrainingAccessDeniedException &) {
        if (self)
            showAppToast(this,
                         QStringLiteral("O servidor recusou a exclusão agora. Sua sessão continua "
                                        "válida e a medição NÃO foi apagada — tente de novo."),
                         bad);
        co_return;
    } catch (const std::exception &) {
        if (self)
            showAppToast(this,
                         QStringLiteral("Não consegui falar com o servidor. A medição NÃO foi "
                                        "apagada — verifique a conexão e tente de novo."),
                         bad);
        co_return;
    }
    // Each co_await can outlast the report, so self is checked again before and after the reload.
    if (localWriteFailed) {
        if (!self) co_return;
        if (reload) {
            auto reloading = reload();
            co_await reloading;
        }
        if (!self) co_return;
        AppToastOptions warn;
        warn.kind = AppToastKind::warn;
        showAppToast(this,
                     saveFailureText(*localWriteFailed,
                                     QStringLiteral("A medição foi excluída no servidor, mas não "
                                                    "consegui atualizar este aparelho."),
                                     QStringLiteral("Libere espaço — ela some daqui na próxima "
                                                    "sincronização.")),
                     warn);
        co_return;
    }
    if (!self) co_return;
    // The reload is awaited before the success toast, so the toast appears after the refreshed
    // data.
    if (reload) {
        auto reloading = reload();
        co_await reloading;
    }
    if (!self) co_return;
    AppToastOptions good;
    good.kind = AppToastKind::good;
    showAppToast(this, QStringLiteral("Medição excluída."), good);
}

} // namespace tessaly
