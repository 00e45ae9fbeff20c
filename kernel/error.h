// Error codes, the process-wide custom error message and the log.
//
// Every fallible operation returns an ErrorCode. An operation with a detail
// to report stores it with setErrorText/setErrorTextf and returns
// CustomError; a caller that gives up logs errorText(code) with "%s\r\n" or
// nests it into its own custom message, so each level adds one "! ".
//
// logPrintf appends every message to log.txt in the working directory, or to
// the file setLogFile names (the file is opened and closed per message,
// never truncated; setLogFallback names where it goes when that file cannot
// be written), keeps the whole
// log in memory and hands the memory log to the installed LogSink (the Os
// installs itself, which refreshes the setup dialog's log panel). The log
// knows nothing of its sink beyond this interface.
// All of this runs on the main thread only.
#pragma once
#include <cstdint>

// The formats are checked as the standard C library reads them (%zu,
// %lld): the Windows build's printf family is the standard one, which
// GCC's "printf" there would check as the system's older one.
#ifdef __MINGW32__
#define QUILLON_PRINTF gnu_printf
#else
#define QUILLON_PRINTF printf
#endif

enum ErrorCode : int32_t {
    Ok = 0,
    Failed = 1,
    NotEnoughMemory = 2,
    NullPointer = 3,
    IoError = 4,      // "io error : <strerror(errno)>."
    CustomError = 5,  // "! " + the custom message
    OpenGlError = 6,
};

// The text of a code. For IoError and CustomError the text is composed anew
// and stays valid only until the next errorText call for either of them.
// Null for a value outside 0..6.
const char* errorText(ErrorCode code);

// Replaces the custom message with a copy of message (null clears it).
void setErrorText(const char* message);

// Replaces the custom message with a formatted one of at most 511
// characters. Returns the characters written, or -1 when the text was cut or
// could not be allocated (the custom message is then null).
int setErrorTextf(const char* format, ...) __attribute__((format(QUILLON_PRINTF, 1, 2)));

// The last file an asset reader gave up on and its own reason, kept so that
// the report of a failed effect can name the file on the line after its own
// ("./data/a.3ds: chunk 0x4110 at byte 40 runs past its parent"). Readers
// note every failure; the effect registry clears the note before an init.
void noteFileFailure(const char* path, const char* reason);
// "path: reason", or null when nothing was noted since the last clear; the
// path and the reason alone likewise.
const char* fileFailure();
const char* fileFailurePath();
const char* fileFailureReason();
void clearFileFailure();

// Writes one message (at most 511 characters; longer ones are cut) to
// log.txt and the memory log, and hands the memory log to the sink. A line
// feed without its carriage return gets one: the log's lines all end in
// CR LF. Returns the formatter's count, or its negative result (nothing is
// written then).
int logPrintf(const char* format, ...) __attribute__((format(QUILLON_PRINTF, 1, 2)));

// The same for a message that only informs ("playing the production
// installed in ..."): it goes to log.txt and the memory log, but the sink
// is not asked to show it, and it does not make the log worth showing.
int logInfo(const char* format, ...) __attribute__((format(QUILLON_PRINTF, 1, 2)));

// Whether the memory log holds a message other than informational ones.
bool logWorthShowing();

// The whole memory log, or null while it is empty.
const char* logText();

// Empties the memory log; log.txt keeps everything.
void clearLog();

// What is shown the whole memory log after every message.
class LogSink {
public:
    virtual void showLog(const char* text) = 0;

protected:
    ~LogSink() = default;
};

// The sink every message's memory log goes to; null (the start) shows it
// nowhere. The sink stays installed until it is replaced or removed.
void setLogSink(LogSink* sink);
LogSink* logSink();

// The file every message is appended to: "log.txt" (in the working
// directory) until setLogFile names another; null or "" restores it. A path
// longer than the room kept for it leaves the file as it was.
void setLogFile(const char* path);
const char* logFile();
// Where the log goes when its file cannot be written (a folder in its
// place, a read-only folder, a full disk): the first message that cannot be
// written says so once on stderr and moves the log there, with every line
// of the memory log before it, and logFile names it from then on. When that
// cannot be written either, or no fallback is set ("" or null, the start),
// stderr says so and only the memory log is kept.
void setLogFallback(const char* path);
