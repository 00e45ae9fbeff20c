// quillon-assets: a command-line tool for the people who make the
// production's data. The subcommands are the rows of kCommands; each one
// lives in its own file (info.cpp, ...) and is declared in commands.h.
#include <cstdio>
#include <string>

#include "tools/assets/commands.h"

namespace {

// The rows appear in usage in this order, and commands are found by exact name.
const Command kCommands[] = {
    {"info", "FILE...",
     "one JSON object per line per file: what the production's readers make of it (by extension: "
     ".jpg/.jpeg, .bmp, .tga, .3ds, .spl); exit status 1 when any file failed",
     runInfo},
    {"check", "[DIR]",
     "every file the production reads, looked for in DIR's data/ or in DIR when it is the data folder "
     "(default: ./data when it holds the music, else the installed production) and read with the "
     "production's readers; exit status 1 when any is missing or broken",
     runCheck},
};

void usage(FILE* out) {
    std::fprintf(out, "usage: quillon-assets COMMAND [ARGUMENTS]\n\ncommands:\n");
    // Prints each command's name and arguments, with its summary indented on the line below.
    for (const Command& c : kCommands) std::fprintf(out, "  %s %s\n      %s\n", c.name, c.arguments, c.summary);
    std::fprintf(out,
                 "\n  -h, --help      this text\n"
                 "      --version   the version\n"
                 "\nA FILE or DIR that begins with '-' follows \"--\".\n");
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line("quillon-assets", {}, usage);
    // When read returns a value, the program ends at once with that status.
    if (std::optional<int> end = line.read(argc, argv)) return *end;
    Operands operands = line.operands();
    if (operands.empty()) return line.usageError("no command: give info or check");
    const std::string name = operands.front();
    // The command word is removed, so the subcommand sees only its own operands.
    operands.erase(operands.begin());
    // "help" as the command word prints usage to stdout and exits with 0.
    if (name == "help") {
        usage(stdout);
        return 0;
    }
    for (const Command& c : kCommands)
        if (name == c.name) return c.run(operands, line);
    return line.usageError("unknown command '" + name + "' (the commands are info and check)");
}
