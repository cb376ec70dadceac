#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

namespace tessaly::art {

// Drawn stand-ins for the application's pictures. Each takes the output size and whether
// the dark or the light edition is wanted; all randomness comes from fixed seeds, so a
// picture is the same on every run.

enum class ArenaView { centreCourt, halfCourt };
QImage arenaScene(QSize size, bool dark, ArenaView view, int lights, double horizon, quint32 seed);
QImage hoopScene(QSize size, bool dark, quint32 seed);
// Where the basket (board, rim and net) lies in a hoop scene of `size`.
QRectF hoopSceneBasket(QSizeF size);
QImage courtTopScene(QSize size, bool dark, bool paintTint, quint32 seed);
QImage ballScene(QSize size, bool dark, quint32 seed);
QImage tacticsScene(QSize size, bool dark, quint32 seed);
QImage trainingScene(QSize size, bool dark, quint32 seed);
QImage standsScene(QSize size, bool dark, bool scoreboard, quint32 seed);
QImage scoreboardScene(QSize size, bool dark, quint32 seed);

QImage surfaceTexture(QSize size, bool dark);

enum class EmptyArt { teams, roster, games, evo };
QImage emptyStateArt(QSize size, EmptyArt which);

} // namespace tessaly::art
