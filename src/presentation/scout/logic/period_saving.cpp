/*
 * Works out period lengths and Portuguese texts for saving a period of the scout timer. Periods 1
 * to 4 last 600 seconds and overtimes, from period 5 on, last 300; overtimes are numbered by their
 * own count. savePeriodAndAdvance records the played time, resets the timer and moves to the next
 * period through the notifier.
 */
#include "presentation/scout/logic/period_saving.h"

#include "core/app_state/app_state_notifier.h"

#include <algorithm>

namespace tessaly::scout {

qint64 periodLength(qint64 period) { return period > 4 ? 300 : 600; }

QString periodSentenceLabel(qint64 period) {
    // Period 6 reads "prorrogação 2", while period 3 reads "quarto 3".
    if (period > 4) return QStringLiteral("prorrogação ") + QString::number(period - 4);
    return QStringLiteral("quarto ") + QString::number(period);
}

QString periodHeading(qint64 period) {
    if (period > 4) return QStringLiteral("Prorrogação ") + QString::number(period - 4);
    return QStringLiteral("Quarto ") + QString::number(period);
}

// Clamped to 0 through the full length: period 2 with 135 s left gives 465, and a negative
// remainder gives 600.
qint64 playedSeconds(qint64 period, qint64 secondsLeft) {
    const qint64 full = periodLength(period);
    return std::clamp(full - secondsLeft, qint64(0), full);
}

// Current period 3 gives [1, 2], or [1, 2, 3] when finished; a current period below 1 gives none.
QList<qint64> restoredSavedPeriods(qint64 currentPeriod, bool finished) {
    QList<qint64> periods;
    for (qint64 p = 1; p < currentPeriod; ++p) periods.append(p);
    if (finished && currentPeriod >= 1) periods.append(currentPeriod);
    return periods;
}

QString saveDialogTitle(qint64 period) {
    return QStringLiteral("Salvar ") + periodSentenceLabel(period) + QStringLiteral("?");
}

QString saveDialogNotice(qint64 played, qint64 ourPoints, qint64 opponentPoints) {
    return QStringLiteral("Tempo jogado no período: ") + formatClock(played) +
           QStringLiteral(" · placar ") + QString::number(ourPoints) + QStringLiteral(" × ") +
           QString::number(opponentPoints);
}

QString timeUpText(qint64 period) {
    return QStringLiteral("O tempo do ") + periodSentenceLabel(period) +
           QStringLiteral(" chegou ao fim.\n\nDeseja salvar o quarto e avançar para o próximo?");
}

QString timeUpConfirm(qint64 period) {
    return QStringLiteral("Sim, salvar ") + periodSentenceLabel(period);
}

qint64 savePeriodAndAdvance(AppStateNotifier &notifier, qint64 gameId, qint64 period,
                            qint64 seconds) {
    // The notifier keeps no duration of 0: play time then falls back to the full length.
    notifier.setQuarterDuration(gameId, period, seconds);
    const qint64 next = period + 1;
    // The timer is set to the next period's full length before the period changes, so going from 4
    // to 5 starts at 300 s.
    notifier.setScoutTimerState(periodLength(next));
    notifier.setPeriod(next);
    return next;
}

// The plural is used for any count but exactly 1, so 0 reads "0 períodos salvos".
QString finishConfirmLine(qint64 ourTotal, qint64 opponentTotal, int savedPeriods) {
    const bool one = savedPeriods == 1;
    return QStringLiteral("Placar final: ") + QString::number(ourTotal) + QStringLiteral(" × ") +
           QString::number(opponentTotal) + QStringLiteral(" · ") + QString::number(savedPeriods) +
           (one ? QStringLiteral(" período salvo") : QStringLiteral(" períodos salvos"));
}

} // namespace tessaly::scout
