// Spline paths: the arc-length polyline and its two file readers.
//
// The readers never fail: what breaks off ends the list there. A path
// announced with no points (or fewer) keeps its place in the list as an
// empty path that stays at the origin, so the paths after it keep their
// indices. A count is only believed as far as the rest of the file can hold
// it, so no file makes a reader allocate more than its own size suggests.
// A path holding a number that is not finite (NaN, an infinity) keeps its
// place as an empty path too: it would put the camera nowhere.
// What a reader meets is said in the log, one line naming the file each.
// The text form reads the same whatever the process locale.
#include "modules/spline_path.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "kernel/error.h"
#include "kernel/scan_text.h"
#include "platform/files.h"

namespace {

// Little-endian 32-bit words, independent of the host's byte order.
bool readWord(FILE* file, uint32_t& value) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, file) != 4) return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

void writeWord(FILE* file, uint32_t value) {
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    std::fwrite(b, 1, 4, file);
}

float wordToFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

uint32_t floatToWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Bytes from the current position to the end, or -1 when the stream cannot
// tell.
long remainingBytes(FILE* file) {
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end < here ? -1 : end - here;
}

void note(SplineReadReport& r, const char* format, ...) __attribute__((format(QUILLON_PRINTF, 2, 3)));
void note(SplineReadReport& r, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    r.notes.push_back(text);
}

// Far beyond any production's paths; an empty path costs more memory than
// the four bytes that announce it, so a file of zeros must not make a
// billion of them.
constexpr int32_t kMaxPaths = 65536;

bool tooMany(SplineReadReport& r, int32_t index) {
    if (index < kMaxPaths) return false;
    note(r, "more than %d paths: the rest of the file is not read", int(kMaxPaths));
    return true;
}

// A file of nothing but empty paths says so a few times, then once in sum.
constexpr int32_t kEmptyPathNotes = 8;

void emptyPath(SplineReadReport& r, SplinePathList& list, int32_t index, int32_t announced, int32_t count) {
    if (++r.empty <= kEmptyPathNotes)
        note(r, "path %d (of %d, counted from 0) announces %d points: kept in its place as an empty path at the origin", int(index),
             int(announced), int(count));
    list.append(std::make_unique<SplinePath>(std::vector<Vector3>{}));
}

void finish(SplineReadReport& r, bool complete) {
    r.complete = complete;
    if (r.empty > kEmptyPathNotes)
        note(r, "%d more paths announced no points and were kept as empty paths", int(r.empty - kEmptyPathNotes));
    if (r.notFinite > kEmptyPathNotes)
        note(r, "%d more paths held a number that is not finite and were kept as empty paths",
             int(r.notFinite - kEmptyPathNotes));
}

// Opens a regular file only: a FIFO or a device where the paths should be
// is refused at once instead of waited on.
FILE* openPaths(const char* fileName, SplineReadReport& r) {
    FILE* file = platform::openFile(fileName ? fileName : "", platform::OpenMode::Read, &r.openFailure);
    if (!file) r.openErrno = errno;
    r.opened = file != nullptr;
    return file;
}

