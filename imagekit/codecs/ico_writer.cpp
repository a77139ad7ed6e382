// Writes icon and cursor files: every picture as a bitmap with its mask.
#include <vector>

#include "imagekit/codecs/ico_codec.h"

namespace {

// Builds an icon or cursor file in memory and writes it in two steps: the directory, then all
// picture bodies. Write wraps a single image into a list and hands it to WriteFrames, which calls
// EntryBytes for each picture and records the body's size and offset. Pictures are always stored
// as bitmaps, never as PNG. Nothing reaches the output until every picture has passed the size
// check.
constexpr DWORD kMaxSide = 256;

// Low byte first whatever the machine's byte order: 0x0102 is stored as 02 01.
void Put16(std::vector<BYTE>& out, DWORD v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& out, DWORD v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The picture's bytes inside the file: header, palette, colour rows, mask rows.
std::vector<BYTE> EntryBytes(const CxImage& image, WORD& bpp) {
  const DWORD w = image.GetWidth();
  const DWORD h = image.GetHeight();
  const bool alpha = image.AlphaIsValid();
  // Palette pictures keep their depth even with an alpha plane, so their alpha survives only as
  // the one-bit mask. The caller needs this depth for the directory entry.
  bpp = image.GetBpp() <= 8 ? image.GetBpp() : (alpha ? 32 : 24);
  const DWORD xor_row = ((w * bpp + 31) / 32) * 4;
  const DWORD and_row = ((w + 31) / 32) * 4;
  std::vector<BYTE> out;
  Put32(out, 40);
  Put32(out, w);
  // The header's height covers colour and mask rows together, so a 32-row picture says 64.
  Put32(out, h * 2);
  Put16(out, 1);
  Put16(out, bpp);
  Put32(out, BI_RGB);
  Put32(out, (xor_row + and_row) * h);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, image.GetNumColors());
  Put32(out, 0);
  for (DWORD i = 0; i < image.GetNumColors(); ++i) {
    const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
    out.insert(out.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
  }
  for (DWORD y = 0; y < h; ++y) {
    const BYTE* src = image.GetBits(y);
    if (bpp == 32) {
      for (DWORD x = 0; x < w; ++x) {
        out.insert(out.end(), {src[x * 3], src[x * 3 + 1], src[x * 3 + 2],
                               image.AlphaGet(static_cast<long>(x), static_cast<long>(y))});
      }
    } else {
      // Copies the padding along with the pixels, which relies on the image's rows being padded to
      // 4 bytes like the file's.
      out.insert(out.end(), src, src + xor_row);
    }
  }
  const long trans = image.GetTransIndex();
  for (DWORD y = 0; y < h; ++y) {
    std::vector<BYTE> mask(and_row, 0);
    for (DWORD x = 0; x < w; ++x) {
      const long lx = static_cast<long>(x), ly = static_cast<long>(y);
      // Alpha 127 becomes transparent and 128 opaque. In 32-bit pictures the exact alpha is also
      // kept in the colour rows.
      const bool transparent =
          (alpha && image.AlphaGet(lx, ly) < 128) ||
          (image.GetBpp() <= 8 && trans >= 0 && image.BlindGetPixelIndex(lx, ly) == trans);
      if (transparent) {
        mask[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      }
    }
    out.insert(out.end(), mask.begin(), mask.end());
  }
  return out;
}

}  // namespace

bool IcoWriter::Write(CxFile& out, CxImage& image) {
  CxImage* pictures[] = {&image};
  std::string error;
  if (!WriteFrames(out, pictures, error)) {
    image.SetLastError(error);
    return false;
  }
  return true;
}

bool IcoWriter::WriteFrames(CxFile& out, std::span<CxImage* const> images, std::string& error) {
  if (images.size() > 0xFFFF) {
    error = "ICO: too many pictures";
    return false;
  }
  // The first picture decides for the whole file, as the type is stored once in the directory
  // header.
  const bool cursor =
      (images.front()->GetCodecOption(CXIMAGE_FORMAT_ICO) & cximage_option::kIcoCursor) != 0;
  std::vector<BYTE> directory;
  Put16(directory, 0);
  Put16(directory, cursor ? 2 : 1);
  Put16(directory, static_cast<DWORD>(images.size()));
  std::vector<BYTE> bodies;
  // Bodies start right after the directory: with two pictures the first is at byte 38, and each
  // later one follows the body before it.
  DWORD offset = static_cast<DWORD>(6 + 16 * images.size());
  for (const CxImage* image : images) {
    if (image->GetWidth() > kMaxSide || image->GetHeight() > kMaxSide) {
      error = "ICO: pictures are at most 256 x 256 pixels";
      return false;
    }
    WORD bpp = 0;
    const std::vector<BYTE> body = EntryBytes(*image, bpp);
    directory.push_back(static_cast<BYTE>(image->GetWidth() & 0xFF));  // 256 is stored as 0
    directory.push_back(static_cast<BYTE>(image->GetHeight() & 0xFF));
    directory.push_back(static_cast<BYTE>(image->GetNumColors() & 0xFF));
    directory.push_back(0);
    if (cursor) {
      // The field is unsigned, so a negative offset is stored as 0 instead of wrapping to a large
      // number.
      Put16(directory, static_cast<DWORD>(std::max(0L, image->GetXOffset())));
      Put16(directory, static_cast<DWORD>(std::max(0L, image->GetYOffset())));
    } else {
      Put16(directory, 1);
      Put16(directory, bpp);
    }
    Put32(directory, static_cast<DWORD>(body.size()));
    Put32(directory, offset);
    offset += static_cast<DWORD>(body.size());
    bodies.insert(bodies.end(), body.begin(), body.end());
  }
  if (!out.WriteExact(directory.data(), directory.size()) ||
      !out.WriteExact(bodies.data(), bodies.size())) {
    error = cximage_error::kWriteFailed;
    return false;
  }
  return true;
}
