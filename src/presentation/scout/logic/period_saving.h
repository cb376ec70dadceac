#pragma once

#include "presentation/scout/logic/scout_rules.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace tessaly {

class AppStateNotifier;

namespace scout {

// Quarters 1-4 last 600 s; every overtime period from 5 on lasts 300 s.
qint64 periodLength(qint64 period);
// "quarto 2" inside sentences, "Quarto 2" in headings; "prorrogação 1" from period 5.
QString periodSentenceLabel(qint64 period);
QString periodHeading(qint64 period);
// Played seconds of a period from what the clock has left, within 0..length.
qint64 playedSeconds(qint64 period, qint64 secondsLeft);

// The periods shown as saved when a game opens: those before the current one, and the
// current one too once the game is finished.
QList<qint64> restoredSavedPeriods(qint64 currentPeriod, bool finished);

// Texts of the save dialog and of the time-up dialog.
QString saveDialogTitle(qint64 period);
QString saveDialogNotice(qint64 played, qint64 ourPoints, qint64 opponentPoints);
QString timeUpText(qint64 period);
QString timeUpConfirm(qint64 period);

// Closes `period` of `gameId` with `seconds` played (a duration of 0 is not stored) and moves
// the game to the next period with a full, stopped clock. Returns the next period.
qint64 savePeriodAndAdvance(AppStateNotifier &notifier, qint64 gameId, qint64 period,
                            qint64 seconds);

// "Placar final: 54 × 48 · 1 período salvo".
QString finishConfirmLine(qint64 ourTotal, qint64 opponentTotal, int savedPeriods);

} // namespace scout
} // namespace tessaly
