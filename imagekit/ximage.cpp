// CxImage: construction, storage, copying and the info record.
#include "imagekit/ximage.h"

#include <algorithm>
#include <cstring>

namespace {

// Depths up to 8 bits have a full palette: 1, 4 and 8 bits give 2, 16 and 256 entries; 24 bits
// gives none.
DWORD PaletteEntries(DWORD bpp) {
  return bpp <= 8 ? (1u << bpp) : 0;
}

// Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes. The 64-bit product keeps a huge width from wrapping.
std::uint64_t RowBytes(DWORD width, DWORD bpp) {
  return ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
}

}  // namespace

CxImage::CxImage(DWORD imagetype) {
  info_.dwType = imagetype;
}

// A constructor cannot return failure: if Create fails, the object exists but holds no pixel
// buffer, so callers must test for that.
CxImage::CxImage(DWORD width, DWORD height, DWORD bpp, DWORD imagetype) {
  Create(width, height, bpp, imagetype);
}

CxImage::CxImage(const CxImage& src, bool copypixels, bool copyselection, bool copyalpha) {
  Copy(src, copypixels, copyselection, copyalpha);
}

CxImage::CxImage(const char* filename, DWORD imagetype) {
  info_.dwType = imagetype;
  Load(filename, imagetype);
}

CxImage::CxImage(CxFile* stream, DWORD imagetype) {
  info_.dwType = imagetype;
  Decode(stream, imagetype);
}

CxImage::CxImage(const BYTE* buffer, DWORD size, DWORD imagetype) {
  info_.dwType = imagetype;
  Decode(buffer, size, imagetype);
}

CxImage& CxImage::operator=(const CxImage& src) {
  if (this != &src) {
    Copy(src);
  }
  return *this;
}

CxImage::CxImage(CxImage&& src) noexcept {
  Transfer(src);
}

CxImage& CxImage::operator=(CxImage&& src) noexcept {
  if (this != &src) {
    Transfer(src);
  }
  return *this;
}

CxImage::~CxImage() = default;

// An image without a buffer answers with a static header of zeros, so reading the width or depth
// then gives 0 instead of following a null pointer.
const BITMAPINFOHEADER& CxImage::head() const {
  static const BITMAPINFOHEADER kEmpty{};
  return dib_.empty() ? kEmpty : *reinterpret_cast<const BITMAPINFOHEADER*>(dib_.data());
}

// Has no such fallback: dib_ must already hold a header, so callers check validity or allocate
// first.
BITMAPINFOHEADER& CxImage::head() {
  return *reinterpret_cast<BITMAPINFOHEADER*>(dib_.data());
}

// Header, palette and pixels share one buffer, in that order. An 8-bit picture's pixels start at
// 40 + 256 * 4 = 1064, a 24-bit picture's at 40.
size_t CxImage::PixelOffset() const {
  return sizeof(BITMAPINFOHEADER) + GetPaletteSize();
}

// Checks everything and builds the new buffer in a local before touching the members, so a failure
// here leaves the existing picture as it was.
bool CxImage::Allocate(DWORD width, DWORD height, DWORD bpp) {
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
    SetLastError("CxImage::Create: unsupported bits per pixel");
    return false;
  }
  if (width == 0 || height == 0) {
    SetLastError("CxImage::Create: empty image");
    return false;
  }
  if (width > CXIMAGE_MAX_DIMENSION || height > CXIMAGE_MAX_DIMENSION) {
    SetLastError("CxImage::Create: image too large");
    return false;
  }
  const std::uint64_t row = RowBytes(width, bpp);
  const std::uint64_t pixels = row * height;
  // The limit is applied to the padded pixel bytes alone; header and palette come on top.
  if (pixels > info_.nMaxMemory) {
    SetLastError("CxImage::Create: image too large");
    return false;
  }
  const DWORD ncolors = PaletteEntries(bpp);
  const size_t total = sizeof(BITMAPINFOHEADER) + ncolors * sizeof(RGBQUAD) + pixels;
  PictureBytes dib;
  try {
    dib.assign(total, 0);
  } catch (const std::bad_alloc&) {
    SetLastError("CxImage::Create: out of memory");
    return false;
  }
  dib_ = std::move(dib);
  eff_width_ = static_cast<DWORD>(row);
  BITMAPINFOHEADER& h = head();
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = static_cast<LONG>(width);
  h.biHeight = static_cast<LONG>(height);
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(pixels);
  // Dots per inch become pixels per metre, rounded down: 96 * 10000 / 254 = 3779.
  h.biXPelsPerMeter = static_cast<LONG>(info_.xDPI * 10000 / 254);
  h.biYPelsPerMeter = static_cast<LONG>(info_.yDPI * 10000 / 254);
  h.biClrUsed = ncolors;
  h.biClrImportant = 0;
  // Alpha and selection were sized for the old picture and would be indexed wrongly with the new
  // width and height.
  alpha_.clear();
  selection_.clear();
  selection_box_ = {0, 0, 0, 0};
  ClearNearestCache();
  // The buffer is zero-filled, which would make every palette entry black; a grey ramp gives
  // indexed pictures a usable palette from the start.
  if (ncolors > 0) {
    SetGrayPalette();
  }
  return true;
}

