// Spline paths: arc-length evaluation, the text and binary readers, write,
// and files that break off or announce what they do not hold.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/error.h"
#include "modules/spline_path.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/test_support.h"

using test::Bytes;
using test::f32;
using test::le32;

namespace {

// Compares each coordinate within the tolerance, which is 1e-5 unless one is given.
void expectPoint(const Vector3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Builds a binary path record: a little-endian 32-bit point count, then x, y and z as 32-bit
// floats for each point, 4 + 12n bytes in all.
Bytes record(const std::vector<Vector3>& points) {
    Bytes b = le32(uint32_t(points.size()));
    for (const Vector3& p : points) b += f32(p.x) + f32(p.y) + f32(p.z);
    return b;
}

}  // namespace

TEST(SplinePath, EvaluatesByArcLength) {
    SplinePath straight({{0, 0, 0}, {10, 0, 0}});
    // evaluate takes a fraction of the total length, so 0.25 of 10 is 2.5 along x.
    EXPECT_FLOAT_EQ(straight.segmentLength(0), 10.0f);
    EXPECT_FLOAT_EQ(straight.totalLength(), 10.0f);
    Vector3 v;
    expectPoint(straight.evaluate(v, 0.25f), 2.5f, 0, 0);

    SplinePath corner({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    EXPECT_FLOAT_EQ(corner.segmentLength(0), 3.0f);
    EXPECT_FLOAT_EQ(corner.segmentLength(1), 4.0f);
    EXPECT_FLOAT_EQ(corner.totalLength(), 7.0f);
    // 0.5 of 7 is 3.5. That passes the corner at 3 and goes 0.5 up the second segment, giving (3,
    // 0.5, 0).
    expectPoint(corner.evaluate(v, 0.5f), 3.0f, 0.5f, 0);
    // 3/7 of the length ends exactly at the corner.
    expectPoint(corner.evaluate(v, 3.0f / 7.0f), 3.0f, 0, 0);

    struct Case {
        float s;
        float x, y;
    } ends[] = {{0.0f, 0, 0}, {-0.5f, 0, 0}, {1.0f, 3, 4}, {1.5f, 3, 4}, {NAN, 0, 0}};
    for (const Case& c : ends) {
        SCOPED_TRACE(c.s);
        expectPoint(corner.evaluate(v, c.s), c.x, c.y, 0);
    }
}

TEST(SplinePath, OnePointAndIndicesOutsideThePath) {
    SplinePath single({{1, 2, 3}});
    EXPECT_EQ(single.pointCount(), 1);
    EXPECT_EQ(single.totalLength(), 0.0f);
    Vector3 v;
    // With zero length, every fraction gives the single point.
    for (float s : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) expectPoint(single.evaluate(v, s), 1, 2, 3);

    Vector3 untouched{7, 8, 9};
    // Indices outside the path leave the target unchanged.
    single.getPoint(untouched, 1);
    single.getPoint(untouched, -1);
    expectPoint(untouched, 7, 8, 9);
    EXPECT_EQ(single.segmentLength(0), 0.0f);
    // A one-point path has no segment, so index 0 gives length 0, as does -1.
    EXPECT_EQ(single.segmentLength(-1), 0.0f);
}

TEST(SplineText, ReadsNumbersInAnyLayout) {
    test::TempDir dir;
    // The text holds a path count, then for each path a point count and its coordinates. Here that
    // is one path of two points, (0,0,0) and (10,0,0).
    test::writeBytes("lines.spl", "1\n2\n0\n0\n0\n10\n0\n0\n");
    test::writeBytes("packed.spl", "1 2 0 0 0\t10 0 0");
    // Spaces, tabs, blank lines and \r\n all separate numbers alike.
    test::writeBytes("mixed.spl", "  1\n\n 2 0\n0 0 10\r\n 0\n 0 \n");
    for (const char* name : {"lines.spl", "packed.spl", "mixed.spl"}) {
        SCOPED_TRACE(name);
        SplinePathList list = readSplinePathsText(name);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0]->pointCount(), 2);
        EXPECT_FLOAT_EQ(list[0]->totalLength(), 10.0f);
        Vector3 v;
        expectPoint(list[0]->evaluate(v, 0.25f), 2.5f, 0, 0);
    }
}

TEST(SplineText, BrokenFilesGiveThePathsReadUntilThen) {
    test::TempDir dir;
    struct Case {
        const char* text;
        int paths;
        bool complete;
    } cases[] = {
        {"", 0, false},
        {"0", 0, true},
        {"-3 1 0 0 0", 0, true},
        {"2 1 5 5 5", 1, false},              // the second path is missing
        {"2 1 5 5 5 3 0 0 0 1 1", 1, false},  // the second path breaks off
        {"3 0 -4 1 5 5 5", 3, true},          // empty and negative paths keep their places
        {"1 2147483647 0 0 0", 0, false},     // a count the file cannot hold
        {"2 1 5 5 x 1 0 0 0", 0, false},      // not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A negative path count gives no paths but counts as complete. A point count the file
        // cannot hold, or a token that is not a number, drops the path being read and keeps
        // earlier ones.
        test::writeBytes("p.spl", c.text);
        SplineReadReport report;
        SplinePathList list = readSplinePathsText("p.spl", &report);
        // An empty file still counts as opened. Only a missing file reports opened as false.
        EXPECT_TRUE(report.opened);
        EXPECT_EQ(report.complete, c.complete);
        ASSERT_EQ(list.size(), c.paths);
        if (list.size() > 0) {
            // In each case that yields paths, the last one has a single point.
            EXPECT_EQ(list[list.size() - 1]->pointCount(), 1);
        }
    }
    SplineReadReport report;
    // A missing file gives an empty list from both readers.
    EXPECT_EQ(readSplinePathsText("absent.spl", &report).size(), 0);
    EXPECT_FALSE(report.opened);
    EXPECT_EQ(readSplinePathsBinary("absent.spl").size(), 0);
}

TEST(SplineBinary, ReadsRecordsAndWriteReproducesThem) {
    test::TempDir dir;
    std::vector<Vector3> three = {{0, 0, 0}, {1.5f, -2, 3}, {4, 5, 6.25f}};
    std::vector<Vector3> five = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
    Bytes first = record(three);
    // A header count of 2, then the three-point and five-point records.
    test::writeBytes("twob.spl", le32(2) + first + record(five));

    SplinePathList list = readSplinePathsBinary("twob.spl");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->pointCount(), 3);
    EXPECT_EQ(list[1]->pointCount(), 5);
    // The five points are a unit apart on each axis, so the path is four steps of √3.
    EXPECT_FLOAT_EQ(list[1]->totalLength(), 4 * std::sqrt(3.0f));

