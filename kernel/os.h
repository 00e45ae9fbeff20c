// The host kernel: the Os with its registries of setup pages, output drivers
// and applications, the driver probe, the run and its frame loop, and the
// interfaces those registries hold (App, Driver, SetupPage).
//
// One Os exists per process (OsBase::instance()); the entry point owns it.
// A run starts the selected driver, initialises every application and loops:
// poll, update, the driver's beginFrame, render in reverse order, the
// driver's endFrame, until one of poll, beginFrame or endFrame says stop or
// a quit is requested; then its teardown runs: every application's
// shutdown, the driver's stop. Nothing ends the process from inside a run:
// whatever must end it (Escape, a quit signal, the production's last part,
// a fatal failure) requests a quit with the status the entry point then
// returns. Everything runs on the main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/error.h"
#include "kernel/ptrlist.h"
#include "platform/process.h"
#include "platform/settings_store.h"

namespace platform {
struct Window;
struct Dialog;
struct Message;
using WindowProcedure = bool (*)(Window* window, const Message& message);
}  // namespace platform

class App;
class Driver;
class SetupPage;
class FrameInput;

// The driver of the current run (null until selectDriver); effects read its
// width and height, the demo's loading screen calls its endFrame.
extern Driver* currentDriver;

// A driver that also offers pictures derives from PictureService
// (modules/picture_service.h) beside this.
class Driver {
public:
    bool enabled = false;  // "use this driver"
    int32_t width = 0;     // output size in pixels
    int32_t height = 0;

    virtual ~Driver() = default;
    virtual void enable() { enabled = true; }
    virtual void disable() { enabled = false; }
    virtual ErrorCode probe() { return Ok; }
    virtual ErrorCode start() { return Ok; }
    virtual void stop() {}
    virtual bool endFrame() { return false; }    // true ends the run
    virtual bool beginFrame() { return false; }  // true ends the run
};

class App {
public:
    Driver* driver = nullptr;
    bool updateEnabled = true;
    bool renderEnabled = true;
    bool pollEnabled = true;

    virtual ~App() = default;
    virtual ErrorCode init(Driver* d) {
        driver = d;
        return Ok;
    }
    virtual void shutdown() = 0;
    virtual void update() = 0;
    virtual void render() = 0;
    virtual bool poll(FrameInput* input) = 0;  // true ends the run
};

// What SetupPage::control is asked to do.
enum PageOperation : int { kHidePage = 0, kShowPage = 1, kOfferMessage = 2 };

// One tab of the setup dialog.
class SetupPage {
public:
    virtual ~SetupPage() = default;
    virtual const char* name() { return "Default Setup"; }
    virtual ErrorCode create() { return Ok; }
    virtual void destroy() {}
    // operation: a PageOperation (the message goes with kOfferMessage).
    virtual bool control(int operation, const platform::Message* message) {
        (void)operation;
        (void)message;
        return false;
    }
    virtual void command(const char* line) { (void)line; }
};

// The per-run input record handed to every poll. Nothing in this system
// reads it; its fields keep the values they start with.
class FrameInput {
public:
    explicit FrameInput(const Driver& driver);
    ~FrameInput() = default;

    ErrorCode init(int32_t width, int32_t height);  // hides the mouse pointer
    void poll() {}

    void* devices[3] = {nullptr, nullptr, nullptr};
    uint32_t words[2] = {0, 0};
    uint8_t keys[256] = {};
    uint8_t reserved0[20];
    double scale = 1.0;
    int32_t rates[2] = {100, 100};
    uint8_t reserved1[16];
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    uint8_t reserved2[8];
};

using ThreadProcedure = platform::ThreadProcedure;
using ThreadHandle = platform::Thread*;

// The Os is the log's sink while it exists (it installs itself).
class OsBase : public LogSink {
public:
    OsBase();
    virtual ~OsBase();

    static OsBase* instance();