// The old picture is released first, so both never occupy memory together; the price is that a
// failed Create leaves the image empty. Settings in info_ such as resolution and memory limit
// survive. The result points at the bottom row.
void* CxImage::Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype) {
  Destroy();
  if (!Allocate(width, height, bpp)) {
    return nullptr;
  }
  info_.dwType = imagetype;
  return dib_.data() + PixelOffset();
}

bool CxImage::Destroy() {
  // clear alone would keep the capacity; shrink_to_fit asks for the memory to be given back.
  dib_.clear();
  dib_.shrink_to_fit();
  eff_width_ = 0;
  alpha_.clear();
  alpha_.shrink_to_fit();
  selection_.clear();
  selection_.shrink_to_fit();
  selection_box_ = {0, 0, 0, 0};
  ClearNearestCache();
  return true;
}

// Fills raw bytes, row padding included, and leaves the palette alone. What a byte means depends
// on the depth: at 8 bits it is a palette index, at 1 bit 0xFF sets eight pixels, at 24 bits it
// gives a grey.
void CxImage::Clear(BYTE value) {
  if (!IsValid()) {
    return;
  }
  std::fill(dib_.begin() + static_cast<std::ptrdiff_t>(PixelOffset()), dib_.end(), value);
}

void CxImage::Copy(const CxImage& src, bool copypixels, bool copyselection, bool copyalpha) {
  if (this == &src) {
    return;
  }
  info_ = src.info_;
  eff_width_ = src.eff_width_;
  ClearNearestCache();
  // An invalid source also takes this path: it may have no header, which the partial copy below
  // would read.
  if (copypixels || !src.IsValid()) {
    dib_ = src.dib_;
  } else {
    // Same geometry and palette, pixels zero.
    dib_.assign(src.dib_.size(), 0);
    std::memcpy(dib_.data(), src.dib_.data(), src.PixelOffset());
  }
  if (copyselection) {
    selection_ = src.selection_;
    selection_box_ = src.selection_box_;
  } else {
    selection_.clear();
    selection_box_ = {0, 0, 0, 0};
  }
  if (copyalpha) {
    alpha_ = src.alpha_;
  } else {
    alpha_.clear();
  }
}

bool CxImage::Transfer(CxImage& from, bool transferframes) {
  if (this == &from) {
    return true;
  }
  // The frame numbers are saved before info_ is overwritten, so that they can be put back when the
  // caller wants to keep its own.
  const long frames = info_.nNumFrames;
  const long frame = info_.nFrame;
  dib_ = std::move(from.dib_);
  eff_width_ = from.eff_width_;
  alpha_ = std::move(from.alpha_);
  selection_ = std::move(from.selection_);
  selection_box_ = from.selection_box_;
  info_ = std::move(from.info_);
  if (!transferframes) {
    info_.nNumFrames = frames;
    info_.nFrame = frame;
  }
  ClearNearestCache();
  // A moved-from container need not be empty by itself; clearing makes the source a plain image
  // without pixels, with default settings.
  from.dib_.clear();
  from.alpha_.clear();
  from.selection_.clear();
  from.eff_width_ = 0;
  from.info_ = CxImageInfo{};
  from.ClearNearestCache();
  return true;
}

void CxImage::CopyInfo(const CxImage& src) {
  // The last error describes what happened to this image, so it survives the copy of the other
  // settings.
  const std::string error = info_.szLastError;
  info_ = src.info_;
  info_.szLastError = error;
}

