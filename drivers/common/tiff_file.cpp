/*
 * Turns camera frames into TIFF pages. The public writers check kind, depth and size, put the
 * pixels into the order libtiff takes in a copy, and pass them with a PageLayout to WritePage,
 * which sets the tags, writes the rows and ends with TiffDestination::Finish. TiffDestination
 * supplies libtiff's I/O callbacks, so it sees each write, can refuse later ones and can undo an
 * append. Input is checked before the destination is opened, so an unsupported frame does not
 * touch the file.
 */
#include "drivers/common/tiff_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <tiffio.h>

#include "drivers/common/frame_layout.h"
#include "platform/atomic_file.h"

namespace drivers {
namespace {

// Calls transfer(bytes done so far) until count bytes have moved, taking an
// interrupted call again; the bytes moved before an error or the end of file.
template <typename Transfer>
std::size_t TransferAll(std::size_t count, Transfer transfer) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = transfer(done);
    if (n < 0 && errno == EINTR)
      continue;
    // Zero means the end of the file for a read; leaving the loop here keeps it from asking
    // forever.
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Where a page goes. A new file is written under a temporary name and renamed
// when complete. A page for an existing file is appended in place (libtiff's
// "a" mode adds data and a directory at the end and then links it into the
// last directory); every byte of the original file that libtiff overwrites is
// kept, so a failed append can restore the file to exactly what it was.
class TiffDestination {
 public:
  // Appends when path is a non-empty regular file and otherwise starts a new one, so an empty file
  // is treated like a missing one. When a step fails tif_ stays null, which is how WritePage
  // learns of it.
  explicit TiffDestination(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      own_fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      if (own_fd_ < 0)
        return;
      // Asked again on the open descriptor, because the file may have changed since stat and
      // original_size_ must describe the file that is written.
      if (::fstat(own_fd_, &st) != 0)
        return;
      // These members are set before Open because libtiff already calls back into this object
      // while it opens the file.
      fd_ = own_fd_;
      original_size_ = st.st_size;
      appending_ = true;
      tif_ = Open(path, "a");
    } else {
      temp_.emplace(path);
      if (!temp_->IsOpen())
        return;
      fd_ = ::fileno(temp_->File());
      tif_ = Open(path, "w");
    }
    if (!tif_)
      Discard();
  }

  ~TiffDestination() {
    // Reached with tif_ set only when Finish was not called. Poisoning comes first so that
    // whatever libtiff flushes on close is refused, and the close comes before Discard so that
    // libtiff is done with the descriptor.
    if (tif_) {
      poisoned_ = true;
      TIFFClose(tif_);
      tif_ = nullptr;
    }
    if (!finished_)
      Discard();
    if (own_fd_ >= 0)
      ::close(own_fd_);
  }

  TiffDestination(const TiffDestination&) = delete;
  TiffDestination& operator=(const TiffDestination&) = delete;

  TIFF* tiff() const { return tif_; }

  // Writes the page's directory and closes. True when every byte reached the
  // file and the file is in place; otherwise the file is as it was before.
  bool Finish(bool rows_written) {
    if (!tif_)
      return false;
    // The order of the operands matters: the directory is written only after complete rows, and
    // write_failed_ is read only once that write has run.
    bool ok = rows_written && TIFFWriteDirectory(tif_) != 0 && !write_failed_;
    // Once something failed, nothing more may reach the file while libtiff
    // flushes on close.
    if (!ok)
      poisoned_ = true;
    TIFFClose(tif_);
    tif_ = nullptr;
    // TIFFClose can still write but returns nothing, so a failure during the close shows only in
    // this flag.
    ok = ok && !write_failed_;
    // An appended page is already in place and only has to reach the disk; a new file gets its
    // final name in Commit.
    if (ok)
      ok = appending_ ? ::fsync(fd_) == 0 : temp_->Commit();
    if (!ok) {
      Discard();
      return false;
    }
    // Keeps the destructor from undoing the page.
    finished_ = true;
    if (appending_) {
      // Taking the descriptor out of own_fd_ keeps the destructor from closing the same number
      // twice.
      const int fd = std::exchange(own_fd_, -1);
      ok = ::close(fd) == 0;
    }
    return ok;
  }

