// PictureSink: captured frames as PNG files.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "tools/capture/frame_sink.h"
#include "tools/common/png_file.h"

namespace {

// The constructor only stores its arguments; nothing on disk changes until begin.
class PictureSink final : public FrameSink {
public:
    PictureSink(const std::string& path, bool single, const SinkFormat& format)
        : path_(path), single_(single), format_(format) {}

    bool begin(std::string& error) override {
        // For a single picture, canWrite checks the path by creating path + ".part" and then
        // removing it, because keep is false.
        if (single_) return canWrite(path_, false, error);
        // The folder and any missing parents; those made are noted, to go
        // again when no frame comes.
        std::string folder = path_;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // This walks up from the folder until it reaches one that exists or the path runs out.
        // Each missing level is inserted at the front, so for "a/b/c" where only "a" exists, made_
        // becomes "a/b" then "a/b/c".
        for (std::string at = folder; !at.empty() && platform::fileStatus(at).kind == platform::FileKind::Missing;
             at = platform::parentFolder(at))
            made_.insert(made_.begin(), at);
        // errno is cleared so that a failure which sets no errno leaves why at 0, and then no
        // reason text is added to the message.
        errno = 0;
        if (!platform::makeFolders(folder)) {
            const int why = errno;
            const platform::FileStatus status = platform::fileStatus(folder);
            error = folder + ": " +
                    (status.kind == platform::FileKind::Missing
                         ? "the folder cannot be made" + (why ? ": " + platform::openFailureText(why) : std::string())
                         : std::string("is ") + platform::fileKindName(status.kind) + ", not a folder");
            // This undoes any folders already made on the way. finish ignores its error argument,
            // so the message set just above is kept.
            finish(false, error);
            return false;
        }
        return true;
    }

    bool addFrame(const std::vector<uint8_t>& rgb, std::string& error) override {
        std::string file = path_;
        if (!single_) {
            char name[32];
            // The index is at least six digits wide: frame 0 gives "000000.png" and frame 1234567
            // gives "1234567.png".
            std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(frames_));
            // A slash is added only when the path lacks one, so both "frames" and "frames/" lead
            // to "frames/000000.png".
            if (!file.empty() && file.back() != '/') file += '/';
            file += name;
        }
        // The count is advanced before the write, so a frame whose write fails still uses up its
        // number.
        ++frames_;
        // In single mode every frame goes to the same path, each one replacing the last.
        return writePng(file, format_.width, format_.height, PngPixels::Rgb, rgb, error);
    }

    bool addSound(const std::vector<int16_t>&, std::string&) override { return true; }
    // Without a frame, the folders begin made go again (empty, as they are).
    bool finish(bool keep, std::string&) override {
        if (!keep)
            for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
                std::error_code ignored;
                // The folders are removed deepest first, since made_ lists parents first. A folder
                // that is not empty fails to go and the error is ignored, so captured files are
                // never deleted.
                std::filesystem::remove(*it, ignored);  // empty, or it stays
            }
        // Cleared so that a later finish call cannot remove the folders again.
        made_.clear();
        return true;
    }

private:
    std::vector<std::string> made_;  // folders begin made, parents first
    std::string path_;
    bool single_;
    SinkFormat format_;
    long long frames_ = 0;
};

}  // namespace

std::unique_ptr<FrameSink> makePictureSink(const std::string& path, bool single, const SinkFormat& format) {
    return std::make_unique<PictureSink>(path, single, format);
}
