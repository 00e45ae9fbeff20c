// The effect registry: the standard table, name lookup, growth, ownership
// and the two failure reports of instantiate.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "demo/standard_effects.h"
#include "fx/registry.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/test_support.h"

namespace {

// The 22 names registerStandardEffects must put in slots 0 to 21, in this order. "Kel_trans" and
// "Kel_champi" keep their capital K, so the lookup test can check that a lowercase request still
// finds them.
const char* const kStandardNames[] = {
    "vorn_mesh",     "vorn_mesh_tour",  "vorn_splines",  "bg_clear",       "bg_zclear",        "bg_texture",
    "set_viewport",  "set_camera",      "draw_rectblend", "fx_clear2tex",  "fx_whiteflash",    "fx_blacksmousse",
    "fx_fadein",     "fx_whitefadein",  "kel_hypercube", "Kel_trans",      "Kel_champi",       "Kel_text",
    "fx_clear2textile", "rect_texture", "fx_cubes",      "fx_lines",
};

// An effect whose init always succeeds and whose other methods do nothing. It is used wherever
// only lookup and instantiation matter.
class QuietEffect : public Effect {
public:
    ErrorCode init(const char*) override { return Ok; }
    void setParam(int32_t, float) override {}
    void render(float) override {}
};

// Fails its init the way a missing file does; its destructor reports how
// much of the log existed when it ran and then disturbs errno.
class FailingEffect : public Effect {
public:
    // Shared by every FailingEffect, so a test sets it before instantiate. Inside runChild the
    // change stays in the child.
    static ErrorCode result;

    ErrorCode init(const char* parameters) override {
        // Opening a path that does not exist leaves errno set to ENOENT. The IoError case expects
        // that text ("No such file or directory") in its log line.
        if (result == IoError) {
            FILE* f = std::fopen("./no/such/picture.jpg", "rb");
            if (f) std::fclose(f);
        }
        // The parameters become the error text. For example, "no picture" turns into the logged "!
        // no picture".
        if (result == CustomError) setErrorText(parameters);
        return result;
    }
    // Printing the log's size lets the test check that the log line was complete before
    // destruction. Setting errno to EINVAL here means the IoError line would carry another reason
    // if the registry read errno only after destroying the effect.
    ~FailingEffect() override {
        std::fprintf(stderr, "destroyed with log of %zu bytes\n", test::readFile("log.txt").size());
        errno = EINVAL;
    }
    void setParam(int32_t, float) override {}
    void render(float) override {}
};
ErrorCode FailingEffect::result = Failed;

// Counts only CRLF pairs, resuming two bytes past each match, so "a\r\nb\r\n" gives 2 and a bare
// LF counts for nothing.
int countLines(const std::string& text) {
    int n = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}

}  // namespace

// Capacity equals count after registering the standard set. factory(22), one past the last slot,
// gives null, and clearRegistry brings count and capacity back to zero.
TEST(EffectRegistry, StandardEffectsInTableOrder) {
    EffectRegistry registry;
    EXPECT_EQ(registerStandardEffects(registry), Ok);
    ASSERT_EQ(registry.count(), 22u);
    EXPECT_EQ(registry.capacity(), 22u);
    for (uint32_t i = 0; i < 22; ++i) EXPECT_STREQ(registry.factory(i)->name, kStandardNames[i]) << "slot " << i;
    EXPECT_EQ(registry.factory(22), nullptr);
    registry.clearRegistry();
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_EQ(registry.capacity(), 0u);
}

