#pragma once

#include <QString>

#include <optional>

namespace tessaly {

// Why something was not written into the data folder. It travels with the failure from the
// store that met it, so the sentence the coach reads names the real cause: a disk that
// refused may take the next try, a folder that another Tessaly took never will in this run.
enum class SaveFailure {
    // The disk or the folder refused the write (full, read-only, the lock not taken yet).
    disk,
    // Another Tessaly took the data folder: this window writes nothing there again.
    folderTaken,
};

// How one write ended: on disk, or why not.
struct SaveOutcome {
    std::optional<SaveFailure> failure;
    bool written() const { return !failure; }
};

// The lasting band of a window whose folder another Tessaly took.
QString folderTakenText();

// The sentence of a failed save: `notSaved` says what was not saved; a refusing disk adds the
// place's own advice (free some space, try again), a taken folder the band's words instead,
// since no try in this window can succeed.
QString saveFailureText(SaveFailure cause, const QString &notSaved,
                        const QString &diskAdvice = QString());

} // namespace tessaly
