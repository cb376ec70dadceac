#pragma once

#include "core/platform/share_or_print.h"

namespace tessaly {

// The desktop's hand-off: a save dialog that suggests the file name in the documents
// folder, an atomic write, then the system viewer.
class DesktopShareOrPrint final : public ShareOrPrint {
public:
    QCoro::Task<ShareResult> share(QObject *context, QByteArray bytes, QString fileName) override;
};

} // namespace tessaly
