// Reads GIF files with giflib, one frame at a time.
#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imagekit/codecs/gif_codec.h"

namespace {

// Counting frames stops here; a file with more is read as if it had this many.
constexpr long kMaxFrames = 100000;
constexpr size_t kMaxComment = 65536;
constexpr std::uint64_t kLzwPixelsPerByte = 2731;

int ReadBytes(GifFileType* gif, GifByteType* buffer, int length) {
  auto* file = static_cast<CxFile*>(gif->UserData);
  return length <= 0 ? 0 : static_cast<int>(file->Read(buffer, 1, static_cast<size_t>(length)));
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return std::string("GIF: ") + (text != nullptr ? text : "read error");
}

// The frame's graphic control: what the extension before it said.
struct FrameControl {
  DWORD delay = 0;
  BYTE disposal = 0;
  long transparent = -1;
};

bool DecodeFrame(GifFileType* gif, const FrameControl& control, CxImage& image) {
  const GifImageDesc& desc = gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0) {
    image.SetLastError("GIF: empty frame");
    return false;
  }
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  const int colors = map != nullptr ? map->ColorCount : 256;
  const DWORD bpp = colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
  const DWORD width = static_cast<DWORD>(desc.Width);
  const DWORD height = static_cast<DWORD>(desc.Height);
  // A code of 12 bits gives at most 4096 pixels: the data left must be able
  // to cover the frame before it is made.
  const std::int64_t left = static_cast<CxFile*>(gif->UserData)->Remaining();
  if (std::uint64_t{width} * height >
      static_cast<std::uint64_t>(std::max<std::int64_t>(left, 0)) * kLzwPixelsPerByte + 4096) {
    image.SetLastError(cximage_error::kTruncated);
    return false;
  }
  if (image.Create(width, height, bpp, CXIMAGE_FORMAT_GIF) == nullptr) {
    return false;
  }
  if (map != nullptr) {
    for (int i = 0; i < colors && i < static_cast<int>(image.GetNumColors()); ++i) {
      const GifColorType& c = map->Colors[i];
      image.SetPaletteColor(static_cast<BYTE>(i), c.Red, c.Green, c.Blue);
    }
  }
  std::vector<GifPixelType> line(width);
  // Interlaced frames store rows 0, 8, 16 ..., then 4, 12 ..., then 2, 6 ...,
  // then 1, 3 ...
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  bool whole = true;
  for (int pass = 0; whole && pass < passes; ++pass) {
    const DWORD start = desc.Interlace ? kStart[pass] : 0;
    const DWORD step = desc.Interlace ? kStep[pass] : 1;
    for (DWORD row = start; row < height; row += step) {
      if (DGifGetLine(gif, line.data(), static_cast<int>(width)) == GIF_ERROR) {
        // A cut file keeps the rows read so far, as browsers show it, and
        // says that it is not whole.
        image.SetReadWarning(std::string("GIF: ") + cximage_error::kReadInPart);
        whole = false;
        break;
      }
      const long y = static_cast<long>(height - 1 - row);
      for (DWORD x = 0; x < width; ++x) {
        image.BlindSetPixelIndex(static_cast<long>(x), y, line[x]);
      }
    }
  }
  image.SetOffset(desc.Left, desc.Top);
  image.SetFrameDelay(control.delay);
  image.SetDisposalMethod(control.disposal);
  if (control.transparent >= 0 && control.transparent < static_cast<long>(image.GetNumColors())) {
    image.SetTransIndex(control.transparent);
  }
  return true;
}

bool SkipFrame(GifFileType* gif) {
  int code_size = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) {
    return false;
  }
  while (block != nullptr) {
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) {
      return false;
    }
  }
  return true;
}

// What the walk over the file's records has found so far.
struct Walk {
  long wanted = 0;
  long frames = 0;
  bool found = false;
  long loops = -1;
  std::string comment;
  FrameControl control;
  // Every block so far is shown at once and left in place: the blocks are
  // tiles of one picture rather than the frames of an animation.
  bool tiles = true;
  bool local_tables = false;
  // The second walk over tiles draws every block here.
  CxImage* canvas = nullptr;
  // A cursor's walk ends at the wanted frame and goes on from there.
  bool stop_when_found = false;
};

// Tiles of one picture: several blocks, no loop count, and each block drawn
// at once (no delay) and left in place for the next. This is how a GIF holds
// a picture of more than 256 colours.
bool IsTiledPicture(const Walk& walk) {
  return walk.frames > 1 && walk.loops < 0 && walk.tiles;
}

