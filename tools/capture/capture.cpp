// The capture's frame clock, its sink, the progress line and the ending.
#include "tools/capture/capture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "kernel/error.h"
#include "platform/files.h"

// Checked after every frame. A nonzero value ends the capture, and finish then returns 128 plus
// that value.
volatile std::sig_atomic_t Capture::stopRequested = 0;

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string clockText(double seconds) {
    // A negative or NaN time shows as 0. Times round to the nearest second: 3725.4 gives "1:02:05"
    // and 65 gives "1:05".
    if (!(seconds >= 0)) seconds = 0;
    long s = long(seconds + 0.5);
    char text[32];
    if (s >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

// limit_ is the frame count to capture: the tile count for a sheet, 1 for a single frame, or the
// frames before `to`. If none of these apply it keeps its initial value, and a negative limit
// means no bound.
Capture::Capture(const CaptureOptions& options, CaptureSoundOutput& sound, const Script& script)
    : options_(options), sound_(sound) {
    if (options_.sheet) {
        tiles_ = sheetTiles(script.parts, options_.every, options_.from, options_.to);
        limit_ = int64_t(tiles_.size());
    } else if (options_.single) limit_ = 1;
    else if (options_.to >= 0) limit_ = framesBefore(options_.to);
    expected_ = limit_;
    // The progress line is shown only when not quiet and stderr is a terminal.
    terminal_ = !options_.quiet && platform::isTerminal(stderr);
}

// For a sheet this is the tile's time, with the index clamped into the tiles. Otherwise it is from
// + i / fps: with from 2, fps 25 and i 50, it gives 4.0.
double Capture::timeOf(int64_t i) const {
    if (options_.sheet)
        return tiles_.empty() ? options_.from : tiles_[size_t(std::clamp<int64_t>(i, 0, int64_t(tiles_.size()) - 1))].time;
    return options_.from + double(i) / options_.fps;
}

// Counts the frames whose time lies before `to`. The ceil estimate is corrected both ways for
// rounding. With from 0, fps 25 and to 1.0, the estimate is 25; timeOf(24) is 0.96 and timeOf(25)
// is 1.0, so the result is 25.
int64_t Capture::framesBefore(double to) const {
    if (to <= options_.from) return 0;
    int64_t n = int64_t(std::ceil((to - options_.from) * options_.fps));
    while (n > 0 && timeOf(n - 1) >= to) --n;
    while (timeOf(n) < to) ++n;
    return n;
}

bool Capture::begin(std::string& error) {
    SinkFormat format;
    format.width = options_.width;
    format.height = options_.height;
    format.fps = options_.fps;
    format.audioCodec = options_.audioCodec;
    // Picks the sink: a sheet, then a folder or picture, else video. begin's result is that sink's
    // begin.
    if (options_.sheet)
        sink_ = makeSheetSink(options_.output, format, tiles_);
    else if (options_.folder || options_.picture)
        sink_ = makePictureSink(options_.output, options_.picture, format);
    else
        sink_ = makeVideoSink(options_.output, format);
    startedAt_ = now();
    return sink_->begin(error);
}

void Capture::setProductionEnd(double end) {
    if (end <= 0 || options_.sheet) return;  // a sheet's tiles all lie before the end
    // The last part fires at the first frame at or past its time and ends
    // the production before that frame is shown; one frame more than that is
    // the bound should it not.
    int64_t shown = framesBefore(end);
    // With an end of 10 s at 25 fps from 0, shown is 250. An unbounded limit becomes 251 and
    // expected_ becomes 250. A limit at or below 251 is left alone.
    if (limit_ < 0 || limit_ > shown + 1) {
        expected_ = shown;
        if (limit_ < 0) limit_ = shown + 1;
    }
}

bool Capture::frameTaken(const std::vector<uint8_t>& rgb) {
    // The result says whether to go on. Once finished or failed, no frame is added.
    if (finished_ || failed_) return false;
    // The samples heard while this frame is on screen, up to the next one.
    if (frames_ == 0) firstFrameAt_ = now();
    heard_.clear();
    // Advances the sound up to the start of the next frame.
    if (!options_.sheet) sound_.advanceToFrame(frames_ + 1, heard_);  // a sheet has no sound
    if (!sink_->addFrame(rgb, error_) || !sink_->addSound(heard_, error_)) {
        failed_ = true;
        return false;
    }
    ++frames_;
    progress(false);
    if (stopRequested) return false;
    return limit_ < 0 || frames_ < limit_;
}

void Capture::progress(bool last) {
    if (!terminal_) return;
    double t = now();
    // Redraws at most every 0.25 s, except for the last line.
    if (!last && lastShown_ >= 0 && t - lastShown_ < 0.25) return;
    lastShown_ = t;
    // The rate counts from the first frame on: loading is no part of it.
    double spent = t - firstFrameAt_;
    // Uses frames_ - 1 because timing starts at the first frame: 11 frames in 2 s give 5 frames/s.
    double rate = frames_ > 1 && spent > 0 ? double(frames_ - 1) / spent : 0;
    char line[160];
    int n = std::snprintf(line, sizeof line, "\r%s %.2f s", last ? "done" : "at", timeOf(frames_));
    if (expected_ > 0) {
        double end = timeOf(expected_);
        n += std::snprintf(line + n, sizeof line - n, " of %.2f s (%3.0f%%)", end,
                           100.0 * double(frames_) / double(expected_));
    }
    n += std::snprintf(line + n, sizeof line - n, ", %lld frames, %.1f frames/s",
                       static_cast<long long>(frames_), rate);
    if (expected_ > 0 && rate > 0 && !last)
        n += std::snprintf(line + n, sizeof line - n, ", %s left",
                           clockText(double(expected_ - frames_) / rate).c_str());
    // The trailing spaces cover the rest of a longer earlier line, since \r returns to the start.
    std::fprintf(stderr, "%s   %s", line, last ? "\n" : "");
    std::fflush(stderr);
}

int Capture::finish(int demoStatus, const char* how) {
    // A repeat call returns the first status without finishing again.
    if (finished_) return status_;
    finished_ = true;
    progress(true);
    std::string error = error_;
    bool ok = !failed_;
    if (sink_) {
        std::string sinkError;
        if (!sink_->finish(frames_ > 0, sinkError)) {
            ok = false;
            if (error.empty()) error = sinkError;
        }
    }
    // Capturing zero frames is a failure even when the sink finished without error.
    if (ok && frames_ == 0) {
        ok = false;
        error = "no frame was captured";
    }
    double spent = now() - startedAt_;
    char summary[400];
    if (options_.sheet) {
        std::snprintf(summary, sizeof summary, "a contact sheet of %lld tiles from %.3f s to %.3f s, %dx%d each, into %s (%s)",
                      static_cast<long long>(frames_), timeOf(0), timeOf(frames_ - 1), options_.width,
                      options_.height, options_.output.c_str(), how);
    } else {
        std::snprintf(summary, sizeof summary, "%lld frames from %.3f s to %.3f s at %g frames/s, %dx%d, into %s (%s)",
                      static_cast<long long>(frames_), options_.from, timeOf(frames_), options_.fps, options_.width,
                      options_.height, options_.output.c_str(), how);
    }
    if (ok) {
        std::fprintf(stderr, "quillon-capture: %s in %.1f s\n", summary, spent);
        logInfo("CAPTURE> %s\r\n", summary);
    } else {
        std::fprintf(stderr, "quillon-capture: %s; %s\n", summary, error.c_str());
        logPrintf("CAPTURE> %s; %s\r\n", summary, error.c_str());
    }
    // A failure gives 1, then a stop request gives 128 plus the signal value, else the demo's
    // status.
    if (!ok) status_ = 1;
    else if (stopRequested) status_ = 128 + int(stopRequested);
    else status_ = demoStatus;
    return status_;
}
