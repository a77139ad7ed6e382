// Fuzz target for palette files: read for palettes of every size the
// Palette dialog can have, applied, and the result written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "imaging/algorithms/palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::span<const BYTE> bytes(data, size);
  for (int colours : {0, 2, 16, 256}) {
    std::vector<RGBQUAD> palette(static_cast<size_t>(colours), RGBQUAD{1, 2, 3, 4});
    const imaging::PaletteRead read = imaging::ReadPalette(bytes, colours);
    if (read.entries.size() > palette.size())
      std::abort();  // never more than the picture's colours
    if (read.outcome != imaging::PaletteRead::Outcome::kLoaded && !read.entries.empty())
      std::abort();  // a refused file gives nothing
    imaging::ApplyPaletteRead(read, palette);
    if (imaging::WriteRiffPalette(palette).size() != 28 + 4 * palette.size())
      std::abort();
  }
  return 0;
}