// Only ASCII case is ignored; the whole name must match. A prefix ("fx_clear2"), a longer name
// ("fx_clear2texx"), a trailing blank, a hyphen for the underscore, the empty string and null all
// find nothing.
TEST(EffectRegistry, LookupIgnoresAsciiCaseOnly) {
    EffectRegistry registry;
    registerStandardEffects(registry);
    struct Case {
        const char* requested;
        const char* found;  // null: no factory
    } cases[] = {
        {"kel_champi", "Kel_champi"}, {"KEL_CHAMPI", "Kel_champi"}, {"Kel_champi", "Kel_champi"},
        {"kel_trans", "Kel_trans"},   {"FX_WhiteFlash", "fx_whiteflash"}, {"fx_clear2tex", "fx_clear2tex"},
        {"fx_clear2textile", "fx_clear2textile"},
        {"", nullptr},                {"fx_clear2", nullptr},             {"fx_clear2texx", nullptr},
        {"bg_clear ", nullptr},       {"bg-clear", nullptr},              {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EffectFactory* f = registry.findFactory(c.requested);
        if (!c.found) {
            EXPECT_EQ(f, nullptr) << (c.requested ? c.requested : "(null)");
        } else {
            ASSERT_NE(f, nullptr) << c.requested;
            EXPECT_STREQ(f->name, c.found);
        }
    }
}

// Capacity grows from 1 to 2, one slot per registration. "Twin" matches both factories, but the
// one registered first is returned. A null factory is refused with NullPointer and leaves the
// count at 2.
TEST(EffectRegistry, GrowsOneSlotAtATimeAndFirstMatchWins) {
    EffectRegistry registry;
    auto* first = new EffectFactoryOf<QuietEffect>("twin");
    auto* second = new EffectFactoryOf<QuietEffect>("TWIN");
    EXPECT_EQ(registry.registerEffect(first), Ok);
    EXPECT_EQ(registry.capacity(), 1u);
    EXPECT_EQ(registry.registerEffect(second), Ok);
    EXPECT_EQ(registry.count(), 2u);
    EXPECT_EQ(registry.capacity(), 2u);
    EXPECT_EQ(registry.findFactory("Twin"), first);
    EXPECT_EQ(registry.registerEffect(nullptr), NullPointer);
    EXPECT_EQ(registry.count(), 2u);
}

// Each call builds a distinct effect that the caller deletes. A null parameter string is accepted
// here, and successful instantiation writes nothing to the log.
TEST(EffectRegistry, EveryInstantiateMakesANewEffect) {
    test::TempDir dir;
    EffectRegistry registry;
    registry.registerEffect(new EffectFactoryOf<QuietEffect>("quiet"));
    Effect* a = registry.instantiate("quiet", "");
    Effect* b = registry.instantiate("QUIET", nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    delete a;
    delete b;
    EXPECT_EQ(test::readFile("log.txt"), "");
}

// The child's output is captured, so the test can show that an unknown name writes exactly one
// CRLF-ended log line, returns null and prints no "FX Suxx" box.
TEST(EffectRegistry, UnknownNameLogsOneLineAndShowsNoBox) {
    test::TempDir dir;
    test::ChildResult child = test::runChild([] {
        EffectRegistry registry;
        registerStandardEffects(registry);
        if (registry.instantiate("fx_clear2", "x") != nullptr) std::printf("made an effect\n");
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(test::readFile("log.txt"), "fx_clear2 : unknown or unregistered effect!\r\n");
    EXPECT_EQ(child.output.find("FX Suxx"), std::string::npos) << child.output;
    EXPECT_EQ(child.output.find("made an effect"), std::string::npos);
}

// The log says it first, then the box shows (on the terminal here, with
// no display), then the effect goes.
TEST(EffectRegistry, FailedInitLogsThenShowsTheBoxThenDestroys) {
    struct Case {
        ErrorCode code;
        const char* parameters;
        const char* logLine;
    } cases[] = {
        {Failed, "", "Bad_Fx>init error : failed\r\n"},
        {IoError, "", "Bad_Fx>init error : io error : No such file or directory.\r\n"},
        {CustomError, "no picture", "Bad_Fx>init error : ! no picture\r\n"},
    };
    // Each case gets a fresh folder, so log.txt holds only that case's line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        test::TempDir dir;
        test::ChildResult child = test::runChild([&c] {
            // The sink prints a marker when showLog is called, so the marker's place in the output
            // orders the log against the box.
            struct Echo : LogSink {
                void showLog(const char*) override { std::fprintf(stderr, "[logged]\n"); }
            } echo;
            setLogSink(&echo);
            FailingEffect::result = c.code;
            EffectRegistry registry;
            registry.registerEffect(new EffectFactoryOf<FailingEffect>("bad_fx"));
            if (registry.instantiate("Bad_Fx", c.parameters) != nullptr) std::printf("made an effect\n");
            setLogSink(nullptr);
        });
        ASSERT_TRUE(child.exited);
        std::string log = test::readFile("log.txt");
        EXPECT_EQ(log, c.logLine);
        EXPECT_EQ(countLines(log), 1);
        // The order checked is marker, then box, then destructor message. The destructor's byte
        // count must equal the final log size, proving the log was already complete when the
        // effect was destroyed.
        const size_t box = child.output.find("Error: FX Suxx");
        EXPECT_LT(child.output.find("[logged]"), box) << child.output;
        const size_t destroyed = child.output.find("destroyed with log of " + std::to_string(log.size()) + " bytes");
        ASSERT_NE(box, std::string::npos) << child.output;
        ASSERT_NE(destroyed, std::string::npos) << child.output;
        EXPECT_LT(box, destroyed);
        EXPECT_EQ(child.output.find("made an effect"), std::string::npos);
    }
}

namespace {

// Reads "path reason": a reason makes the file broken and the init fail.
class FileEffect : public Effect {
public:
    // Parameters without a space succeed. Otherwise the text is split at the first space into path
    // and reason, the file is noted as broken, and init returns Failed.
    ErrorCode init(const char* parameters) override {
        std::string text = parameters;
        const size_t space = text.find(' ');
        if (space == std::string::npos) return Ok;
        noteFileFailure(text.substr(0, space).c_str(), text.substr(space + 1).c_str());
        return Failed;
    }
    void setParam(int32_t, float) override {}
    void render(float) override {}
};

class Recorder : public FailureReport {
public:
    // Keeps only "path: reason" from each report and ignores the other arguments.
    void effectFailed(const char*, const BrokenFile& file, const char*) override {
        told.push_back(file.path + ": " + file.reason);
    }
    std::vector<std::string> told;
};

// Reduces the broken list to its paths, so loads compare by file name alone.
std::vector<std::string> paths(const std::vector<BrokenFile>& files) {
    std::vector<std::string> out;
    for (const BrokenFile& f : files) out.push_back(f.path);
    return out;
}

}  // namespace

// A broken file is told once however many effects use it, and in later
// loads only when it fails anew: for another reason, or after it loaded.
TEST(EffectRegistry, ABrokenFileIsToldOncePerFailure) {
    test::TempDir dir;
    EffectRegistry registry;
    registry.registerEffect(new EffectFactoryOf<FileEffect>("file_fx"));
    Recorder recorder;
    registry.setFailureReport(&recorder);
    struct Load {
        std::vector<const char*> uses;
        std::vector<std::string> told;
        std::vector<std::string> broken;
    } loads[] = {
        {{"a.jpg cut short", "a.jpg cut short", "b.3ds not a scene"}, {"a.jpg: cut short", "b.3ds: not a scene"},
         {"a.jpg", "b.3ds"}},
        {{"a.jpg cut short", "b.3ds"}, {}, {"a.jpg"}},
        {{"a.jpg garbage", "b.3ds not a scene"}, {"a.jpg: garbage", "b.3ds: not a scene"}, {"a.jpg", "b.3ds"}},
    };
    // First load: a.jpg is used twice but told once. Second load: a.jpg fails again for the same
    // reason, so it is not told, yet it stays broken, while b.3ds loads and leaves the list. Third
    // load: a.jpg has a new reason and b.3ds broke again after loading, so both are told.
    size_t logLines = 0;
    for (const Load& load : loads) {
        SCOPED_TRACE(load.uses.front());
        recorder.told.clear();
        registry.beginLoad();
        for (const char* use : load.uses) delete registry.instantiate("file_fx", use);
        EXPECT_EQ(recorder.told, load.told);
        EXPECT_EQ(paths(registry.brokenFiles()), load.broken);
        // Only told failures add lines: 4 after the first load, still 4 after the second, 8 after
        // the third. The repeated use of a.jpg in the first load adds none.
        logLines += 2 * load.told.size();  // the init error and the file
        EXPECT_EQ(countLines(test::readFile("log.txt")), int(logLines));
    }

    // Without a report: one box for a file used twice.
    test::ChildResult child = test::runChild([] {
        // With no failure report set, failures show a box. The search below steps one byte past
        // each "FX Suxx", so two failed uses of the same file must yield a single box.
        EffectRegistry boxed;
        boxed.registerEffect(new EffectFactoryOf<FileEffect>("file_fx"));
        boxed.instantiate("file_fx", "c.jpg cut short");
        boxed.instantiate("file_fx", "c.jpg cut short");
    });
    ASSERT_TRUE(child.exited);
    size_t boxes = 0;
    for (size_t at = child.output.find("FX Suxx"); at != std::string::npos; at = child.output.find("FX Suxx", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 1u) << child.output;
}

// The report keeps its own line; the next one names the file and the
// reader's reason. A note from an earlier failure is not repeated.
TEST(EffectRegistry, AFailedReaderNamesItsFileOnTheNextLine) {
    test::TempDir dir;
    // Nests chunks down to a vertex list that announces 1000 entries and holds no data. The
    // expected log names this list and its byte offset.
    const std::string mesh = test::chunk(0x4100, test::chunk(0x4110, test::le16(1000)));
    test::writeBytes("broken.3ds",
                     test::chunk(0x4D4D, test::chunk(0x3D3D, test::chunk(0x4000, test::cstr("o") + mesh))));
    test::ChildResult child = test::runChild([] {
        EffectRegistry registry;
        registerStandardEffects(registry);
        registry.instantiate("vorn_mesh", "ffffffff ./broken.3ds");
        // Set only after vorn_mesh has failed, so bad_fx's line shows that the earlier file note
        // is not repeated after a later failure.
        FailingEffect::result = Failed;
        registry.registerEffect(new EffectFactoryOf<FailingEffect>("bad_fx"));
        registry.instantiate("bad_fx", "");
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(test::readFile("log.txt"),
              "vorn_mesh>init error : io error : Input/output error.\r\n"
              "./broken.3ds: the vertex list at byte 32 announces 1000 entries but its chunk holds 0 bytes\r\n"
              "bad_fx>init error : failed\r\n");
}

// Each of these effects must initialise from empty parameters with no GL context and leave the log
// empty.
TEST(EffectRegistry, ScreenEffectsInitialiseWithoutADriver) {
    test::TempDir dir;
    EffectRegistry registry;
    registerStandardEffects(registry);
    for (const char* name : {"bg_clear", "bg_zclear", "set_viewport", "draw_rectblend", "fx_whiteflash",
                             "fx_blacksmousse", "fx_fadein", "fx_whitefadein"}) {
        Effect* e = registry.instantiate(name, "");
        EXPECT_NE(e, nullptr) << name;
        delete e;
    }
    EXPECT_EQ(test::readFile("log.txt"), "");
}

// The names the script calls parameters by come from each type's own
// table, through its factory.
TEST(EffectRegistry, FactoriesNameTheirTypesParameters) {
    EffectRegistry registry;
    registerStandardEffects(registry);
    auto named = [&](const char* type) {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const EffectParameter& p : registry.findFactory(type)->parameters()) out.push_back({p.name, p.id});
        return out;
    };
    using Names = std::vector<std::pair<std::string, int32_t>>;
    // Ids need not be consecutive: kel_hypercube has no id 2.
    EXPECT_EQ(named("kel_hypercube"), (Names{{"turn_colours", 0}, {"next_corner", 1}, {"shrink", 3}, {"fade_inner", 4},
                                             {"fade_outer", 5}, {"fade_lines", 6}}));
    EXPECT_EQ(named("set_camera"), (Names{{"time_offset", 4}, {"zoom", 5}}));
    EXPECT_EQ(named("bg_texture"), (Names{{"fade_out", 51}}));
    EXPECT_TRUE(named("fx_lines").empty());
    // Within a type, every name and every id once.
    for (uint32_t i = 0; i < registry.count(); ++i) {
        std::set<std::string> names;
        std::set<int32_t> ids;
        for (const EffectParameter& p : registry.factory(i)->parameters()) {
            EXPECT_TRUE(names.insert(p.name).second) << registry.factory(i)->name << " " << p.name;
            EXPECT_TRUE(ids.insert(p.id).second) << registry.factory(i)->name << " " << p.id;
        }
    }
}

namespace {

// Notes the production it belongs to when init runs.
class ProductionProbe : public QuietEffect {
public:
    // Records the production member at the moment init runs.
    ErrorCode init(const char*) override {
        seen = production;
        return Ok;
    }
    // Static, so the test can read it after the effect is made.
    static inline ProductionState* seen = nullptr;
};

}  // namespace

// instantiate hands the effect its production before init reads it.
TEST(EffectRegistry, TheEffectBelongsToItsProductionFromInitOn) {
    using Probe = ProductionProbe;
    EffectRegistry registry;
    registry.registerEffect(new EffectFactoryOf<Probe>("probe"));
    ProductionState production;
    // A pointer equal to &production in seen shows that instantiate set the production before
    // calling init; state() must return the same object afterwards.
    Effect* effect = registry.instantiate("probe", "", &production);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(Probe::seen, &production);
    EXPECT_EQ(&effect->state(), &production);
    delete effect;
}
