// A dialog's state read back as a user would see it: visibility, places,
// focus, list and tab items, the scrolled line, fonts, moves. The tests read
// it to check what the program showed; the program itself only sets it.
// Defined with the rest of the dialog model in platform/dialog.cpp; reads of
// an id the dialog lacks give empty, false, -1 or zero.
#pragma once
#include <string>

#include "platform/dialog.h"

namespace platform {

bool dialogVisible(const Dialog* dialog);
std::string dialogTitle(const Dialog* dialog);
int dialogMoveCount(const Dialog* dialog);  // moves since creation

bool hasControl(const Dialog* dialog, int id);
bool controlVisible(const Dialog* dialog, int id);
Rect controlRect(const Dialog* dialog, int id);  // pixels, in the dialog's client area
int focusedControl(const Dialog* dialog);        // kNoId when none

int comboCount(const Dialog* dialog, int id);
std::string comboItem(const Dialog* dialog, int id, int index);
int tabCount(const Dialog* dialog, int id);
std::string tabItem(const Dialog* dialog, int id, int index);
int scrolledLine(const Dialog* dialog, int id);  // the line shown at the top

std::string controlFontFace(const Dialog* dialog, int id);
int controlFontWeight(const Dialog* dialog, int id);

}  // namespace platform
