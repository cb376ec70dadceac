#pragma once

class QCoreApplication;

namespace tessaly {

// Installs Qt's own Brazilian Portuguese texts (the standard file dialog, context menus,
// message boxes), so the widgets Qt draws speak the interface's language. The translator
// belongs to `app`. False when the system has no such translation installed.
bool installStandardTexts(QCoreApplication &app);

} // namespace tessaly
