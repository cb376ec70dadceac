#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace tessaly {

// The pixel extent at which to decode a logo or photo shown `logical` pixels wide: the
// logical size times the device pixel ratio, rounded, within 1..4096.
int imageCacheExtentForLogicalSize(double logical, double devicePixelRatio);
int imageCacheExtentForLogicalSize(const QWidget *context, double logical);

// Decodes a picture file to fit within `extent` x `extent` (keeping its aspect, shrinking
// only when it is larger, turned upright by its orientation tag). Pictures of absurd
// dimensions are refused rather than allocated. A null image means the file could not be
// read. Results are cached by path, extent and the file's size and time of change.
QImage decodeImageFile(const QString &path, int extent);

} // namespace tessaly
