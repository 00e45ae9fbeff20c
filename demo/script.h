// The production script as data: the part table (part numbers and start
// times) and, for every part, the part its layers last until and its steps
// in order. It is read from a text file for people (data/script.txt; the
// file's own opening comment explains its form), written by the data
// generator from the authored copy in this folder (demo/script.txt).
// Demo::onPartStart walks the steps (demo/demo.cpp). Everything else that
// depends on the script asks a Script instead of keeping a copy: the data
// generator composes the music's hits to its flashing parts, quillon-assets
// checks its files, the Makefile's data rule and the tests list them.
//
// Depends on nothing but the standard library, so the data generator links
// it alone (the quillon_script library). What the reader needs to know of
// the effects (their names and their parameters' names) and of the files
// it names comes through ScriptVocabulary and ScriptFiles, handed in by the
// caller.
//
// A step either creates an effect (by its registered name, with a
// parameter string or a screen rect of four fractions), optionally adds it
// as a layer and names it in a slot, or starts a parameter track on the
// effect a slot holds. A track lasts a fixed number of seconds or until the
// start of a named part (partStartTime at run time).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char kMusicFile[] = "./data/qv3.mp3";
inline constexpr const char kLoadingPicture[] = "./data/loading.jpg";
inline constexpr const char kScriptFile[] = "./data/script.txt";
// A part flashes when one of its steps creates this effect; the music has
// a hit at the start of every flashing part.
inline constexpr const char kFlashEffect[] = "fx_whiteflash";

enum class LayerKind : uint8_t {
    None,      // created only
    Plain,     // render gets the seconds since the part's start
    Progress,  // render gets the progress from the part's start to its end part's
};

enum class CurveKind : uint8_t { Linear, Trapezoid, Sine };

// The three numbers each curve is constructed with (demo/curves.h):
// Linear (from, to), Trapezoid (base, peak, width), Sine (offset, amplitude,
// frequency).
struct CurveSpec {
    CurveKind kind = CurveKind::Linear;
    float a = 0.0f, b = 0.0f, c = 0.0f;
};

// Fractions of the screen's width (left, right) and height (bottom, top).
struct ScreenRect {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

struct ScriptStep {
    enum class Kind : uint8_t { Effect, Track };
    Kind kind = Kind::Effect;
    int32_t line = 0;  // where the file has it

    // Effect steps.
    std::string effect;      // the name as written (found without regard to ASCII case)
    std::string parameters;  // the parameter string, unless hasRect
    bool hasRect = false;    // the parameter string is the screen rect, in pixels when created
    ScreenRect rect;
    LayerKind layer = LayerKind::Plain;
    int32_t remember = -1;  // the slot the effect goes into, or -1

    // Track steps: on the effect in slot target, from the part's start.
    int32_t target = -1;
    int32_t paramId = -1;  // -1 when the reader had no vocabulary to ask
    CurveSpec curve;
    float seconds = 0.0f;    // the duration when untilPart is negative
    int32_t untilPart = -1;  // else the duration runs to this part's start
};

struct ScriptPart {
    int32_t part = 0;
    float time = 0.0f;    // seconds
    int32_t endPart = 0;  // every layer of the part is removed when it fires
    int32_t line = 0;
    std::vector<ScriptStep> steps;
};

class Script {
public:
    // The parts in table order (ascending time), each number once.
    std::vector<ScriptPart> parts;
    // The slots' names; a step's remember and target index this.
    std::vector<std::string> slots;

    bool empty() const { return parts.empty(); }
    // The entry for part, or null when the table has no such part.
    const ScriptPart* find(int32_t part) const;
    // The part's start time, or a negative number when the table has no
    // such part.
    float partTime(int32_t part) const;
    // The part that ends the production (the table's last), or -1 when the
    // table is empty.
    int32_t lastPart() const;
    // Its start: the production's end (0 when the table is empty).
    float end() const;
    // The parts whose steps create kFlashEffect, in table order.
    std::vector<int32_t> flashingParts() const;
    // The files the steps name (words of the parameter strings that start
    // with "./"), each once, in the order they are first named.
    std::vector<std::string> files() const;
};

// Calls visit(word, offset) for every word of a parameter string that names
// a file: words split at blanks, those that start with "./".
void forEachFileWord(const std::string& parameters, const std::function<void(const std::string&, size_t)>& visit);

// Every file the demo reads, each once, in the order they are first read:
// the music, the loading picture, the script, then the script's files part
// by part.
std::vector<std::string> productionFiles(const Script& script);

// What the reader asks about the effects a script names. Names are found
// without regard to ASCII letter case, as the effect registry finds them.
struct ScriptParameter {
    std::string name;
    int32_t id = 0;
};
class ScriptVocabulary {
public:
    virtual ~ScriptVocabulary() = default;
    // Every effect name known, as registered.
    virtual std::vector<std::string> effects() const = 0;
    // The named parameters of the effect registered under that name.
    virtual std::vector<ScriptParameter> parameters(std::string_view effect) const = 0;
};

// Why a file the script names cannot be read ("No such file or directory"),
// or "" when it can. Paths are as the script writes them ("./data/...").
using ScriptFiles = std::function<std::string(const std::string& path)>;

struct ScriptError {
    enum class Kind : uint8_t {
        Unreadable,   // the file itself could not be read: line and column are 0
        Script,       // a mistake in the text
        MissingFile,  // a file the text names cannot be read
    };
    Kind kind = Kind::Script;
    int32_t line = 0, column = 0;  // from 1; the column counts characters
    std::string message;
    // "file:line:column: message", or "file: message" when unreadable.
    std::string text(const std::string& file) const;
};

struct ScriptReading {
    std::string file;  // as the messages name it
    // What could be read: a line with a mistake is left out, and so is a
    // part whose heading has one, with its steps.
    Script script;
    // Every mistake, in the order of the file (at most kMaxErrors), then
    // those found across lines (order of parts, slots, files).
    std::vector<ScriptError> errors;
    int32_t moreErrors = 0;  // found past kMaxScriptErrors and left out
    int32_t mistakes = 0;    // errors that are not missing files, those left out included

    bool ok() const { return errors.empty(); }
    // Whether the script can be played as read: nothing is wrong but files
    // it names, which play as missing pictures or scenes do.
    bool playable() const { return mistakes == 0; }
    std::string errorText(size_t i) const { return errors[i].text(file); }
};

// The limits past which a script is refused or cut short.
inline constexpr size_t kMaxScriptBytes = size_t(1) << 20;
inline constexpr size_t kMaxScriptParts = 1000;
inline constexpr size_t kMaxScriptSteps = 10000;
inline constexpr size_t kMaxScriptSlots = 256;
inline constexpr size_t kMaxScriptErrors = 100;

// Reads a script's text. file names it in messages. Without a vocabulary
// effect and parameter names go unchecked (tracks then carry no parameter
// id); without files no file is checked.
ScriptReading readScript(std::string_view text, const std::string& file, const ScriptVocabulary* vocabulary,
                         const ScriptFiles& files);

// Names compared as the registry compares effect names: ASCII letters
// without regard to case, every other byte exactly. No locale takes part.
bool sameName(std::string_view a, std::string_view b);
// The candidate nearest to word, by edits (insert, delete, change, swap of
// two neighbours), or "" when none is near enough to be a likely typo.
std::string nearestName(std::string_view word, const std::vector<std::string>& candidates);
