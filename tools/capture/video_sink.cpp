// VideoSink: frames and sound through the ffmpeg program into one file.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "tools/capture/frame_sink.h"


namespace {

// Feeds one of the encoder's inputs from a queue on a thread of its own.
// push waits while more than the limit is queued, so a slow encoder holds
// the renderer back instead of filling the memory.
class PipeWriter {
public:
    PipeWriter(platform::FedProgram* program, int input, size_t limitBytes)
        : program_(program), input_(input), limit_(limitBytes), thread_([this] { run(); }) {}
    ~PipeWriter() { close(); }

    // False once a write has failed (the reader went away).
    bool push(std::vector<uint8_t> bytes) {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [&] { return failed_ || queued_ < limit_ || queue_.empty(); });
        if (failed_) return false;
        queued_ += bytes.size();
        queue_.push_back(std::move(bytes));
        ready_.notify_one();
        return true;
    }

    // Lets the thread write out what is queued and then end; returns at
    // once. Both pipes are let go before either is waited for, since the
    // reader may want the end of one before it reads the rest of the other.
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        ready_.notify_one();
    }

    // release, then waits for the thread, which closes the input when it
    // ends. False when some of it could not be written.
    bool close() {
        release();
        if (thread_.joinable()) thread_.join();
        return !failed_;
    }

private:
    // Each input is closed by its own thread once written out: on Windows a
    // close waits until the program has read the input to its end, which
    // it may do only after the other input has ended.
    void run() {
        write();
        platform::closeProgramInput(program_, input_);
    }

    void write() {
        for (;;) {
            std::vector<uint8_t> bytes;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [&] { return closing_ || !queue_.empty(); });
                if (queue_.empty()) return;  // closing, all written
                bytes = std::move(queue_.front());
                queue_.pop_front();
            }
            bool ok = platform::writeToProgram(program_, input_, bytes.data(), bytes.size());
            std::lock_guard<std::mutex> lock(mutex_);
            queued_ -= bytes.size();
            if (!ok) {
                failed_ = true;
                queue_.clear();
                queued_ = 0;
            }
            room_.notify_all();
            if (!ok) return;
        }
    }

    platform::FedProgram* program_;
    int input_;
    size_t limit_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<std::vector<uint8_t>> queue_;
    size_t queued_ = 0;
    bool closing_ = false;
    bool failed_ = false;
    std::thread thread_;  // last: starts once the rest is set up
};

std::string extension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

}  // namespace

std::string videoFormat(const std::string& path) {
    const std::string ext = extension(path);
    if (ext == "mp4") return "mp4";
    if (ext == "m4v") return "ipod";
    if (ext == "mov") return "mov";
    if (ext == "mkv") return "matroska";
    return "";
}

bool canWrite(const std::string& path, bool keep, std::string& error) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = path + ": " + platform::openFailureText(errno);
        return false;
    }
    std::fclose(file);
    if (!keep) platform::removeFile(temporary);
    return true;
}

namespace {

std::string rateText(double fps) {
    char text[64];
    if (fps == std::floor(fps)) std::snprintf(text, sizeof text, "%.0f", fps);
    else std::snprintf(text, sizeof text, "%.9g", fps);
    return text;
}

class VideoSink final : public FrameSink {
public:
    VideoSink(const std::string& path, const SinkFormat& format) : path_(path), format_(format) {}
    ~VideoSink() override {
        std::string ignored;
        finish(true, ignored);
    }

