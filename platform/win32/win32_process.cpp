// Threads and programs on Windows (platform/process.h): the system's
// threads, ended at once and given the priority asked for; programs started
// with their words quoted as the C library of the started program splits
// them again; a video shown by whatever the user opens such files with.
// A fed program reads named pipes: the system passes a program only one
// pipe, as its standard input, and an encoder that reads a picture and a
// sound stream at once needs two, each read as it comes.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "platform/process.h"
#include "platform/win32/win32_text.h"

namespace platform {

struct Thread {
    HANDLE handle = nullptr;
    ThreadProcedure procedure = nullptr;
    void* parameter = nullptr;
};

namespace {

DWORD WINAPI threadStart(void* data) {
    auto* thread = static_cast<Thread*>(data);
    thread->procedure(thread->parameter);
    return 0;
}


// One word of a command line: as it is when it needs no quotes, else in
// double quotes with the backslashes before a quote (and before the closing
// one) doubled and the quote itself escaped.
std::wstring quoted(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t ch : word) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += ch;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

// The words as one command line, each quoted as it needs.
std::wstring commandLine(const std::vector<std::string>& words) {
    std::wstring line;
    for (const std::string& word : words) {
        if (!line.empty()) line += L' ';
        line += quoted(wideText(word));
    }
    return line;
}

}  // namespace

Thread* startThread(ThreadProcedure procedure, void* parameter, int priority) {
    if (!procedure) return nullptr;
    auto* thread = new (std::nothrow) Thread{nullptr, procedure, parameter};
    if (!thread) return nullptr;
    thread->handle = CreateThread(nullptr, 0, threadStart, thread, CREATE_SUSPENDED, nullptr);
    if (!thread->handle) {
        delete thread;
        return nullptr;
    }
    SetThreadPriority(thread->handle, priority);
    ResumeThread(thread->handle);
    return thread;
}

void killThread(Thread* thread) {
    if (!thread) return;
    if (WaitForSingleObject(thread->handle, 0) != WAIT_OBJECT_0) TerminateThread(thread->handle, 1);
    CloseHandle(thread->handle);
    delete thread;
}

bool startProgram(const std::vector<std::string>& words) {
    if (words.empty() || words[0].empty()) return false;
    std::wstring line = commandLine(words);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Nothing waits for it; the system keeps nothing of it once it ends.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Explorer opens an address with the user's browser.
const char* defaultBrowserCommand() { return "explorer"; }

void playVideo(const std::string& file) {
    std::wstring path = wideText(file);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWMAXIMIZED;
    if (!ShellExecuteExW(&info)) return;
    // A player that hands the file to one already running leaves no process
    // to wait for.
    if (info.hProcess) {
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hProcess);
    }
}

// Each input is the server end of a named pipe, opened for overlapped I/O so
// that waiting for the program to open it or read from it also ends when
// the program does. Each waits for its reader from the start: a program
// that opens the pipe before anything is written then reads as from any
// pipe, rather than finding it at its end.
struct FedProgram {
    struct Input {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        HANDLE event = nullptr;  // the overlapped operations' own
        OVERLAPPED connect{};    // the wait for the reader, pending until it opens the pipe
        bool connected = false;
    };
    std::vector<Input> inputs;  // never reallocated: each connect's OVERLAPPED stays put
    HANDLE process = nullptr;
};

namespace {

std::atomic<unsigned> fedProgramsMade{0};

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text ? utf8Text(text) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

// Waits for an overlapped operation on an input to complete, or for the
// program's end, which cancels it. True when it succeeded, with *bytes
// done; false with the system's error set.
bool awaitIo(FedProgram* program, FedProgram::Input& input, OVERLAPPED& overlapped, DWORD* bytes) {
    DWORD done = 0;
    HANDLE waits[2] = {overlapped.hEvent, program->process};
    if (WaitForMultipleObjects(program->process ? 2 : 1, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIoEx(input.pipe, &overlapped);
        if (!GetOverlappedResult(input.pipe, &overlapped, &done, TRUE)) {
            SetLastError(ERROR_BROKEN_PIPE);
            return false;
        }
    }
    if (!GetOverlappedResult(input.pipe, &overlapped, &done, TRUE)) return false;
    if (bytes) *bytes = done;
    return true;
}

// Waits until the program has opened the input (or has ended).
bool connectInput(FedProgram* program, FedProgram::Input& input) {
    if (input.connected) return true;
    if (!awaitIo(program, input, input.connect, nullptr)) return false;
    input.connected = true;
    return true;
}

void closeInput(FedProgram* program, FedProgram::Input& input) {
    if (input.pipe == INVALID_HANDLE_VALUE) return;
    // The program reads an input to its end before it is closed: one it has
    // not opened yet would be gone when it comes to open it, and closing an
    // end it has not read would take the rest with it.
    if (program->process && connectInput(program, input)) FlushFileBuffers(input.pipe);
    if (!input.connected) {  // the wait for a reader ends before its OVERLAPPED goes
        DWORD ignored = 0;
        CancelIoEx(input.pipe, &input.connect);
        GetOverlappedResult(input.pipe, &input.connect, &ignored, TRUE);
    }
    CloseHandle(input.pipe);
    input.pipe = INVALID_HANDLE_VALUE;
}

}  // namespace

FedProgram* prepareFedProgram(int count, std::vector<std::string>& names, std::string* why) {
    auto* program = new FedProgram;
    program->inputs.reserve(size_t(std::max(count, 0)));
    names.clear();
    for (int i = 0; i < count; ++i) {
        std::string name = "\\\\.\\pipe\\quillon-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(fedProgramsMade++);
        FedProgram::Input input;
        input.pipe = CreateNamedPipeW(wideText(name).c_str(),
                                      PIPE_ACCESS_OUTBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                      PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 16, 0, 0, nullptr);
        input.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (input.pipe == INVALID_HANDLE_VALUE || !input.event) {
            if (why) *why = "named pipe " + name + ": " + systemMessage(GetLastError());
            if (input.pipe != INVALID_HANDLE_VALUE) CloseHandle(input.pipe);
            if (input.event) CloseHandle(input.event);
            endFedProgram(program);
            return nullptr;
        }
        program->inputs.push_back(input);
        FedProgram::Input& in = program->inputs.back();
        in.connect.hEvent = in.event;
        if (ConnectNamedPipe(in.pipe, &in.connect) || GetLastError() != ERROR_IO_PENDING) {
            if (why) *why = "named pipe " + name + ": " + systemMessage(GetLastError());
            endFedProgram(program);
            return nullptr;
        }
        names.push_back(name);
    }
    return program;
}

bool startFedProgram(FedProgram* program, const std::vector<std::string>& words, std::string* why, bool* missing) {
    if (missing) *missing = false;
    if (!program || words.empty() || words[0].empty() || program->process) {
        if (why) *why = "nothing to start";
        return false;
    }
    std::wstring line = commandLine(words);
    // The program writes where this one does: its standard streams are
    // handed on (nothing else is inheritable).
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                        &startup, &process)) {
        DWORD error = GetLastError();
        bool notFound = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (missing) *missing = notFound;
        if (why) *why = notFound ? words[0] + " is not on the search path (PATH)" : systemMessage(error);
        return false;
    }
    CloseHandle(process.hThread);
    program->process = process.hProcess;
    return true;
}

