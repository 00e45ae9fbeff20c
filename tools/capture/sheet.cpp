// The contact sheet: which moments, and the picture made of them.
#include "tools/capture/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/common/png_file.h"

std::vector<SheetTile> sheetTiles(std::span<const PartTime> table, double every, double from, double to) {
    std::vector<SheetTile> tiles;
    if (table.empty()) return tiles;
    double end = table.back().time;
    if (to < 0 || to > end) to = end;
    char label[64];
    if (every > 0) {
        for (long i = 0;; ++i) {
            double t = from + double(i) * every;
            if (t >= to) break;
            std::snprintf(label, sizeof label, "%.2f s", t);
            tiles.push_back({t, label});
        }
        return tiles;
    }
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        double start = table[i].time, next = table[i + 1].time;
        double t = start + 0.5 * (next - start);
        if (t < from || t >= to) continue;
        std::snprintf(label, sizeof label, "part %d %.2f s", int(table[i].part), t);
        tiles.push_back({t, label});
    }
    return tiles;
}

namespace {

// A 5 x 7 pixel font for the labels: each glyph is seven rows of five
// columns, a set bit a lit pixel, the leftmost column the highest bit.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},     {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {30, 1, 1, 14, 1, 1, 30}},     {'4', {2, 6, 10, 18, 31, 2, 2}},    {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},      {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'.', {0, 0, 0, 0, 0, 12, 12}},     {'-', {0, 0, 0, 14, 0, 0, 0}},
    {'p', {0, 0, 30, 17, 30, 16, 16}},   {'a', {0, 0, 14, 1, 15, 17, 15}},   {'r', {0, 0, 22, 25, 16, 16, 16}},
    {'t', {8, 8, 28, 8, 8, 9, 6}},       {'s', {0, 0, 15, 16, 14, 1, 30}},
};

const Glyph* glyph(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;  // a blank
}

class SheetSink final : public FrameSink {
public:
    SheetSink(const std::string& path, const SinkFormat& format, std::vector<SheetTile> tiles)
        : path_(path), format_(format), tiles_(std::move(tiles)) {}

    bool begin(std::string& error) override {
        if (tiles_.empty()) {
            error = "no moment of the production lies in the sheet's range";
            return false;
        }
        return canWrite(path_, false, error);
    }
    bool addFrame(const std::vector<uint8_t>& rgb, std::string&) override {
        if (frames_.size() < tiles_.size()) frames_.push_back(rgb);
        return true;
    }
    bool addSound(const std::vector<int16_t>&, std::string&) override { return true; }

    bool finish(bool keep, std::string& error) override {
        if (finished_) return result_;
        finished_ = true;
        if (!keep || frames_.empty()) return result_ = true;  // nothing to show; the capture says so
        const int w = format_.width, h = format_.height;
        const int scale = w >= 480 ? 2 : 1;  // label pixels per font pixel
        const int band = 7 * scale + 6, gap = 4;
        const int n = int(frames_.size());
        int columns = std::max(1, int(std::ceil(std::sqrt(double(n) * double(h + band) / double(w)))));
        columns = std::min(columns, n);
        const int rows = (n + columns - 1) / columns;
        const int sheetW = gap + columns * (w + gap), sheetH = gap + rows * (h + band + gap);
        std::vector<uint8_t> sheet(size_t(sheetW) * size_t(sheetH) * 3, 24);
        auto pixel = [&](int x, int y) { return &sheet[(size_t(y) * size_t(sheetW) + size_t(x)) * 3]; };
        for (int i = 0; i < n; ++i) {
            int x0 = gap + (i % columns) * (w + gap), y0 = gap + (i / columns) * (h + band + gap);
            for (int y = 0; y < h; ++y)
                std::memcpy(pixel(x0, y0 + y), &frames_[size_t(i)][size_t(y) * size_t(w) * 3], size_t(w) * 3);
            for (int y = y0 + h; y < y0 + h + band; ++y)
                for (int x = x0; x < x0 + w; ++x) std::memset(pixel(x, y), 48, 3);
            int penX = x0 + 3, penY = y0 + h + 3;
            for (char c : tiles_[size_t(i)].label) {
                if (penX + 5 * scale > x0 + w) break;
                if (const Glyph* g = glyph(c))
                    for (int r = 0; r < 7; ++r)
                        for (int col = 0; col < 5; ++col)
                            if (g->rows[r] & (16 >> col))
                                for (int sy = 0; sy < scale; ++sy)
                                    for (int sx = 0; sx < scale; ++sx)
                                        std::memset(pixel(penX + col * scale + sx, penY + r * scale + sy), 235, 3);
                penX += 6 * scale;
            }
        }
        return result_ = writePng(path_, sheetW, sheetH, PngPixels::Rgb, sheet, error);
    }

private:
    std::string path_;
    SinkFormat format_;
    std::vector<SheetTile> tiles_;
    std::vector<std::vector<uint8_t>> frames_;
    bool finished_ = false;
    bool result_ = true;
};

}  // namespace

std::unique_ptr<FrameSink> makeSheetSink(const std::string& path, const SinkFormat& format,
                                         std::vector<SheetTile> tiles) {
    return std::make_unique<SheetSink>(path, format, std::move(tiles));
}
