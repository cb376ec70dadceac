#pragma once

#include "core/app_state/local_store.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <variant>

namespace tessaly::home {

// Pictures come from outside (any file the user picks, whatever the clipboard holds), so
// they are read with limits: a bigger file is refused before it is read, decoding may not
// allocate beyond a bound, and the stored crop is never larger than a logo needs.
inline constexpr qint64 kMaxPictureFileBytes = 30LL * 1024 * 1024;
inline constexpr int kPictureDecodeLimitMb = 256;
inline constexpr int kMaxStoredPictureSide = 1024;

inline constexpr auto kPictureTooLargeMessage =
    "A imagem é grande demais. Escolha um arquivo de até 30 MB.";
inline constexpr auto kNotAPictureMessage = "O arquivo escolhido não é uma imagem.";

// A file read for cropping: its bytes, or the sentence that tells why it was refused.
// An empty or unreadable file gives empty bytes (nothing happens).
struct PictureFileRead {
    QByteArray bytes;
    std::optional<QString> refusal;
};
PictureFileRead readPictureFile(const QString &path);

// Decodes picture bytes upright (by the orientation tag) within the allocation limit; a null
// image when the bytes are not a picture or would need too much memory.
QImage decodePictureBytes(const QByteArray &bytes);
// Whether the bytes decode as a picture (without keeping it).
bool isPictureBytes(const QByteArray &bytes);

// Cuts `area` (in the picture's pixels) out of it and encodes it as PNG; a cut larger than
// the stored limit is scaled down to it. Empty when nothing is left to cut.
QByteArray cropToPng(const QImage &picture, const QRectF &area,
                     int maxSide = kMaxStoredPictureSide);

// Writes the bytes as "<supportFolder>/images/<fileName>", creating the folder, replacing a
// file of that name and flushing it; the path (with forward slashes added), or none on any
// failure, a gate that refuses included, with its cause in `cause` when given. The file appears
// whole or not at all. `gate` is the data folder's write gate (AppContext::writeGate).
std::optional<QString> saveImageBytesToDisk(const QByteArray &bytes, const QString &fileName,
                                            const QString &supportFolder,
                                            const LocalStore::WriteGate &gate,
                                            SaveFailure *cause = nullptr);

// A picture's file as written, or why it was not.
struct PictureSave {
    std::optional<QString> path;
    // Without a path: why, for the words of the failure.
    SaveFailure failure = SaveFailure::disk;
};

} // namespace tessaly::home
