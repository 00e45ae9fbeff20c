// The run loop, the driver probe and the registries, over recording fakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/os.h"
#include "tests/support/test_support.h"

namespace {

// Every fake appends to this one list, so a single sequence records the order of calls across the
// Os, its apps and its driver.
std::vector<std::string> calls;
std::string quitAt;  // the call that asks the Os to quit (with status 7)

// The quit is asked from inside the recorded call itself, so a case can test how a quit raised
// mid-step cuts the frame short. The FakeDriver's probe, start and stop push to `calls` directly
// and so can never trigger one.
void record(const std::string& call) {
    calls.push_back(call);
    if (call == quitAt) OsBase::instance()->requestQuit(7);
}

struct FakeApp : App {
    explicit FakeApp(std::string n) : name(std::move(n)) {}
    ErrorCode init(Driver* d) override {
        App::init(d);
        record(name + ".init");
        if (failInit) {
            setErrorText("no room");
            return CustomError;
        }
        return Ok;
    }
    void shutdown() override { record(name + ".shutdown"); }
    void update() override { record(name + ".update"); }
    void render() override { record(name + ".render"); }
    // This uses a post-decrement. With `pollsLeft` 0 the first poll returns true and ends the run;
    // with 1000 it returns true only on the 1001st poll.
    bool poll(FrameInput*) override {
        record(name + ".poll");
        return pollsLeft-- == 0;
    }
    std::string name;
    bool failInit = false;
    int pollsLeft = 1000;
};

struct FakeDriver : Driver {
    explicit FakeDriver(std::string n = "driver") : name(std::move(n)) {}
    ErrorCode probe() override {
        calls.push_back(name + ".probe");
        return probeResult;
    }
    ErrorCode start() override {
        calls.push_back(name + ".start");
        return Ok;
    }
    void stop() override { calls.push_back(name + ".stop"); }
    // A begin that returns false never ends the run; only `endFrame` does.
    bool beginFrame() override {
        record(name + ".begin");
        return false;
    }
    // `frames` counts completed frames. With `framesToRun` 1 the first `endFrame` returns true,
    // and with 2 the second one does.
    bool endFrame() override {
        record(name + ".end");
        return ++frames == framesToRun;
    }
    std::string name;
    ErrorCode probeResult = Ok;
    int frames = 0;
    int framesToRun = 1;
};

class Kernel : public ::testing::Test {
protected:
    // `calls` and `quitAt` are globals, so they are reset here. `probePending` is set again
    // because the probe runs only once per process unless it is re-armed; the FailingProbe test
    // relies on exactly that.
    void SetUp() override {
        calls.clear();
        quitAt.clear();
        OsBase::probePending = true;
    }
    test::TempDir dir;
    Os os;
};

// This splits on single spaces, so "a b" gives {"a", "b"} and a trailing space adds no empty
// element. Comparing vectors makes a mismatch print element by element.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

// The expected strings show apps initialised and updated in the order they were added, rendered
// and shut down in reverse, and the driver started before any app and stopped after all of them.
TEST_F(Kernel, RunLoopCallOrder) {
    struct Case {
        const char* what;
        int aPolls;       // polls of A before it ends the run
        bool bFailsInit;
        bool bRenders;
        int frames;
        const char* expected;
        const char* quitAt = "";  // a quit request ends the frame at the next step
    };
    const Case cases[] = {
        {"one frame", 1000, false, true, 1,
         "driver.start A.init B.init A.poll B.poll A.update B.update driver.begin B.render A.render driver.end "
         "B.shutdown A.shutdown driver.stop"},
        {"poll ends the run", 0, false, true, 1, "driver.start A.init B.init A.poll B.shutdown A.shutdown driver.stop"},
        {"init failure unwinds", 1000, true, true, 1, "driver.start A.init B.init A.shutdown driver.stop"},
        {"render disabled", 1000, false, false, 2,
         "driver.start A.init B.init A.poll B.poll A.update B.update driver.begin A.render driver.end "
         "A.poll B.poll A.update B.update driver.begin A.render driver.end B.shutdown A.shutdown driver.stop"},
        {"a quit asked in init", 1000, false, true, 5, "driver.start A.init B.init B.shutdown A.shutdown driver.stop",
         "B.init"},
        {"a quit asked in an update", 1000, false, true, 5,
         "driver.start A.init B.init A.poll B.poll A.update B.update B.shutdown A.shutdown driver.stop", "A.update"},
        {"a quit asked in a render: nothing shown", 1000, false, true, 5,
         "driver.start A.init B.init A.poll B.poll A.update B.update driver.begin B.render A.render "
         "B.shutdown A.shutdown driver.stop",
         "B.render"},
    };
    // Each case gets its own `Os` and fakes, so no frame or quit state carries over from the case
    // before. `quitAt` must be set before `run`.
    for (const Case& c : cases) {
        calls.clear();
        quitAt = c.quitAt;
        FakeApp a("A"), b("B");
        a.pollsLeft = c.aPolls;
        b.failInit = c.bFailsInit;
        b.renderEnabled = c.bRenders;
        FakeDriver d;
        d.framesToRun = c.frames;
        d.enable();
        Os local;
        local.addDriver(&d);
        local.addApp(&a);
        local.addApp(&b);
        ErrorCode r = local.run();
        std::string joined;
        for (const std::string& s : calls) joined += (joined.empty() ? "" : " ") + s;
        EXPECT_EQ(split(joined), split(c.expected)) << c.what;
        // The app's own error text is wrapped as "OS> app init ... : " around the "! no room" that
        // `setErrorText` stored.
        if (c.bFailsInit) {
            ASSERT_EQ(r, CustomError);
            EXPECT_STREQ(errorText(r), "! OS> app init foired : ! no room");
        } else {
            EXPECT_EQ(r, Ok) << c.what;
        }
        // `record` asks for status 7, so any case with a `quitAt` must end with 7, and every other
        // case with 0.
        EXPECT_EQ(local.exitStatus, *c.quitAt ? 7 : 0) << c.what;
        EXPECT_EQ(currentDriver, &d);
    }
}

TEST_F(Kernel, FailingProbeRemovesTheDriverOnceAndTheRunHasNone) {
    FakeDriver d;
    d.probeResult = Failed;
    os.addDriver(&d);
    // The probe result is reported through the log as the error text followed by "removing
    // driver.", each ending in CR LF.
    EXPECT_FALSE(os.OsBase::setup());
    EXPECT_EQ(os.drivers.count(), 0u);
    EXPECT_EQ(calls, std::vector<std::string>{"driver.probe"});
    EXPECT_EQ(test::readFile("log.txt"), "failed\r\nremoving driver.\r\n");

    ErrorCode r = os.run();
    EXPECT_EQ(r, CustomError);
    EXPECT_STREQ(errorText(r), "! OS> no driver selected.");

    // The first `setup` cleared `probePending`, so this second `setup` does not probe again and
    // `calls` still holds only "driver.probe".
    os.addDriver(&d);  // the probe never runs again in this process
    os.OsBase::setup();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Kernel, ProbeKeepsOrderAndEnablesTheFirstSurvivor) {
    FakeDriver bad("bad"), good1("good1"), good2("good2");
    bad.probeResult = NotEnoughMemory;
    os.addDriver(&bad);
    os.addDriver(&good1);
    os.addDriver(&good2);
    os.OsBase::setup();
    ASSERT_EQ(os.drivers.count(), 2u);
    EXPECT_EQ(os.drivers[0], &good1);
    EXPECT_EQ(os.drivers[1], &good2);
    EXPECT_TRUE(good1.enabled);
    EXPECT_FALSE(good2.enabled);
    good2.enable();
    // Here two drivers are enabled, and the selection takes the earliest one in list order.
    os.selectDriver();
    EXPECT_EQ(os.current, &good1);  // the first enabled one
}

// `capacity` equals `count` after every add, which shows the list grows by exactly one slot each
// time. `remove` drops only the first match, and removing `nullptr` leaves the three entries as
// they are.
TEST_F(Kernel, ListsGrowOneSlotAtATimeAndKeepOrder) {
    FakeApp a("A"), b("B"), c("C");
    PtrList<App> list;
    for (App* app : {&a, &b, &a, &c}) {
        ASSERT_EQ(list.add(app), Ok);
        EXPECT_EQ(list.capacity(), list.count());
    }
    list.remove(&a);  // the first of the two
    list.remove(nullptr);
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &a);
    EXPECT_EQ(list[2], &c);
}

// `addApp` keeps duplicates, so one app object gets `init` called once per time it was added.
TEST_F(Kernel, AnAppAddedTwiceIsInitialisedTwice) {
    FakeApp a("A");
    FakeDriver d;
    d.enable();
    os.addDriver(&d);
    os.addApp(&a);
    os.addApp(&a);
    os.run();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.init"), 2);
}
