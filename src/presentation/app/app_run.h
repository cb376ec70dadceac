#pragma once

#include "core/app_context.h"
#include "core/platform/credential_store.h"
#include "core/platform/preferences.h"

#include <functional>

class QApplication;

namespace tessaly {

class SingleInstance;
class TessalyApp;

// The names and translations of the application object, before anything else uses it.
void prepareApplication(QApplication &app);

struct AppRunOptions {
    // What the context is built with; the folder lock guards its data folder (the application
    // support folder when none is given) and is always its write gate.
    AppContext::Options context;
    // Called once the window is shown, right before the event loop starts: the programs that
    // tests start drive the application from there, and hear there what later launches ask.
    std::function<void(AppContext &, TessalyApp &, SingleInstance &)> started;
};

// The application's run, from taking the data folder to the end of its event loop: `main`, and
// the test programs that run the application in a process of their own, go through here.
//
// A log-out, a shutdown or Ctrl+C (SIGTERM, SIGHUP, SIGINT) ends it as closing the window does,
// but without asking anything: what is waiting is written, what cannot be written is logged,
// the folder is let go and the process ends with 0.
int runApplication(AppRunOptions options = {});

} // namespace tessaly
