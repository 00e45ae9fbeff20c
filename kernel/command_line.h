// Reading a program's command line the way the tools people know read
// theirs, shared by the player and every tool: "--name value" and
// "--name=value", a short "-o value" where the program offers one, "--"
// before operands that begin with a dash, --help and --version answered
// here (printed on standard output, status 0), and a usage error told in
// one line with a pointer to --help, status 2.
//
//   const KnownOption kOptions[] = {{"--at", nullptr, true}, {"--quiet", "-q", false}};
//   CommandLine line("quillon-capture", kOptions, printUsage);
//   if (std::optional<int> end = line.read(argc, argv)) return *end;
//   for (const Argument& a : line.arguments()) ...   // then usageError() for a bad value
//
// Standard library only, so that every program can link it.
#pragma once
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct KnownOption {
    const char* name;       // "--at"
    const char* shortName;  // "-o", or null
    bool takesValue;
};

// One argument as read: an option under its long name (with its value when
// it takes one), or an operand (name empty).
struct Argument {
    std::string name;
    std::string value;
    bool isOperand() const { return name.empty(); }
};

// An option's value read as a finite number, the same in every locale
// ("2.5", "1e3"; the whole text, nothing after it). Nothing otherwise.
std::optional<double> numberValue(const std::string& text);
// "WIDTHxHEIGHT" (or with a capital X) in whole numbers; false otherwise.
bool sizeValue(const std::string& text, int& width, int& height);

// The version every program reports.
const char* quillonVersion();

class CommandLine {
public:
    using Usage = void (*)(std::FILE* out);

    // options: what the program takes besides --help (-h) and --version.
    // usage prints the program's help.
    CommandLine(const char* program, std::span<const KnownOption> options, Usage usage);

    // Reads argv in order. Returns the status to end with at once: 0 after
    // --help or --version was answered, 2 after a usage error was told
    // (an unknown option, a missing value, a value given to an option that
    // takes none). Nothing: the program goes on with arguments().
    std::optional<int> read(int argc, char** argv);

    const std::vector<Argument>& arguments() const { return arguments_; }
    std::vector<std::string> operands() const;

    // Tells a usage error on standard error: "<program>: <text>" and the
    // pointer to --help. Returns 2, the status to end with.
    int usageError(const std::string& text) const;

    const char* program() const { return program_; }

private:
    const KnownOption* find(const std::string& name) const;

    const char* program_;
    std::span<const KnownOption> options_;
    Usage usage_;
    std::vector<Argument> arguments_;
};
