// The video compressors a recording can use: our own table of the
// four-character codes the capture settings store, each with the FFmpeg
// encoders that can write it. A code counts as present only when one of its
// encoders exists in the FFmpeg this program runs with; the capture settings
// list those, and a stored code without an encoder records uncompressed.
//
// The table is fixed; what is present is looked up once and then read from
// any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace media {

// Four characters packed as Video for Windows packs them: the first in the
// low byte.
using FourCC = std::uint32_t;

constexpr FourCC MakeFourCC(char a, char b, char c, char d) {
  return static_cast<FourCC>(static_cast<std::uint8_t>(a)) |
         static_cast<FourCC>(static_cast<std::uint8_t>(b)) << 8 |
         static_cast<FourCC>(static_cast<std::uint8_t>(c)) << 16 |
         static_cast<FourCC>(static_cast<std::uint8_t>(d)) << 24;
}

// Uncompressed bottom-up BGR frames, the code stored for "no compressor".
constexpr FourCC kUncompressedFourCC = MakeFourCC('D', 'I', 'B', ' ');

// The four characters as text ("XVID").
std::string FourCCText(FourCC code);

struct VideoCompressor {
  FourCC code = 0;
  const char* description = "";
  // The FFmpeg encoders that write this code, the first one present wins;
  // none for uncompressed frames, which go into the file as they are.
  std::span<const char* const> encoders;
  // Whether frames read back equal the frames written.
  bool lossless = false;
};

// Every code the capture settings accept, in table order, present or not;
// uncompressed is not among them (it is the "No Compressor" choice).
std::span<const VideoCompressor> AcceptedCompressors();

// The entry of a code, accepted or uncompressed; null for any other code.
const VideoCompressor* FindCompressor(FourCC code);

// The name of the encoder that writes the code here: empty for uncompressed
// and for a code none of whose encoders exists.
std::string EncoderFor(FourCC code);

// Whether a recording can write this code: uncompressed always, an accepted
// code when one of its encoders exists.
bool CompressorPresent(FourCC code);

// The accepted codes that are present, in table order: the list of the
// capture settings.
std::vector<const VideoCompressor*> PresentCompressors();

// What a recording writes for a stored code: the code itself when present,
// else uncompressed. `replaced` says that the stored code was not honoured.
struct CompressorChoice {
  FourCC code = kUncompressedFourCC;
  bool replaced = false;
};
CompressorChoice ChooseCompressor(FourCC stored);

}  // namespace media