    virtual bool setup();  // probes the drivers once; false
    virtual void selectDriver();
    virtual ErrorCode addPage(SetupPage* page) { return pages.add(page); }
    virtual void removePage(SetupPage* page) { pages.remove(page); }
    virtual ErrorCode addDriver(Driver* driver) { return drivers.add(driver); }
    virtual void removeDriver(Driver* driver) { drivers.remove(driver); }
    virtual ErrorCode addApp(App* app) { return apps.add(app); }
    virtual void removeApp(App* app) { apps.remove(app); }
    virtual void disableAllDrivers();
    virtual ThreadHandle startThread(ThreadProcedure procedure, void* parameter, int priority) = 0;
    virtual void killThread(ThreadHandle thread) = 0;
    void showLog(const char* text) override = 0;
    virtual void openUrl(const char* url) = 0;
    virtual void playVideo(const char* ignored) = 0;

    // Asks the program to end: a run ends after the step under way, and the
    // entry point returns status. The first request's status stands. (The
    // setup dialog's "Quit" sets quitRequested itself: status 0.)
    void requestQuit(int status);

    PtrList<SetupPage> pages;
    PtrList<Driver> drivers;
    PtrList<App> apps;
    Driver* current = nullptr;

    bool quitRequested = false;
    int exitStatus = 0;  // for the entry point to return, once a quit is requested

    // The probe runs at the first setup of the process only.
    static bool probePending;
};

using SettingsRoot = platform::SettingsRoot;

class Os : public OsBase {
public:
    Os();
    ~Os() override;  // stores the settings still held

    // The setup dialog (setup/setup.cpp, with showLog): false when
    // nothing is to start.
    bool setup() override;
    ThreadHandle startThread(ThreadProcedure procedure, void* parameter, int priority) override;
    void killThread(ThreadHandle thread) override;
    void showLog(const char* text) override;
    void openUrl(const char* url) override;
    void playVideo(const char* ignored) override;

    // The run: startRun, then runFrame until it says stop, then stopRun.
    // A host that owns its loop takes the three steps itself. startRun
    // starts the driver and initialises every application (a failure is
    // undone and reported); runFrame is one frame, false once the run is to
    // end (an application's poll, the driver, a quit request or a quit
    // signal); stopRun is the teardown.
    ErrorCode run();
    // A tool's run, with no setup dialog: registers app and driver (the
    // driver enabled), runs, and takes both away again.
    ErrorCode runWith(App& app, Driver& driver);
    ErrorCode startRun();
    bool runFrame();
    void stopRun();

    // Settings kept between starts of the program (named 32-bit values),
    // in the settings store (platform/settings_store.h).
    int32_t readSetting(const char* name, int32_t defaultValue);
    void writeSetting(const char* name, int32_t value);
    char* readRegistryString(SettingsRoot root, const char* path, const char* valueName, char* buffer,
                             uint32_t size);
    // Writes between these two are held and stored together, in one write
    // (the setup dialog's choices as it closes): a program writing at the
    // same time ends with all of one program's choices or all of the
    // other's, never a mix. Reads see the held values.
    void holdSettingWrites();
    void storeHeldSettings();

    // Windows and message pumps.
    platform::Window* createWindow(const char* className, const char* title, int width, int height,
                                   platform::WindowProcedure procedure);
    platform::Window* createPopupWindow(const char* className, const char* title, int width, int height,
                                        platform::WindowProcedure procedure);
    bool pumpWindowMessages(platform::Window* window);
    bool pumpDialogMessages(platform::Dialog* dialog);

    bool logShown = false;
    int32_t selectedTab = 0;
    platform::Dialog* dialog = nullptr;  // the setup dialog while it is open

private:
    bool storeSettings(const std::vector<platform::NamedNumber>& values);
    void sayAboutSettings(const std::string& text);
    void noteSettingsRead(platform::SettingsRead result, const std::string& why);

    FrameInput* input_ = nullptr;  // the run's, from startRun to stopRun
    bool holdingSettings_ = false;
    std::vector<platform::NamedNumber> heldSettings_;
    std::string lastReadFailure_;  // said once, not at every read
};
