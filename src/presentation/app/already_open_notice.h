#pragma once

#include <QString>

#include <memory>

namespace tessaly {

class AppWindow;

// The message of a launch that found its data folder held by another Tessaly that did not
// answer. No window of the application exists then, so the kit's dialog is shown over a small
// window of its own; the window closes with the dialog.
class AlreadyOpenNotice {
public:
    static QString text();

    // Shows the window and its dialog; the window is the caller's.
    static std::unique_ptr<AppWindow> show();
};

} // namespace tessaly
