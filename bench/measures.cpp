// The timed and probed runs, their child sides and the frame table file.
#include "bench/measures.h"

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "demo/script.h"
#include "platform/opengl.h"

namespace bench {

namespace {

// The flags childMain looks for in argv[1]. runTimed and runProbed pass one of them first, then
// width, height, step and calm frame count, so argv[2] to argv[5] hold those values in that order.
constexpr const char kTimedChild[] = "--timed-child";
constexpr const char kProbedChild[] = "--probed-child";

// Parses the step and calm frame count that the parent sent as text. A step of zero, a negative
// step or an unparsable one falls back to 1/60 s: atof gives 0, and NaN fails the > test. A calm
// count below one becomes one, so sampleTimes always gets a positive spacing and at least one calm
// frame.
Sampling samplingFrom(const char* step, const char* calm) {
    Sampling s;
    s.step = std::atof(step);
    s.calmFrames = std::atoi(calm);
    if (!(s.step > 0)) s.step = 1.0 / 60.0;
    if (s.calmFrames < 1) s.calmFrames = 1;
    return s;
}

// "%.9g" keeps nine significant digits, so the step survives the trip through argv with little
// loss. For example, 1/60 goes as 0.0166666667.
std::string text(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// Child: one line per frame, "F index part t ms".
class TimedObserver final : public Observer {
public:
    // The first frame's interval starts at the end of init, so frame 0's figure covers the time
    // from init's end to its own rasterization.
    void initDone(double, double end, double, double) override { last_ = end; }
    bool frameDone(int64_t index, float) override {
        // The clock is read before printing. The figure is the gap since last_: with last_ at
        // 10.000 s and t at 10.020 s, the line carries 20.00000 ms.
        double t = now();
        float at = demoTime(index);
        std::printf("F %lld %d %.6f %.5f\n", static_cast<long long>(index), partAt(at), double(at),
                    (t - last_) * 1000.0);
        last_ = now();  // the printing is not the frame's
        return false;
    }
    // The closing frame gets the same F line as the others, followed by an E line whose status
    // runTimed needs to be 0 before the run counts as ok.
    void finished(int64_t index, float t, int status) override {
        std::printf("F %lld %d %.6f %.5f\n", static_cast<long long>(index), partAt(t), double(t),
                    (now() - last_) * 1000.0);
        std::printf("E %d\n", status);
    }
    std::vector<float> times;

private:
    // Maps a frame index to its sampled time. An index past the table gets the last time, and an
    // empty table gives 0.
    float demoTime(int64_t index) const {
        if (times.empty()) return 0.0f;
        return size_t(index) < times.size() ? times[size_t(index)] : times.back();
    }
    double last_ = 0;
};

// Brackets an effect's drawing with an occlusion query.
class QueryCounter {
public:
    // Query objects are reused from frame to frame. used_ counts the ones taken this frame, and a
    // new one is generated only when every existing one is taken, so once the busiest frame has
    // been seen, no more are generated.
    void begin(FillKind kind) {
        if (open_) return;  // never nested: the effects draw one after another
        if (used_ == queries_.size()) {
            GLuint q = 0;
            glGenQueries(1, &q);
            queries_.push_back(q);
            // kinds_ grows in step with queries_, so both are indexed by used_. The value pushed
            // here is overwritten on the next line anyway.
            kinds_.push_back(kind);
        }
        kinds_[used_] = kind;
        glBeginQuery(GL_SAMPLES_PASSED, queries_[used_]);
        open_ = true;
    }
    void end() {
        // An end with no open query is ignored, so used_ counts only queries that were both begun
        // and ended.
        if (!open_) return;
        glEndQuery(GL_SAMPLES_PASSED);
        open_ = false;
        ++used_;
    }
    // The frame's counts by kind; the queries are free again.
    void collect(double out[kFillKinds]) {
        // Every slot is zeroed first, so a kind that drew nothing this frame reports 0.
        // GL_QUERY_RESULT waits until each count is available, and resetting used_ lets the next
        // frame start again from the first query object.
        for (int k = 0; k < kFillKinds; ++k) out[k] = 0;
        for (size_t i = 0; i < used_; ++i) {
            GLuint samples = 0;
            glGetQueryObjectuiv(queries_[i], GL_QUERY_RESULT, &samples);
            out[int(kinds_[i])] += double(samples);
        }
        used_ = 0;
    }

private:
    std::vector<GLuint> queries_;
    std::vector<FillKind> kinds_;
    size_t used_ = 0;
    bool open_ = false;
};

// Forwards every call to the wrapped effect and deletes it when destroyed. Only render is
// bracketed by the counter, so the samples counted are those of visible drawing, tagged with this
// effect's fill kind.
class ProbedEffect final : public Effect {
public:
    ProbedEffect(Effect* inner, FillKind kind, QueryCounter& counter) : inner_(inner), kind_(kind), counter_(counter) {}
    ~ProbedEffect() override { delete inner_; }
    ErrorCode init(const char* parameters) override { return inner_->init(parameters); }
    void setParam(int32_t id, float value) override { inner_->setParam(id, value); }
    // The demo skips the update pass's pixels by what the effects claim, and
    // the effects' look follows the time they were shown: both as unwrapped.
    void elapse(double seconds) override { inner_->elapse(seconds); }
    Footprint footprint() const override { return inner_->footprint(); }
    // The warm-up before the music and the unseen drawing draw no pixel:
    // nothing to count.
    void rehearse(float t) override { inner_->rehearse(t); }
    void renderUnseen(float t) override { inner_->renderUnseen(t); }
    void render(float t) override {
        counter_.begin(kind_);
        inner_->render(t);
        counter_.end();
    }

private:
    Effect* inner_;
    FillKind kind_;
    QueryCounter& counter_;
};

// Given to the run as its wrapper. Each effect is classified once, at creation, by the type name
// the factory passes in.
class ProbeWrapper final : public EffectWrapper {
public:
    explicit ProbeWrapper(QueryCounter& counter) : counter_(counter) {}
    Effect* wrap(const char* typeName, Effect* effect) override {
        return new ProbedEffect(effect, fillKindOf(typeName), counter_);
    }

private:
    QueryCounter& counter_;
};

// Child: one line per frame, "P part textured texturedBlended flat".
class ProbedObserver final : public Observer {
public:
    explicit ProbedObserver(QueryCounter& counter) : counter_(counter) {}
    // Each frame reports the samples collected since the previous report, under the part showing
    // at that frame's sampled time.
    bool frameDone(int64_t index, float) override {
        report(index < int64_t(times.size()) ? times[size_t(index)] : times.back());
        return false;
    }
    // The closing frame's drawing is reported too, at the time finished receives.
    void finished(int64_t, float t, int) override { report(t); }
    std::vector<float> times;

private:
    void report(float t) {
        double counts[kFillKinds];
        counter_.collect(counts);
        // Counts are printed without decimals, in slot order 0, 1, 2. runProbed reads them back in
        // that order.
        std::printf("P %d %.0f %.0f %.0f\n", partAt(t), counts[0], counts[1], counts[2]);
    }
    QueryCounter& counter_;
};

// One row per script part, in script order, with only the part number and start time filled in.
// runTimed adds frames into these rows, and F lines for parts without a row are dropped.
std::vector<PartTimes> emptyTable() {
    std::vector<PartTimes> parts;
    for (const ScriptPart& entry : productionScript().parts) {
        PartTimes p;
        p.part = entry.part;
        p.start = entry.time;
        parts.push_back(p);
    }
    return parts;
}

// Linear search by part number: the first match wins, and null means the part has no row.
PartTimes* findPart(std::vector<PartTimes>& parts, int32_t part) {
    for (PartTimes& p : parts)
        if (p.part == part) return &p;
    return nullptr;
}

}  // namespace

// Returns without doing anything unless argv[1] is a child flag and at least four arguments follow
// it. Otherwise it never returns: the process exits with the run's status.
void childMain(int argc, char** argv) {
    if (argc < 2) return;
    if (std::strcmp(argv[1], kTimedChild) == 0 && argc >= 6) {
        Sampling sampling = samplingFrom(argv[4], argv[5]);
        // Static, because std::exit does not unwind the stack: a local would never be destroyed,
        // while a static is destroyed during exit.
        static TimedObserver observer;
        observer.times = sampleTimes(sampling);
        std::exit(runProduction(std::atoi(argv[2]), std::atoi(argv[3]), sampling, observer));
    }
    if (std::strcmp(argv[1], kProbedChild) == 0 && argc >= 6) {
        Sampling sampling = samplingFrom(argv[4], argv[5]);
        // The counter is constructed before the wrapper and observer that hold references to it,
        // so it is destroyed after them.
        static QueryCounter counter;
        static ProbeWrapper wrapper(counter);
        static ProbedObserver observer(counter);
        observer.times = sampleTimes(sampling);
        std::exit(runProduction(std::atoi(argv[2]), std::atoi(argv[3]), sampling, observer, &wrapper));
    }
}

TimedRun runTimed(int width, int height, const Sampling& sampling) {
    TimedRun run;
    run.width = width;
    run.height = height;
    run.parts = emptyTable();
    int status = -1;
    // The wall clock whatever clock the frames are timed with: the parent
    // only waits, so its CPU time would read nothing.
    const auto begin = std::chrono::steady_clock::now();
    std::string out = runChild({kTimedChild, std::to_string(width), std::to_string(height), text(sampling.step),
                                std::to_string(sampling.calmFrames)},
                               &status, &run.maxRssKb);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::istringstream lines(out);
    std::string line;
    bool ended = false;
    while (std::getline(lines, line)) {
        long long index = 0;
        int part = 0;
        double t = 0, ms = 0;
        int endStatus = 0;
        if (std::sscanf(line.c_str(), "F %lld %d %lf %lf", &index, &part, &t, &ms) == 4) {
            PartTimes* p = findPart(run.parts, part);
            if (!p) continue;
            ++p->frames;
            p->sumMs += ms;
            if (ms > p->worstMs) {
                p->worstMs = ms;
                p->worstAt = float(t);
            }
        } else if (std::sscanf(line.c_str(), "E %d", &endStatus) == 1) {
            // Only the last E line in the output decides.
            ended = endStatus == 0;
        }
    }
    // Both the status the child printed and its process exit status must be 0. A child that dies
    // before its E line leaves ended false.
    run.ok = ended && status == 0;
    return run;
}

const char* fillKindName(FillKind kind) {
    switch (kind) {
        case FillKind::Textured: return "textured";
        case FillKind::TexturedBlended: return "textured blended";
        case FillKind::Flat: return "flat";
    }
    return "?";
}

// Compares case-insensitively against two fixed lists of type names. Any name in neither list,
// unknown ones included, counts as Flat.
FillKind fillKindOf(const char* typeName) {
    static const char* const opaque[] = {"bg_texture", "fx_clear2tex", "fx_clear2textile"};
    static const char* const blended[] = {"Kel_text", "Kel_champi", "rect_texture"};
    for (const char* name : opaque)
        if (strcasecmp(name, typeName) == 0) return FillKind::Textured;
    for (const char* name : blended)
        if (strcasecmp(name, typeName) == 0) return FillKind::TexturedBlended;
    return FillKind::Flat;
}

std::vector<PartPixels> runProbed(int width, int height, const Sampling& sampling) {
    int status = -1;
    std::string out = runChild({kProbedChild, std::to_string(width), std::to_string(height), text(sampling.step),
                                std::to_string(sampling.calmFrames)},
                               &status);
    std::vector<PartPixels> parts;
    // A failed child gives an empty vector rather than a table of zeros.
    if (status != 0) return parts;
    for (const ScriptPart& entry : productionScript().parts) {
        PartPixels p;
        p.part = entry.part;
        parts.push_back(p);
    }
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int part = 0;
        double a = 0, b = 0, c = 0;
        if (std::sscanf(line.c_str(), "P %d %lf %lf %lf", &part, &a, &b, &c) != 4) continue;
        // Every row with this part number gets the line's counts, so a part listed twice in the
        // script is counted in each of its rows.
        for (PartPixels& p : parts) {
            if (p.part != part) continue;
            ++p.frames;
            p.samples[0] += a;
            p.samples[1] += b;
            p.samples[2] += c;
        }
    }
    return parts;
}

// Reads what writeFrameTable writes. The '#' header fails the six-field scan and is skipped, as is
// any other malformed line, and a file that cannot be opened gives an empty table.
std::vector<PartTimes> readFrameTable(const std::string& path) {
    std::vector<PartTimes> parts;
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return parts;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        PartTimes p;
        // The frame count is read as long long, to match the %lld that writeFrameTable prints.
        long long frames = 0;
        if (std::sscanf(line, "%d %f %lld %lf %lf %f", &p.part, &p.start, &frames, &p.sumMs, &p.worstMs,
                        &p.worstAt) == 6) {
            p.frames = frames;
            parts.push_back(p);
        }
    }
    std::fclose(file);
    return parts;
}

// The result comes from fclose, which flushes buffered output, so a failed final write still shows
// as false. The header also records the resolution.
bool writeFrameTable(const std::string& path, const TimedRun& run) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "# part start frames sum_ms worst_ms worst_at (%dx%d)\n", run.width, run.height);
    for (const PartTimes& p : run.parts)
        std::fprintf(file, "%d %.3f %lld %.5f %.5f %.4f\n", p.part, double(p.start), static_cast<long long>(p.frames),
                     p.sumMs, p.worstMs, double(p.worstAt));
    return std::fclose(file) == 0;
}

}  // namespace bench