// Copies rows bytesperline apart into a new picture; 32-bit input is split into 24-bit colour and
// an alpha plane. Indexed input gets the grey palette from Create until the caller sets another.
bool CxImage::CreateFromArray(const BYTE* array, DWORD width, DWORD height, DWORD bpp,
                              DWORD bytesperline, bool flipimage) {
  if (array == nullptr) {
    SetLastError("CxImage::CreateFromArray: no pixels");
    return false;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
    SetLastError("CxImage::CreateFromArray: unsupported bits per pixel");
    return false;
  }
  // Compared in bits and in 64-bit arithmetic: 10 pixels at 24 bits need 240 bits, so at least 30
  // bytes per line.
  if (static_cast<std::uint64_t>(bytesperline) * 8 < static_cast<std::uint64_t>(width) * bpp) {
    SetLastError("CxImage::CreateFromArray: rows shorter than the width");
    return false;
  }
  if (Create(width, height, bpp == 32 ? 24 : bpp) == nullptr) {
    return false;
  }
  if (bpp == 32) {
    AlphaCreate();
  }
  for (DWORD y = 0; y < height; ++y) {
    const BYTE* src = array + static_cast<size_t>(y) * bytesperline;
    // Row 0 is the bottom, so input that starts at the top needs flipimage: with height 3, source
    // row 0 goes to row 2.
    const DWORD row = flipimage ? height - 1 - y : y;
    BYTE* dst = GetBits(row);
    if (bpp == 32) {
      BYTE* alpha = AlphaGetPointer(0, static_cast<long>(row));
      for (DWORD x = 0; x < width; ++x) {
        dst[x * 3] = src[x * 4];
        dst[x * 3 + 1] = src[x * 4 + 1];
        dst[x * 3 + 2] = src[x * 4 + 2];
        alpha[x] = src[x * 4 + 3];
      }
    } else {
      // Copies just the bytes that hold pixels, as the source line may be shorter than the padded
      // row: 10 pixels at 1 bit take 2 bytes. The padding stays zero from the allocation.
      std::memcpy(dst, src, (static_cast<size_t>(width) * bpp + 7) / 8);
    }
  }
  return true;
}

