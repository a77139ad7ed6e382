#include "media/video_compressors.h"

#include <array>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace media {
namespace {

constexpr std::array<const char*, 0> kNoEncoders{};
constexpr std::array<const char*, 1> kHuffyuv{"huffyuv"};
// Xvid's own library where FFmpeg was built with it, else FFmpeg's MPEG-4
// Visual encoder, which writes the same bitstream under the same tag.
constexpr std::array<const char*, 2> kXvid{"libxvid", "mpeg4"};
constexpr std::array<const char*, 1> kMsMpeg4v2{"msmpeg4v2"};

// FFmpeg has no encoder for "WMV3" (Windows Media Video 9) or "MPG4"
// (Microsoft MPEG-4 V1). It reads "ACDV" as Motion JPEG, but writing Motion
// JPEG under that tag would make files other players do not expect, so it
// counts as absent too.
constexpr std::array<VideoCompressor, 6> kAccepted{{
    {MakeFourCC('M', 'P', '4', '2'), "Microsoft MPEG-4 Video V2", kMsMpeg4v2, false},
    {MakeFourCC('W', 'M', 'V', '3'), "Windows Media Video 9", kNoEncoders, false},
    {MakeFourCC('M', 'P', 'G', '4'), "Microsoft MPEG-4 Video V1", kNoEncoders, false},
    {MakeFourCC('X', 'V', 'I', 'D'), "Xvid MPEG-4", kXvid, false},
    {MakeFourCC('H', 'F', 'Y', 'U'), "Huffyuv (lossless)", kHuffyuv, true},
    {MakeFourCC('A', 'C', 'D', 'V'), "ACDV Motion JPEG", kNoEncoders, false},
}};

constexpr VideoCompressor kUncompressed{kUncompressedFourCC, "Full Frames (Uncompressed)",
                                        kNoEncoders, true};

}  // namespace

std::string FourCCText(FourCC code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i)
    text[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
  return text;
}

std::span<const VideoCompressor> AcceptedCompressors() {
  return kAccepted;
}

const VideoCompressor* FindCompressor(FourCC code) {
  if (code == kUncompressedFourCC)
    return &kUncompressed;
  for (const VideoCompressor& entry : kAccepted) {
    if (entry.code == code)
      return &entry;
  }
  return nullptr;
}

std::string EncoderFor(FourCC code) {
  const VideoCompressor* entry = FindCompressor(code);
  if (entry == nullptr)
    return {};
  for (const char* name : entry->encoders) {
    if (avcodec_find_encoder_by_name(name) != nullptr)
      return name;
  }
  return {};
}

bool CompressorPresent(FourCC code) {
  return code == kUncompressedFourCC || !EncoderFor(code).empty();
}

std::vector<const VideoCompressor*> PresentCompressors() {
  std::vector<const VideoCompressor*> present;
  for (const VideoCompressor& entry : kAccepted) {
    if (CompressorPresent(entry.code))
      present.push_back(&entry);
  }
  return present;
}

CompressorChoice ChooseCompressor(FourCC stored) {
  // 0 is what an empty setting holds: no compressor was ever chosen.
  if (stored == 0 || stored == kUncompressedFourCC)
    return {kUncompressedFourCC, false};
  if (CompressorPresent(stored))
    return {stored, false};
  return {kUncompressedFourCC, true};
}

}  // namespace media
