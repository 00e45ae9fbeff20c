// The script's reader: text to a Script, with every mistake reported by
// line and column. The form is line by line:
//
//   # a comment, also after anything else on a line
//   part NUMBER at SECONDS [until part NUMBER]
//   EFFECT ["parameters" | screen(AREA) | screen(left L, right R, bottom B, top T)]
//          [progress | no_layer] [as SLOT]
//   track SLOT PARAMETER CURVE(ARGUMENTS) (for SECONDS | until part NUMBER)
//
// Words are compared without regard to ASCII case; numbers are read by
// std::from_chars, so no locale takes part. The first pass reads each line
// on its own (a mistake leaves out its line, or its part when it is in the
// part's heading); the second checks what spans lines: the parts a heading
// or a track names, the slots tracks use and their effects' parameters,
// and the files the parameter strings name.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "demo/script.h"

namespace {

// Measured in bytes by word(), which is the same as characters because names hold only ASCII
// letters, digits and "_". A 65-byte name is refused.
constexpr size_t kMaxNameLength = 64;
// The limit on the bytes between a parameter string's quotes, checked by readString.
constexpr size_t kMaxStringLength = 4096;

// A screen area that can be named in screen(NAME) instead of giving four fractions.
struct Area {
    const char* name;
    ScreenRect rect;
};
// Each rect is ordered left, right, bottom, top, as ScreenRect is, with the bottom at 0. So
// top_left spans 0 to 0.5 across and 0.5 to 1 up.
constexpr Area kAreas[] = {
    {"whole", {0.0f, 1.0f, 0.0f, 1.0f}},          {"left_half", {0.0f, 0.5f, 0.0f, 1.0f}},
    {"right_half", {0.5f, 1.0f, 0.0f, 1.0f}},     {"top_left", {0.0f, 0.5f, 0.5f, 1.0f}},
    {"top_right", {0.5f, 1.0f, 0.5f, 1.0f}},      {"bottom_left", {0.0f, 0.5f, 0.0f, 0.5f}},
    {"bottom_right", {0.5f, 1.0f, 0.0f, 0.5f}},
};

// A curve's name, its kind, how many numbers it takes, and the names of those numbers in order.
// Only the first count names are ever read, so linear's unused third entry stays null.
struct Shape {
    const char* name;
    CurveKind kind;
    int count;
    const char* arguments[3];
};
// Looked up by sameName in readTrack, and listed for suggestions by namesOf.
constexpr Shape kCurves[] = {
    {"linear", CurveKind::Linear, 2, {"from", "to", nullptr}},
    {"trapezoid", CurveKind::Trapezoid, 3, {"base", "peak", "width"}},
    {"sine", CurveKind::Sine, 3, {"offset", "amplitude", "frequency"}},
};
// In the order of ScreenRect's a, b, c and d. readRect relies on this order when it builds the
// rect from v[0..3].
constexpr const char* kRectArguments[] = {"left", "right", "bottom", "top"};
// Used only to suggest a near word. readEffect's option loop compares each option by its own name.
constexpr const char* kOptions[] = {"progress", "no_layer", "as"};

// The underscore counts as a letter, so a name may begin with one. Digits are taken only after a
// name's first character.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Counting '\r' as a blank lets files with CRLF line ends read the same as files with LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// Where a number or an unexpected word ends.
bool endsToken(char c) { return isBlank(c) || c == ',' || c == '(' || c == ')' || c == '#' || c == '"'; }

// Nothing inside is escaped; the result is only for messages.
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// std::to_chars writes the shortest text that reads back as the same float, so 1.5f gives "1.5".
// 32 bytes is more than any float needs.
std::string numberText(float value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Joins names with ", ", as in "from, to".
std::string listOf(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out;
}

// Works for any table whose entries have a name member, here kAreas and kCurves.
template <class Names>
std::vector<std::string> namesOf(const Names& table) {
    std::vector<std::string> out;
    for (const auto& entry : table) out.push_back(entry.name);
    return out;
}

// " (did you mean "x"?)" for a near name, else " (known: a, b, c)" when the
// names are few, else nothing.
std::string suggestion(std::string_view word, const std::vector<std::string>& names) {
    // A near name is preferred over a list. For a word like "linaer" among the curves, this can
    // suggest "linear" rather than listing all three.
    const std::string near = nearestName(word, names);
    if (!near.empty()) return " (did you mean " + quoted(near) + "?)";
    // Up to eight names are listed in full. A longer list, such as a big effect registry, adds
    // nothing.
    if (!names.empty() && names.size() <= 8) return " (known: " + listOf(names) + ")";
    return "";
}

// A step as the first pass read it, with what the second pass needs to
// check it and to say where.
struct PendingStep {
    // The step as it will go into the Script. Its remember and target are filled in only by build.
    ScriptStep step;
    // Set from reported_ by readLine, and later by checkSlots when a track fails a check across
    // lines.
    bool broken = false;  // a mistake on its line: left out
    std::string slot;     // as SLOT, or the track's slot
    // Columns are kept because the second pass reports after the line's cursor state is gone.
    int32_t slotColumn = 0;
    std::string parameter;  // the track's parameter
    int32_t parameterColumn = 0;
    int32_t untilColumn = 0;   // a track's "until part N": where N is
    int32_t stringColumn = 0;  // where the parameter string's text begins
};

struct PendingPart {
    ScriptPart part;
    bool broken = false;
    // The heading's own "until part N". The part's endPart is settled in checkAcrossLines.
    int32_t untilPart = -1;  // as written, or -1 for the next part
    int32_t untilColumn = 0;
    std::vector<PendingStep> steps;
};

// Lives only inside one readScript call and writes straight into its ScriptReading. read is called
// once.
class Reader {
public:
    Reader(const ScriptVocabulary* vocabulary, const ScriptFiles& files, ScriptReading& out)
        : vocabulary_(vocabulary), files_(files), out_(out) {
        // Fetched once, so each effect step is checked without asking the vocabulary again.
        if (vocabulary_) effects_ = vocabulary_->effects();
    }

    // Splits at '\n' only, so a '\r' before it is left to be skipped as a blank.
    void read(std::string_view text) {
        int32_t number = 0;
        size_t begin = 0;
        while (begin <= text.size()) {
            size_t end = text.find('\n', begin);
            if (end == std::string_view::npos) end = text.size();
            readLine(text.substr(begin, end - begin), ++number);
            begin = end + 1;
        }
        // The checks must run before build, which keeps only what is not broken. finishErrors runs
        // last so that build's own reports are sorted and cut with the rest.
        checkAcrossLines();
        build();
        finishErrors();
    }

private:
    // -- The line under the cursor.

    void report(ScriptError::Kind kind, int32_t line, int32_t column, std::string message) {
        // Counted before the cap below, so mistakes includes reports that are dropped.
        if (kind != ScriptError::Kind::MissingFile) ++out_.mistakes;
        // Enough kept to list the first ones of the file; the rest counted,
        // so a hostile file of mistakes costs no more than its size.
        if (out_.errors.size() >= kMaxScriptErrors * 10) {
            // Ten times the listed limit is kept because finishErrors later sorts by line. A
            // mistake found across lines, reported after the first pass, can then still reach the
            // first kMaxScriptErrors if its line is early.
            ++dropped_;
            return;
        }
        out_.errors.push_back(ScriptError{kind, line, column, std::move(message)});
    }

    // Columns count UTF-8 characters: every byte that is not a continuation byte (10xxxxxx) starts
    // a new one. A two-byte letter before offset 2 makes column 2, not 3. Offset 0 is column 1.
    int32_t columnOf(std::string_view line, size_t offset) const {
        int32_t column = 1;
        for (size_t i = 0; i < offset && i < line.size(); ++i)
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
        return column;
    }
    // The column of an offset in the line now being read.
    int32_t column(size_t offset) const { return columnOf(line_, offset); }

    // A mistake at offset of the current line, which stops reading it; the
    // line is left out. One mistake is reported a line: what follows it is
    // guesswork.
    void fail(size_t offset, std::string message) {
        // failed_ stops the rest of the line from being read. reported_ keeps a second message off
        // the same line, even after readEffect clears failed_ to read on.
        if (!reported_) report(ScriptError::Kind::Script, lineNumber_, column(offset), std::move(message));
        reported_ = failed_ = true;
    }

    void skipBlanks() {
        while (at_ < line_.size() && isBlank(line_[at_])) ++at_;
    }
    // A '#' ends the line wherever it stands outside a quoted string. readString finds the closing
    // quote directly, so a '#' inside quotes is kept.
    bool atEnd() {
        skipBlanks();
        return at_ >= line_.size() || line_[at_] == '#';
    }
    // What stands at the cursor, for "found ..." in a message.
    std::string found() {
        // A quoted string is named rather than shown. A single punctuation character is shown
        // alone; anything else is shown up to its token's end, at most 40 bytes.
        if (atEnd()) return "the end of the line";
        if (line_[at_] == '"') return "a quoted string";
        size_t end = at_ + 1;
        if (!endsToken(line_[at_]))
            while (end < line_.size() && !endsToken(line_[end]) && end - at_ < 40) ++end;
        return quoted(line_.substr(at_, end - at_));
    }

    // True only for a letter or "_", so a number at the cursor is never taken as a word.
    bool peekWord() {
        skipBlanks();
        return at_ < line_.size() && isLetter(line_[at_]);
    }
    // A name; false (with a mistake) when none stands here.
    bool word(std::string_view& out, const char* expected) {
        // The message names what was expected and what stands here instead, for example "expected
        // a slot's name after \"as\", found the end of the line".
        if (!peekWord()) {
            fail(at_, std::string("expected ") + expected + ", found " + found());
            return false;
        }
        const size_t begin = at_;
        while (at_ < line_.size() && (isLetter(line_[at_]) || isDigit(line_[at_]))) ++at_;
        // The whole name is read before the check, so the mistake points at its first character.
        if (at_ - begin > kMaxNameLength) {
            fail(begin, "a name longer than " + std::to_string(kMaxNameLength) + " characters");
            return false;
        }
        // A name must be followed by a blank, punctuation, '#', a quote or the line's end. "fx-a"
        // fails at the "-".
        if (at_ < line_.size() && !endsToken(line_[at_])) {
            fail(at_, "unexpected character " + quoted(line_.substr(at_, 1)) + " in a name");
            return false;
        }
        // out views into the caller's text, which outlives the Reader. Callers copy it into a
        // std::string before keeping it.
        out = line_.substr(begin, at_ - begin);
        return true;
    }
    // Takes the word kw when it stands here.
    bool keyword(const char* kw) {
        // The whole word is read, so "partial" does not match "part". On a mismatch the cursor
        // goes back to where it was.
        const size_t saved = at_;
        std::string_view w;
        if (!peekWord()) return false;
        const size_t begin = at_;
        while (at_ < line_.size() && (isLetter(line_[at_]) || isDigit(line_[at_]))) ++at_;
        w = line_.substr(begin, at_ - begin);
        if (sameName(w, kw)) return true;
        at_ = saved;
        return false;
    }
    // Blanks before c are skipped, so "( 1 , 2 )" reads like "(1,2)".
    bool punctuation(char c) {
        skipBlanks();
        if (at_ < line_.size() && line_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // context is added after the quoted character, as in "expected \"(\" after screen".
    bool expect(char c, const std::string& context) {
        if (punctuation(c)) return true;
        fail(at_, "expected " + quoted(std::string(1, c)) + context + ", found " + found());
        return false;
    }

    // The token at the cursor, up to the next blank or punctuation.
    std::string_view token() {
        skipBlanks();
        size_t end = at_;
        while (end < line_.size() && !endsToken(line_[end])) ++end;
        return line_.substr(at_, end - at_);
    }

    // The whole token must be the number: "1.5x" is one token and fails. The message then shows
    // the token, not only its start.
    bool number(float& value, const std::string& expected) {
        const std::string_view text = token();
        const size_t begin = at_;
        if (text.empty()) {
            fail(begin, "expected " + expected + ", found " + found());
            return false;
        }
        const char* first = text.data();
        const char* last = text.data() + text.size();
        // std::from_chars does not accept a leading '+', so it is skipped: "+2" reads as 2.
        if (*first == '+') ++first;
        float parsed = 0.0f;
        // chars_format::general takes fixed and scientific forms but not hex. "inf" and "nan"
        // parse, and are refused by the isfinite check below.
        const auto [ptr, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
        // For example "1e50" is past a float's range and gets this message rather than "expected".
        if (ec == std::errc::result_out_of_range) {
            fail(begin, quoted(text) + " is out of range");
            return false;
        }
        if (ec != std::errc() || ptr != last || !std::isfinite(parsed)) {
            fail(begin, "expected " + expected + ", found " + quoted(text));
            return false;
        }
        at_ += text.size();
        value = parsed;
        return true;
    }

    // Part numbers are decimal and 0 or more. "-3" parses but is refused as negative; "+3" is
    // refused as an invalid argument.
    bool partNumber(int32_t& value, const std::string& expected) {
        const std::string_view text = token();
        const size_t begin = at_;
        int32_t parsed = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (text.empty() || ec == std::errc::invalid_argument || ptr != text.data() + text.size() || parsed < 0) {
            fail(begin, "expected " + expected + ", found " + (text.empty() ? found() : quoted(text)));
            return false;
        }
        // Only range is left at this point, for example "9999999999", past int32's 2147483647.
        if (ec != std::errc()) {
            fail(begin, "part number " + quoted(text) + " is too large");
            return false;
        }
        at_ += text.size();
        value = parsed;
        return true;
    }

    // "(a, b, ...)": numbers in order, each optionally preceded by its
    // name, filling out[0..count) and, when given, where each was written.
    bool arguments(const char* owner, const char* const* names, int count, float* out, size_t* offsets = nullptr) {
        if (!expect('(', std::string(" after ") + owner)) return false;
        std::vector<std::string> known(names, names + count);
        std::string all = listOf(known);
        // Four places suffice: screen, with four numbers, takes the most.
        bool filled[4] = {false, false, false, false};
        int next = 0;
        for (;;) {
            skipBlanks();
            const size_t argumentAt = at_;
            int index = -1;
            if (peekWord()) {
                std::string_view label;
                // peekWord has already seen a letter, so word can fail only on length or an odd
                // character. Its own message is then the one reported, and the fail below is kept
                // silent by reported_.
                word(label, "");
                for (int i = 0; i < count; ++i)
                    if (sameName(label, names[i])) index = i;
                if (index < 0) {
                    fail(argumentAt, std::string("unknown argument ") + quoted(label) + " of " + owner +
                                         suggestion(label, known));
                    return false;
                }
            } else {
                while (next < count && filled[next]) ++next;
                if (next >= count) {
                    fail(argumentAt, std::string(owner) + " takes " + std::to_string(count) + " numbers (" + all + ")");
                    return false;
                }
                index = next;
            }
            if (filled[index]) {
                fail(argumentAt, quoted(names[index]) + " is given twice");
                return false;
            }
            // Blanks are skipped first, so the offset is where the number itself begins. readRect
            // uses it to point at a fraction out of range.
            if (offsets) offsets[index] = (skipBlanks(), at_);
            if (!number(out[index], std::string("a number for ") + quoted(names[index]))) return false;
            filled[index] = true;
            if (punctuation(',')) continue;
            if (punctuation(')')) break;
            fail(at_, "expected \",\" or \")\", found " + found());
            return false;
        }
        // Points at the closing parenthesis just read. linear(1) reports "\"to\" is missing"
        // there.
        for (int i = 0; i < count; ++i)
            if (!filled[i]) {
                fail(at_ - 1, std::string(owner) + " takes " + std::to_string(count) + " numbers (" + all + "): " +
                                  quoted(names[i]) + " is missing");
                return false;
            }
        return true;
    }

    // -- First pass: each line on its own.

    void readLine(std::string_view line, int32_t number) {
        // The state for one line. failed_ and reported_ are cleared so a mistake on one line does
        // not leave out the next.
        line_ = line;
        at_ = 0;
        lineNumber_ = number;
        failed_ = reported_ = false;
        // The whole line is checked, comment included. Tabs and carriage returns are allowed, and
        // so is every byte from 0x80 up, which is what UTF-8 text needs.
        for (size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c == 0 || (c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
                fail(i, "a control character (byte " + std::to_string(int(c)) + ")");
                return;
            }
        }
        // Blank lines and comment lines add nothing and count toward no limit.
        if (atEnd()) return;
        if (keyword("part")) {
            readHeading();
            return;
        }
        // Read before the part check, so "track" before any heading gets the message about the
        // missing first part.
        const bool track = keyword("track");
        if (parts_.empty()) {
            fail(at_, "a step before the first part: begin with \"part NUMBER at SECONDS\"");
            return;
        }
        PendingPart& part = parts_.back();
        // Every step line counts toward the limit, broken or not. Only the first one past it is
        // reported.
        if (++steps_ > kMaxScriptSteps) {
            if (steps_ == kMaxScriptSteps + 1)
                fail(at_, "more than " + std::to_string(kMaxScriptSteps) + " steps: the rest is left out");
            return;
        }
        PendingStep pending;
        pending.step.line = number;
        if (track) readTrack(pending);
        else readEffect(pending);
        // Skipped when reading already stopped, so the line keeps the message of its first
        // mistake.
        if (!failed_ && !atEnd()) fail(at_, "expected the end of the line, found " + found());
        // reported_, not failed_, decides, so an unknown effect whose line read on is still left
        // out. The step is still kept, so checkSlots can see the slot it names.
        pending.broken = reported_;
        part.steps.push_back(std::move(pending));
    }

    // A part with any mistake is still appended, as broken. The steps under it then go with it and
    // are left out with it, rather than joining the part before.
    void readHeading() {
        PendingPart pending;
        pending.part.line = lineNumber_;
        ScriptPart& part = pending.part;
        // The blanks are skipped first, so duplicate-number messages point at the number itself.
        const size_t numberAt = (skipBlanks(), at_);
        float time = 0.0f;
        size_t timeAt = 0;
        if (partNumber(part.part, "a part number after \"part\"")) {
            if (!keyword("at")) fail(at_, "expected \"at\" and the part's start in seconds, found " + found());
        }
        // After a bad number or a missing "at", the time is not read and stays 0. The part is
        // broken anyway.
        if (!failed_) {
            timeAt = (skipBlanks(), at_);
            if (number(time, "the part's start in seconds") && time < 0.0f)
                fail(timeAt, "a part starts at 0 seconds or later");
        }
        part.time = time;
        if (!failed_ && keyword("until")) {
            // After a missing "part", failed_ skips the number below, so one message stands for
            // the line.
            if (!keyword("part")) fail(at_, "expected \"part\" after \"until\", found " + found());
            const size_t untilAt = (skipBlanks(), at_);
            if (!failed_ && partNumber(pending.untilPart, "the number of the part its layers last until"))
                pending.untilColumn = column(untilAt);
        }
        if (!failed_ && !atEnd()) fail(at_, "expected \"until part NUMBER\" or the end of the line, found " + found());
        // Only parts without mistakes are compared. A second part 5 after a broken part 5 is
        // accepted.
        if (!failed_) {
            // The order parts play in is the order they are written in.
            for (const PendingPart& earlier : parts_) {
                if (earlier.broken || earlier.part.part != part.part) continue;
                fail(numberAt, "part " + std::to_string(part.part) + " is already at line " +
                                   std::to_string(earlier.part.line));
                break;
            }
        }
        if (!failed_) {
            // Only the latest part without mistakes is compared; break stops after it. Equal times
            // pass: part 3 at 10 after part 2 at 10 is allowed, but at 9 it is refused.
            for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
                if (it->broken) continue;
                if (time < it->part.time)
                    fail(timeAt, "part " + std::to_string(part.part) + " starts at " + numberText(time) +
                                     " s, before part " + std::to_string(it->part.part) + " at " +
                                     numberText(it->part.time) + " s: parts are written in the order they play");
                break;
            }
        }
        // Only parts without mistakes are counted. Every part past the limit is broken through
        // reported_, though only the first is reported.
        if (!failed_ && ++headings_ > kMaxScriptParts) {
            if (headings_ == kMaxScriptParts + 1)
                fail(0, "more than " + std::to_string(kMaxScriptParts) + " parts: the rest is left out");
            reported_ = true;
        }
        pending.broken = reported_;
        parts_.push_back(std::move(pending));
    }

    void readEffect(PendingStep& pending) {
        ScriptStep& step = pending.step;
        step.kind = ScriptStep::Kind::Effect;
        // Kept so the unknown-effect message points at the name's start.
        const size_t nameAt = (skipBlanks(), at_);
        std::string_view name;
        if (!word(name, "a part, a track or an effect's name")) return;
        step.effect = std::string(name);
        // An effect unknown to the registry is reported, and the rest of the line is still read.
        if (vocabulary_ && std::none_of(effects_.begin(), effects_.end(),
                                        [&](const std::string& known) { return sameName(known, name); })) {
            // A line's first word may also be a misspelt "part" or "track".
            std::vector<std::string> words = effects_;
            words.insert(words.end(), {"part", "track"});
            fail(nameAt, "unknown effect " + quoted(name) + suggestion(name, words));
            // Read on: a slot it names is still noted, so tracks on it are
            // not reported again.
            failed_ = false;
        }
        skipBlanks();
        // A quoted string or screen(...) is optional. An effect with neither reads its options
        // directly.
        if (at_ < line_.size() && line_[at_] == '"') {
            readString(pending);
        } else if (keyword("screen")) {
            readRect(step);
        }
        bool layered = false;
        // Options come in any order, each after the string or rect. A mistake in readString or
        // readRect stops the loop before it starts.
        while (!failed_ && !atEnd()) {
            const size_t optionAt = at_;
            std::string_view option;
            if (!word(option, "a quoted parameter string, screen(...), \"progress\", \"no_layer\", \"as SLOT\" or the "
                              "end of the line"))
                break;
            if (sameName(option, "as")) {
                // A second "as" is refused rather than overwriting the first slot.
                if (!pending.slot.empty()) {
                    fail(optionAt, "the effect is already named \"as " + pending.slot + "\"");
                    break;
                }
                const size_t slotAt = (skipBlanks(), at_);
                std::string_view slot;
                if (!word(slot, "a slot's name after \"as\"")) break;
                pending.slot = std::string(slot);
                pending.slotColumn = column(slotAt);
            } else if (sameName(option, "progress") || sameName(option, "no_layer")) {
                // One flag covers both words, so "progress progress" and "progress no_layer" get
                // the same message.
                if (layered) {
                    fail(optionAt, "\"progress\" and \"no_layer\" exclude each other, and each is said once");
                    break;
                }
                layered = true;
                step.layer = sameName(option, "progress") ? LayerKind::Progress : LayerKind::None;
            } else {
                std::vector<std::string> options(std::begin(kOptions), std::end(kOptions));
                fail(optionAt, "unknown word " + quoted(option) + suggestion(option, options));
            }
        }
    }

    // There are no escapes: the string ends at the next quote on the line. It may not span lines.
    void readString(PendingStep& pending) {
        const size_t open = at_;
        const size_t close = line_.find('"', open + 1);
        if (close == std::string_view::npos) {
            fail(open, "the parameter string has no closing quote on its line");
            return;
        }
        if (close - open - 1 > kMaxStringLength) {
            fail(open, "a parameter string longer than " + std::to_string(kMaxStringLength) + " characters");
            return;
        }
        pending.step.parameters = std::string(line_.substr(open + 1, close - open - 1));
        // The column of the string's first character, from which checkFiles places each file word.
        pending.stringColumn = column(open + 1);
        at_ = close + 1;
    }

    void readRect(ScriptStep& step) {
        step.hasRect = true;
        // Kept so the named-area attempt can be undone.
        const size_t open = (skipBlanks(), at_);
        // An area by name: screen(top_left).
        if (punctuation('(') && peekWord()) {
            const size_t nameAt = at_;
            std::string_view name;
            word(name, "");
            if (punctuation(')')) {
                for (const Area& area : kAreas)
                    if (sameName(area.name, name)) {
                        step.rect = area.rect;
                        return;
                    }
                std::vector<std::string> areas = namesOf(kAreas);
                fail(nameAt, "unknown screen area " + quoted(name) + suggestion(name, areas));
                return;
            }
        }
        // Back to the '(', so arguments reads it again. A missing '(' is reported there.
        at_ = open;
        float v[4] = {};
        size_t at[4] = {};
        if (!arguments("screen", kRectArguments, 4, v, at)) return;
        // Every fraction must lie from 0 to 1. A zero-width or zero-height rect (right equal to
        // left) passes.
        for (int i = 0; i < 4; ++i)
            if (v[i] < 0.0f || v[i] > 1.0f) {
                fail(at[i], std::string("the screen's ") + kRectArguments[i] + " is " + numberText(v[i]) +
                                ": fractions of the screen go from 0 to 1");
                return;
            }
        if (v[1] < v[0])
            fail(at[1], "the screen's right (" + numberText(v[1]) + ") is left of its left (" + numberText(v[0]) + ")");
        else if (v[3] < v[2])
            fail(at[3], "the screen's top (" + numberText(v[3]) + ") is below its bottom (" + numberText(v[2]) + ")");
        // Stored even after an order mistake above; that step is left out anyway.
        step.rect = ScreenRect{v[0], v[1], v[2], v[3]};
    }

    void readTrack(PendingStep& pending) {
        ScriptStep& step = pending.step;
        step.kind = ScriptStep::Kind::Track;
        const size_t slotAt = (skipBlanks(), at_);
        std::string_view slot, parameter, curve;
        if (!word(slot, "the name of a slot after \"track\"")) return;
        pending.slot = std::string(slot);
        pending.slotColumn = column(slotAt);
        const size_t parameterAt = (skipBlanks(), at_);
        if (!word(parameter, "the name of the parameter the track moves")) return;
        pending.parameter = std::string(parameter);
        pending.parameterColumn = column(parameterAt);
        // Kept to point at the curve's name when it is unknown.
        const size_t curveAt = (skipBlanks(), at_);
        if (!word(curve, "a curve: linear(...), trapezoid(...) or sine(...)")) return;
        const Shape* shape = nullptr;
        for (const Shape& s : kCurves)
            if (sameName(s.name, curve)) shape = &s;
        if (!shape) {
            std::vector<std::string> curves = namesOf(kCurves);
            fail(curveAt, "unknown curve " + quoted(curve) + suggestion(curve, curves));
            return;
        }
        float v[3] = {};
        // Linear fills only v[0] and v[1], so its c stays 0.
        if (!arguments(shape->name, shape->arguments, shape->count, v)) return;
        step.curve = CurveSpec{shape->kind, v[0], v[1], v[2]};
        if (keyword("for")) {
            const size_t secondsAt = (skipBlanks(), at_);
            // "for 0" and negative lengths are refused. A track needs a length greater than 0.
            if (number(step.seconds, "the track's length in seconds after \"for\"") && !(step.seconds > 0.0f))
                fail(secondsAt, "a track lasts more than 0 seconds");
        } else if (keyword("until")) {
            if (!keyword("part")) {
                fail(at_, "expected \"part\" after \"until\", found " + found());
                return;
            }
            const size_t untilAt = (skipBlanks(), at_);
            // Whether that part exists and starts later is left to checkSlots, since the part may
            // be written further down.
            if (partNumber(step.untilPart, "the number of the part the track lasts until"))
                pending.untilColumn = column(untilAt);
        } else {
            fail(at_, "expected \"for SECONDS\" or \"until part NUMBER\", found " + found());
        }
    }

    // -- Second pass: what spans lines.

    const PendingPart* partNamed(int32_t number) const {
        for (const PendingPart& part : parts_)
            if (!part.broken && part.part.part == number) return &part;
        return nullptr;
    }

    // Broken parts count here, to tell a part that was never written from one whose own mistake is
    // already reported.
    bool anyPartNamed(int32_t number) const {
        for (const PendingPart& part : parts_)
            if (part.part.part == number) return true;
        return false;
    }

    void checkAcrossLines() {
        // The part a heading's layers last until: itself or a later one.
        // From the last part back, so that a part left out takes with it
        // the earlier parts that last until it.
        for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
            PendingPart& part = *it;
            // Parts with no "until" are settled by the next loop.
            if (part.broken || part.untilPart < 0) continue;
            const PendingPart* until = partNamed(part.untilPart);
            // If part 1 lasts until part 3 and part 3 is a duplicate, part 1 is dropped with no
            // message of its own.
            if (!until && anyPartNamed(part.untilPart)) {
                part.broken = true;  // the part it names has its own mistake reported
            } else if (!until) {
                report(ScriptError::Kind::Script, part.part.line, part.untilColumn,
                       "no part " + std::to_string(part.untilPart) + " in the script");
                part.broken = true;
            } else if (until->part.line < part.part.line) {
                report(ScriptError::Kind::Script, part.part.line, part.untilColumn,
                       "part " + std::to_string(part.untilPart) + " comes before part " +
                           std::to_string(part.part.part) + ": its layers would never end");
                part.broken = true;
            }
        }
        // By default a part's layers last until the next part.
        const PendingPart* next = nullptr;
        for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
            if (it->broken) continue;
            // Without "until", a part ends at the next part without mistakes, and the last part
            // ends at itself. With parts 1, 2 and 3 where 2 is broken, part 1's endPart is 3.
            it->part.endPart = it->untilPart >= 0 ? it->untilPart : next ? next->part.part : it->part.part;
            next = &*it;
        }
        // Slots before files, so a file is checked only on lines that are still kept.
        checkSlots();
        checkFiles();
    }

    // The effect a slot holds at some point in the parts' order, and whether the step that put it
    // there was left out.
    struct Fill {
        std::string effect;
        bool broken = false;
    };

    void checkSlots() {
        // Every name a step puts an effect in, with the line it first does.
        std::map<std::string, int32_t> firstFill;
        // Names as first written, used only for suggestions.
        std::vector<std::string> slotNames;
        for (const PendingPart& part : parts_)
            for (const PendingStep& step : part.steps)
                if (step.step.kind == ScriptStep::Kind::Effect && !step.slot.empty()) {
                    std::string key = folded(step.slot);
                    if (firstFill.emplace(key, step.step.line).second) slotNames.push_back(step.slot);
                }
        // The slots as they stand while the parts play in order.
        std::map<std::string, Fill> slots;
        for (PendingPart& part : parts_)
            for (PendingStep& pending : part.steps) {
                ScriptStep& step = pending.step;
                if (step.kind == ScriptStep::Kind::Effect) {
                    // A later fill replaces an earlier one. After "a as s", then "b as s", a track
                    // on s is checked against b's parameters.
                    if (!pending.slot.empty()) slots[folded(pending.slot)] = Fill{step.effect, pending.broken || part.broken};
                    continue;
                }
                if (pending.broken || part.broken) continue;
                const int32_t line = step.line;
                auto fill = slots.find(folded(pending.slot));
                if (fill == slots.end()) {
                    auto later = firstFill.find(folded(pending.slot));
                    if (later != firstFill.end())
                        report(ScriptError::Kind::Script, line, pending.slotColumn,
                               "slot " + quoted(pending.slot) + " is first filled at line " +
                                   std::to_string(later->second) + ", after this track");
                    else
                        report(ScriptError::Kind::Script, line, pending.slotColumn,
                               "unknown slot " + quoted(pending.slot) + suggestion(pending.slot, slotNames));
                    pending.broken = true;
                    continue;
                }
                // The track is left out silently, as its slot's own step has already been
                // reported.
                if (fill->second.broken) {
                    pending.broken = true;  // its effect's line is reported already
                    continue;
                }
                if (step.untilPart >= 0) {
                    const PendingPart* until = partNamed(step.untilPart);
                    // The named part must start strictly later. A track in part 2 at 10 s until
                    // part 3, also at 10 s, is refused.
                    if (!until || !(until->part.time > part.part.time)) {
                        report(ScriptError::Kind::Script, line, pending.untilColumn,
                               !until ? "no part " + std::to_string(step.untilPart) + " in the script"
                                      : "part " + std::to_string(step.untilPart) + " starts no later than part " +
                                            std::to_string(part.part.part) + ": the track would last no time");
                        pending.broken = true;
                        continue;
                    }
                }
                // Without a vocabulary, paramId stays -1 and parameter names go unchecked.
                if (!vocabulary_) continue;
                const std::string& effect = fill->second.effect;
                std::vector<ScriptParameter> parameters = vocabulary_->parameters(effect);
                if (parameters.empty()) {
                    report(ScriptError::Kind::Script, line, pending.parameterColumn,
                           "slot " + quoted(pending.slot) + " holds " + effect + ", which has no parameters to track");
                    pending.broken = true;
                    continue;
                }
                std::vector<std::string> names;
                for (const ScriptParameter& p : parameters) {
                    names.push_back(p.name);
                    // If several names match without regard to case, the last one's id is used.
                    if (sameName(p.name, pending.parameter)) step.paramId = p.id;
                }
                if (step.paramId < 0) {
                    report(ScriptError::Kind::Script, line, pending.parameterColumn,
                           "unknown parameter " + quoted(pending.parameter) + " of " + effect +
                               suggestion(pending.parameter, names));
                    pending.broken = true;
                }
            }
    }

    void checkFiles() {
        // Without a ScriptFiles, no file is checked and none is reported.
        if (!files_) return;
        std::vector<std::string> named, readable;
        struct Missing {
            std::string path;
            int32_t line, column;
            std::string why;
        };
        std::vector<Missing> missing;
        for (const PendingPart& part : parts_) {
            if (part.broken) continue;
            for (const PendingStep& pending : part.steps) {
                if (pending.broken || pending.step.kind != ScriptStep::Kind::Effect || pending.step.hasRect) continue;
                const std::string& text = pending.step.parameters;
                forEachFileWord(text, [&](const std::string& path, size_t offset) {
                    // Each path is asked about once, at its first mention. A missing file is
                    // therefore reported only there.
                    if (std::find(named.begin(), named.end(), path) != named.end()) return;
                    named.push_back(path);
                    std::string why = files_(path);
                    // The column of the word within the line's string.
                    const int32_t column = pending.stringColumn + columnOf(text, offset) - 1;
                    if (why.empty()) readable.push_back(path);
                    else missing.push_back({path, pending.step.line, column, why});
                });
            }
        }
        // Reported only after the walk, so a suggestion can name a readable file that the script
        // mentions later.
        for (const Missing& m : missing) {
            const std::string near = nearestName(m.path, readable);
            report(ScriptError::Kind::MissingFile, m.line, m.column,
                   "cannot read " + quoted(m.path) + ": " + m.why +
                       (near.empty() ? "" : " (did you mean " + quoted(near) + "?)"));
        }
    }

    // Lowercases ASCII letters only, matching sameName. It keys the slot maps, so "Glow" and
    // "glow" are one slot.
    static std::string folded(std::string_view name) {
        std::string out(name);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return out;
    }

    // -- The script from what read well.

    void build() {
        // Slots are numbered in the order kept steps first fill them, under the name as first
        // written.
        Script& script = out_.script;
        std::map<std::string, int32_t> slotIndex;
        auto slotOf = [&](const std::string& name) {
            auto [it, added] = slotIndex.emplace(folded(name), int32_t(script.slots.size()));
            if (added) script.slots.push_back(name);
            return it->second;
        };
        for (PendingPart& pending : parts_) {
            if (pending.broken) continue;
            // Copies the heading; its steps start empty and take only the kept ones.
            ScriptPart part = pending.part;
            for (PendingStep& step : pending.steps) {
                if (step.broken) continue;
                if (step.step.kind == ScriptStep::Kind::Effect && !step.slot.empty()) {
                    // A new slot past 256 is refused and its step left out. A name already
                    // numbered still gets its index.
                    if (slotIndex.size() >= kMaxScriptSlots && !slotIndex.count(folded(step.slot))) {
                        report(ScriptError::Kind::Script, step.step.line, step.slotColumn,
                               "more than " + std::to_string(kMaxScriptSlots) + " slots");
                        continue;
                    }
                    step.step.remember = slotOf(step.slot);
                }
                if (step.step.kind == ScriptStep::Kind::Track) {
                    auto slot = slotIndex.find(folded(step.slot));
                    // This also drops, without a report, tracks on a slot refused by the limit
                    // above.
                    if (slot == slotIndex.end()) continue;  // its slot's step was left out
                    step.step.target = slot->second;
                }
                part.steps.push_back(std::move(step.step));
            }
            script.parts.push_back(std::move(part));
        }
    }

    void finishErrors() {
        // Stable, so mistakes at the same line and column keep the order in which they were
        // reported.
        std::stable_sort(out_.errors.begin(), out_.errors.end(), [](const ScriptError& a, const ScriptError& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        // Starts from those dropped at the cap in report, then adds those cut here.
        out_.moreErrors = int32_t(dropped_);
        if (out_.errors.size() > kMaxScriptErrors) {
            out_.moreErrors += int32_t(out_.errors.size() - kMaxScriptErrors);
            out_.errors.resize(kMaxScriptErrors);
        }
    }

    const ScriptVocabulary* vocabulary_;
    // A reference to readScript's argument, which outlives this Reader.
    const ScriptFiles& files_;
    ScriptReading& out_;
    std::vector<std::string> effects_;
    std::vector<PendingPart> parts_;
    // steps_ counts step lines and headings_ counts good parts, each against its limit. dropped_
    // counts reports past the cap.
    size_t steps_ = 0, headings_ = 0, dropped_ = 0;

    // A view into the text given to read, valid for the whole read.
    std::string_view line_;
    size_t at_ = 0;
    int32_t lineNumber_ = 0;
    bool failed_ = false;    // reading the line stopped
    bool reported_ = false;  // the line has its mistake
};

}  // namespace

ScriptReading readScript(std::string_view text, const std::string& file, const ScriptVocabulary* vocabulary,
                         const ScriptFiles& files) {
    ScriptReading out;
    out.file = file;
    // A text that is too large is refused before anything in it is read. The size in the message
    // is kMaxScriptBytes in MiB, here 1.
    if (text.size() > kMaxScriptBytes) {
        out.errors.push_back({ScriptError::Kind::Unreadable, 0, 0,
                              "larger than the " + std::to_string(kMaxScriptBytes >> 20) + " MiB a script may be"});
        // Counted as a mistake so playable() is false; the script stays empty.
        out.mistakes = 1;
        return out;
    }
    Reader reader(vocabulary, files, out);
    reader.read(text);
    return out;
}
