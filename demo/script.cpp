// What a read script answers (its parts, files and flashing parts), and the
// name matching the reader and its callers share: ASCII case folding and
// the nearest name for a suggestion.
#include "demo/script.h"

#include <algorithm>

namespace {

// Only A to Z change; every other byte, non-ASCII ones included, compares as it is.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Edits between a and b, letters compared without regard to ASCII case: an
// insertion, a deletion, a change or two neighbours swapped count one each.
size_t editDistance(std::string_view a, std::string_view b) {
    // Three rolling rows: before is row i-2 (read only for swaps, when i > 1), previous row i-1,
    // current row i. "teh" against "the" gives 1, through the swap case.
    const size_t n = a.size(), m = b.size();
    std::vector<size_t> before(m + 1), previous(m + 1), current(m + 1);
    for (size_t j = 0; j <= m; ++j) previous[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        current[0] = i;
        for (size_t j = 1; j <= m; ++j) {
            const bool same = lowerAscii(a[i - 1]) == lowerAscii(b[j - 1]);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && lowerAscii(a[i - 1]) == lowerAscii(b[j - 2]) &&
                lowerAscii(a[i - 2]) == lowerAscii(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // After both swaps, before holds row i-1 and previous row i; current holds stale values,
        // all rewritten in the next row.
        before.swap(previous);
        previous.swap(current);
    }
    // With an empty a this is m, the length of b.
    return previous[m];
}

}  // namespace

// Words are split on spaces only (a tab does not split), and only those starting with "./" are
// visited, with their offset: "./data/a.png 0.5" visits "./data/a.png" at 0.
void forEachFileWord(const std::string& text, const std::function<void(const std::string&, size_t)>& visit) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t begin = text.find_first_not_of(' ', at);
        if (begin == std::string::npos) break;
        size_t end = text.find(' ', begin);
        if (end == std::string::npos) end = text.size();
        // With fewer than two characters left the comparison is shorter than "./" and fails, so a
        // lone "." is not visited.
        if (text.compare(begin, 2, "./") == 0) visit(text.substr(begin, end - begin), begin);
        at = end;
    }
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::string nearestName(std::string_view word, const std::vector<std::string>& candidates) {
    // About one typo in three letters, at least one, at most three.
    const size_t allowed = std::clamp<size_t>(word.size() / 3, 1, 3);
    std::string best;
    // Starts one past the allowance, so only a candidate within it can win; on a tie the first
    // found stays, and "" means none.
    size_t bestDistance = allowed + 1;
    for (const std::string& candidate : candidates) {
        // A name equal to the word apart from case is no suggestion and is passed over.
        if (candidate.empty() || sameName(candidate, word)) continue;
        const size_t d = editDistance(word, candidate);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

// Linear, returning the first entry with that number.
const ScriptPart* Script::find(int32_t part) const {
    for (const ScriptPart& entry : parts)
        if (entry.part == part) return &entry;
    return nullptr;
}

float Script::partTime(int32_t part) const {
    const ScriptPart* entry = find(part);
    return entry ? entry->time : -1.0f;
}

// The last entry in the script's order, not the highest number; -1 for an empty script, and end()
// gives 0.
int32_t Script::lastPart() const { return parts.empty() ? -1 : parts.back().part; }

float Script::end() const { return parts.empty() ? 0.0f : parts.back().time; }

// A part is listed once however many flash steps it has, thanks to the break; the effect name is
// matched without regard to case.
std::vector<int32_t> Script::flashingParts() const {
    std::vector<int32_t> out;
    for (const ScriptPart& part : parts)
        for (const ScriptStep& step : part.steps)
            if (step.kind == ScriptStep::Kind::Effect && sameName(step.effect, kFlashEffect)) {
                out.push_back(part.part);
                break;
            }
    return out;
}

std::vector<std::string> Script::files() const {
    std::vector<std::string> out;
    for (const ScriptPart& part : parts)
        for (const ScriptStep& step : part.steps) {
            // Track steps and steps placed by a rectangle are skipped, since their parameters are
            // not the script's words.
            if (step.kind != ScriptStep::Kind::Effect || step.hasRect) continue;
            forEachFileWord(step.parameters, [&out](const std::string& word, size_t) {
                // Each file once, in the order first met.
                if (std::find(out.begin(), out.end(), word) == out.end()) out.push_back(word);
            });
        }
    return out;
}

std::vector<std::string> productionFiles(const Script& script) {
    // The three fixed files come first; the script's own are appended unless already listed.
    std::vector<std::string> out = {kMusicFile, kLoadingPicture, kScriptFile};
    for (const std::string& file : script.files())
        if (std::find(out.begin(), out.end(), file) == out.end()) out.push_back(file);
    return out;
}

std::string ScriptError::text(const std::string& file) const {
    // A line of 0 or less, as for an Unreadable error, gives no position; otherwise
    // "data/script.txt:12:5: message".
    if (line <= 0) return file + ": " + message;
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}
