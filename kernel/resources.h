// The dialog templates of the program, by number: 101 the setup dialog,
// 104 the OpenGL driver's video page.
#pragma once
#include "platform/dialog.h"

constexpr int kSetupDialogTemplate = 101;
constexpr int kVideoPageTemplate = 104;

// Every control of the templates that the program addresses, by number.
enum DialogControl : int {
    // The setup dialog.
    kStart = 1000,
    kQuit = 1001,
    kLogButton = 1008,
    kTabs = 1009,
    kLogView = 1010,
    kClear = 1011,
    kCommandLine = 1156,
    // The OpenGL driver's video page.
    kUseDriver = 1023,
    kModeList = 1025,
    kGlInfo = 1029,
    kDepthBits = 1031,
    kTextureBits = 1182,
    kFullscreen = 1185,
    kNoWaitRetrace = 1186,
};

// Null for a number without a template.
const platform::DialogTemplate* findDialogTemplate(int id);
