// The "OpenGL" tab of the setup dialog: display mode, texture and depth
// buffer bits, "Fullscreen", "No Wait Retrace" and the GL information.
// Every change goes straight into the driver's fields; the settings are read
// when the page is made and written, and the chosen mode applied to the
// driver, when it is destroyed (after "&Start" and after "&Quit" alike).
#include <cstdlib>

#include "gl/gl_driver.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "kernel/resources.h"

namespace {

// The order matches bitsForIndex and indexForBits: combo indexes 0 to 3 stand for 8, 16, 24 and 32
// bits.
const char* const kBitChoices[] = {"8bits", "16bits", "24bits", "32bits"};

int32_t bitsForIndex(int index) {
    switch (index) {
        case 0: return 8;
        case 1: return 16;
        case 2: return 24;
        case 3: return 32;
        // An unknown index reads as 16 bits, just as unknown bits map to index 1 below, so both
        // directions agree on the fallback.
        default: return 16;
    }
}

int indexForBits(int32_t bits) {
    switch (bits) {
        case 8: return 0;
        case 16: return 1;
        case 24: return 2;
        case 32: return 3;
        default: return 1;
    }
}

// The index of the selected mode in the list, by identity; -1 when absent.
int selectedIndex(const GlDriver& driver) {
    // Pointers are compared, not mode contents, so two equal modes in the list stay distinct.
    for (uint32_t i = 0; i < driver.modes.count(); ++i)
        if (driver.modes[i] == driver.selectedMode) return int(i);
    return -1;
}

Os* kernel() { return static_cast<Os*>(OsBase::instance()); }

// Runs on Init. It fills the information text, the mode list and both bit combos, then selects the
// driver's current values. A bits value outside 8/16/24/32, such as 12, shows as "16bits".
void initPage(platform::Dialog* page, GlDriver* driver) {
    char* info = driver->glInfoText();
    platform::setControlText(page, kGlInfo, info);
    // The caller owns the text from glInfoText and modeText, so each string is freed once it has
    // been handed to the control.
    std::free(info);
    for (uint32_t i = 0; i < driver->modes.count(); ++i) {
        char* text = modeText(*driver->modes[i]);
        platform::comboAdd(page, kModeList, text);
        std::free(text);
    }
    // The same four choices go into both combos, so one index means the same bits in each.
    for (const char* choice : kBitChoices) {
        platform::comboAdd(page, kTextureBits, choice);
        platform::comboAdd(page, kDepthBits, choice);
    }
    platform::comboSelect(page, kModeList, driver->selectedMode ? selectedIndex(*driver) : -1);
    platform::comboSelect(page, kTextureBits, indexForBits(driver->textureBits));
    platform::comboSelect(page, kDepthBits, indexForBits(driver->depthBits));
    platform::setChecked(page, kUseDriver, driver->enabled);
    platform::setChecked(page, kFullscreen, driver->fullscreen);
    platform::setChecked(page, kNoWaitRetrace, driver->disableVsync);
}

bool pageCommand(platform::Dialog* page, GlDriver* driver, const platform::DialogMessage& m) {
    // A selection change from any control is looked at here. Only the three combos act on it, and
    // every message still falls through to the switch below.
    if (m.notification == platform::Notification::SelectionChange) {
        int s = platform::comboSelection(page, m.control);
        if (s >= 0) {
            // The bounds check keeps a selection beyond the list from indexing past it.
            if (m.control == kModeList && uint32_t(s) < driver->modes.count()) driver->selectedMode = driver->modes[uint32_t(s)];
            if (m.control == kDepthBits) driver->depthBits = bitsForIndex(s);
            if (m.control == kTextureBits) driver->textureBits = bitsForIndex(s);
        }
    }
    switch (m.control) {
        case kUseDriver:
            // The box's state decides. Unticked makes this the only enabled driver, and enable
            // ticks the box; ticked disables the driver, and disable unticks it. The box is set
            // only by enable and disable.
            if (!platform::isChecked(page, kUseDriver)) {
                kernel()->disableAllDrivers();
                driver->enable();  // ticks the box
            } else {
                driver->disable();  // unticks it
            }
            return true;
        case kFullscreen:
            driver->fullscreen = platform::isChecked(page, kFullscreen);
            return true;
        case kNoWaitRetrace:
            driver->disableVsync = platform::isChecked(page, kNoWaitRetrace);
            return true;
        default:
            return false;
    }
}

bool pageProcedure(platform::Dialog* page, const platform::DialogMessage& m) {
    if (m.kind == platform::DialogMessageKind::Init) {
        // The driver arrives as Init's parameter and is kept as the dialog's data, so later
        // messages find it through dialogData.
        auto* driver = static_cast<GlDriver*>(m.parameter);
        platform::setDialogData(page, driver);
        if (driver) initPage(page, driver);
        return false;
    }
    auto* driver = static_cast<GlDriver*>(platform::dialogData(page));
    // Commands that arrive before a driver was stored, and all non-command messages, are left
    // unhandled.
    if (!driver || m.kind != platform::DialogMessageKind::Command) return false;
    return pageCommand(page, driver, m);
}

}  // namespace

ErrorCode GlDriver::create() {
    Os* os = kernel();
    // A saved -1 (no mode) becomes a huge unsigned value, fails the check and falls back to 0. So
    // "no mode" reloads as the first mode whenever the list has any.
    int32_t index = os->readSetting("mode", 0);
    if (uint32_t(index) >= modes.count()) index = 0;
    // With an empty list, index 0 is not below the count, so no mode is selected.
    selectedMode = index < int32_t(modes.count()) ? modes[uint32_t(index)] : nullptr;
    depthBits = os->readSetting("zbuffer_bits", 16);
    textureBits = os->readSetting("texture_bits", 32);
    fullscreen = os->readSetting("fullscreen", 1) != 0;
    disableVsync = os->readSetting("disable_vsync", 1) != 0;
    // The pointer is cast to GlDriver* before it passes through void*, matching the static_cast
    // back to GlDriver* in pageProcedure.
    return createDialog(kVideoPageTemplate, pageProcedure, static_cast<GlDriver*>(this));
}

void GlDriver::destroy() {
    Os* os = kernel();
    // The mode is saved as its list index, or -1 when none is selected, which create reads back.
    os->writeSetting("mode", selectedMode ? selectedIndex(*this) : -1);
    os->writeSetting("zbuffer_bits", depthBits);
    os->writeSetting("texture_bits", textureBits);
    os->writeSetting("fullscreen", fullscreen ? 1 : 0);
    os->writeSetting("disable_vsync", disableVsync ? 1 : 0);
    // Only here does the chosen mode reach the driver's size and colour bits, so start sees it
    // once the page is gone.
    if (selectedMode) {
        colorBits = selectedMode->bitsPerPixel;
        width = selectedMode->width;
        height = selectedMode->height;
    }
    // pageDialog becomes null, so enable and disable stop touching the checkbox.
    destroyDialog();
}

bool GlDriver::control(int operation, const platform::Message* message) {
    return DialogPage::control(operation, message);
}
