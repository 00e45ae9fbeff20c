// The contact sheet: which moments, and the picture made of them.
#include "tools/capture/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/common/bitmap_font.h"
#include "tools/common/png_file.h"

// An empty table gives no tiles. With every > 0 the tiles step from from up to, but not including,
// to. For example, from 10, every 2.5 and to 20 give tiles at 10, 12.5, 15 and 17.5.
std::vector<SheetTile> sheetTiles(std::span<const ScriptPart> table, double every, double from, double to) {
    std::vector<SheetTile> tiles;
    if (table.empty()) return tiles;
    double end = table.back().time;
    // A negative to, or one past the last entry, means the production's end.
    if (to < 0 || to > end) to = end;
    char label[64];
    if (every > 0) {
        for (long i = 0;; ++i) {
            // Each time is computed from i instead of being summed step by step, so rounding
            // errors do not build up over many tiles.
            double t = from + double(i) * every;
            if (t >= to) break;
            std::snprintf(label, sizeof label, "%.2f s", t);
            tiles.push_back({t, label});
        }
        return tiles;
    }
    // The last entry only marks the end, so it gets no tile of its own. Parts at 4.0 and 10.0 give
    // t = 7.0, labelled "part N 7.00 s", and it is kept only when from <= t < to.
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
        // Frames beyond the number of tiles are dropped. Each kept frame is copied, one per tile,
        // in the order it arrives.
        if (frames_.size() < tiles_.size()) frames_.push_back(rgb);
        return true;
    }
    bool addSound(const std::vector<int16_t>&, std::string&) override { return true; }

    bool finish(bool keep, std::string& error) override {
        // A repeated call returns the first result without writing the sheet again.
        if (finished_) return result_;
        finished_ = true;
        if (!keep || frames_.empty()) return result_ = true;  // nothing to show; the capture says so
        const int w = format_.width, h = format_.height;
        // A width of 640 gives scale 2 and a width of 320 gives scale 1.
        const int scale = w >= 480 ? 2 : 1;  // label pixels per font pixel
        // band is the label strip under each tile: 13 pixels at scale 1 and 20 pixels at scale 2.
        const int band = 7 * scale + 6, gap = 4;  // a descender reaches into the lower margin
        const int n = int(frames_.size());
        // The column count aims for a roughly square sheet. With 12 frames of 320x180 at scale 1,
        // sqrt(12*193/320) is about 2.69, giving 3 columns and 4 rows, and a sheet of 976x792.
        int columns = std::max(1, int(std::ceil(std::sqrt(double(n) * double(h + band) / double(w)))));
        columns = std::min(columns, n);
        const int rows = (n + columns - 1) / columns;
        const int sheetW = gap + columns * (w + gap), sheetH = gap + rows * (h + band + gap);
        // Every byte starts at 24, a dark grey background behind the tiles and gaps.
        std::vector<uint8_t> sheet(size_t(sheetW) * size_t(sheetH) * 3, 24);
        auto pixel = [&](int x, int y) { return &sheet[(size_t(y) * size_t(sheetW) + size_t(x)) * 3]; };
        for (int i = 0; i < n; ++i) {
            int x0 = gap + (i % columns) * (w + gap), y0 = gap + (i / columns) * (h + band + gap);
            // Each frame row is copied whole, reading w*3 bytes from every frame.
            for (int y = 0; y < h; ++y)
                std::memcpy(pixel(x0, y0 + y), &frames_[size_t(i)][size_t(y) * size_t(w) * 3], size_t(w) * 3);
            for (int y = y0 + h; y < y0 + h + band; ++y)
                for (int x = x0; x < x0 + w; ++x) std::memset(pixel(x, y), 48, 3);
            int penX = x0 + 3, penY = y0 + h + 3;
            for (char c : tiles_[size_t(i)].label) {
                // The label stops once the next glyph would cross the tile's right edge, and the
                // rest of its text is dropped.
                if (penX + kGlyphWidth * scale > x0 + w) break;
                const uint8_t* rows = glyphRows(c);
                for (int r = 0; r < kGlyphHeight; ++r)
                    for (int col = 0; col < kGlyphWidth; ++col)
                        if (rows[r] & (16 >> col))
                            for (int sy = 0; sy < scale; ++sy)
                                for (int sx = 0; sx < scale; ++sx)
                                    std::memset(pixel(penX + col * scale + sx, penY + r * scale + sy), 235, 3);
                penX += kGlyphAdvance * scale;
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
    // result_ holds the outcome of the first finish, which later calls return.
    bool result_ = true;
};

}  // namespace

std::unique_ptr<FrameSink> makeSheetSink(const std::string& path, const SinkFormat& format,
                                         std::vector<SheetTile> tiles) {
    return std::make_unique<SheetSink>(path, format, std::move(tiles));
}