// Where a number that is not finite was met: "line 12" of a text file,
// "byte 40" of a binary one.
void notFinite(SplineReadReport& r, SplinePathList& list, int32_t index, int32_t point, const char* where, float value) {
    if (++r.notFinite <= kEmptyPathNotes)
        note(r, "%s: point %d of path %d is %s: the path is kept in its place as an empty path at the origin", where,
             int(point), int(index), std::isnan(value) ? "not a number" : "infinite");
    list.append(std::make_unique<SplinePath>(std::vector<Vector3>{}));
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The line of the text file that the byte before position ends, counted
// from 1. Only asked when something is wrong, so the file is read again
// from its start.
long lineAt(FILE* file, long position) {
    long line = 1;
    std::rewind(file);
    for (long i = 0; i < position; ++i) {
        int c = std::getc(file);
        if (c == EOF) break;
        if (c == '\n') ++line;
    }
    std::fseek(file, position, SEEK_SET);
    return line;
}

void brokeOff(SplineReadReport& r, int32_t index, int32_t announced) {
    note(r, "the file breaks off in path %d (of %d, counted from 0): that path and those after it are missing", int(index),
         int(announced));
}

// The readers' notes, for callers that keep no report: one log line each.
SplinePathList logged(const char* fileName, SplinePathList (*read)(const char*, SplineReadReport*)) {
    SplineReadReport report;
    SplinePathList list = read(fileName, &report);
    const char* name = fileName ? fileName : "";
    if (!report.opened) logPrintf("%s: spline paths not read: %s\r\n", name, report.openFailure.c_str());
    for (const std::string& text : report.notes) logPrintf("%s: %s\r\n", name, text.c_str());
    // A file that gives no paths, or not all it announces, is a broken file
    // for the report of the effect that reads it.
    if (!report.opened)
        noteFileFailure(name, (std::string("cannot open: ") + std::strerror(report.openErrno)).c_str());
    else if ((list.size() == 0 || !report.complete) && !report.notes.empty())
        noteFileFailure(name, report.notes.front().c_str());
    else if (list.size() == 0)
        noteFileFailure(name, "no spline paths in the file");
    return list;
}

}  // namespace

SplinePath::SplinePath(std::vector<Vector3> points) : points_(std::move(points)) {
    if (points_.size() > 1) segments_.reserve(points_.size() - 1);
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        float dx = points_[i + 1].x - points_[i].x;
        float dy = points_[i + 1].y - points_[i].y;
        float dz = points_[i + 1].z - points_[i].z;
        float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        segments_.push_back(length);
        total_ += length;
    }
}

int32_t SplinePath::pointCount() { return int32_t(points_.size()); }

Vector3& SplinePath::evaluate(Vector3& out, float s) {
    if (points_.empty()) {
        out = Vector3{};
        return out;
    }
    float a = s * total_;
    if (!(a > 0.0f)) {  // also a NaN target: the start is the only safe answer
        out = points_.front();
        return out;
    }
    float sum = 0.0f;
    for (size_t k = 0; k < segments_.size(); ++k) {
        sum += segments_[k];
        if (sum >= a) {
            float t = (sum - a) / segments_[k];
            const Vector3& p = points_[k];
            const Vector3& q = points_[k + 1];
            out.x = t * p.x + (1.0f - t) * q.x;
            out.y = t * p.y + (1.0f - t) * q.y;
            out.z = t * p.z + (1.0f - t) * q.z;
            return out;
        }
    }
    out = points_.back();
    return out;
}

Vector3& SplinePath::getPoint(Vector3& out, int32_t index) {
    if (index >= 0 && index < pointCount()) out = points_[size_t(index)];
    return out;
}

float SplinePath::segmentLength(int32_t index) {
    return index >= 0 && size_t(index) < segments_.size() ? segments_[size_t(index)] : 0.0f;
}

void SplinePath::write(FILE* file, int32_t count) {
    // A count beyond the path writes the whole path with its true count, so
    // the record stays readable.
    if (count < 0) count = 0;
    if (count > pointCount()) count = pointCount();
    writeWord(file, uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const Vector3& p = points_[size_t(i)];
        writeWord(file, floatToWord(p.x));
        writeWord(file, floatToWord(p.y));
        writeWord(file, floatToWord(p.z));
    }
}

