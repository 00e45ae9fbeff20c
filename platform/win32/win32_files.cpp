// Files and folders on Windows (platform/files.h). Paths are UTF-8 with '/'
// or '\' between their parts, handed to the system's wide-character calls.
// An open goes through CreateFileW and looks at what it got (the handle's
// type and attributes) before a stdio stream is made of it, so a folder, a
// device ("NUL", "COM1") or a pipe is refused with a reason; files are
// shared for reading, writing and deleting, so a file being read can still
// be replaced, as on POSIX.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/win32/win32_text.h"

namespace platform {

namespace {

// The POSIX number of a system error, as files.h promises in errno.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        default: return EINVAL;
    }
}

int failWithLastError() {
    errno = errnoOf(GetLastError());
    return errno;
}

std::string notAFile(FileKind kind) { return std::string("is ") + fileKindName(kind) + ", not a file"; }

void say(std::string* why, const std::string& text) {
    if (why) *why = text;
}

FileKind kindOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION* info) {
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK:
            if (info && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return FileKind::Folder;
            return FileKind::Regular;
        case FILE_TYPE_CHAR: return FileKind::Device;
        case FILE_TYPE_PIPE: return FileKind::Fifo;
        default: return FileKind::Other;
    }
}

// 100 ns since 1601 to nanoseconds since 1970.
int64_t nanosecondsOf(const FILETIME& time) {
    const int64_t ticks = int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - 116444736000000000LL) * 100;
}

bool isSeparator(char ch) { return ch == '/' || ch == '\\'; }

bool writeAll(HANDLE handle, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        DWORD chunk = DWORD(std::min<size_t>(text.size() - done, 1u << 30)), written = 0;
        if (!WriteFile(handle, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Renames from over to, also while to is open elsewhere (shared for
// deleting, as openFile shares it), so a file being read can be replaced as
// on POSIX: where the system has the rename's POSIX semantics (Windows 10
// from 2017) the name moves at once and readers keep the old file; else the
// system's replacing of one file by another, which readers allow too. A
// plain rename is left for a target that does not exist yet.
bool renameOver(const std::wstring& from, const std::wstring& to, DWORD& error) {
    HANDLE handle = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        // FILE_RENAME_INFO with flags in its first field, which the headers
        // name only for newer systems, as the class of this call.
        std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t), 0);
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        const DWORD flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
        std::memcpy(buffer.data(), &flags, sizeof flags);
        info->FileNameLength = DWORD(to.size() * sizeof(wchar_t));
        std::memcpy(info->FileName, to.data(), to.size() * sizeof(wchar_t));
        const auto kRenameInfoEx = FILE_INFO_BY_HANDLE_CLASS(22);
        bool renamed = SetFileInformationByHandle(handle, kRenameInfoEx, info, DWORD(buffer.size()));
        CloseHandle(handle);
        if (renamed) return true;
    }
    if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, 0, nullptr, nullptr)) return true;
    error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return false;
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    error = GetLastError();
    return false;
}

}  // namespace

FileStatus fileStatus(const std::string& path) {
    FileStatus status;
    // No access asked: attributes only, for files, folders and devices alike.
    HANDLE handle = CreateFileW(wideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        status.error = path.empty() ? ENOENT : errnoOf(GetLastError());
        return status;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = GetFileInformationByHandle(handle, &info) != FALSE;
    status.kind = kindOf(handle, known ? &info : nullptr);
    if (known) {
        if (status.kind == FileKind::Regular)
            status.size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        status.modifiedNs = nanosecondsOf(info.ftLastWriteTime);
        status.device = info.dwVolumeSerialNumber;
        status.inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    CloseHandle(handle);
    return status;
}

std::string openFailureText(int error) {
    switch (error) {
        case ENOENT: return "no such file";
        case EACCES:
        case EPERM: return "permission denied";
        case EISDIR: return notAFile(FileKind::Folder);
        case ENOTDIR: return "a folder on its path is a file";
        case ENAMETOOLONG: return "the name is too long";
        default: break;
    }
    std::string text = std::strerror(error);
    if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::FILE* openFile(const std::string& path, OpenMode mode, std::string* why) {
    const bool append = mode == OpenMode::Append;
    HANDLE handle = CreateFileW(wideText(path).c_str(), append ? FILE_APPEND_DATA : GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                append ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int saved = failWithLastError();
        // A folder cannot be opened as a file at all: say what is there
        // rather than the open's own words.
        FileStatus status = fileStatus(path);
        if (status.kind != FileKind::Missing && status.kind != FileKind::Regular) {
            say(why, notAFile(status.kind));
            errno = status.kind == FileKind::Folder ? EISDIR : EINVAL;
            return nullptr;
        }
        say(why, openFailureText(saved));
        errno = saved;
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const FileKind kind = kindOf(handle, GetFileInformationByHandle(handle, &info) ? &info : nullptr);
    if (kind != FileKind::Regular) {
        CloseHandle(handle);
        say(why, notAFile(kind));
        errno = kind == FileKind::Folder ? EISDIR : EINVAL;
        return nullptr;
    }
    int fd = _open_osfhandle(intptr_t(handle), append ? _O_WRONLY | _O_APPEND | _O_BINARY : _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        say(why, openFailureText(errno));
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, append ? "ab" : "rb");
    if (!file) {
        const int saved = errno;
        _close(fd);
        say(why, openFailureText(saved));
        errno = saved;
    }
    return file;
}

int64_t openFileSize(std::FILE* file) {
    HANDLE handle = file ? reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))) : INVALID_HANDLE_VALUE;
    LARGE_INTEGER size;
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size))
        return -1;
    return size.QuadPart;
}

