// Settings kept between starts of the program: named 32-bit values under
// the product's key "Software\Velmora\Quillon" of the settings store
// (platform/settings_store.h, where the file or registry behind it is
// described), and the texts of other keys.
//
// A value that is missing or does not read yields its default. The first
// read when the key does not exist yet stores that value's default (in
// practice "driver_sel", the first value read at the first start). Writes
// go to the store at once, except while they are held (holdSettingWrites):
// the setup dialog's closing stores all of its choices in one write.
//
// What the store could not do, and a damaged file it set aside, is said in
// the log as "settings> ..."; a key that cannot be read is said once, not
// at every read of its values.
#include <cstring>

#include "kernel/os.h"

namespace {

const char* const kProductKey = "Software\\Velmora\\Quillon";

}  // namespace

Os::~Os() { storeHeldSettings(); }

void Os::sayAboutSettings(const std::string& text) {
    if (!text.empty()) logPrintf("settings> %s\r\n", text.c_str());
}

void Os::noteSettingsRead(platform::SettingsRead result, const std::string& why) {
    if (result != platform::SettingsRead::Failed) {
        lastReadFailure_.clear();
    } else if (why != lastReadFailure_) {
        lastReadFailure_ = why;
        sayAboutSettings(why);
    }
}

bool Os::storeSettings(const std::vector<platform::NamedNumber>& values) {
    std::string why, note;
    const bool stored = platform::writeSettingNumbers(SettingsRoot::Product, kProductKey, values, &why, &note);
    sayAboutSettings(note);
    if (!stored) sayAboutSettings("not stored: " + why);
    return stored;
}

int32_t Os::readSetting(const char* name, int32_t defaultValue) {
    if (!name) return defaultValue;
    for (const platform::NamedNumber& held : heldSettings_)
        if (held.name == name) return held.value;
    int32_t value = defaultValue;
    std::string why;
    const platform::SettingsRead result =
        platform::readSettingNumber(SettingsRoot::Product, kProductKey, name, value, &why);
    noteSettingsRead(result, why);
    if (result == platform::SettingsRead::Found) return value;
    if (result == platform::SettingsRead::NoKey) storeSettings({{name, defaultValue}});
    return defaultValue;
}

void Os::writeSetting(const char* name, int32_t value) {
    if (!name) return;
    if (!holdingSettings_) {
        storeSettings({{name, value}});
        return;
    }
    for (platform::NamedNumber& held : heldSettings_) {
        if (held.name == name) {
            held.value = value;
            return;
        }
    }
    heldSettings_.push_back({name, value});
}

void Os::holdSettingWrites() { holdingSettings_ = true; }

void Os::storeHeldSettings() {
    holdingSettings_ = false;
    if (heldSettings_.empty()) return;
    storeSettings(heldSettings_);
    heldSettings_.clear();
}

char* Os::readRegistryString(SettingsRoot root, const char* path, const char* valueName, char* buffer,
                             uint32_t size) {
    if (!buffer) return buffer;
    const std::string key = path ? path : "";
    std::string text, why;
    const platform::SettingsRead result = platform::readSettingText(root, key, valueName ? valueName : "", text, &why);
    noteSettingsRead(result, why);
    switch (result) {
        case platform::SettingsRead::Found:
            // Like a query into a buffer too small, a value that does not
            // fit leaves the buffer as it was.
            if (size > 0 && text.size() < size) std::memcpy(buffer, text.c_str(), text.size() + 1);
            break;
        case platform::SettingsRead::NoKey:
            if (!platform::createSettingsKey(root, key, &why)) sayAboutSettings(why);  // empty from now on
            break;
        case platform::SettingsRead::Absent:
        case platform::SettingsRead::Failed: break;
    }
    return buffer;
}
