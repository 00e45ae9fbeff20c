#include "kernel/error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/textbuffer.h"
#include "platform/files.h"

namespace {

constexpr size_t kMessageSize = 512;  // room for 511 characters and the end

constexpr char kDefaultLogFile[] = "log.txt";

char* customMessage = nullptr;
// Plain storage, no destructor: exit-time handlers may still log.
char logPath[4096] = "log.txt";
// Where the log goes when logPath cannot be written; "" for nowhere.
char fallbackPath[4096] = "";
bool logFileLost = false;  // neither could be written: the memory log alone
char* composedText = nullptr;  // last text built for IoError or CustomError
TextBuffer memoryLog;
LogSink* sink = nullptr;

void releaseComposed() {
    std::free(composedText);
    composedText = nullptr;
}

const char* composeIoError() {
    const char* reason = std::strerror(errno);
    releaseComposed();
    composedText = static_cast<char*>(std::malloc(kMessageSize));
    if (!composedText) return "io error";
    std::snprintf(composedText, kMessageSize, "%s : %s.", "io error", reason);
    return composedText;
}

const char* composeCustomError() {
    if (!customMessage) return "! ";
    releaseComposed();
    size_t size = std::strlen("! ") + std::strlen(customMessage) + 1;
    composedText = static_cast<char*>(std::malloc(size));
    if (!composedText) return "! ";
    std::snprintf(composedText, size, "! %s", customMessage);
    return composedText;
}

}  // namespace

const char* errorText(ErrorCode code) {
    switch (code) {
        case Ok: return "ok";
        case Failed: return "failed";
        case NotEnoughMemory: return "not enough memory";
        case NullPointer: return "null pointer";
        case IoError: return composeIoError();
        case CustomError: return composeCustomError();
        case OpenGlError: return "opengl error";
    }
    return nullptr;
}

void setErrorText(const char* message) {
    std::free(customMessage);
    customMessage = message ? strdup(message) : nullptr;
}

int setErrorTextf(const char* format, ...) {
    std::free(customMessage);
    customMessage = static_cast<char*>(std::malloc(kMessageSize));
    if (!customMessage) return -1;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(customMessage, kMessageSize, format, args);
    va_end(args);
    if (n < 0) {
        customMessage[0] = '\0';
        return -1;
    }
    return static_cast<size_t>(n) >= kMessageSize ? -1 : n;
}

namespace {

// Appends text to the regular file at path (never waiting on a FIFO);
// false with *why when it could not be written whole.
bool appendTo(const char* path, const char* text, size_t length, std::string& why) {
    std::FILE* file = platform::openFile(path, platform::OpenMode::Append, &why);
    if (!file) return false;
    bool ok = std::fwrite(text, 1, length, file) == length;
    ok = std::fflush(file) == 0 && ok;
    if (!ok) why = platform::openFailureText(errno);
    if (std::fclose(file) != 0 && ok) {
        why = platform::openFailureText(errno);
        ok = false;
    }
    return ok;
}

// logPath could not take message: said once on stderr, and the log moves to
// the fallback with what it held so far, so that the file has this run's
// whole log. When that fails too, only the memory log is kept.
void moveLog(const std::string& why, const char* message, size_t length) {
    std::string failed = logPath;
    if (fallbackPath[0] && std::strcmp(fallbackPath, logPath) != 0) {
        platform::makeFolders(platform::parentFolder(fallbackPath));
        std::string whole = memoryLog.text ? memoryLog.text : "";
        whole.append(message, length);
        std::string fallbackWhy;
        if (appendTo(fallbackPath, whole.data(), whole.size(), fallbackWhy)) {
            std::fprintf(stderr, "%s: %s: this run's log is in %s\n", failed.c_str(), why.c_str(), fallbackPath);
            std::strcpy(logPath, fallbackPath);
            return;
        }
        std::fprintf(stderr, "%s: %s, and %s: %s: this run's log is not written\n", failed.c_str(), why.c_str(),
                     fallbackPath, fallbackWhy.c_str());
    } else {
        std::fprintf(stderr, "%s: %s: this run's log is not written\n", failed.c_str(), why.c_str());
    }
    logFileLost = true;
}

bool worthShowing = false;  // the memory log holds a message that is not informational

// Lines end one way in the log: a line feed without its carriage return
// gets one.
std::string withCrLf(const char* message, size_t length) {
    std::string out;
    out.reserve(length + 8);
    for (size_t i = 0; i < length; ++i) {
        if (message[i] == '\n' && (i == 0 || message[i - 1] != '\r')) out += '\r';
        out += message[i];
    }
    return out;
}

int writeMessage(bool informational, const char* format, va_list args) {
    char message[kMessageSize];
    int n = std::vsnprintf(message, sizeof message, format, args);
    if (n < 0) return n;
    const std::string text = withCrLf(message, std::strlen(message));  // the message may have been cut

    // The log must not disturb errno: an IoError logged next reads it.
    int savedErrno = errno;
    std::string why;
    if (!logFileLost && !appendTo(logPath, text.data(), text.size(), why)) moveLog(why, text.data(), text.size());
    memoryLog.append(text.data(), text.size());
    if (!informational && !text.empty()) worthShowing = true;
    if (!informational && memoryLog.text && sink) sink->showLog(memoryLog.text);
    errno = savedErrno;
    return n;
}

}  // namespace

int logPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = writeMessage(false, format, args);
    va_end(args);
    return n;
}

int logInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = writeMessage(true, format, args);
    va_end(args);
    return n;
}

bool logWorthShowing() { return worthShowing && memoryLog.text; }

namespace {
char fileFailureText[512];
char fileFailurePathText[sizeof fileFailureText];
const char* fileFailureReasonText = "";  // inside fileFailureText
bool fileFailureNoted = false;
}  // namespace

void noteFileFailure(const char* path, const char* reason) {
    std::snprintf(fileFailurePathText, sizeof fileFailurePathText, "%s", path ? path : "");
    const int n = std::snprintf(fileFailureText, sizeof fileFailureText, "%s: %s", fileFailurePathText,
                                reason && *reason ? reason : "unreadable");
    const size_t at = std::strlen(fileFailurePathText) + 2;
    fileFailureReasonText = n > 0 && size_t(n) >= at && at < sizeof fileFailureText ? fileFailureText + at : "";
    fileFailureNoted = true;
}

const char* fileFailure() { return fileFailureNoted ? fileFailureText : nullptr; }
const char* fileFailurePath() { return fileFailureNoted ? fileFailurePathText : nullptr; }
const char* fileFailureReason() { return fileFailureNoted ? fileFailureReasonText : nullptr; }

void clearFileFailure() { fileFailureNoted = false; }

const char* logText() { return memoryLog.text; }

void clearLog() {
    memoryLog.clear();
    worthShowing = false;
}

void setLogSink(LogSink* newSink) { sink = newSink; }

LogSink* logSink() { return sink; }

void setLogFile(const char* path) {
    if (!path || !path[0]) path = kDefaultLogFile;
    if (std::strlen(path) >= sizeof logPath) return;
    std::strcpy(logPath, path);
    logFileLost = false;
}

void setLogFallback(const char* path) {
    if (!path) path = "";
    if (std::strlen(path) >= sizeof fallbackPath) return;
    std::strcpy(fallbackPath, path);
}

const char* logFile() { return logPath; }
