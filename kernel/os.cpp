// The registries, the driver probe and selection, and the run loop.
#include "kernel/os.h"

#include "platform/quit_signals.h"
#include "platform/window.h"

// Set by selectDriver to the same pointer as the Os's current, so it stays null until a selection
// and becomes null again when a selection finds no enabled driver.
Driver* currentDriver = nullptr;
// Static rather than per object, so only the first setup of the process probes; a later Os in the
// same process finds it already false.
bool OsBase::probePending = true;

namespace {
// Cleared by the destructor only while it still names the object being destroyed, so destroying an
// older Os never unsets a newer one.
OsBase* kernelInstance = nullptr;

// The display's server ended under the run: the process ends at once, and
// the log says why first.
void logDisplayLost(const char* display) {
    logPrintf("the connection to the display %s was lost: the run ends\r\n", display);
}
}  // namespace

// The log shows itself through the Os while it exists.
OsBase::OsBase() {
    kernelInstance = this;
    setLogSink(this);
    platform::setDisplayLostHandler(logDisplayLost);
}

// Each global is reset only when it still points at this object: an Os that another has already
// replaced leaves the newer one installed.
OsBase::~OsBase() {
    if (kernelInstance == this) kernelInstance = nullptr;
    if (logSink() == this) setLogSink(nullptr);
}

OsBase* OsBase::instance() { return kernelInstance; }

bool OsBase::setup() {
    if (probePending) {
        // The index advances only past a driver that probed Ok. A failed one is logged and
        // removed, and the next driver then sits at the same index. With A, B, C where B fails,
        // the list becomes A, C.
        for (uint32_t i = 0; i < drivers.count();) {
            Driver* d = drivers[i];
            ErrorCode r = d->probe();
            if (r == Ok) {
                ++i;
                continue;
            }
            logPrintf("%s\r\nremoving driver.\r\n", errorText(r));
            drivers.remove(d);  // the next driver moves into index i
        }
        // Only the first surviving driver is enabled here; the others keep whatever enabled state
        // they already had.
        if (drivers.count() > 0) drivers[0]->enable();
        probePending = false;
    }
    // The base has no dialog, so it reports nothing to start even after probing; Os::setup
    // overrides it.
    return false;
}

void OsBase::selectDriver() {
    current = nullptr;
    // The first enabled driver in list order wins; with none enabled both current and
    // currentDriver become null, which startRun reports as an error.
    for (uint32_t i = 0; i < drivers.count(); ++i) {
        if (drivers[i]->enabled) {
            current = drivers[i];
            break;
        }
    }
    currentDriver = current;
}

void OsBase::disableAllDrivers() {
    for (uint32_t i = 0; i < drivers.count(); ++i) drivers[i]->disable();
}

// Built by startRun after the driver's start, so the copied size is the one the started driver
// reports.
FrameInput::FrameInput(const Driver& driver) : screenWidth(driver.width), screenHeight(driver.height) {}

ErrorCode FrameInput::init(int32_t, int32_t) {
    platform::hideCursor();
    return Ok;
}

void OsBase::requestQuit(int status) {
    // A second request returns here, so the status of the first request stands.
    if (quitRequested) return;
    quitRequested = true;
    exitStatus = status;
}

Os::Os() = default;

// Returns Ok however the frame loop ended (poll, driver or quit); only a failed startRun comes
// back as an error, and then stopRun is not needed.
ErrorCode Os::run() {
    ErrorCode r = startRun();
    if (r != Ok) return r;
    while (runFrame()) {
    }
    stopRun();
    return Ok;
}

ErrorCode Os::runWith(App& app, Driver& driver) {
    addApp(&app);
    addDriver(&driver);
    // Enabled before run so that selectDriver can choose it; app and driver are removed again
    // whatever run returns.
    driver.enable();
    const ErrorCode r = run();
    removeApp(&app);
    removeDriver(&driver);
    return r;
}

ErrorCode Os::startRun() {
    selectDriver();
    if (!current) {
        setErrorText("OS> no driver selected.");
        return CustomError;
    }
    Driver* driver = current;

    ErrorCode r = driver->start();
    if (r != Ok) {
        setErrorTextf("OS> driver start foired : %s", errorText(r));
        return CustomError;
    }

    // On every failure below, the driver is stopped and the record deleted before returning, so
    // input_ stays null and stopRun has nothing to undo.
    auto* input = new FrameInput(*driver);
    r = input->init(driver->width, driver->height);
    if (r != Ok) {
        driver->stop();
        delete input;
        setErrorTextf("OS> driver start foired : %s", errorText(r));
        return CustomError;
    }

    for (uint32_t i = 0; i < apps.count(); ++i) {
        r = apps[i]->init(driver);
        if (r == Ok) continue;
        // Only the applications initialised before the failing one (indices below i) are shut
        // down, last first; the failing one gets no shutdown.
        for (uint32_t j = i; j-- > 0;) apps[j]->shutdown();
        driver->stop();
        delete input;
        setErrorTextf("OS> app init foired : %s", errorText(r));
        return CustomError;
    }
    // Stored only on full success; runFrame and stopRun both test input_, so after a failed start
    // neither does anything.
    input_ = input;
    return Ok;
}

// A quit request ends the frame at the next step: whatever was asked in a
// pass, nothing after it is drawn or shown.
bool Os::runFrame() {
    Driver* driver = current;
    // A pending signal becomes a request that passes on the stored exitStatus, and a request
    // already made keeps its own status. The check runs before each phase.
    auto quitting = [this] {
        if (platform::quitSignalled()) requestQuit(exitStatus);
        return quitRequested;
    };
    if (!driver || !input_ || quitting()) return false;
    input_->poll();
    for (uint32_t i = 0; i < apps.count(); ++i)
        if (apps[i]->pollEnabled && apps[i]->poll(input_)) return false;
    if (quitting()) return false;
    for (uint32_t i = 0; i < apps.count(); ++i)
        if (apps[i]->updateEnabled) apps[i]->update();
    if (quitting() || driver->beginFrame()) return false;
    // Render walks the applications from last to first, the reverse of poll and update.
    for (uint32_t i = apps.count(); i-- > 0;)
        if (apps[i]->renderEnabled) apps[i]->render();
    // The second check catches a request or signal that arrived while endFrame showed the frame.
    if (quitting() || driver->endFrame() || quitting()) return false;
    return true;
}

void Os::stopRun() {
    // Without input_ no run is under way, so nothing is shut down twice. Otherwise the teardown
    // mirrors startRun: shutdowns last to first, then the driver's stop.
    if (!input_) return;
    for (uint32_t i = apps.count(); i-- > 0;) apps[i]->shutdown();
    if (current) current->stop();
    delete input_;
    input_ = nullptr;
}
