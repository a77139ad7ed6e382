// GIF files: several frames with their delays, disposal, loop count,
// transparent index and comment. Reading goes through giflib; writing is our
// own encoder, which offers plain LZW and the "None" (uncompressed) and "RLE"
// (runs only) code streams that any GIF reader decodes.
#pragma once

#include "imagekit/codecs/codec.h"

bool IsGif(std::span<const BYTE> head);

// Blocks that are tiles of one picture (no loop count, every block shown at
// once and left in place: what a true-colour GIF is) are read as that one
// picture; any other file of several blocks is an animation of frames.
class GifReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
  std::unique_ptr<FrameCursor> OpenFrames(CxFile& in, long first, std::string& error) override;
};

class GifWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
  // Frames in order; each keeps its own palette (a local colour table is
  // written where it differs from the first frame's), delay, disposal,
  // transparent index and offset; the first frame gives the loop count and the
  // comment.
  bool WriteFrames(CxFile& out, std::span<CxImage* const> images, std::string& error) override;
};

// The code stream variants of the writer (codec option of format GIF).
enum class GifCoding { kLzw, kNone, kRle };

// Writes one LZW image data block (minimum code size byte, sub-blocks and the
// terminator) for the indexes, row after row. Exposed for the tests.
bool WriteGifImageData(CxFile& out, std::span<const BYTE> indexes, int min_code_size,
                       GifCoding coding);

// A palette copy of a 24-bit picture for GIF: its exact colours when there are
// at most 256 (255 with alpha, whose transparent pixels get their own index),
// else a uniform colour cube with every pixel mapped to the nearest entry.
bool QuantizeForGif(const CxImage& source, CxImage& result);
