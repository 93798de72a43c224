#pragma once
// The UI thread's one message loop: the palette's keys, the global shortcuts, the private
// messages, the timers and the executor's status notifications are taken from the thread's
// queue and acted on here, before anything is dispatched, so that every change of the UI state
// happens in one place.
#include "shell/shell_port.h"
#include "windows/ui/ui_session.h"

namespace pm::win {

// Runs until Exit is chosen, or until the queue reports WM_QUIT or an error.
void pump_messages(UiSession& ui, ShellPort& shell);

}  // namespace pm::win