 private:
  TIFF* Open(const std::string& path, const char* mode) {
    return TIFFClientOpen(path.c_str(), mode, this, &ReadProc, &WriteProc, &SeekProc, &CloseProc,
                          &SizeProc, &MapProc, &UnmapProc);
  }

  // Puts the file back as it was: the new file is dropped; an existing file
  // gets its overwritten bytes back and loses what was appended.
  void Discard() {
    // The two flags block later writes and keep the destructor from undoing a second time.
    poisoned_ = true;
    finished_ = true;
    if (temp_) {
      temp_.reset();
      return;
    }
    if (!appending_ || fd_ < 0)
      return;
    // Newest first: where two writes covered the same bytes, the later entry holds already changed
    // data, so the earliest copy has to be put back last.
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
      PwriteAll(it->first, it->second);
    }
    // Cuts off the appended part: a file of 1000 bytes that grew to 1300 goes back to 1000.
    if (::ftruncate(fd_, original_size_) == 0)
      ::fsync(fd_);
  }

  bool PwriteAll(off_t at, const std::vector<char>& bytes) const {
    return TransferAll(bytes.size(), [&](std::size_t done) {
             return ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                             at + static_cast<off_t>(done));
           }) == bytes.size();
  }

  static TiffDestination& Self(thandle_t handle) { return *static_cast<TiffDestination*>(handle); }
  // libtiff's signed sizes; a negative one moves nothing.
  static std::size_t ByteCount(tmsize_t size) {
    return size > 0 ? static_cast<std::size_t>(size) : 0;
  }

  // On an error or at the end of the file the count is simply short, which libtiff notices by
  // comparing it with the size it asked for.
  static tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    const int fd = Self(handle).fd_;
    const std::size_t count = ByteCount(size);
    return static_cast<tmsize_t>(TransferAll(count, [&](std::size_t done) {
      return ::read(fd, static_cast<char*>(buffer) + done, count - done);
    }));
  }

  static tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto& self = Self(handle);
    if (self.poisoned_)
      return -1;
    // libtiff passes no offset, so the place of this write is wherever its last seek, read or
    // write left the descriptor.
    const off_t at = ::lseek(self.fd_, 0, SEEK_CUR);
    if (at < 0) {
      self.write_failed_ = true;
      return -1;
    }
    // The old bytes must be saved before the write replaces them. Writes at or beyond the original
    // end need no copy, since Discard truncates them away.
    if (self.appending_ && at < self.original_size_)
      self.KeepOriginal(at, size);
    const std::size_t count = ByteCount(size);
    const std::size_t written = TransferAll(count, [&](std::size_t done) {
      return ::write(self.fd_, static_cast<const char*>(buffer) + done, count - done);
    });
    // The flag outlasts this call, so Finish learns of the failure whatever libtiff does with the
    // returned error.
    if (written < count) {
      self.write_failed_ = true;
      return -1;
    }
    return static_cast<tmsize_t>(written);
  }

  void KeepOriginal(off_t at, tmsize_t size) {
    // Only the part inside the original file is kept: with 1000 original bytes, a write of 8 at
    // offset 996 saves the 4 bytes from 996 to 999.
    const off_t end = std::min<off_t>(original_size_, at + static_cast<off_t>(size));
    std::vector<char> bytes(static_cast<std::size_t>(end - at));
    // pread leaves the file position alone, which the write that follows in WriteProc depends on.
    bytes.resize(TransferAll(bytes.size(), [&](std::size_t done) {
      return ::pread(fd_, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    }));
    undo_.emplace_back(at, std::move(bytes));
  }

  static toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    const off_t at = ::lseek(Self(handle).fd_, static_cast<off_t>(offset), whence);
    return at < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(at);
  }

  // The descriptor belongs to this object (or to the temporary file's writer).
  static int CloseProc(thandle_t) { return 0; }

  static toff_t SizeProc(thandle_t handle) {
    struct stat st {};
    if (::fstat(Self(handle).fd_, &st) != 0)
      return 0;
    return static_cast<toff_t>(st.st_size);
  }

  // Zero tells libtiff that the file cannot be mapped, so it reads through ReadProc instead and
  // UnmapProc has nothing to do.
  static int MapProc(thandle_t, void**, toff_t*) { return 0; }
  static void UnmapProc(thandle_t, void*, toff_t) {}

  TIFF* tif_ = nullptr;
  // The descriptor the callbacks use: own_fd_ when appending, otherwise the one inside temp_,
  // which this class does not close itself.
  int fd_ = -1;
  int own_fd_ = -1;
  bool appending_ = false;
  // Makes WriteProc refuse further writes, whereas write_failed_ records that one has gone wrong.
  bool poisoned_ = false;
  bool write_failed_ = false;
  // Set once the outcome is settled, either by success in Finish or by Discard.
  bool finished_ = false;
  off_t original_size_ = 0;
  std::optional<platform::AtomicFileWriter> temp_;
  // Start offset and former bytes of each overwritten range, in the order of the writes; it stays
  // empty for a new file.
  std::vector<std::pair<off_t, std::vector<char>>> undo_;
};

