#pragma once

#include "lib/context.h"
#include "lib/dispatch.h"
#include "lib/push_queue.h"

namespace qm::platform {

struct ShellOptions {
  // WebDriver may drive the window (test builds only).
  bool automation = false;
};

// Whether a graphical display can be opened; prints why not when it cannot.
bool open_display(int& argc, char**& argv);

// Creates the window "main" with its web view and runs the event loop until the
// window is gone; answers the process's exit code.
int run_shell(const AppContext& context, const Dispatcher& dispatcher, PushQueue& push, ShellOptions options);

// Ends the application as closing its window does (the window state saved, exit code 0). From any thread.
void end_application();

}  // namespace qm::platform
