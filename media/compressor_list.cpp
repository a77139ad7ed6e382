/*
 * Turns the accepted codes into combo entries in two passes and maps a stored setting onto them.
 * The first pass asks FFmpeg for each row's encoder, the second drops repeated descriptions and
 * codes outside the table. The selection has to be computed on the same list the combo shows,
 * because its result is a position there and not a row of the table.
 */
#include "media/compressor_list.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace media {

std::vector<InstalledCompressor> InstalledCompressors() {
  std::vector<InstalledCompressor> installed;
  const std::span<const VideoCompressor> accepted = AcceptedCompressors();
  for (std::size_t row = 0; row < accepted.size(); ++row) {
    const std::string encoder = EncoderFor(accepted[row].code);
    if (encoder.empty())
      continue;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    const char* name =
        codec != nullptr && codec->long_name != nullptr ? codec->long_name : encoder.c_str();
    installed.push_back({static_cast<std::uint32_t>(row), accepted[row].code, name});
  }
  return installed;
}

std::vector<InstalledCompressor> CompressorList(std::span<const InstalledCompressor> installed) {
  std::vector<InstalledCompressor> list;
  for (const InstalledCompressor& compressor : installed) {
    // The earlier entry goes and the later one is appended, so descriptions A, B, A end up as B,
    // A.
    std::erase_if(list, [&](const InstalledCompressor& listed) {
      return listed.description == compressor.description;
    });
    const auto accepted = AcceptedCompressors();
    if (std::ranges::any_of(accepted,
                            [&](const VideoCompressor& a) { return a.code == compressor.code; }))
      list.push_back(compressor);
  }
  return list;
}

int CompressorSelection(std::span<const InstalledCompressor> list, FourCC code, int compress_id) {
  const int none = static_cast<int>(list.size());
  if (code == 0 || code == kUncompressedFourCC)
    return none;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].code == code)
      return static_cast<int>(i);
  }
  // With three entries, a stored index of -1 gives 0, 2 stays 2 and 7 gives 3.
  return std::clamp(compress_id, 0, none);
}

}  // namespace media
