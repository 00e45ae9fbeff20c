// Overdraw: cells cut at the viewport edges, followed layer by layer.
#include "demo/overdraw.h"

#include <algorithm>
#include <vector>

namespace {

using Kind = Footprint::Kind;

// Both flags of a cell start false; the frame counts as painted over only when every cell ends
// with colour and depth known. Cleared stays true only from a depth clear until something drawn
// over that depth in the cell.
struct Cell {
    bool colour = false;   // known
    bool depth = false;    // known
    bool cleared = false;  // as cleared (and so known)
};

// Takes a 64-bit value so that x + width past the int32 range still clamps into [0, limit] instead
// of wrapping.
int32_t clampTo(int64_t value, int32_t limit) { return int32_t(std::clamp<int64_t>(value, 0, limit)); }

}  // namespace

bool paintsOver(std::span<const Footprint> footprints, const Footprint* startViewport, int32_t width,
                int32_t height) {
    // An empty or negative frame is never painted over.
    if (width <= 0 || height <= 0) return false;

    // The frame's own edges are always in the lists, so after the sort and unique there is at
    // least one column and one row.
    std::vector<int32_t> xs{0, width}, ys{0, height};
    auto addEdges = [&](const Footprint& v) {
        xs.push_back(clampTo(v.x, width));
        xs.push_back(clampTo(int64_t(v.x) + v.width, width));
        ys.push_back(clampTo(v.y, height));
        ys.push_back(clampTo(int64_t(v.y) + v.height, height));
    };
    if (startViewport) addEdges(*startViewport);
    for (const Footprint& f : footprints)
        if (f.kind == Kind::Viewport) addEdges(f);
    for (std::vector<int32_t>* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    const size_t columns = xs.size() - 1, rows = ys.size() - 1;
    std::vector<Cell> cells(columns * rows);

    // The cells inside the viewport, as index ranges [c0, c1) x [r0, r1).
    bool viewportKnown = startViewport != nullptr;
    // All zero until a viewport is entered, so inViewport then visits no cell.
    size_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    auto enter = [&](const Footprint& v) {
        auto index = [](const std::vector<int32_t>& edges, int32_t value) {
            return size_t(std::lower_bound(edges.begin(), edges.end(), value) - edges.begin());
        };
        // Each clamped edge was added by addEdges, so lower_bound lands on it exactly; for
        // viewport 0 0 400 600 at 800x600, xs is {0, 400, 800} and the viewport is columns [0, 1).
        c0 = index(xs, clampTo(v.x, width));
        c1 = index(xs, clampTo(int64_t(v.x) + v.width, width));
        r0 = index(ys, clampTo(v.y, height));
        r1 = index(ys, clampTo(int64_t(v.y) + v.height, height));
    };
    if (startViewport) enter(*startViewport);
    auto inViewport = [&](auto&& action) {
        for (size_t r = r0; r < r1; ++r)
            for (size_t c = c0; c < c1; ++c) action(cells[r * columns + c]);
    };
    // Applies to every cell, since such a layer may reach past its viewport: a cell keeps its
    // colour only where its depth is known too, and no cell stays as cleared.
    auto unknown = [&] {
        for (Cell& cell : cells) {
            cell.colour = cell.colour && cell.depth;
            cell.cleared = false;
        }
    };

    for (const Footprint& f : footprints) {
        switch (f.kind) {
            case Kind::None: break;
            case Kind::Viewport:
                enter(f);
                viewportKnown = true;
                break;
            // The depth clear is taken to reach every cell, whatever the viewport.
            case Kind::ClearsDepth:
                for (Cell& cell : cells) cell.depth = cell.cleared = true;
                break;
            case Kind::Covers:
                // Without a known viewport the covered area cannot be placed, so it counts as
                // unknown.
                if (!viewportKnown) unknown();
                else inViewport([](Cell& cell) { cell.colour = true; });
                break;
            // Counts as covering only if every cell of the viewport still holds cleared depth;
            // after it they no longer do, so a second such layer in the same viewport, with no
            // clear between, falls to unknown.
            case Kind::CoversOverClearedDepth: {
                bool cleared = viewportKnown;
                if (cleared) inViewport([&](const Cell& cell) { cleared = cleared && cell.cleared; });
                if (!cleared) unknown();
                else inViewport([](Cell& cell) { cell.colour = true, cell.cleared = false; });
                break;
            }
            case Kind::Unknown: unknown(); break;
        }
    }
    return std::all_of(cells.begin(), cells.end(), [](const Cell& cell) { return cell.colour && cell.depth; });
}
