#pragma once

#include "core/platform/share_or_print.h"

#include <QUrl>

#include <functional>

namespace tessaly {

// The desktop's hand-off: a save dialog that suggests the file name in the documents
// folder, an atomic write, then the system viewer.
class DesktopShareOrPrint final : public ShareOrPrint {
public:
    // Shows a saved file; false when nothing could show it. By default the system viewer.
    using Viewer = std::function<bool(const QUrl &)>;
    explicit DesktopShareOrPrint(Viewer viewer = {});

    QCoro::Task<ShareResult> share(QObject *context, QByteArray bytes, QString fileName) override;

private:
    Viewer m_viewer;
};

} // namespace tessaly