constexpr bool IsFlippableDepth(int bits_per_pixel) {
  switch (bits_per_pixel) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 48:
      return true;
    default:
      return false;
  }
}

std::size_t RowBytes(int width, int bits_per_pixel) {
  // Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2 bytes, and 5 pixels of 4
  // bits give 27 / 8 = 3.
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits_per_pixel) + 7) / 8;
}

// Bytes of an image of height rows, or 0 when the sizes are not usable.
std::size_t ImageBytes(int width, int height, int bits_per_pixel) {
  // Tested before the casts, because a negative int would become a huge size_t.
  if (width <= 0 || height <= 0 || bits_per_pixel <= 0)
    return 0;
  // FrameBytes guards the multiplication; one bit per pixel at most 8x less.
  if (FrameBytes(width, height, bits_per_pixel) == 0)
    return 0;
  return RowBytes(width, bits_per_pixel) * static_cast<std::size_t>(height);
}

uint16_t TiffCompression(int compression_kind) {
  switch (compression_kind) {
    case kTiffNoCompression:
      return COMPRESSION_NONE;
    case kTiffJpeg:
      return COMPRESSION_JPEG;
    case kTiffLzw:
      return COMPRESSION_LZW;
    default:
      return 255;
  }
}

// What SetPageTags needs to describe one page. The palette is only a view, so the caller's entries
// must live until the tags are set.
struct PageLayout {
  int width;
  int height;
  uint16_t samples_per_pixel;
  uint16_t bits_per_sample;
  uint16_t photometric;
  int compression_kind;
  std::span<const RGBQUAD> palette;  // only with PHOTOMETRIC_PALETTE
};