bool CxImage::CreateFromDib(std::span<const BYTE> dib) {
  if (dib.size() < sizeof(BITMAPINFOHEADER)) {
    SetLastError("CreateFromDib: no bitmap header");
    return false;
  }
  BITMAPINFOHEADER h;
  // Copied out because the caller's bytes need not be aligned for the structure.
  std::memcpy(&h, dib.data(), sizeof(h));
  // Headers longer than 40 bytes are accepted, and biSize then tells where the palette starts.
  // INT32_MIN is refused because its negation below would overflow.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > dib.size() || h.biWidth <= 0 ||
      h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1) {
    SetLastError("CreateFromDib: invalid bitmap header");
    return false;
  }
  const DWORD bpp = h.biBitCount;
  const bool bitfields = h.biCompression == BI_BITFIELDS && (bpp == 32 || bpp == 16);
  if ((h.biCompression != BI_RGB && !bitfields) ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) {
    SetLastError("CreateFromDib: unsupported bitmap format");
    return false;
  }
  const bool top_down = h.biHeight < 0;
  const DWORD width = static_cast<DWORD>(h.biWidth);
  const DWORD height = static_cast<DWORD>(top_down ? -h.biHeight : h.biHeight);
  // A colour count of 0 stands for the full palette of the depth. A count above that is refused,
  // so the palette copy cannot exceed the table.
  DWORD ncolors = bpp <= 8 ? (h.biClrUsed != 0 ? h.biClrUsed : (1u << bpp)) : 0;
  if (ncolors > (bpp <= 8 ? (1u << bpp) : 0u)) {
    SetLastError("CreateFromDib: invalid palette size");
    return false;
  }
  // After a 40-byte header, bitfields add three 4-byte masks; longer headers already contain them.
  // An 8-bit bitmap with 256 colours has its pixels at 40 + 1024 = 1064.
  std::uint64_t offset =
      h.biSize + (bitfields && h.biSize == 40 ? 12 : 0) + static_cast<std::uint64_t>(ncolors) * 4;
  const std::uint64_t row = RowBytes(width, bpp);
  // The dimensions are tested first, which keeps row * height within 64 bits in the size test.
  // Passing it means that every row read below lies inside dib.
  if (width > CXIMAGE_MAX_DIMENSION || height > CXIMAGE_MAX_DIMENSION ||
      offset + row * height > dib.size()) {
    SetLastError("CreateFromDib: bitmap data is truncated");
    return false;
  }
  if (Create(width, height, bpp == 32 ? 24 : bpp) == nullptr) {
    return false;
  }
  if (ncolors > 0) {
    std::vector<RGBQUAD> pal(ncolors);
    std::memcpy(pal.data(), dib.data() + h.biSize, ncolors * 4);
    SetPalette(pal.data(), ncolors);
  }
  bool any_alpha = false;
  if (bpp == 32) {
    AlphaCreate();
  }
  for (DWORD y = 0; y < height; ++y) {
    const BYTE* src = dib.data() + offset + row * y;
    // A negative height marks rows stored from the top down; they are turned over to keep row 0 at
    // the bottom.
    const DWORD dst_row = top_down ? height - 1 - y : y;
    BYTE* dst = GetBits(dst_row);
    if (bpp == 32) {
      BYTE* alpha = AlphaGetPointer(0, static_cast<long>(dst_row));
      for (DWORD x = 0; x < width; ++x) {
        dst[x * 3] = src[x * 4];
        dst[x * 3 + 1] = src[x * 4 + 1];
        dst[x * 3 + 2] = src[x * 4 + 2];
        alpha[x] = src[x * 4 + 3];
        any_alpha |= src[x * 4 + 3] != 0;
      }
    } else {
      // Both sides pad rows to 4 bytes by the same formula, so the whole row can be copied at
      // once.
      std::memcpy(dst, src, static_cast<size_t>(row));
    }
  }
  // Many 32-bit bitmaps leave the fourth byte at zero. Taken as alpha, that would make the whole
  // picture invisible, so an all-zero plane is dropped.
  if (bpp == 32 && !any_alpha) {
    AlphaDelete();
  }
  if (h.biXPelsPerMeter > 0) {
    // Adding 5000 rounds to the nearest: 3779 * 254 + 5000 = 964866, which gives 96. Without it
    // the value stored for 96 would come back as 95.
    SetXDPI(static_cast<long>((h.biXPelsPerMeter * 254 + 5000) / 10000));
  }
  if (h.biYPelsPerMeter > 0) {
    SetYDPI(static_cast<long>((h.biYPelsPerMeter * 254 + 5000) / 10000));
  }
  return true;
}

std::vector<BYTE> CxImage::CopyToDib() const {
  if (!IsValid()) {
    return {};
  }
  // Without alpha, or below 24 bits, the buffer already is a packed bitmap and is returned as it
  // stands; only 24-bit pictures carry their alpha plane along.
  if (!(AlphaIsValid() && GetBpp() == 24)) {
    return {dib_.begin(), dib_.end()};
  }
  const DWORD width = GetWidth();
  const DWORD height = GetHeight();
  // Four bytes per pixel always end on a 4-byte boundary, so no padding is needed: 100 by 50
  // pixels take 40 + 20000 bytes.
  std::vector<BYTE> out(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(width) * height * 4);
  BITMAPINFOHEADER h = head();
  h.biBitCount = 32;
  h.biSizeImage = width * height * 4;
  h.biClrUsed = 0;
  std::memcpy(out.data(), &h, sizeof(h));
  BYTE* dst = out.data() + sizeof(h);
  for (DWORD y = 0; y < height; ++y) {
    const BYTE* src = GetBits(y);
    const BYTE* alpha = alpha_.data() + static_cast<size_t>(y) * width;
    for (DWORD x = 0; x < width; ++x) {
      *dst++ = src[x * 3];
      *dst++ = src[x * 3 + 1];
      *dst++ = src[x * 3 + 2];
      *dst++ = alpha[x];
    }
  }
  return out;
}

void CxImage::SetClrImportant(DWORD ncolors) {
  if (!IsValid()) {
    return;
  }
  head().biClrImportant = std::min(ncolors, GetNumColors());
  ClearNearestCache();
}

