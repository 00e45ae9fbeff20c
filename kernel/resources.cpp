// The dialog templates, in dialog units of the 8-point sans font.
#include "kernel/resources.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogKind;
using platform::DialogTemplate;
using platform::kNoId;
using namespace platform;  // style bits

// The left part (tabs, Start, Quit, the log button) shows when the log panel
// is folded; the dialog widens to show the right part.
const ControlTemplate kSetupControls[] = {
    {kStart, ControlKind::PushButton, kTabStop, "&Start", 7, 165, 73, 14},
    {kQuit, ControlKind::PushButton, kTabStop, "&Quit", 84, 165, 69, 14},
    {kLogButton, ControlKind::PushButton, kTabStop, "Log >>", 157, 165, 42, 14},
    {kLogView, ControlKind::Edit, kMultiLine | kReadOnly | kVerticalScroll | kBorder, "", 206, 7, 180, 159},
    {kTabs, ControlKind::Tabs, kHotTrack | kTabStop, "Tab1", 7, 7, 191, 154},
    {kCommandLine, ControlKind::Edit, kMultiLine | kWantReturn | kAutoScroll | kBorder | kTabStop, "", 206, 165, 144, 14},
    {kClear, ControlKind::PushButton, kTabStop, "&Clear", 348, 165, 38, 14},
};

// The OpenGL video page: a hidden "Use this driver" box, the mode, texture and depth lists each
// beside a centred label, a read-only information box and two automatic check boxes. Ids come from
// resources.h; kNoId marks labels the program never addresses.
const ControlTemplate kVideoPageControls[] = {
    {kUseDriver, ControlKind::CheckBox, kTabStop | kHidden, "&Use this driver", 7, 118, 13, 10},
    {kModeList, ControlKind::ComboBox, kEditableField | kVerticalScroll | kTabStop, "", 45, 13, 128, 84},
    {kNoId, ControlKind::Label, kCentred | kGroup, "Mode", 7, 13, 35, 13},
    {kGlInfo, ControlKind::Edit, kMultiLine | kReadOnly | kAutoScroll | kVerticalScroll | kStaticEdge, "", 7, 65, 166,
     63},
    {kTextureBits, ControlKind::ComboBox, kEditableField | kVerticalScroll | kTabStop, "", 45, 30, 43, 84},
    {kNoId, ControlKind::Label, kCentred | kGroup, "Texture", 7, 30, 35, 14},
    {kDepthBits, ControlKind::ComboBox, kEditableField | kVerticalScroll | kTabStop, "", 45, 47, 43, 84},
    {kNoId, ControlKind::Label, kCentred | kGroup, "Z-Buffer", 7, 47, 36, 13},
    {kFullscreen, ControlKind::AutoCheckBox, kTabStop, "Fullscreen", 102, 31, 71, 13},
    {kNoWaitRetrace, ControlKind::AutoCheckBox, kTabStop, "No Wait Retrace", 101, 46, 72, 13},
};

// The count comes from the array's size at compile time, so adding a row to a control table
// updates its template's count with no other edit.
constexpr int countOf(const auto& table) { return int(sizeof table / sizeof table[0]); }

// Each entry pairs a template number from resources.h with its kind, title, size and control
// table. The setup dialog's 393 width reaches the log panel's right edge at 386.
const DialogTemplate kTemplates[] = {
    {kSetupDialogTemplate, DialogKind::TopLevel, "Setup", 393, 186, kSetupControls, countOf(kSetupControls)},
    {kVideoPageTemplate, DialogKind::Child, "", 179, 130, kVideoPageControls, countOf(kVideoPageControls)},
};

}  // namespace

// A linear search over the table. A number without a template, such as 102, gives null, and the
// caller must check for it before using the result.
const platform::DialogTemplate* findDialogTemplate(int id) {
    for (const DialogTemplate& t : kTemplates)
        if (t.id == id) return &t;
    return nullptr;
}