    bool begin(std::string& error) override {
        if (!canWrite(path_, true, error)) return false;
        std::vector<std::string> inputs;
        child_ = platform::prepareFedProgram(2, inputs, &error);
        if (!child_) {
            platform::removeFile(partPath());
            return false;
        }

        std::string size = std::to_string(format_.width) + "x" + std::to_string(format_.height);
        std::string codec = format_.audioCodec.empty() ? defaultAudioCodec(path_) : format_.audioCodec;
        std::vector<std::string> args = {
            "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
            // Both inputs are raw with every parameter given: nothing to probe,
            // so ffmpeg never sits reading one pipe to learn about it.
            "-probesize", "32", "-analyzeduration", "0",
            "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size, "-framerate", rateText(format_.fps),
            "-i", inputs[0],
            "-probesize", "32", "-analyzeduration", "0",
            "-f", "s16le", "-ar", std::to_string(format_.sampleRate), "-ac", std::to_string(format_.channels),
            "-i", inputs[1],
            "-map", "0:v:0", "-map", "1:a:0",
            // 4:2:0 wants even sizes: an odd edge gets one black line.
            "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2",
            "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
            "-c:a", codec};
        if (codec == "aac") args.insert(args.end(), {"-b:a", "192k"});
        args.insert(args.end(), {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact"});
        std::string ext = extension(path_);
        if (ext == "mp4" || ext == "m4v" || ext == "mov") args.insert(args.end(), {"-movflags", "+faststart"});
        // The container is named: the file being written is not yet called by its extension.
        args.insert(args.end(), {"-f", videoFormat(path_), partPath()});

        // A group of its own: the terminal's Ctrl-C is the capture's to
        // handle; ffmpeg ends when its inputs do.
        bool missing = false;
        std::string why;
        if (!platform::startFedProgram(child_, args, &why, &missing)) {
            platform::endFedProgram(child_);
            child_ = nullptr;
            platform::removeFile(partPath());
            error = missing ? "video output needs the ffmpeg program, which is not on the search path (PATH): "
                              "install it there (tools/install-deps.sh does on Debian), or write PNG pictures "
                              "instead (-o frames/ or -o frame.png)"
                            : "cannot start ffmpeg: " + why;
            return false;
        }
        size_t frameBytes = size_t(format_.width) * size_t(format_.height) * 3;
        // Two seconds of frames in flight at most, and never less than a few.
        size_t videoLimit = std::max(frameBytes * 4, size_t(frameBytes * std::min(format_.fps * 2.0, 240.0)));
        video_ = std::make_unique<PipeWriter>(child_, 0, std::min(videoLimit, size_t(512) << 20));
        sound_ = std::make_unique<PipeWriter>(child_, 1, size_t(64) << 20);
        started_ = true;
        return true;
    }

    bool addFrame(const std::vector<uint8_t>& rgb, std::string& error) override {
        if (!video_ || !video_->push(rgb)) return fail("the encoder stopped taking frames", error);
        return true;
    }

    bool addSound(const std::vector<int16_t>& samples, std::string& error) override {
        if (samples.empty()) return true;
        // The pipe carries little-endian samples, which is what this host holds.
        std::vector<uint8_t> bytes(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            uint16_t v = uint16_t(samples[i]);
            bytes[2 * i] = uint8_t(v & 0xff);
            bytes[2 * i + 1] = uint8_t(v >> 8);
        }
        if (!sound_ || !sound_->push(std::move(bytes))) return fail("the encoder stopped taking sound", error);
        return true;
    }

    bool finish(bool keep, std::string& error) override {
        if (finished_) {
            error = finishError_;
            return finishOk_;
        }
        finished_ = true;
        bool ok = true;
        if (video_) video_->release();
        if (sound_) sound_->release();
        if (video_ && !video_->close()) ok = false;
        if (sound_ && !sound_->close()) ok = false;
        if (child_) {
            int status = platform::endFedProgram(child_);
            child_ = nullptr;
            if (status != 0) {
                ok = false;
                finishError_ = "ffmpeg failed making " + path_ + " (status " + std::to_string(status) + ")";
            }
        }
        if (!ok && finishError_.empty()) finishError_ = "the encoder did not take every frame of " + path_;
        // A complete video takes its name; anything else goes.
        if (started_ && ok && keep && !platform::renameFile(partPath(), path_)) {
            ok = false;
            finishError_ = path_ + ": " + std::strerror(errno);
        }
        if (started_ && (!ok || !keep)) platform::removeFile(partPath());
        finishOk_ = ok;
        error = finishError_;
        return ok;
    }

private:
    bool fail(const char* what, std::string& error) {
        error = std::string(what) + " (" + path_ + ")";
        return false;
    }

    std::string partPath() const { return path_ + ".part"; }

    std::string path_;
    SinkFormat format_;
    bool started_ = false;  // ffmpeg writes partPath()
    platform::FedProgram* child_ = nullptr;
    std::unique_ptr<PipeWriter> video_, sound_;
    bool finished_ = false;
    bool finishOk_ = true;
    std::string finishError_;
};

}  // namespace

std::string defaultAudioCodec(const std::string& path) {
    std::string ext = extension(path);
    if (ext == "mkv" || ext == "mka") return "flac";
    if (ext == "mov") return "pcm_s16le";
    return "aac";
}

std::unique_ptr<FrameSink> makeVideoSink(const std::string& path, const SinkFormat& format) {
    return std::make_unique<VideoSink>(path, format);
}