// Returns the start of a row, counted from the bottom, or null outside the picture. A negative row
// converted to DWORD becomes huge and is refused too. The pointer is good only until the buffer is
// replaced or released.
BYTE* CxImage::GetBits(DWORD row) {
  if (!IsValid() || row >= GetHeight()) {
    return nullptr;
  }
  return dib_.data() + PixelOffset() + static_cast<size_t>(row) * eff_width_;
}

const BYTE* CxImage::GetBits(DWORD row) const {
  if (!IsValid() || row >= GetHeight()) {
    return nullptr;
  }
  return dib_.data() + PixelOffset() + static_cast<size_t>(row) * eff_width_;
}

void CxImage::SetJpegQuality(BYTE quality) {
  info_.nJpegQuality = std::clamp<BYTE>(quality, 1, 100);
}

void CxImage::SetXDPI(long dpi) {
  // Zero or negative resolutions fall back to 96. The header is updated along with info_, so that
  // both agree: 300 is stored there as 11811.
  info_.xDPI = dpi > 0 ? dpi : 96;
  if (IsValid()) {
    head().biXPelsPerMeter = static_cast<LONG>(info_.xDPI * 10000 / 254);
  }
}

void CxImage::SetYDPI(long dpi) {
  info_.yDPI = dpi > 0 ? dpi : 96;
  if (IsValid()) {
    head().biYPelsPerMeter = static_cast<LONG>(info_.yDPI * 10000 / 254);
  }
}

// Type 0 means the image's own format. A type beyond the table reads as 0, while SetCodecOption
// refuses it.
DWORD CxImage::GetCodecOption(DWORD imagetype) const {
  if (imagetype == 0) {
    imagetype = info_.dwType;
  }
  return imagetype < CMAX_IMAGE_FORMATS ? info_.dwCodecOption[imagetype] : 0;
}

bool CxImage::SetCodecOption(DWORD option, DWORD imagetype) {
  if (imagetype == 0) {
    imagetype = info_.dwType;
  }
  if (imagetype >= CMAX_IMAGE_FORMATS) {
    return false;
  }
  info_.dwCodecOption[imagetype] = option;
  return true;
}

RGBQUAD CxImage::GetTransColor() const {
  // An index that lies within the palette wins over the stored colour; with an index outside it,
  // or no palette, the stored colour is the answer.
  if (GetNumColors() > 0 && info_.nTransIndex >= 0 &&
      static_cast<DWORD>(info_.nTransIndex) < GetNumColors()) {
    return GetPalette()[info_.nTransIndex];
  }
  return info_.nTransColor;
}

// Tells whether transparency information is present, not whether a pixel is see-through: a fully
// opaque alpha plane counts as well. A palette with alpha counts only while enabled.
bool CxImage::IsTransparent() const {
  return info_.nTransIndex >= 0 || AlphaIsValid() ||
         (AlphaPaletteIsEnabled() && AlphaPaletteIsValid());
}

void CxImage::SetBkgndColor(RGBQUAD color) {
  info_.nBkgndColor = color;
  // A separate flag is needed since any colour, black included, can be a real background.
  info_.bBkgndColorSet = true;
}

void CxImage::SetMaxMemory(std::uint64_t bytes) {
  // Callers can lower the limit but not lift it above the built-in maximum. It is tested at the
  // next allocation; a picture already held stays.
  info_.nMaxMemory = std::min<std::uint64_t>(bytes, CXIMAGE_MAX_MEMORY);
}

void CxImage::InitTextInfo(CXTEXTINFO* txt) const {
  if (txt == nullptr) {
    return;
  }
  // Zeroing first gives every field not set below a defined value and clears what earlier, longer
  // strings left behind.
  std::memset(txt, 0, sizeof(*txt));
  std::strcpy(txt->text, "text");
  txt->lfont.lfHeight = -36;
  txt->lfont.lfWeight = 400;
  txt->lfont.lfCharSet = 0;
  txt->lfont.lfQuality = 4;  // antialiased
  std::strcpy(txt->lfont.lfFaceName, "Arial");
  txt->fcolor = RGB(255, 255, 160);
  txt->align = 0;
  txt->opaque = 1;
  txt->bcolor = RGB(32, 96, 0);
  txt->b_opacity = 0.0f;
  txt->b_outline = 0;
  txt->b_round = 20;
}
