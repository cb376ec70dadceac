#pragma once

#include "core/platform/share_or_print.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>

namespace tessaly::test {

// Keeps the document it was handed, as the desktop layer would open it, and answers as told.
class CapturingShare final : public ShareOrPrint {
public:
    CapturingShare() = default;
    explicit CapturingShare(ShareOutcome outcome) : answer{outcome, QString(), QString()} {}
    explicit CapturingShare(ShareResult result) : answer(std::move(result)) {}

    QCoro::Task<ShareResult> share(QObject *, QByteArray bytes, QString fileName) override {
        this->bytes = bytes;
        this->fileName = fileName;
        ++calls;
        ShareResult given = answer;
        co_return given;
    }

    ShareResult answer{ShareOutcome::done, QString(), QString()};
    QByteArray bytes;
    QString fileName;
    int calls = 0;
};

} // namespace tessaly::test
