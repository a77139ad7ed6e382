// CxImage: lowering a picture to 1, 4 or 8 bits with a palette (given, black
// and white, or the standard palettes), each pixel the nearest entry, with or
// without Floyd-Steinberg style error diffusion. The reduced picture is built
// apart and taken over only when complete, so an escape changes nothing.
#include <algorithm>
#include <vector>

#include "imaging/algorithms/algorithm_support.h"
#include "imaging/algorithms/nearest_colour.h"
#include "imaging/algorithms/standard_palettes.h"

namespace {

constexpr RGBQUAD kBlackAndWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

// One row of the source as blue, green, red bytes.
void ReadRow(const CxImage& src, long y, std::vector<BYTE>& out) {
  const long w = static_cast<long>(src.GetWidth());
  if (src.GetBpp() == 24) {
    const BYTE* row = src.GetBits(static_cast<DWORD>(y));
    std::copy(row, row + w * 3, out.begin());
    return;
  }
  for (long x = 0; x < w; ++x) {
    const RGBQUAD c = src.GetPaletteColor(src.BlindGetPixelIndex(x, y));
    out[static_cast<size_t>(x) * 3] = c.rgbBlue;
    out[static_cast<size_t>(x) * 3 + 1] = c.rgbGreen;
    out[static_cast<size_t>(x) * 3 + 2] = c.rgbRed;
  }
}

// Adds weight / 16 of the error to one pixel of a row of colours, per
// channel, truncated toward zero and clamped.
void Spread(BYTE* pixel, const int (&error)[3], int weight) {
  for (int c = 0; c < 3; ++c) {
    pixel[c] = imaging::ClampToByte(pixel[c] + error[c] * weight / 16);
  }
}

// Maps one row of colours to palette indexes; with diffusion, spreads each
// pixel's error over the pixels still to come: 7/16 to the right, then 2/16,
// 4/16 and 1/16 to the row below (`next`, null on the last row): left, under,
// right. Shares that would leave the picture are dropped.
void MapRow(BYTE* row, BYTE* next, long w, bool diffuse, const RGBQUAD* palette,
            imaging::NearestColour& nearest, BYTE* indexes) {
  for (long x = 0; x < w; ++x) {
    BYTE* c = row + x * 3;
    const BYTE index = nearest.Find(c[2], c[1], c[0]);
    indexes[x] = index;
    if (!diffuse) {
      continue;
    }
    const RGBQUAD& q = palette[index];
    const int error[3] = {c[0] - q.rgbBlue, c[1] - q.rgbGreen, c[2] - q.rgbRed};
    if (x + 1 < w) {
      Spread(c + 3, error, 7);
    }
    if (next != nullptr) {
      BYTE* under = next + x * 3;
      if (x > 0) {
        Spread(under - 3, error, 2);
      }
      Spread(under, error, 4);
      if (x + 1 < w) {
        Spread(under + 3, error, 1);
      }
    }
  }
}

bool SetReducedPalette(CxImage& tmp, DWORD nbit, const RGBQUAD* ppal) {
  switch (nbit) {
    case 1:
      tmp.SetPalette(ppal != nullptr ? ppal : kBlackAndWhite, 2);
      return true;
    case 4:
    case 8:
      if (ppal != nullptr) {
        tmp.SetPalette(ppal, 1u << nbit);
      } else {
        tmp.SetStdPalette();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

void CxImage::SetStdPalette() {
  if (!IsValid()) {
    return;
  }
  if (GetBpp() == 4) {
    SetPalette(imaging::StandardPalette16().data(), 16);
  } else if (GetBpp() == 8) {
    SetPalette(imaging::StandardPalette256().data(), 256);
  }
  ClearNearestCache();
}

bool CxImage::DecreaseBpp(DWORD nbit, bool errordiffusion, const RGBQUAD* ppal,
                          DWORD clrimportant) {
  if (!IsValid() || GetBpp() < nbit) {
    return false;
  }
  if (GetBpp() == nbit &&
      (clrimportant == 0 || (GetClrImportant() != 0 && GetClrImportant() < clrimportant))) {
    return true;
  }
  if (nbit != 1 && nbit != 4 && nbit != 8) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  CxImage tmp;
  tmp.CopyInfo(*this);
  if (tmp.Create(static_cast<DWORD>(w), static_cast<DWORD>(h), nbit, GetType()) == nullptr) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  if (clrimportant != 0) {
    tmp.SetClrImportant(clrimportant);
  }
  tmp.SelectionCopy(*this);
  tmp.AlphaCopy(*this);
  SetReducedPalette(tmp, nbit, ppal);
  const DWORD searched = tmp.GetClrImportant() != 0 ? tmp.GetClrImportant() : tmp.GetNumColors();
  imaging::NearestColour nearest(tmp.GetPalette(), searched);

  // Colours of the current row and the next one: the diffused errors go into
  // this private copy, never into the source.
  std::vector<BYTE> row(static_cast<size_t>(w) * 3);
  std::vector<BYTE> next(static_cast<size_t>(w) * 3);
  std::vector<BYTE> indexes(static_cast<size_t>(w));
  ReadRow(*this, 0, row);
  for (long y = 0; y < h; ++y) {
    if (!imaging::RowStep(*this, y, h)) {
      return false;
    }
    if (y + 1 < h) {
      ReadRow(*this, y + 1, next);
    }
    MapRow(row.data(), errordiffusion && y + 1 < h ? next.data() : nullptr, w, errordiffusion,
           tmp.GetPalette(), nearest, indexes.data());
    for (long x = 0; x < w; ++x) {
      tmp.BlindSetPixelIndex(x, y, indexes[static_cast<size_t>(x)]);
    }
    row.swap(next);
  }
  if (GetBpp() == 1) {
    tmp.SetPalette(kBlackAndWhite, 2);
  }
  Transfer(tmp);
  return true;
}
