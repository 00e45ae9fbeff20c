// The contact sheet: a whole production (or a stretch of it) at a glance,
// one small labelled tile per moment, written as one PNG picture.
//
// sheetTiles says which moments: by default the middle of every part (its
// start would show the white flash many parts begin with), labelled with
// the part's number and the time; with `every` seconds, one tile per step
// from `from` up to `to`. Only moments before the production's end are
// taken, in ascending time, since the timeline only moves forward.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "demo/script.h"
#include "tools/capture/frame_sink.h"

struct SheetTile {
    double time = 0.0;  // seconds on the production's clock
    std::string label;
};

// table: the production's parts in ascending time; the last one ends it.
// every <= 0: a tile per part. to < 0: up to the production's end.
std::vector<SheetTile> sheetTiles(std::span<const ScriptPart> table, double every, double from, double to);

// Collects the frames (one per tile, in order) and writes the sheet to path
// when finished: the tiles in rows, each with its label below it.
std::unique_ptr<FrameSink> makeSheetSink(const std::string& path, const SinkFormat& format,
                                         std::vector<SheetTile> tiles);
