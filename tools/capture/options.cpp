// Reading and explaining quillon-capture's command line.
#include "tools/capture/options.h"

#include <cctype>
#include <cstring>

#include "demo/script.h"
#include "platform/files.h"
#include "tools/capture/frame_sink.h"

namespace {

// The comparison ignores case on the string's side only, so tail must be given in lower case.
// "SHOT.PNG" matches ".png", but a tail of ".PNG" would never match.
bool endsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

}  // namespace

// --quiet is the only entry with false in its last field, and it is the only option parseOptions
// reads without using a value.
const KnownOption kCaptureOptions[] = {
    {"--at", nullptr, true},     {"--from", nullptr, true},  {"--to", nullptr, true},
    {"--fps", nullptr, true},    {"--size", nullptr, true},  {"--output", "-o", true},
    {"--sheet", nullptr, true},  {"--every", nullptr, true}, {"--audio-codec", nullptr, true},
    {"--quiet", "-q", false},
};

// The local flags record which options were actually given, since a default value cannot tell
// given from absent; the checks after the loop depend on these combinations. When an option
// repeats, the last one wins. For example, -o a.mp4 --sheet s.png leaves output s.png with sheet
// true.
bool parseOptions(const CommandLine& line, CaptureOptions& o, std::string& error) {
    bool at = false, from = false, to = false, fps = false, size = false, every = false;
    for (const Argument& a : line.arguments()) {
        const std::string& arg = a.name;
        const std::string& value = a.value;
        if (a.isOperand()) {
            error = "unexpected argument \"" + value + "\" (the output goes with -o)";
            return false;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--at" || arg == "--from" || arg == "--to") {
            // A value that is not a number becomes -1, so it is refused by the same check as a
            // negative time.
            const double v = numberValue(value).value_or(-1.0);
            if (v < 0) {
                error = arg + ": \"" + value + "\" is not a time in seconds (0 or more)";
                return false;
            }
            if (arg == "--to") {
                o.to = v;
                to = true;
            } else {
                o.from = v;
                (arg == "--at" ? at : from) = true;
            }
        } else if (arg == "--fps") {
            // A value that is not a number becomes 0, so the range check (above 0, at most 1000)
            // refuses it.
            const double v = numberValue(value).value_or(0.0);
            if (v <= 0 || v > 1000) {
                error = "--fps: \"" + value + "\" is not a frame rate (above 0, at most 1000)";
                return false;
            }
            o.fps = v;
            fps = true;
        } else if (arg == "--size") {
            size = true;
            if (!sizeValue(value, o.width, o.height) || o.width < 1 || o.height < 1 || o.width > 8192 ||
                o.height > 8192) {
                error = "--size: \"" + value + "\" is not WIDTHxHEIGHT (1 to 8192 each)";
                return false;
            }
        } else if (arg == "--output" || arg == "--sheet") {
            if (value.empty()) {
                error = arg + " needs a file or folder name";
                return false;
            }
            // --output and --sheet share one output field, so whichever comes last decides whether
            // this is a contact sheet.
            o.output = value;
            o.sheet = arg == "--sheet";
        } else if (arg == "--every") {
            // As with --fps, a value that is not a number becomes 0 and is refused by the same
            // test.
            o.every = numberValue(value).value_or(0.0);
            if (o.every <= 0) {
                error = "--every: \"" + value + "\" is not a step in seconds (above 0)";
                return false;
            }
            every = true;
        } else if (arg == "--audio-codec") {
            // The codec name is not checked here.
            o.audioCodec = value;
        }
    }
    // This check also guarantees a non-empty output, which the call to back() further down relies
    // on.
    if (o.output.empty()) {
        error = "no output: give -o FILE.png, -o FOLDER/, -o VIDEO.mp4 or --sheet SHEET.png";
        return false;
    }
    if (every && !o.sheet) {
        error = "--every sets the step of a contact sheet: it goes with --sheet";
        return false;
    }
    // A contact sheet returns early, so folder, picture and single are left false. Only the .png
    // name, the order of --from and --to, and the tile size apply to it.
    if (o.sheet) {
        if (at || fps) {
            error = "a contact sheet takes its own moments: --at and --fps do not go with --sheet";
            return false;
        }
        if (!endsWith(o.output, ".png")) {
            error = "--sheet writes one picture: give it a .png file name";
            return false;
        }
        // Since from defaults to 0, --to 0 on its own is refused as well.
        if (to && o.to <= o.from) {
            error = "--to must come after --from";
            return false;
        }
        if (!size) {  // small tiles: the sheet is for seeing the whole at once
            o.width = 256;
            o.height = 192;
        }
        return true;
    }
    if (at && (from || to)) {
        error = "--at takes one frame; it does not go with --from or --to";
        return false;
    }
    if (to && o.to <= o.from) {
        error = "--to must come after --from";
        return false;
    }
    // A name counts as a folder if it ends in '/' or if it names a folder that already exists on
    // disk. Either way it wins over a .png ending, so "shots.png/" is a folder.
    o.folder = o.output.back() == '/' || platform::fileStatus(o.output).kind == platform::FileKind::Folder;
    o.picture = !o.folder && endsWith(o.output, ".png");
    o.single = at;
    // With --at, output must be a folder or a .png file; without --at, a .png file is refused.
    // Taken with the test below, "-o clip.avi" is refused because it is neither a folder, a
    // picture nor a known video extension.
    if (o.picture && !at) {
        error = "a .png file holds one frame: use --at SECONDS, or -o FOLDER/ for a sequence";
        return false;
    }
    if (at && !o.folder && !o.picture) {
        error = "--at writes one picture: -o must name a .png file or a folder";
        return false;
    }
    if (!o.folder && !o.picture && videoFormat(o.output).empty()) {
        error = "-o " + o.output + ": a video is a .mp4, .m4v, .mov or .mkv file (or give FRAME.png or FOLDER/)";
        return false;
    }
    return true;
}

