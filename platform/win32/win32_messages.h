// The thread's Windows message queue, taken in one place.
//
// The setup dialog's keyboard handling (Tab between controls, the "&"
// mnemonics, Enter and Escape) happens only when a dialog's messages pass
// IsDialogMessage before they are dispatched, so every loop that takes
// messages goes through here: the dialog pump (platform/dialog.h) and the
// SDL backend, whose own loop is turned off on Windows (platform/sdl/).
// Main thread only.
#pragma once

namespace platform {

// The top-level dialogs whose messages pass their keyboard handling first.
void addDialogWindow(void* window);
void removeDialogWindow(void* window);

// Takes and dispatches one pending message; false when none was pending.
// Never waits.
bool pumpThreadMessage();
// Takes and dispatches every pending message.
void pumpThreadMessages();

}  // namespace platform
