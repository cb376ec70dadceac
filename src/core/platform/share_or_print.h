#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tessaly {

// How handing a document to the user ended. `savedNotOpened`: the file is written where
// `savedPath` says, only nothing could show it.
enum class ShareOutcome { done, cancelled, savedNotOpened, failed };

struct ShareResult {
    ShareOutcome outcome = ShareOutcome::failed;
    QString error;     // why it failed or did not open, for the debug log
    QString savedPath; // the written file, with `savedNotOpened`
};

// Hands a finished document to the user: on a desktop, a save dialog and the system viewer.
// Tests swap it for one that keeps the bytes.
class ShareOrPrint {
public:
    virtual ~ShareOrPrint() = default;
    // `context` is the screen that asked (the parent of any dialog shown).
    virtual QCoro::Task<ShareResult> share(QObject *context, QByteArray bytes,
                                           QString fileName) = 0;
};

} // namespace tessaly