SplinePathList readSplinePathsText(const char* fileName, SplineReadReport* report) {
    SplineReadReport local;
    SplineReadReport& r = report ? *report : local;
    r = SplineReadReport{};
    SplinePathList list;
    FILE* file = openPaths(fileName, r);
    if (!file) return list;
    int32_t n = 0;
    if (scanFile(file, "%d", &n) != 1) {
        note(r, "the text spline file does not start with a path count");
        std::fclose(file);
        return list;
    }
    r.announced = n;
    bool complete = true;
    for (int32_t p = 0; p < n && complete; ++p) {
        if (tooMany(r, p)) {
            complete = false;
            break;
        }
        int32_t count = 0;
        if (scanFile(file, "%d", &count) != 1) {
            complete = false;
            brokeOff(r, p, n);
            break;
        }
        if (count <= 0) {
            emptyPath(r, list, p, n, count);
            continue;
        }
        // Grown as read: the count alone is no reason to allocate.
        std::vector<Vector3> points;
        long badLine = 0;
        int32_t badPoint = 0;
        float badValue = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            Vector3 v;
            float* axes[3] = {&v.x, &v.y, &v.z};
            for (float* axis : axes) {
                if (scanFile(file, "%f", axis) != 1) {
                    complete = false;
                    break;
                }
                if (!std::isfinite(*axis) && badLine == 0) {
                    badLine = lineAt(file, std::ftell(file));
                    badPoint = i;
                    badValue = *axis;
                }
            }
            if (!complete) {
                brokeOff(r, p, n);
                break;
            }
            if (badLine == 0) points.push_back(v);
        }
        if (!complete) break;
        if (badLine != 0) {
            notFinite(r, list, p, badPoint, ("line " + std::to_string(badLine)).c_str(), badValue);
            continue;
        }
        list.append(std::make_unique<SplinePath>(std::move(points)));
    }
    finish(r, complete);
    std::fclose(file);
    return list;
}

SplinePathList readSplinePathsBinary(const char* fileName, SplineReadReport* report) {
    SplineReadReport local;
    SplineReadReport& r = report ? *report : local;
    r = SplineReadReport{};
    SplinePathList list;
    FILE* file = openPaths(fileName, r);
    if (!file) return list;
    uint32_t word = 0;
    if (!readWord(file, word)) {
        note(r, "the binary spline file is too short for its path count");
        std::fclose(file);
        return list;
    }
    int32_t n = int32_t(word);
    r.announced = n;
    bool complete = true;
    for (int32_t p = 0; p < n; ++p) {
        if (tooMany(r, p)) {
            complete = false;
            break;
        }
        if (!readWord(file, word)) {
            complete = false;
            brokeOff(r, p, n);
            break;
        }
        int32_t count = int32_t(word);
        if (count <= 0) {
            emptyPath(r, list, p, n, count);
            continue;
        }
        long left = remainingBytes(file);
        if (left >= 0 && uint64_t(count) * 12u > uint64_t(left)) {
            complete = false;
            brokeOff(r, p, n);
            break;
        }
        std::vector<Vector3> points(static_cast<size_t>(count));
        long badByte = -1;
        int32_t badPoint = 0;
        float badValue = 0.0f;
        for (Vector3& v : points) {
            uint32_t x, y, z;
            if (!readWord(file, x) || !readWord(file, y) || !readWord(file, z)) {
                complete = false;
                brokeOff(r, p, n);
                break;
            }
            v = Vector3{wordToFloat(x), wordToFloat(y), wordToFloat(z)};
            if (!finite(v) && badByte < 0) {
                const int axis = std::isfinite(v.x) ? std::isfinite(v.y) ? 2 : 1 : 0;
                badByte = std::ftell(file) - 12 + 4 * axis;
                badPoint = int32_t(&v - points.data());
                badValue = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
            }
        }
        if (!complete) break;
        if (badByte >= 0) {
            notFinite(r, list, p, badPoint, ("byte " + std::to_string(badByte)).c_str(), badValue);
            continue;
        }
        list.append(std::make_unique<SplinePath>(std::move(points)));
    }
    finish(r, complete);
    std::fclose(file);
    return list;
}

SplinePathList readSplinePathsText(const char* fileName) { return logged(fileName, readSplinePathsText); }
SplinePathList readSplinePathsBinary(const char* fileName) { return logged(fileName, readSplinePathsBinary); }
