// Palette files: the text palettes that begin "JASC" (read only) and RIFF
// palettes ("RIFF", form type "PAL ", read and written). Both list entries as
// red, green, blue; a RIFF entry's fourth byte is the entry's alpha.
//
// Reading never trusts the file: a RIFF palette must be of form "PAL " and
// hold every entry it announces, a text palette is read only up to its
// bound, and numbers too long for a byte are taken modulo 256 as they are
// read. What is read is given back as changes to apply to the palette being
// edited, so a refused file changes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/wintypes.h"

namespace imaging {

// A palette holds at most this many entries.
constexpr int kMaxPaletteEntries = 256;
// Text palettes beyond this many bytes are read only this far (a full
// 256-entry palette takes about 3 KB).
constexpr std::size_t kMaxPaletteTextBytes = 64 * 1024;

// The values a file gives one entry; a channel the file leaves out is empty.
struct PaletteFileEntry {
  std::optional<BYTE> red;
  std::optional<BYTE> green;
  std::optional<BYTE> blue;
  std::optional<BYTE> alpha;
};

struct PaletteRead {
  enum class Outcome {
    kLoaded,           // the entries below apply
    kTooManyColours,   // "Too much colors!": nothing applies
    kUnknownContents,  // "Unknown contents!": nothing applies
  };
  Outcome outcome = Outcome::kUnknownContents;
  // The file's count differs from the picture's number of colours
  // ("Warning: numcolors doesn't match"); loading goes on.
  bool count_mismatch = false;
  // Entries 0, 1, ... in order, at most the picture's number of colours.
  std::vector<PaletteFileEntry> entries;
};

// The messages of the outcomes.
inline constexpr const char* kTooManyColoursText = "Too much colors!";
inline constexpr const char* kCountMismatchText = "Warning: numcolors doesn't match";
inline constexpr const char* kUnknownContentsText = "Unknown contents!";

// Reads a palette file's bytes for a palette of num_colours entries.
PaletteRead ReadPalette(std::span<const BYTE> bytes, int num_colours);

// Applies what was read to the palette (entries beyond its size are left).
void ApplyPaletteRead(const PaletteRead& read, std::span<RGBQUAD> palette);

// The RIFF palette file of the entries (at most 256 are written).
std::vector<BYTE> WriteRiffPalette(std::span<const RGBQUAD> entries);

}  // namespace imaging