bool checkCaptureRange(const CaptureOptions& options, const Script& script, std::string& error) {
    // Nothing is drawn at or past the production's end (its last part); a
    // script with no parts has no end to check.
    const double end = double(script.end());
    // Only a start strictly before the end passes. With the end at 120 s, --from 119.9 is accepted
    // and --from 120 is refused. An empty script passes whatever the start.
    if (script.empty() || options.from < end) return true;
    // snprintf cuts the message short rather than overrunning the 160-byte buffer.
    char text[160];
    std::snprintf(text, sizeof text, "%s %g is past the production's end at %.1f s",
                  options.single ? "--at" : "--from", options.from, end);
    error = text;
    return false;
}

void printUsage(std::FILE* out) {
    // The exit statuses listed here are text only; other code produces them.
    std::fprintf(out,
        "usage: quillon-capture --at SECONDS -o FRAME.png [--size WxH]\n"
        "       quillon-capture [--from A] [--to B] [--fps N] [--size WxH] -o VIDEO.mp4\n"
        "       quillon-capture [--from A] [--to B] [--fps N] [--size WxH] -o FOLDER/\n"
        "       quillon-capture --sheet SHEET.png [--every S] [--from A] [--to B] [--size WxH]\n"
        "\n"
        "Renders the production offline, with the same kernel, demo, script and effects\n"
        "as the player, into an offscreen picture of the chosen size (no window, no\n"
        "setup dialog). Like the player, it reads ./data/ and appends log.txt there\n"
        "when started where data/ holds the music; anywhere else it reads the\n"
        "installed production and logs to $XDG_STATE_HOME/quillon/log.txt\n"
        "(~/.local/state/quillon/log.txt by default).\n"
        "\n"
        "Frame i is drawn at t = A + i / N seconds on the production's clock; both\n"
        "passes of the frame run at that same t, and parts fire and tracks end as\n"
        "they do in the player. The loading picture's frames are not captured.\n"
        "The same arguments give the same frames, byte for byte. The frame at t does\n"
        "not depend on A or N either: a capture that starts later first goes to A as\n"
        "playing from 0 would leave it, and everything that moves follows the music's\n"
        "time, not the count of frames (--at t shows what playing shows at t).\n"
        "\n"
        "  --at SECONDS    load, go to that time and write that one frame\n"
        "  --from A        first frame's time (default 0)\n"
        "  --to B          capture the frames before B (default: to the end of the\n"
        "                  production; it stops when part 33 fires, as the player does)\n"
        "  --fps N         frames per second (default 60)\n"
        "  --size WxH      picture size in pixels (default 800x600); the production is\n"
        "                  composed for 4:3, and at another shape it is drawn at the\n"
        "                  largest 4:3 size that fits, between black bars, as the\n"
        "                  player shows it on such a screen\n"
        "  -o PATH         FRAME.png  one picture (with --at)\n"
        "                  FOLDER/    a numbered PNG sequence, 000000.png on (an existing\n"
        "                             folder, or a name ending in '/'); no sound\n"
        "                  VIDEO.ext  a video with the music's samples from A to B, made by\n"
        "                             the ffmpeg program: H.264 and AAC in .mp4, FLAC in\n"
        "                             .mkv, 16-bit PCM in .mov\n"
        "  --sheet FILE    a contact sheet, one .png picture: a labelled tile for every\n"
        "                  part (its number and time), drawn at the middle of the part\n"
        "                  so that no flash hides it; tiles of 256x192 unless --size\n"
        "                  says otherwise; --from and --to keep the parts between\n"
        "  --every S       with --sheet: a tile every S seconds from A (default 0) up\n"
        "                  to B (default the production's end) instead\n"
        "  --audio-codec C ffmpeg's audio encoder for a video (e.g. aac, alac, flac,\n"
        "                  pcm_s16le), where the container takes it\n"
        "  -q, --quiet     no progress line\n"
        "  -h, --help      this text\n"
        "      --version   the version\n"
        "\n"
        "While it runs, a progress line on the terminal shows the time done, the frames\n"
        "per second and the time left. However the capture ends (the production's end,\n"
        "--to, an error, Ctrl-C or SIGTERM), what was captured so far is a complete,\n"
        "playable file.\n"
        "\n"
        "Exit status: 0 done; 1 an error (nothing captured, the encoder failed, the\n"
        "output could not be written); 2 a usage error; 130 or 143 interrupted by\n"
        "SIGINT or SIGTERM (the file is complete up to there).\n");
}