// Draws a decoded block at its place on the screen; its transparent pixels
// leave what is under them. A palette canvas takes indexes (every block then
// uses the global table), a 24-bit one colours, with its alpha plane marking
// what has been drawn.
void DrawTile(const CxImage& tile, CxImage& canvas) {
  const long screen_h = static_cast<long>(canvas.GetHeight());
  const long tile_h = static_cast<long>(tile.GetHeight());
  const long trans = tile.GetTransIndex();
  const bool indexes = canvas.GetBpp() <= 8;
  for (long r = 0; r < tile_h; ++r) {
    const long top = tile.GetYOffset() + r;
    if (top >= screen_h) {
      break;
    }
    const long y = screen_h - 1 - top;
    for (long c = 0; c < static_cast<long>(tile.GetWidth()); ++c) {
      const long x = tile.GetXOffset() + c;
      if (x >= static_cast<long>(canvas.GetWidth())) {
        break;
      }
      const BYTE index = tile.BlindGetPixelIndex(c, tile_h - 1 - r);
      if (index == trans) {
        continue;
      }
      if (indexes) {
        canvas.BlindSetPixelIndex(x, y, index);
      } else {
        canvas.BlindSetPixelColor(x, y, tile.GetPaletteColor(index));
        canvas.AlphaSet(x, y, 255);
      }
    }
  }
}

enum class Step { kNext, kStop, kFail };

// A broken record: the end of the file once the wanted frame is read, else a
// failure.
Step Broken(GifFileType* gif, const Walk& walk, CxImage& image) {
  if (walk.found) {
    return Step::kStop;  // trailing damage after the frame we wanted
  }
  image.SetLastError(GifError(gif->Error));
  return Step::kFail;
}

Step ImageRecord(GifFileType* gif, Walk& walk, CxImage& image) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) {
    return Broken(gif, walk, image);
  }
  walk.tiles = walk.tiles && walk.control.delay == 0 && walk.control.disposal <= 1;
  walk.local_tables = walk.local_tables || gif->Image.ColorMap != nullptr;
  if (walk.canvas != nullptr) {
    CxImage tile;
    tile.SetMaxMemory(image.GetMaxMemory());
    if (!DecodeFrame(gif, walk.control, tile)) {
      image.SetLastError(tile.GetLastError());
      return Step::kFail;
    }
    DrawTile(tile, *walk.canvas);
    if (*tile.GetReadWarning() != '\0') {
      walk.canvas->SetReadWarning(tile.GetReadWarning());
    }
    walk.found = true;
  } else if (walk.frames == walk.wanted) {
    if (!DecodeFrame(gif, walk.control, image)) {
      return Step::kFail;
    }
    walk.found = true;
  } else if (!SkipFrame(gif)) {
    return Broken(gif, walk, image);
  }
  walk.control = FrameControl{};
  ++walk.frames;
  return walk.frames >= kMaxFrames || (walk.found && walk.stop_when_found) ? Step::kStop
                                                                           : Step::kNext;
}

// One sub-block of an extension: the graphic control (first block), comment
// text, or the loop count of the NETSCAPE2.0 application block.
void ExtensionBlock(int code, const GifByteType* ext, bool first, bool& netscape, Walk& walk) {
  const int length = ext[0];
  const GifByteType* data = ext + 1;
  if (code == GRAPHICS_EXT_FUNC_CODE && first && length >= 4) {
    walk.control.disposal = static_cast<BYTE>((data[0] >> 2) & 7);
    walk.control.delay = static_cast<DWORD>(data[1] | (data[2] << 8));
    walk.control.transparent = (data[0] & 1) ? data[3] : -1;
  } else if (code == COMMENT_EXT_FUNC_CODE && walk.comment.size() < kMaxComment) {
    walk.comment.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  } else if (code == APPLICATION_EXT_FUNC_CODE) {
    if (first) {
      netscape = length == 11 &&
                 std::string_view(reinterpret_cast<const char*>(data), 11) == "NETSCAPE2.0";
    } else if (netscape && length >= 3 && data[0] == 1) {
      walk.loops = data[1] | (data[2] << 8);
    }
  }
}

Step ExtensionRecord(GifFileType* gif, Walk& walk, CxImage& image) {
  int code = 0;
  GifByteType* ext = nullptr;
  if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
    return Broken(gif, walk, image);
  }
  bool netscape = false;
  bool first = true;
  while (ext != nullptr) {
    ExtensionBlock(code, ext, first, netscape, walk);
    first = false;
    if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
      ext = nullptr;
      if (!walk.found) {
        image.SetLastError(GifError(gif->Error));
        return Step::kFail;
      }
    }
  }
  return Step::kNext;
}

// Reads records up to the end of the file, decoding the wanted frame.
bool WalkRecords(GifFileType* gif, Walk& walk, CxImage& image) {
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  do {
    Step step = Step::kNext;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      step = Broken(gif, walk, image);
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      step = ImageRecord(gif, walk, image);
    } else if (type == EXTENSION_RECORD_TYPE) {
      step = ExtensionRecord(gif, walk, image);
    }
    if (step != Step::kNext) {
      return step == Step::kStop;
    }
  } while (type != TERMINATE_RECORD_TYPE);
  return true;
}

