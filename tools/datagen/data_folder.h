// The data folder the generator writes into, and the record of what it
// wrote there.
//
// The folder is the makers' to edit in place (the studio shows a picture
// or a scene again as soon as it is saved), so the generator never replaces
// a file that differs from what it last wrote there. It keeps the SHA-256 of
// every file it wrote in <folder>/.generated, in sha256sum's format (so
// `cd data && sha256sum -c .generated` lists what was changed since), and
// each file it is about to write is
//   - written when it is missing, or holds the bytes the record has for it;
//   - left alone when it already holds the very bytes to be written (its
//     time stamp too, so nothing watching the folder reloads it);
//   - otherwise kept as the maker's, and said so in one line on stderr;
// unless force is on, which writes every file. In a folder written before
// the generator kept a record, a file no newer than the Makefile's
// data/.stamp is as an earlier run left it, and is written.
//
// With progress on (stdout is a terminal), one line rewritten in place
// counts the files. Any thread: the music is written from its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace datagen {

class DataFolder {
public:
    // Reads the folder's record. expectedFiles: how many files the run
    // writes, for the progress line.
    DataFolder(std::string folder, bool force, bool progress, size_t expectedFiles);

    // Puts bytes at path, a file below the folder, by the rules above. False
    // (said on stderr) when it could not be written.
    bool write(const std::string& path, const std::vector<uint8_t>& bytes);

    // The progress line again, with what the run is waiting for.
    void waitingFor(const char* what);

    // Writes the record and ends the progress line with a summary. False
    // (said on stderr) when the record could not be written.
    bool finish();

    // The files kept as the makers', relative to the folder.
    std::vector<std::string> kept() const;

    static constexpr const char* kRecordName = ".generated";

private:
    void showProgress(const std::string& last);
    void clearProgress();

    std::string folder_;
    bool force_;
    bool progress_;
    size_t expected_;
    bool hadRecord_ = false;
    int64_t stampNs_ = -1;  // data/.stamp's time when there was no record
    double startedAt_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> record_;  // path in the folder -> SHA-256, hex
    std::vector<std::string> kept_;
    size_t written_ = 0, unchanged_ = 0;
    std::string lastShown_;
};

// The SHA-256 of bytes, 64 lower-case hex digits.
std::string sha256Hex(const std::vector<uint8_t>& bytes);

// Where writeBytes puts the files: through this folder's rules while one is
// set (null: straight to the path, as for the icons).
void writeThrough(DataFolder* folder);

}  // namespace datagen
