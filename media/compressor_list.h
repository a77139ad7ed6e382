// The video compressors the capture settings offer. The installed ones are
// the accepted codes whose FFmpeg encoder exists here, in the table's order,
// each with its row as its index and the encoder's long name as its
// description. The list keeps the accepted codes only and, of several with
// one description, the last one.
//
// A stored setting selects the entry of its code; "DIB " (or no code at all)
// selects "No Compressor", which follows the list; only a code that is not
// listed falls back to the stored index (an index beyond the list is "No
// Compressor" too), so that a plain "OK" never changes the format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/video_compressors.h"

namespace media {

struct InstalledCompressor {
  std::uint32_t index = 0;
  FourCC code = 0;
  std::string description;
};

// The compressors present in this FFmpeg.
std::vector<InstalledCompressor> InstalledCompressors();

std::vector<InstalledCompressor> CompressorList(std::span<const InstalledCompressor> installed);

// The combo index a stored code and index select: an entry of the list, or
// list.size() for "No Compressor".
int CompressorSelection(std::span<const InstalledCompressor> list, FourCC code, int compress_id);

}  // namespace media