// Reads the file again and draws every block on a picture of the screen's
// size. Pixels no block covers are transparent (alpha 0) on a 24-bit canvas,
// the background entry on a palette one.
bool ReadTiledPicture(CxFile& in, const Walk& first, CxImage& image) {
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif;
  if (in.Seek(0, SEEK_SET)) {
    gif.reset(DGifOpen(&in, ReadBytes, &error));
  }
  if (!gif) {
    image.SetLastError(GifError(error));
    return false;
  }
  const ColorMapObject* global = gif->SColorMap;
  const bool indexes = !first.local_tables && global != nullptr;
  const int colors = indexes ? global->ColorCount : 0;
  const DWORD bpp = !indexes ? 24 : colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
  CxImage canvas;
  canvas.SetMaxMemory(image.GetMaxMemory());
  if (gif->SWidth <= 0 || gif->SHeight <= 0 ||
      canvas.Create(static_cast<DWORD>(gif->SWidth), static_cast<DWORD>(gif->SHeight), bpp,
                    CXIMAGE_FORMAT_GIF) == nullptr) {
    image.SetLastError(gif->SWidth <= 0 || gif->SHeight <= 0 ? std::string("GIF: empty screen")
                                                             : canvas.GetLastError());
    return false;
  }
  if (indexes) {
    for (int i = 0; i < colors && i < static_cast<int>(canvas.GetNumColors()); ++i) {
      const GifColorType& c = global->Colors[i];
      canvas.SetPaletteColor(static_cast<BYTE>(i), c.Red, c.Green, c.Blue);
    }
    canvas.Clear(static_cast<BYTE>(std::min(gif->SBackGroundColor, colors - 1)));
  } else if (!canvas.AlphaCreate()) {
    image.SetLastError(cximage_error::kTooLarge);
    return false;
  } else {
    canvas.AlphaClear();
  }
  Walk walk;
  walk.canvas = &canvas;
  if (!WalkRecords(gif.get(), walk, image)) {
    return false;
  }
  if (!indexes) {
    // Covered everywhere: no alpha plane is needed.
    bool covered = true;
    for (long y = 0; covered && y < static_cast<long>(canvas.GetHeight()); ++y) {
      const BYTE* a = canvas.AlphaGetPointer(0, y);
      covered = std::all_of(a, a + canvas.GetWidth(), [](BYTE v) { return v == 255; });
    }
    if (covered) {
      canvas.AlphaDelete();
    }
  }
  canvas.SetType(CXIMAGE_FORMAT_GIF);
  image.Transfer(canvas);
  return true;
}

// The frames one after the other, from one walk over the file.
class GifFrames : public FrameCursor {
 public:
  bool Open(CxFile& in, long first, std::string& error) {
    int code = 0;
    gif_.reset(DGifOpen(&in, ReadBytes, &code));
    if (!gif_) {
      error = GifError(code);
      return false;
    }
    walk_.wanted = std::max(first, 0L);
    walk_.stop_when_found = true;
    return true;
  }

  FrameStep Next(CxImage& image) override {
    if (done_) {
      return FrameStep::kEnd;
    }
    walk_.found = false;
    const bool ok = WalkRecords(gif_.get(), walk_, image);
    if (!walk_.found) {
      // The end of the file, or a break in it that no later frame can pass.
      done_ = true;
      return ok ? FrameStep::kEnd : FrameStep::kFailed;
    }
    image.SetFrame(walk_.wanted);
    if (walk_.loops >= 0) {
      image.SetLoops(walk_.loops);
    }
    ++walk_.wanted;
    done_ = walk_.frames >= kMaxFrames;
    return FrameStep::kFrame;
  }

 private:
  std::unique_ptr<GifFileType, GifCloser> gif_;
  Walk walk_;
  bool done_ = false;
};

}  // namespace

bool IsGif(std::span<const BYTE> head) {
  return head.size() >= 6 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8' &&
         (head[4] == '7' || head[4] == '9') && head[5] == 'a';
}

bool GifReader::Read(CxFile& in, CxImage& image) {
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&in, ReadBytes, &error));
  if (!gif) {
    image.SetLastError(GifError(error));
    return false;
  }
  Walk walk;
  walk.wanted = image.GetFrame();
  if (!WalkRecords(gif.get(), walk, image)) {
    return false;
  }
  if (!walk.found) {
    image.SetLastError(walk.frames == 0 ? "GIF: no image in the file" : "GIF: no such frame");
    return false;
  }
  if (IsTiledPicture(walk)) {
    if (walk.wanted != 0) {
      image.SetLastError("GIF: no such frame");
      return false;
    }
    if (!ReadTiledPicture(in, walk, image)) {
      return false;
    }
    walk.frames = 1;
  }
  image.SetNumFrames(walk.frames);
  image.SetFrame(walk.wanted);
  if (walk.loops >= 0) {
    image.SetLoops(walk.loops);
  }
  if (!walk.comment.empty()) {
    image.SetComment(walk.comment.substr(0, walk.comment.find('\0')));
  }
  return true;
}

std::unique_ptr<FrameCursor> GifReader::OpenFrames(CxFile& in, long first, std::string& error) {
  auto frames = std::make_unique<GifFrames>();
  if (!frames->Open(in, first, error)) {
    return nullptr;
  }
  return frames;
}
