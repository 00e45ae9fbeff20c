// Threads and programs on Windows (platform/process.h): the system's
// threads, ended at once and given the priority asked for; programs started
// with their words quoted as the C library of the started program splits
// them again; a video shown by whatever the user opens such files with.
#include <windows.h>
#include <shellapi.h>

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
    std::wstring line;
    for (const std::string& word : words) {
        if (!line.empty()) line += L' ';
        line += quoted(wideText(word));
    }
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

uint32_t processId() { return uint32_t(GetCurrentProcessId()); }

}  // namespace platform
