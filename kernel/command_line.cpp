// The shared command-line reader (kernel/command_line.h).
#include "kernel/command_line.h"

#include <charconv>
#include <cmath>

#ifndef QUILLON_VERSION
// A build that does not define the version reports "0".
#define QUILLON_VERSION "0"
#endif

const char* quillonVersion() { return QUILLON_VERSION; }

std::optional<double> numberValue(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // One leading plus is skipped, so "+2.5" reads as 2.5. "++2" fails, because from_chars then
    // meets a '+'.
    if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
    double value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // Empty text, trailing characters ("2.5x"), out-of-range values, and "inf" or "nan" (which
    // from_chars accepts) all give nothing.
    if (text.empty() || error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool sizeValue(const std::string& text, int& width, int& height) {
    const char* first = text.data();
    const char* last = first + text.size();
    int w = 0, h = 0;
    auto [x, e1] = std::from_chars(first, last, w);
    // The width must be followed directly by x or X: "640x480" parses, while "640" and "640 x480"
    // fail.
    if (e1 != std::errc() || x == last || (*x != 'x' && *x != 'X')) return false;
    auto [end, e2] = std::from_chars(x + 1, last, h);
    if (e2 != std::errc() || end != last) return false;
    // Width and height are written only after both numbers have parsed, so a failure leaves them
    // untouched.
    width = w;
    height = h;
    return true;
}

CommandLine::CommandLine(const char* program, std::span<const KnownOption> options, Usage usage)
    : program_(program), options_(options), usage_(usage) {}

const KnownOption* CommandLine::find(const std::string& name) const {
    for (const KnownOption& o : options_)
        if (name == o.name || (o.shortName && name == o.shortName)) return &o;
    return nullptr;
}

std::optional<int> CommandLine::read(int argc, char** argv) {
    // Each read starts from an empty argument list.
    arguments_.clear();
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-", any text not starting with a dash, and everything after "--" are operands.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            arguments_.push_back({"", arg});
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value": the value is attached; a short option has no such form.
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        // Only a long option is split at '=', so "-o=x" is looked up whole and reported as
        // unknown.
        const std::string name = arg.substr(0, equals);
        // Help and version are checked before the option table, so they work in every program.
        // They end reading at once, leaving any later arguments unread.
        if (name == "--help" || name == "-h" || name == "--version") {
            if (equals != std::string::npos) return usageError(name + " takes no value");
            if (name == "--version") std::printf("%s %s\n", program_, quillonVersion());
            else if (usage_) usage_(stdout);
            return 0;
        }
        const KnownOption* known = find(name);
        if (!known) return usageError("unknown option " + name);
        // A short name such as "-q" is recorded under its long name "--quiet".
        Argument a{known->name, ""};
        if (equals != std::string::npos) {
            if (!known->takesValue) return usageError(name + " takes no value");
            a.value = arg.substr(equals + 1);
        } else if (known->takesValue) {
            // A value option given last has no value. Otherwise the next argument is taken whole,
            // even if it begins with a dash, as in "--at -5".
            if (i + 1 >= argc) return usageError(name + " needs a value");
            a.value = argv[++i];
        }
        arguments_.push_back(a);
    }
    // No status means every argument was read; arguments() holds options and operands in their
    // command-line order.
    return std::nullopt;
}

std::vector<std::string> CommandLine::operands() const {
    std::vector<std::string> out;
    // Operands keep their order, and options are left out.
    for (const Argument& a : arguments_)
        if (a.isOperand()) out.push_back(a.value);
    return out;
}

int CommandLine::usageError(const std::string& text) const {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program_, text.c_str(), program_);
    // 2 is the usage-error status that read and its callers return.
    return 2;
}
