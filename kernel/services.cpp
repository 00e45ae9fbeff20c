// Os services offered to applications: threads, the web browser and the
// media player (platform/process.h). Nothing in this program calls them.
//
// The browser command is the default value of the "http\shell\open\command"
// key of the settings' Classes root (kernel/settings.cpp); where none is
// set, the system's own command (platform::defaultBrowserCommand) opens the
// URL. The command is split into words (double quotes group blanks) and
// started directly, never through a command interpreter, so nothing in the
// URL is interpreted.
#include <string>
#include <vector>

#include "kernel/os.h"

namespace {

const char* const kBrowserKey = "http\\shell\\open\\command";
const char* const kVideoFile = "mirtle~1.avi";

// Words of a command line: blanks separate, double quotes group and are
// dropped. wordOfMark tells which word held the first "%1" (or -1).
std::vector<std::string> splitCommand(const std::string& command, int& wordOfMark, size_t& markAt) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    wordOfMark = -1;
    for (size_t i = 0; i < command.size(); ++i) {
        char ch = command[i];
        if (ch == '"') {
            quoted = !quoted;
            inWord = true;
            continue;
        }
        if ((ch == ' ' || ch == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        if (wordOfMark < 0 && ch == '%' && i + 1 < command.size() && command[i + 1] == '1') {
            wordOfMark = int(words.size());
            markAt = word.size();
        }
        word += ch;
        inWord = true;
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace

ThreadHandle Os::startThread(ThreadProcedure procedure, void* parameter, int priority) {
    return platform::startThread(procedure, parameter, priority);
}

void Os::killThread(ThreadHandle thread) { platform::killThread(thread); }

void Os::openUrl(const char* url) {
    std::string address = url ? url : "";
    char buffer[512] = {};
    std::string(platform::defaultBrowserCommand()).copy(buffer, sizeof buffer - 1);
    readRegistryString(SettingsRoot::Classes, kBrowserKey, nullptr, buffer, sizeof buffer);
    std::string command = buffer;

    int wordOfMark = -1;
    size_t markAt = 0;
    std::vector<std::string> words = splitCommand(command, wordOfMark, markAt);
    size_t mark = command.find("%1");
    if (mark != std::string::npos) {
        command.replace(mark, 2, address);
        if (wordOfMark >= 0) words[size_t(wordOfMark)].replace(markAt, 2, address);
    } else {
        command += " \"" + address + "\"";
        words.push_back(address);
    }
    logPrintf("cmdline : {%s}\r\n", command.c_str());
    if (!platform::startProgram(words)) logPrintf("ca a chie\r\n");
}

void Os::playVideo(const char*) {
    logPrintf("ici");
    platform::playVideo(kVideoFile);
    logPrintf("la");
}
