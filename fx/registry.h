// EffectRegistry: the ordered list of effect factories, looked up by name,
// and instantiate, which turns a name and a parameter string into a ready
// effect.
//
// The slot array grows by exactly one slot at a time; registration order is
// lookup order; names compare without regard to ASCII letter case. The
// registry owns its factories; the effects it makes belong to the caller.
// The timeline owns one registry for the whole run (demo/timeline.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fx/effect.h"

// A file an effect could not load, and the reader's reason.
struct BrokenFile {
    std::string path;
    std::string reason;
};

// Where a failed init is told besides the log. Without one the registry
// shows the "FX Suxx" box; a tool that must never stop for a box installs
// its own (the studio's overlay, the terminal).
class FailureReport {
public:
    // After the log has it. file.path is empty when the failure names no
    // file; error is the init's errorText, or null for an effect that goes
    // on without the file (its init succeeded).
    virtual void effectFailed(const char* effectName, const BrokenFile& file, const char* error) = 0;

protected:
    ~FailureReport() = default;
};

class EffectRegistry {
public:
    EffectRegistry() = default;
    EffectRegistry(const EffectRegistry&) = delete;
    EffectRegistry& operator=(const EffectRegistry&) = delete;
    ~EffectRegistry() { clearRegistry(); }

    // Ok: the registry owns the factory from now on. NotEnoughMemory when the
    // array cannot grow and NullPointer for a null factory: the registry is
    // unchanged and the factory stays the caller's.
    ErrorCode registerEffect(EffectFactory* factory);

    // The first factory whose name equals name, ASCII letters compared
    // without regard to case. Null when none matches (or name is null).
    EffectFactory* findFactory(const char* name) const;

    // A new, initialised effect owned by the caller, or null. An unknown
    // name logs "<name> : unknown or unregistered effect!". A failed init
    // logs "<name>>init error : <errorText>" and, when a reader named the
    // file at fault, "<path>: <reason>" on the next line, then tells the
    // report (or shows the "FX Suxx" box) and destroys the effect. An init
    // that succeeds although a reader gave up on a file (the reader logs
    // it) tells the report of the file, and keeps the effect. A file is
    // told once per load, however many effects use it, and not again in
    // later loads while it fails for the same reason. Null parameters read
    // as "". The effect belongs to production (Effect::production) from
    // before init.
    Effect* instantiate(const char* name, const char* parameters, ProductionState* production = nullptr);

    // A new load of the production begins: the files that failed in the
    // last one are not told again while they fail the same way; a file
    // that loads now is forgotten, so a new failure of it is told.
    void beginLoad();
    // The files that failed in this load, in the order they first failed.
    const std::vector<BrokenFile>& brokenFiles() const { return broken_; }
    // Null (the start) shows the box.
    void setFailureReport(FailureReport* report) { report_ = report; }


    // Deletes every factory and releases the slot array.
    void clearRegistry();

    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    EffectFactory* factory(uint32_t index) const { return index < count_ ? items_[index] : nullptr; }

private:
    // Records a failed file; true when it is to be told.
    bool noteBroken(const BrokenFile& file);

    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
    EffectFactory** items_ = nullptr;
    FailureReport* report_ = nullptr;
    std::vector<BrokenFile> broken_;  // this load's
    std::vector<BrokenFile> told_;    // the last load's, told already
};