// A read at an offset moves the system's file position, which the C
// library's own reads go on from: it is put back as it was, under a lock
// for readers on other threads.
int64_t readFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t size) {
    static std::mutex lock;
    HANDLE handle = file ? reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))) : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    std::lock_guard<std::mutex> hold(lock);
    LARGE_INTEGER here{}, zero{};
    if (!SetFilePointerEx(handle, zero, &here, FILE_CURRENT)) {
        failWithLastError();
        return -1;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    DWORD error = 0;
    while (done < size) {
        OVERLAPPED at{};
        const uint64_t position = offset + done;
        at.Offset = DWORD(position);
        at.OffsetHigh = DWORD(position >> 32);
        DWORD chunk = DWORD(std::min<size_t>(size - done, 1u << 30)), got = 0;
        if (!ReadFile(handle, out + done, chunk, &got, &at)) {
            error = GetLastError();
            break;
        }
        if (got == 0) break;  // the end of the file
        done += got;
    }
    SetFilePointerEx(handle, here, nullptr, FILE_BEGIN);
    if (error && error != ERROR_HANDLE_EOF) {
        errno = errnoOf(error);
        return -1;
    }
    return int64_t(done);
}

bool replaceFile(const std::string& path, const std::string& contents, std::string* why) {
    const std::string temporary = path + ".tmp." + std::to_string(GetCurrentProcessId());
    const std::wstring wideTemporary = wideText(temporary);
    HANDLE handle = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        say(why, "cannot write " + temporary + ": " + openFailureText(failWithLastError()));
        return false;
    }
    bool ok = writeAll(handle, contents) && FlushFileBuffers(handle);
    DWORD error = GetLastError();
    CloseHandle(handle);
    if (ok && !renameOver(wideTemporary, wideText(path), error)) ok = false;
    if (!ok) {
        errno = errnoOf(error);
        say(why, openFailureText(errno));
        DeleteFileW(wideTemporary.c_str());
    }
    return ok;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    if (fileStatus(path).kind == FileKind::Folder) return true;
    std::string parent = parentFolder(path);
    if (!parent.empty() && parent != path && !makeFolders(parent)) return false;
    if (CreateDirectoryW(wideText(path).c_str(), nullptr)) return true;
    failWithLastError();
    return fileStatus(path).kind == FileKind::Folder;
}

bool isTerminal(std::FILE* stream) {
    if (!stream) return false;
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

bool removeFile(const std::string& path) {
    if (DeleteFileW(wideText(path).c_str())) return true;
    failWithLastError();
    return false;
}

bool renameFile(const std::string& from, const std::string& to) {
    DWORD error = 0;
    if (renameOver(wideText(from), wideText(to), error)) return true;
    errno = errnoOf(error);
    return false;
}

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(wideText(joinPath(folder.empty() ? "." : folder, "*")).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0) continue;
        names.push_back(utf8Text(entry.cFileName));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

// "C:\x", "C:/x", "\\server\share", and a path from the current drive's
// root ("\x", "/x").
bool isAbsolutePath(const std::string& path) {
    if (!path.empty() && isSeparator(path[0])) return true;
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           isSeparator(path[2]);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (isSeparator(folder.back())) return folder + name;
    return folder + "/" + name;
}

// "C:/Quillon/quillon.exe" -> "C:/Quillon"; "C:/x" -> "C:/"; "/x" -> "/";
// "" for a bare name.
std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return {};
    if (slash == 0) return path.substr(0, 1);
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, slash);
}

}  // namespace platform
