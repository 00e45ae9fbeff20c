// DataFolder: the generator's writes, its record of them (SHA-256 from
// nettle) and its progress line.
#include "tools/datagen/data_folder.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "tools/datagen/datagen.h"

namespace datagen {

namespace {

// This uses the steady clock, which only serves to measure the elapsed seconds shown in progress.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Modification time in nanoseconds; -1 when there is no such file.
int64_t modifiedNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    // Seconds and nanoseconds are combined, so 2 s and 5 ns give 2000000005.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A regular file's bytes; false for anything else there (a FIFO is opened
// without waiting for a writer, then refused, and gets written over).
bool readWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // fdopen is used only for a regular file; after that, fclose also closes fd.
    FILE* file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        ::close(fd);
        return false;
    }
    // bytes is cleared only once the file is known to be readable, and it is then filled 64 KiB at
    // a time.
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Whole or not at all: a file beside the target, renamed over it.
bool replaceWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary file sits beside the target, so the rename replaces the target in one step.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "quillon-datagen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close is checked too, because buffered bytes may reach the disk only then.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::fprintf(stderr, "quillon-datagen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::remove(temporary.c_str());
    return false;
}

// When set, writeBytes sends every write through this folder's record; otherwise it writes the
// file directly.
DataFolder* through = nullptr;

}  // namespace

// The digest is turned into lowercase hex, high nibble first, so byte 0xA5 gives "a5" and the
// whole digest gives 64 characters.
std::string sha256Hex(const std::vector<uint8_t>& bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), bytes.data());
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

void writeThrough(DataFolder* folder) { through = folder; }

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return through ? through->write(path, bytes) : replaceWhole(path, bytes);
}

DataFolder::DataFolder(std::string folder, bool force, bool progress, size_t expectedFiles)
    : folder_(std::move(folder)), force_(force), progress_(progress), expected_(expectedFiles), startedAt_(now()) {
    std::vector<uint8_t> text;
    // Without a readable record, the modification time of .stamp is used later to judge which
    // files were generated.
    hadRecord_ = readWhole(folder_ + "/" + kRecordName, text);
    if (!hadRecord_) stampNs_ = modifiedNs(folder_ + "/.stamp");
    // "<64 hex digits>  <path>" a line, as sha256sum writes them.
    size_t start = 0;
    while (start < text.size()) {
        // Lines are split at '\n', and a last line without one is still read.
        size_t end = size_t(std::find(text.begin() + long(start), text.end(), uint8_t('\n')) - text.begin());
        std::string line(text.begin() + long(start), text.begin() + long(end));
        // A line is accepted only when its first 64 characters are lowercase hex followed by two
        // spaces and a path. Other lines are skipped, and for a repeated path the later line wins.
        if (line.size() > 66 && line[64] == ' ' && line[65] == ' ' &&
            line.find_first_not_of("0123456789abcdef") == 64)
            record_[line.substr(66)] = line.substr(0, 64);
        start = end + 1;
    }
}

bool DataFolder::write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string name = path;
    // Paths inside the folder are recorded relative to it, so "data/x.png" with folder "data"
    // becomes "x.png"; other paths stay whole.
    if (name.compare(0, folder_.size() + 1, folder_ + "/") == 0) name = name.substr(folder_.size() + 1);
    // The lock is held through the file reads and writes, so concurrent writes and progress lines
    // do not interleave.
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint8_t> there;
    if (readWhole(path, there)) {
        // Identical bytes are not rewritten, which leaves the file's modification time alone; only
        // the hash is recorded.
        if (there == bytes) {
            record_[name] = sha256Hex(bytes);
            ++unchanged_;
            showProgress(name);
            return true;
        }
        auto recorded = record_.find(name);
        // A file counts as generated when its recorded hash matches its contents. With no record
        // file at all, it also counts when it is no newer than .stamp. When a record exists but
        // has no entry for the file, it does not count.
        bool ours = recorded != record_.end() ? recorded->second == sha256Hex(there)
                                              : !hadRecord_ && stampNs_ >= 0 && modifiedNs(path) <= stampNs_;
        // A kept file is not a failure: the call returns true and the file's existing record entry
        // is left as it was.
        if (!force_ && !ours) {
            kept_.push_back(name);
            clearProgress();
            std::fprintf(stderr, "quillon-datagen: kept %s: %s (--force replaces it)\n", path.c_str(),
                         recorded != record_.end() ? "changed since it was generated"
                                                   : "not written by quillon-datagen");
            showProgress(name);
            return true;
        }
    }
    if (!replaceWhole(path, bytes)) {
        clearProgress();
        return false;
    }
    record_[name] = sha256Hex(bytes);
    ++written_;
    showProgress(name);
    return true;
}

void DataFolder::waitingFor(const char* what) {
    std::lock_guard<std::mutex> lock(mutex_);
    showProgress(std::string("waiting for ") + what);
}

// The carriage return and ESC[K redraw one line in place, counting written, unchanged and kept
// files against the expected number.
void DataFolder::showProgress(const std::string& last) {
    if (!progress_) return;
    lastShown_ = last;
    std::printf("\r\033[Kquillon-datagen: %zu of %zu files, %.0f s: %s", written_ + unchanged_ + kept_.size(),
                expected_, now() - startedAt_, last.c_str());
    std::fflush(stdout);
}

void DataFolder::clearProgress() {
    if (!progress_) return;
    std::printf("\r\033[K");
    std::fflush(stdout);
}

bool DataFolder::finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    // Every entry is written back, including those read at start and not touched in this run.
    for (const auto& [name, hash] : record_) text += hash + "  " + name + "\n";
    bool ok = replaceWhole(folder_ + "/" + kRecordName, std::vector<uint8_t>(text.begin(), text.end()));
    if (progress_) {
        std::printf("\r\033[Kquillon-datagen: %zu files written, %zu unchanged, %zu kept, in %s (%.0f s)\n",
                    written_, unchanged_, kept_.size(), folder_.c_str(), now() - startedAt_);
        std::fflush(stdout);
    }
    return ok;
}

std::vector<std::string> DataFolder::kept() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy is returned while the lock is held, so the caller never shares the list with writers.
    return kept_;
}

}  // namespace datagen
