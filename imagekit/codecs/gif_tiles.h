// True-colour GIF: a GIF image block holds at most 256 colours, so a picture
// of more is written as tiles, each an image block with its own colour table.
// The blocks are drawn one after the other without disposal, so the whole
// picture builds up on the screen and every pixel keeps its exact colour.
//
// The tiles are chosen so that each holds close to the limit of colours: the
// colour tables, which are padded to a power of two, are most of such a file.
#pragma once

#include <cstdint>
#include <vector>

#include "imagekit/ximage.h"

// A rectangle of the picture, rows counted from the top.
struct GifTile {
  long x = 0;
  long y = 0;
  long width = 0;
  long height = 0;
};

// The colour of a pixel as the tiles see it: 0xRRGGBB, or kGifTransparent for a
// pixel that alpha makes transparent (below half), which needs no colour.
inline constexpr std::uint32_t kGifTransparent = 0xFF000000u;
std::uint32_t GifTileColour(const CxImage& image, long x, long top_row);

// Tiles that cover a 24-bit picture once, each of at most max_colours colours
// (transparent pixels not counted). A region grows line by line along its
// longer side while its colours fit; a region whose first line alone has too
// many is halved across that line.
std::vector<GifTile> PlanGifTiles(const CxImage& image, int max_colours);
