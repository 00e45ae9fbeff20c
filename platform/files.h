// Files and folders: the portable code's one way to look at, open, write
// and arrange files.
//
// Every file the program reads is opened with openFile, which opens regular
// files only: a folder, a FIFO, a device or a socket where a file should be
// is refused at once with a reason that names what it is, and nothing ever
// waits on an open (a FIFO with no writer would block a plain fopen for
// ever). Writes that must never leave a half-written file go through
// replaceFile: a temporary file beside the target, flushed to the disk and
// renamed over it.
//
// Paths are the program's own strings, '/' separated; the Windows backend
// accepts '/' and '\\' alike. Any thread.
//
//   std::string why;
//   std::FILE* f = platform::openFile("./data/a.jpg", platform::OpenMode::Read, &why);
//   if (!f) logPrintf("./data/a.jpg: %s\r\n", why.c_str());  // "is a FIFO, not a file"
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

enum class FileKind : uint8_t { Missing, Regular, Folder, Fifo, Device, Socket, Other };

// "a file", "a folder", "a FIFO", "a device", "a socket", "not a file";
// "missing" for Missing.
const char* fileKindName(FileKind kind);

struct FileStatus {
    FileKind kind = FileKind::Missing;
    int error = 0;          // errno of the failed look (Missing: ENOENT, EACCES, ...)
    uint64_t size = 0;      // bytes, regular files only
    int64_t modifiedNs = 0; // last modification, nanoseconds since the epoch
    uint64_t device = 0, inode = 0;  // identity: the same pair is the same file
};

// Looks at path, following links. Never opens it.
FileStatus fileStatus(const std::string& path);

enum class OpenMode : uint8_t {
    Read,    // "rb"
    Append,  // "ab": created when missing
};

// Opens a regular file. On failure: null, errno set (ENOENT, EACCES, ...;
// EISDIR for a folder, EINVAL for any other kind that is not a file) and
// *why, when given, a short reason fit to follow "path: ": "no such file",
// "permission denied", "is a folder, not a file", "is a FIFO, not a file".
// Never blocks, whatever path names. The file is closed with std::fclose.
std::FILE* openFile(const std::string& path, OpenMode mode, std::string* why = nullptr);

// The size of an open regular file in bytes; -1 when the stream is no
// regular file (a pipe) or its size cannot be told.
int64_t openFileSize(std::FILE* file);

// Reads up to size bytes at offset of an open file without moving its
// position (so readers may share it). Returns the bytes read (fewer at the
// end of the file) or -1 with errno set.
int64_t readFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t size);

// The reason openFile would give for errno (the strerror text, lower case,
// for codes it has no words of its own for).
std::string openFailureText(int error);

// The whole of a regular file, when it holds at most maxBytes; false with
// *why otherwise ("is 3000000 bytes, more than 1048576").
bool readFile(const std::string& path, std::string& contents, uint64_t maxBytes, std::string* why = nullptr);

// Writes contents to path as a whole or not at all: a temporary file in the
// same folder ("<name>.tmp.<process id>"), flushed to the disk, renamed over
// path, then the folder flushed. False with *why when it could not (path is
// left as it was and the temporary file removed).
bool replaceFile(const std::string& path, const std::string& contents, std::string* why = nullptr);

// Makes path and every missing folder above it (new folders for the owner
// only). True when path is a folder at the end.
bool makeFolders(const std::string& path);

bool removeFile(const std::string& path);
// Renames from over to, replacing it; false with errno set.
bool renameFile(const std::string& from, const std::string& to);

// The names in folder (no "." or ".."), in no particular order; empty when
// it cannot be read.
std::vector<std::string> listFolder(const std::string& folder);

// True when stream is an interactive terminal (a console on Windows), where
// a program may redraw a progress line; false for a file or a pipe.
bool isTerminal(std::FILE* stream);

// Path arithmetic, no file system access.
bool isAbsolutePath(const std::string& path);
// "a" + "b" -> "a/b"; an empty folder gives name alone.
std::string joinPath(const std::string& folder, const std::string& name);
// "/usr/bin/quillon" -> "/usr/bin"; "" for a bare name; "/" for "/x".
std::string parentFolder(const std::string& path);

}  // namespace platform
