// EffectRegistry: factory registration, lookup and instantiate with its
// failure reports (the log's lines first, then the report or the "FX Suxx"
// box, once per broken file). Leans on the log and the reader's file note
// of kernel/error.h and the platform's message box.
#include "fx/registry.h"

#include <cstdlib>

#include "kernel/scan_text.h"
#include "platform/window.h"

ErrorCode EffectRegistry::registerEffect(EffectFactory* factory) {
    if (!factory) return NullPointer;
    if (count_ == capacity_) {
        auto* grown = static_cast<EffectFactory**>(std::realloc(items_, (capacity_ + 1) * sizeof(EffectFactory*)));
        if (!grown) return NotEnoughMemory;
        items_ = grown;
        ++capacity_;
    }
    items_[count_++] = factory;
    return Ok;
}

EffectFactory* EffectRegistry::findFactory(const char* name) const {
    if (!name) return nullptr;
    for (uint32_t i = 0; i < count_; ++i)
        if (items_[i]->name && sameIgnoringAsciiCase(items_[i]->name, name)) return items_[i];
    return nullptr;
}

Effect* EffectRegistry::instantiate(const char* name, const char* parameters, ProductionState* production) {
    EffectFactory* factory = findFactory(name);
    if (!factory) {
        logPrintf("%s : unknown or unregistered effect!\r\n", name ? name : "(null)");
        return nullptr;
    }
    Effect* effect = factory->create();
    if (!effect) {
        logPrintf("%s>init error : %s\r\n", name, errorText(NotEnoughMemory));
        return nullptr;
    }
    effect->production = production;
    clearFileFailure();
    ErrorCode code = effect->init(parameters ? parameters : "");
    if (code == Ok) {
        // An effect that goes on without a file its reader gave up on (a
        // camera without its paths): the reader has logged it; the file is
        // broken all the same.
        if (const char* path = fileFailurePath()) {
            const BrokenFile file{path, fileFailureReason()};
            if (noteBroken(file) && report_) report_->effectFailed(name, file, nullptr);
        }
        return effect;
    }

    // errno still tells why init failed, for the IoError text.
    const char* composed = errorText(code);
    const std::string text = composed ? composed : "unknown error";
    const char* path = fileFailurePath();
    const BrokenFile file{path ? path : "", path ? fileFailureReason() : ""};
    if (file.path.empty() || noteBroken(file)) {
        logPrintf("%s>init error : %s\r\n", name, text.c_str());
        // The line above says what kind of failure; this one says which file.
        if (!file.path.empty()) logPrintf("%s: %s\r\n", file.path.c_str(), file.reason.c_str());
        if (report_) report_->effectFailed(name, file, text.c_str());
        else platform::messageBox("FX Suxx", nullptr);
    }
    delete effect;
    return nullptr;
}

bool EffectRegistry::noteBroken(const BrokenFile& file) {
    for (const BrokenFile& b : broken_)
        if (b.path == file.path) return false;  // told in this load
    broken_.push_back(file);
    for (const BrokenFile& b : told_)
        if (b.path == file.path && b.reason == file.reason) return false;  // told in the last
    return true;
}

void EffectRegistry::beginLoad() {
    told_ = std::move(broken_);
    broken_.clear();
}

void EffectRegistry::clearRegistry() {
    for (uint32_t i = 0; i < count_; ++i) delete items_[i];
    std::free(items_);
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}
