// The dialogs of the document's direct and new-document commands, as the
// commands call them: each takes the values the command starts it with and
// returns what the user chose, or nothing on Cancel. The dialogs' part of the
// program fills these hooks in DocumentTables::command_dialogs; a command
// whose hook is empty stays disabled. (The worker commands' dialogs are the
// ParameterDialog entries of the same tables.)
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "imagekit/ximage_types.h"
#include "platform/wintypes.h"

class CQvViewDoc;
class CxImageJPG;
class QWidget;

namespace imaging {

// Repair: radius, iterations (1..50) and colour space 0..4.
struct RepairValues {
  float radius = 0.25f;
  long iterations = 2;
  long colour_space = 0;
};

// Palette: the picture's entries in, the edited entries out with how to
// apply them (1 maintain indexes, 2 nearest colour, 3 error diffusion) and
// whether anything was changed at all.
struct PaletteEdit {
  std::vector<RGBQUAD> entries;
  int apply_mode = 1;
  bool modified = false;
};

// Options: the save settings of the picture.
struct ImageOptions {
  BYTE jpeg_quality = 90;
  long x_dpi = 96;
  long y_dpi = 96;
  DWORD tif_option = 0;
  DWORD gif_option = 0;
  DWORD jpg_option = 0;
  DWORD png_option = 0;
  bool operator==(const ImageOptions&) const = default;
};

// Combine: the red, green, blue and alpha sources (alpha may be null), each
// one's channel (0 grey, 1 red, 2 green, 3 blue), and the colour space 0..4.
struct CombineChoice {
  std::array<CQvViewDoc*, 4> sources{};
  std::array<int, 4> channels{1, 2, 3, 0};
  long colour_space = 0;
};

// FFT: the real and imaginary sources (not both null), the direction (1
// forward, -1 inverse), force FFT and compute magnitude.
struct FftChoice {
  CQvViewDoc* real = nullptr;
  CQvViewDoc* imaginary = nullptr;
  long direction = 1;
  bool force_fft = true;
  bool magnitude = false;
};

// Mix: Dst is copied and Src mixed into the copy.
struct MixChoice {
  CQvViewDoc* destination = nullptr;
  CQvViewDoc* source = nullptr;
  ImageOpType operation = OpAdd;
  long x_offset = 0;
  long y_offset = 0;
  bool mix_alpha = false;
};

// JPEG compression: the quality 0..100 and the format (0 JPG, 1 JPEG 2000).
struct JpegCompressionChoice {
  int quality = 50;
  int format = 0;
};

// The documents a dialog lists are the application's documents with a
// picture, the start page and busy documents left out.
struct CommandDialogs {
  // Opacity: the level the alpha maximum becomes, starting at the current one.
  std::function<std::optional<BYTE>(QWidget* parent, BYTE level)> opacity;
  std::function<std::optional<RepairValues>(QWidget* parent, const RepairValues& start)> repair;
  std::function<std::optional<PaletteEdit>(QWidget* parent, const PaletteEdit& start)> palette;
  std::function<std::optional<ImageOptions>(QWidget* parent, const ImageOptions& start,
                                            const CxImageJPG& exif)>
      options;
  // Text: edits the copy of the text tool's settings; true on OK.
  std::function<bool(QWidget* parent, CXTEXTINFO& text)> place_text;
  std::function<std::optional<CombineChoice>(QWidget* parent, CQvViewDoc& document)> combine;
  std::function<std::optional<FftChoice>(QWidget* parent, CQvViewDoc& document)> fft;
  std::function<std::optional<MixChoice>(QWidget* parent, CQvViewDoc& document)> mix;
  std::function<std::optional<JpegCompressionChoice>(QWidget* parent, int quality)>
      jpeg_compression;
};

}  // namespace imaging