void SetPageTags(TIFF* tif, const PageLayout& page) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, page.samples_per_pixel);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, page.bits_per_sample);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, page.photometric);
  // The camera's samples are unsigned.
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  if (page.photometric == PHOTOMETRIC_PALETTE) {
    // libtiff reads 2 to the power of bits_per_sample entries from each channel, 16 for 4 bits,
    // whatever the caller's palette holds. The vectors therefore have that full size and start at
    // zero.
    const std::size_t entries = std::size_t{1} << page.bits_per_sample;
    std::vector<uint16_t> red(entries), green(entries), blue(entries);
    for (std::size_t i = 0; i < entries && i < page.palette.size(); ++i) {
      // TIFF colour maps hold 16-bit values; multiplying by 257 stretches 0..255 over the whole
      // range, so 255 becomes 65535 and 128 becomes 32896.
      red[i] = static_cast<uint16_t>(page.palette[i].rgbRed * 257);
      green[i] = static_cast<uint16_t>(page.palette[i].rgbGreen * 257);
      blue[i] = static_cast<uint16_t>(page.palette[i].rgbBlue * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  TIFFSetField(tif, TIFFTAG_COMPRESSION, TiffCompression(page.compression_kind));
  // This tag belongs to the JPEG codec, so libtiff knows it only after the compression above has
  // been set.
  if (page.compression_kind == kTiffJpeg) {
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  // The default strip size is worked out from the tags set so far, so this has to stay after
  // width, depth, samples and compression.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
}

// Writes rows top-down from pixels (row_bytes each) as one more page of path.
int WritePage(const std::string& path, const PageLayout& page, std::span<std::uint8_t> pixels,
              std::size_t row_bytes) {
  TiffDestination destination(path);
  TIFF* tif = destination.tiff();
  if (!tif) {
    std::fputs("Cannot open file for output.\n", stderr);
    return kTiffNotWritten;
  }
  SetPageTags(tif, page);
  bool rows_written = true;
  for (int row = 0; row < page.height; ++row) {
    if (TIFFWriteScanline(tif, pixels.data() + static_cast<std::size_t>(row) * row_bytes,
                          static_cast<uint32_t>(row), 0) < 0) {
      std::fprintf(stderr, "scanline %lu: Write error.\n", static_cast<unsigned long>(row));
      // The remaining rows are skipped, and Finish then discards the page instead of leaving an
      // incomplete image.
      rows_written = false;
      break;
    }
  }
  return destination.Finish(rows_written) ? kTiffWritten : kTiffNotWritten;
}

}  // namespace

int TiffFlipRows(int width, int height, int bits_per_pixel, std::span<std::uint8_t> pixels) {
  if (!IsFlippableDepth(bits_per_pixel))
    return -1;
  const std::size_t bytes = ImageBytes(width, height, bits_per_pixel);
  // A longer buffer is accepted; only the bytes of the image itself matter.
  if (bytes == 0 || pixels.size() < bytes)
    return -1;
  FlipRowsVertical(pixels, RowBytes(width, bits_per_pixel), static_cast<std::size_t>(height));
  return 0;
}

int WriteTiffImage(const std::string& path, int width, int height, int photometric_kind,
                   int bits_per_pixel, int compression_kind, int /*word_swap_kind*/,
                   std::span<const RGBQUAD> palette, std::span<const std::uint8_t> pixels) {
  // One sample per pixel to begin with; the zero depth and photometric value are filled in below
  // once the kind is known.
  PageLayout page{width, height, 1, 0, 0, compression_kind, {}};
  switch (photometric_kind) {
    case kTiffRgb:
      if (bits_per_pixel != 24)
        return kTiffUnsupported;
      page.samples_per_pixel = 3;
      page.photometric = PHOTOMETRIC_RGB;
      break;
    case kTiffGray:
    case kTiffPalette:
      if (bits_per_pixel != 1 && bits_per_pixel != 2 && bits_per_pixel != 4 &&
          bits_per_pixel != 8) {
        return kTiffUnsupported;
      }
      page.photometric =
          photometric_kind == kTiffGray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
      // Also stored for gray, where SetPageTags ignores it.
      page.palette = palette;
      break;
    default:
      return kTiffUnsupported;
  }
  // Depth of one channel: 24 bits over 3 samples give 8, while a 4-bit gray pixel stays at 4.
  page.bits_per_sample = static_cast<uint16_t>(bits_per_pixel / page.samples_per_pixel);
  const std::size_t bytes = ImageBytes(width, height, bits_per_pixel);
  if (bytes == 0 || pixels.size() < bytes)
    return kTiffUnsupported;

  // The input is read-only and the steps below work in place, so they need a copy of their own.
  std::optional<std::vector<std::uint8_t>> copy = CopyFrame(pixels, bytes);
  if (!copy)
    return kTiffNotWritten;
  if (photometric_kind == kTiffRgb)
    SwapRedBlue24(*copy, width, height);
  // The frame arrives bottom-up; the file is top-down.
  TiffFlipRows(width, height, bits_per_pixel, *copy);
  return WritePage(path, page, *copy, RowBytes(width, bits_per_pixel));
}

int WriteTiffImage16(const std::string& path, std::span<const std::uint8_t> samples, int width,
                     int height, int photometric_kind, int bits_per_pixel, int compression_kind,
                     int word_swap_kind) {
  PageLayout page{width, height, 1, 16, 0, compression_kind, {}};
  if (photometric_kind == kTiffRgb && bits_per_pixel == 48) {
    page.samples_per_pixel = 3;
    page.photometric = PHOTOMETRIC_RGB;
  } else if (photometric_kind == kTiffGray && bits_per_pixel == 16) {
    page.photometric = PHOTOMETRIC_MINISBLACK;
  } else {
    return kTiffUnsupported;
  }
  const std::size_t bytes = ImageBytes(width, height, bits_per_pixel);
  if (bytes == 0 || samples.size() < bytes)
    return kTiffUnsupported;

  // libtiff takes samples in the host's order and records that order.
  std::vector<uint16_t> host;
  // A frame too large for memory is reported as not written rather than thrown at the caller.
  try {
    host.resize(bytes / 2);
  } catch (const std::bad_alloc&) {
    return kTiffNotWritten;
  }
  const bool swap = word_swap_kind != kTiffNoWordSwap;
  // Building each value with shifts gives the same number on any host: the bytes 34 12 become
  // 0x1234, or 0x3412 when swapped.
  for (std::size_t i = 0; i < host.size(); ++i) {
    const std::uint8_t low = samples[2 * i];
    const std::uint8_t high = samples[2 * i + 1];
    host[i] =
        swap ? static_cast<uint16_t>(low << 8 | high) : static_cast<uint16_t>(high << 8 | low);
  }
  // WritePage counts rows in bytes, so the 16-bit samples are viewed as bytes without changing
  // their order in memory.
  const std::span<std::uint8_t> rows(reinterpret_cast<std::uint8_t*>(host.data()), bytes);
  return WritePage(path, page, rows, RowBytes(width, bits_per_pixel));
}

bool WriteTiff24File(const std::string& path, std::span<const std::uint8_t> bgr24, int width,
                     int height) {
  // Flipping and the red-blue swap are left to WriteTiffImage, which does both for the RGB kind.
  return WriteTiffImage(path, width, height, kTiffRgb, 24, kTiffNoCompression, kTiffNoWordSwap, {},
                        bgr24) == kTiffWritten;
}

bool WriteTiff48File(const std::string& path, std::span<const std::uint8_t> bgr48, int width,
                     int height) {
  // Six bytes per pixel, three samples of two bytes; zero covers sizes that cannot be used.
  const std::size_t bytes = FrameBytes(width, height, 6);
  if (bytes == 0 || bgr48.size() < bytes)
    return false;
  std::optional<std::vector<std::uint8_t>> copy = CopyFrame(bgr48, bytes);
  if (!copy)
    return false;
  // Unlike the 8-bit writer, WriteTiffImage16 expects rows top-down in red-green-blue order, so
  // both changes are made here, on the copy.
  FlipRowsVertical(*copy, static_cast<std::size_t>(width) * 6, static_cast<std::size_t>(height));
  SwapRedBlue48(*copy, width, height);
  return WriteTiffImage16(path, *copy, width, height, kTiffRgb, 48, kTiffNoCompression,
                          kTiffNoWordSwap) == kTiffWritten;
}

}  // namespace drivers
