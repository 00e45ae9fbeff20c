// bench/seek: going straight to a time. From the loaded production at
// 800x600 (offscreen), Timeline::seek to T (the parts up to T fire in
// order, the new parts' drawing runs unseen for the state it leaves), then
// the frame at T (both passes, rasterized), for times early and late in
// the production: a seek steps through the schedule's moments, not through
// frames, so it should cost the same at 10 s as at 800 s.
//
//   seek [--runs N]
//
// A seek goes forward only, so each figure is one fresh child process
// (load, seek, one frame); the best of N (3) is shown.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/production_run.h"
#include "platform/opengl.h"

namespace {

constexpr const char kChild[] = "--seek-child";
constexpr int kWidth = 800, kHeight = 600;

class SeekDemo final : public Demo {
public:
    explicit SeekDemo(float at) : at_(at) {}

    ErrorCode init(Driver* d) override {
        ErrorCode r = Demo::init(d);
        glFinish();
        const double begin = bench::now();
        seek(at_);
        glFinish();
        seekSeconds = bench::now() - begin;
        frameStart = bench::now();
        return r;
    }

    double seekSeconds = 0, frameStart = 0;

protected:
    float clockSeconds() override { return at_; }

private:
    float at_;
};

class OneFrame final : public bench::Observer {
public:
    SeekDemo* demo = nullptr;
    bool frameDone(int64_t, float) override {
        std::printf("%.6f %.6f\n", demo->seekSeconds, bench::now() - demo->frameStart);
        std::fflush(stdout);
        return true;
    }
    void finished(int64_t, float, int) override {}
};

int child(float at) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Os os;
    OneFrame observer;
    bench::BenchDriver driver(kWidth, kHeight, observer);
    SeekDemo demo(at);
    observer.demo = &demo;
    // The frame's observer ends the run.
    return os.runWith(demo, driver) == Ok ? os.exitStatus : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChild) == 0) return child(float(std::atof(argv[2])));
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: seek [--runs N]\n");
            return 2;
        }
    }
    if (runs < 1) runs = 1;
    if (!bench::haveData("seek")) return 1;

    std::printf("== seek: Timeline::seek from the start to T, then the frame at T (%dx%d, offscreen), best of %d ==\n",
                kWidth, kHeight, runs);
    std::printf("%8s %10s %10s %10s\n", "T (s)", "seek (ms)", "frame (ms)", "sum (ms)");
    for (float at : {10.0f, 45.0f, 66.0f, 400.0f, 800.0f}) {
        double bestSeek = -1, bestFrame = -1;
        for (int run = 0; run < runs; ++run) {
            int status = 0;
            std::string out = bench::runChild({kChild, std::to_string(at)}, &status);
            double seek = 0, frame = 0;
            if (std::sscanf(out.c_str(), "%lf %lf", &seek, &frame) != 2) {
                std::printf("%8.1f  the child printed nothing (status %d)\n", double(at), status);
                break;
            }
            if (bestSeek < 0 || seek < bestSeek) bestSeek = seek;
            if (bestFrame < 0 || frame < bestFrame) bestFrame = frame;
        }
        if (bestSeek < 0) continue;
        std::printf("%8.1f %10.2f %10.2f %10.2f\n", double(at), bestSeek * 1000.0, bestFrame * 1000.0,
                    (bestSeek + bestFrame) * 1000.0);
        std::fflush(stdout);
    }
    std::printf("target: a seek under 50 ms, the same at 10 s as at 800 s\n");
    return 0;
}