bool writeToProgram(FedProgram* program, int input, const void* bytes, size_t size, std::string* why) {
    if (!program || input < 0 || size_t(input) >= program->inputs.size() ||
        program->inputs[input].pipe == INVALID_HANDLE_VALUE || !program->process) {
        if (why) *why = "no such input";
        return false;
    }
    FedProgram::Input& in = program->inputs[input];
    if (!connectInput(program, in)) {
        if (why) *why = "the program did not open its input: " + systemMessage(GetLastError());
        return false;
    }
    const auto* at = static_cast<const uint8_t*>(bytes);
    size_t done = 0;
    while (done < size) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = in.event;
        DWORD chunk = DWORD(std::min<size_t>(size - done, 1 << 20));
        DWORD written = 0;
        bool ok = WriteFile(in.pipe, at + done, chunk, nullptr, &overlapped) || GetLastError() == ERROR_IO_PENDING;
        if (!ok || !awaitIo(program, in, overlapped, &written) || written == 0) {
            if (why) *why = systemMessage(GetLastError());
            return false;
        }
        done += written;
    }
    return true;
}

void closeProgramInput(FedProgram* program, int input) {
    if (program && input >= 0 && size_t(input) < program->inputs.size()) closeInput(program, program->inputs[input]);
}

int endFedProgram(FedProgram* program) {
    if (!program) return -1;
    for (FedProgram::Input& input : program->inputs) {
        closeInput(program, input);
        if (input.event) CloseHandle(input.event);
    }
    int result = -1;
    if (program->process) {
        WaitForSingleObject(program->process, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(program->process, &code);
        CloseHandle(program->process);
        result = int(code);
    }
    delete program;
    return result;
}

uint32_t processId() { return uint32_t(GetCurrentProcessId()); }

}  // namespace platform