    FILE* out = std::fopen("record.bin", "wb");
    ASSERT_NE(out, nullptr);
    // Writing a count of 3 reproduces the record the file was built from, byte for byte.
    list[0]->write(out, 3);
    std::fclose(out);
    EXPECT_EQ(test::readFile("record.bin"), first);

    // A count beyond the path writes the path with its own count, so the
    // record still reads back; a negative count writes an empty record.
    out = std::fopen("cut.bin", "wb");
    list[0]->write(out, 9);
    list[0]->write(out, -2);
    std::fclose(out);
    // A count of 9 writes the same bytes as 3, and -2 writes only a zero count.
    EXPECT_EQ(test::readFile("cut.bin"), first + le32(0));
}

TEST(SplineBinary, HostileCountsKeepPlacesOrEndTheList) {
    test::TempDir dir;
    Bytes one = record({{1, 2, 3}});
    struct Case {
        const char* name;
        Bytes bytes;
        int paths;
    } cases[] = {
        {"empty", "", 0},
        {"short count", Bytes("\x01\x00", 2), 0},
        {"negative N", le32(uint32_t(-1)) + one, 0},
        {"zero and negative paths", le32(3) + le32(0) + le32(uint32_t(-7)) + one, 3},
        {"huge point count", le32(2) + one + le32(0x7FFFFFFF) + f32(1), 1},
        {"truncated points", le32(1) + le32(2) + f32(1) + f32(2) + f32(3) + f32(4), 0},
        {"huge N", le32(0x7FFFFFFF) + one, 1},
    };
    // A negative or short path count gives nothing. Zero and negative point counts keep their
    // places as paths. A point count the file cannot hold ends the list with the paths before it,
    // so a huge N with one record yields one path, and two promised points with only four floats
    // yield none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeBytes("h.spl", c.bytes);
        SplinePathList list = readSplinePathsBinary("h.spl");
        EXPECT_EQ(list.size(), c.paths);
    }
}

// A NaN or an infinity would put a camera nowhere: the path keeps its place
// as an empty one, those after it are read, and the note says where.
TEST(SplinePaths, NumbersThatAreNotFiniteAreErrorsWithTheirPlace) {
    test::TempDir dir;
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* name;
        Bytes bytes;
        bool binary;
        const char* note;
    } cases[] = {
        {"p.spl", "3\n1 0 0 0\n2 1 1 1\n nan 2 2\n1 5 5 5\n", false, "p.spl: line 4: point 1 of path 1 is not a number"},
        {"q.spl", "3 1 0 0 0\n2 1 1 1 2 2\n-INFINITY\n1 5 5 5", false, "q.spl: line 3: point 1 of path 1 is infinite"},
        {"r.spl", "3 1 0 0 0 1 1e39 0 0 1 5 5 5", false, "r.spl: line 1: point 0 of path 1 is infinite"},
        {"s.bspl", le32(3) + record({{0, 0, 0}}) + record({{1, 1, 1}, {2, inf, 2}}) + record({{5, 5, 5}}), true,
         "s.bspl: byte 40: point 1 of path 1 is infinite"},
        {"t.bspl", le32(3) + record({{0, 0, 0}}) + record({{nan, 1, 1}}) + record({{5, 5, 5}}), true,
         "t.bspl: byte 24: point 0 of path 1 is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeBytes(c.name, c.bytes);
        // The log is cleared so the note is the first thing in it, which the prefix check below
        // relies on.
        clearLog();
        // Paths and points count from 0, so path 1 is the second path. In s.bspl the 4-byte header
        // and the 16-byte first record put the second record's count at byte 20, point 0 at 24 and
        // point 1 at 36, so the infinite y sits at byte 40. In r.spl, 1e39 is beyond float range
        // and counts as infinite.
        SplinePathList list = c.binary ? readSplinePathsBinary(c.name) : readSplinePathsText(c.name);
        ASSERT_EQ(list.size(), 3);
        // The path holding the bad number is kept as an empty path.
        EXPECT_EQ(list[1]->pointCount(), 0);
        Vector3 v;
        // The path after it is still read.
        expectPoint(list[2]->evaluate(v, 0.0f), 5, 5, 5);
        ASSERT_NE(logText(), nullptr);
        EXPECT_EQ(std::string(logText()).rfind(c.note, 0), 0u) << logText();
        SplineReadReport report;
        c.binary ? readSplinePathsBinary(c.name, &report) : readSplinePathsText(c.name, &report);
        // The bad number does not make the read incomplete. It is counted once in notFinite.
        EXPECT_TRUE(report.complete);
        EXPECT_EQ(report.notFinite, 1);
    }
}
