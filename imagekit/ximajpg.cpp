// CxImageJPG: the EXIF record of a JPEG file.
#include "imagekit/ximajpg.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "imagekit/xiofile.h"

namespace {

// A tag's number as an int: values of a hostile file (a float of 1e38, a
// count of 4e9) saturate instead of overflowing the conversion.
int IntOf(double v) {
  // Only NaN differs from itself. clamp would let it through, and converting it to int is
  // undefined.
  if (!(v == v))
    return 0;
  return static_cast<int>(
      std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Reads the TIFF structure inside an APP1 "Exif" block. Every offset is checked
// against the block, and nested directories are followed only a few levels
// deep, so a hostile block can neither read outside nor loop.
class ExifParser {
 public:
  // The parser keeps a pointer and a reference, no copies, so the block and the record must
  // outlive it. The data starts at the TIFF header, because the offsets inside count from there.
  ExifParser(const BYTE* data, size_t size, EXIFINFO& info) : d_(data), n_(size), info_(info) {}

  // The header is 8 bytes: the byte-order mark, the number 42 and the offset of the first
  // directory. The order must be known before the first Get16. A false result comes before any tag
  // is read, so the record is then unchanged; true says only that the header was good.
  bool Parse() {
    if (n_ < 8) {
      return false;
    }
    if (d_[0] == 'I' && d_[1] == 'I') {
      motorola_ = false;
    } else if (d_[0] == 'M' && d_[1] == 'M') {
      motorola_ = true;
    } else {
      return false;
    }
    if (Get16(2) != 42) {
      return false;
    }
    ReadDirectory(Get32(4), 0);
    // The sensor width needs three tags that may come in any order, so it is computed after all
    // directories are read. For 3000 pixels at 7620 per inch, with 25.4 mm per unit, it is 3000 *
    // 25.4 / 7620 = 10 mm.
    if (image_width_ > 0 && focal_x_res_ > 0.0f && info_.FocalplaneUnits > 0.0f) {
      info_.CCDWidth = static_cast<float>(image_width_) * info_.FocalplaneUnits / focal_x_res_;
    }
    return true;
  }

 private:
  // The first directory has depth 0, so at most five nested levels are read.
  static constexpr int kMaxDepth = 4;
  // Bytes per item, indexed by the TIFF format number. ReadDirectory turns away format 0 and those
  // above 12 before it looks here.
  static constexpr size_t kFormatSize[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

  // Reads past the end of the block give 0, so callers need no check of their own. Bytes 01 02 are
  // 258 in Motorola order and 513 in the other.
  unsigned Get16(size_t at) const {
    if (at + 2 > n_)
      return 0;
    return motorola_ ? (d_[at] << 8) | d_[at + 1] : d_[at] | (d_[at + 1] << 8);
  }
  std::uint32_t Get32(size_t at) const {
    if (at + 4 > n_)
      return 0;
    // The bytes are widened to unsigned 32 bits first; shifting a high byte by 24 as an int could
    // run into the sign bit.
    const std::uint32_t a = d_[at], b = d_[at + 1], c = d_[at + 2], e = d_[at + 3];
    return motorola_ ? (a << 24) | (b << 16) | (c << 8) | e : a | (b << 8) | (c << 16) | (e << 24);
  }
  // Reads only the first item of a value. A double holds every 32-bit integer exactly as well as
  // the fractions, so one return type serves all the formats.
  double Number(unsigned format, size_t at) const {
    switch (format) {
      case 1:
      case 7:
        return at < n_ ? d_[at] : 0;
      case 6:
        return at < n_ ? static_cast<signed char>(d_[at]) : 0;
      case 3:
        return Get16(at);
      case 8:
        return static_cast<std::int16_t>(Get16(at));
      case 4:
        return Get32(at);
      case 9:
        return static_cast<std::int32_t>(Get32(at));
      case 5: {
        const std::uint32_t den = Get32(at + 4);
        // A rational is two 32-bit numbers, numerator first: 1 and 125 give 0.008. A zero
        // denominator gives 0 instead of a division by zero.
        return den == 0 ? 0.0 : static_cast<double>(Get32(at)) / den;
      }
      case 10: {
        const auto den = static_cast<std::int32_t>(Get32(at + 4));
        return den == 0 ? 0.0 : static_cast<std::int32_t>(Get32(at)) / static_cast<double>(den);
      }
      case 11: {
        const std::uint32_t bits = Get32(at);
        float f;
        // The bits are put into the machine's order by Get32 and then copied unchanged into the
        // float; a cast would convert the number instead.
        std::memcpy(&f, &bits, 4);
        return f;
      }
      default:
        return 0;
    }
  }
  void Text(char* dst, size_t capacity, size_t at, size_t count) const {
    // The length is the least of the item's count, the room left beside the terminator, and the
    // bytes left in the block. Taking the smaller of at and n_ keeps the subtraction from wrapping
    // below zero.
    const size_t len = std::min({count, capacity - 1, n_ - std::min(at, n_)});
    std::memcpy(dst, d_ + std::min(at, n_), len);
    dst[len] = '\0';
    // Cut at the first NUL and trailing blanks.
    dst[strnlen(dst, len)] = '\0';
    for (size_t i = std::strlen(dst); i > 0 && dst[i - 1] == ' '; --i) {
      dst[i - 1] = '\0';
    }
  }

  void ReadDirectory(size_t offset, int depth) {
    if (depth > kMaxDepth || offset + 2 > n_) {
      return;
    }
    const unsigned entries = Get16(offset);
    for (unsigned i = 0; i < entries; ++i) {
      // A directory is a 2-byte count followed by 12-byte entries: tag, format, item count and a
      // 4-byte value field.
      const size_t entry = offset + 2 + 12 * static_cast<size_t>(i);
      // A directory cut short ends the reading, but the entries before the cut stay in the record.
      if (entry + 12 > n_) {
        return;
      }
      const unsigned tag = Get16(entry);
      const unsigned format = Get16(entry + 2);
      const std::uint32_t count = Get32(entry + 4);
      // An item takes at least one byte, so a count above the block size can't be right. Rejecting
      // it here also keeps the multiplication below small.
      if (format == 0 || format > 12 || count > n_) {
        continue;
      }
      const size_t bytes = kFormatSize[format] * static_cast<size_t>(count);
      // Values of up to 4 bytes sit in the entry itself; for longer ones the field holds their
      // offset. One 2-byte number is read at entry + 8, while an 8-byte rational is read where the
      // field points.
      const size_t value = bytes <= 4 ? entry + 8 : Get32(entry + 8);
      if (value + bytes > n_) {
        continue;
      }
      Tag(tag, format, value, count, depth);
    }
  }

  void Tag(unsigned tag, unsigned format, size_t at, std::uint32_t count, int depth) {
    if (tag == 0x8769) {  // EXIF sub-directory
      // A negative or fractional offset of a hostile file points nowhere.
      const double offset = Number(format, at);
      // The upper limit is tested while the value is still a double, so the cast to size_t only
      // sees offsets inside the block.
      if (offset >= 0.0 && offset < static_cast<double>(n_)) {
        ReadDirectory(static_cast<size_t>(offset), depth + 1);
      }
    } else if (!TextTag(tag, at, count)) {
      NumberTag(tag, Number(format, at));
    }
  }

  // The tags that hold text; false for any other tag.
  bool TextTag(unsigned tag, size_t at, std::uint32_t count) {
    switch (tag) {
      case 0x010F:
        Text(info_.CameraMake, sizeof(info_.CameraMake), at, count);
        return true;
      case 0x0110:
        Text(info_.CameraModel, sizeof(info_.CameraModel), at, count);
        return true;
      case 0x0132:
      case 0x9003:
        // Two tags share this field, so the one read last stays.
        Text(info_.DateTime, sizeof(info_.DateTime), at, count);
        return true;
      case 0x9000:
        Text(info_.Version, sizeof(info_.Version), at, count);
        return true;
      case 0x9286:
        // User comment: 8 bytes of character code, then the text.
        if (count > 8) {
          // This replaces whatever the record's comment held, while a JPEG comment segment is
          // taken only if the field is still empty.
          Text(info_.Comments, sizeof(info_.Comments), at + 8, count - 8);
        }
        return true;
      default:
        return false;
    }
  }

  void NumberTag(unsigned tag, double v) {
    switch (tag) {
      case 0x0112:
        info_.Orientation = IntOf(v);
        break;
      case 0x011A:
        info_.Xresolution = static_cast<float>(v);
        break;
      case 0x011B:
        info_.Yresolution = static_cast<float>(v);
        break;
      case 0x0128:
        // Stores the length of the unit in inches: a centimetre (3) is 1 / 2.54, about 0.394.
        info_.ResolutionUnit = v == 3 ? 1.0f / 2.54f : (v == 2 || v == 1 ? 1.0f : 0.0f);
        break;
      case 0x829A:
        info_.ExposureTime = static_cast<float>(v);
        break;
      case 0x829D:
        info_.ApertureFNumber = static_cast<float>(v);
        break;
      case 0x8822:
        info_.ExposureProgram = IntOf(v);
        break;
      case 0x8827:
        info_.ISOequivalent = IntOf(v);
        break;
      case 0x9102:
        info_.CompressionLevel = IntOf(v);
        break;
      case 0x9203:
        info_.Brightness = static_cast<float>(v);
        break;
      case 0x9204:
        info_.ExposureBias = static_cast<float>(v);
        break;
      case 0x9206:
        info_.Distance = v == 0xFFFFFFFF ? -1.0f : static_cast<float>(v);
        break;
      case 0x9207:
        info_.MeteringMode = IntOf(v);
        break;
      case 0x9208:
        info_.Whitebalance = IntOf(v);
        break;
      case 0x9209:
        // Only bit 0, which says that the flash fired, is kept: 25 gives 1 and 24 gives 0. The -1
        // set by DecodeExif remains if the tag is absent.
        info_.FlashUsed = (IntOf(v) & 1) != 0 ? 1 : 0;
        break;
      case 0x920A:
        info_.FocalLength = static_cast<float>(v);
        break;
      case 0xA002:
        // Kept in the parser and not in the record, because only Parse needs it, for the sensor
        // width.
        image_width_ = IntOf(v);
        break;
      case 0xA20E:
        focal_x_res_ = static_cast<float>(v);
        break;
      case 0xA20F:
        info_.FocalplaneYRes = static_cast<float>(v);
        break;
      case 0xA210: {
        const int unit = IntOf(v);
        // Millimetres per unit: centimetre, millimetre, micrometre, and inch for any other number.
        info_.FocalplaneUnits = unit == 3 ? 10.0f : unit == 4 ? 1.0f : unit == 5 ? 0.001f : 25.4f;
        break;
      }
      default:
        break;
    }
  }

  const BYTE* d_;
  size_t n_;
  EXIFINFO& info_;
  bool motorola_ = false;
  long image_width_ = 0;
  float focal_x_res_ = 0.0f;
};

}  // namespace

CxImageJPG::CxImageJPG() : CxImage(CXIMAGE_FORMAT_JPG) {
  std::memset(&m_exifinfo, 0, sizeof(m_exifinfo));
}

bool CxImageJPG::DecodeExif(CxFile* file) {
  // The record is reset before anything can fail, so nothing from an earlier file remains. IsExif
  // becomes false here.
  std::memset(&m_exifinfo, 0, sizeof(m_exifinfo));
  m_exifinfo.FlashUsed = -1;
  m_exifinfo.IsColor = 1;
  if (file == nullptr) {
    return false;
  }
  BYTE soi[2];
  if (!file->ReadExact(soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) {
    return false;
  }
  std::vector<BYTE> segment;
  // Each turn reads one segment, and the limit ends the loop after 1000 of them.
  for (int guard = 0; guard < 1000; ++guard) {
    long byte = file->GetC();
    if (byte != 0xFF) {
      break;
    }
    long marker;
    do {  // fill bytes
      marker = file->GetC();
    } while (marker == 0xFF);
    if (marker == EOF || marker == 0xD9 || marker == 0xDA) {
      break;  // end of image or start of scan: no further headers
    }
    WORD length_be = 0;
    BYTE len[2];
    if (!file->ReadExact(len, 2)) {
      break;
    }
    // JPEG lengths are high byte first, whatever order the EXIF block uses, and include their own
    // two bytes: 00 10 means 14 bytes of content. A length below 2 would wrap in the subtraction
    // below.
    length_be = static_cast<WORD>((len[0] << 8) | len[1]);
    if (length_be < 2) {
      break;
    }
    segment.resize(length_be - 2u);
    if (!file->ReadExact(segment.data(), segment.size())) {
      break;
    }
    // Markers C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding).
    const bool sof =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof && segment.size() >= 6) {
      m_exifinfo.Process = static_cast<int>(marker);
      // Byte 0 is the sample precision; height comes before width, and byte 5 is the number of
      // components. 01 E0 02 80 reads as height 480 and width 640.
      m_exifinfo.Height = (segment[1] << 8) | segment[2];
      m_exifinfo.Width = (segment[3] << 8) | segment[4];
      m_exifinfo.IsColor = segment[5] >= 3 ? 1 : 0;
    } else if (marker == 0xE1 && segment.size() > 6 &&
               std::memcmp(segment.data(), "Exif\0\0", 6) == 0 && !m_exifinfo.IsExif) {
      // The six bytes of the "Exif" mark are skipped so that offsets count from the TIFF header.
      // Once a block has parsed, later ones are ignored; after a failed one the next still gets
      // its chance.
      ExifParser parser(segment.data() + 6, segment.size() - 6, m_exifinfo);
      m_exifinfo.IsExif = parser.Parse();
    } else if (marker == 0xFE && m_exifinfo.Comments[0] == '\0') {
      // An empty comment segment has no bytes to copy (and no buffer).
      const size_t n = std::min(segment.size(), sizeof(m_exifinfo.Comments) - 1);
      if (n > 0)
        std::memcpy(m_exifinfo.Comments, segment.data(), n);
      m_exifinfo.Comments[n] = '\0';
    }
  }
  // Size, process and comment may be filled in even when this is false.
  return m_exifinfo.IsExif;
}

bool CxImageJPG::DecodeExif(std::FILE* file) {
  // The stream only borrows the FILE, so it stays open for the caller, with its position moved on.
  CxIOFile stream(file);
  return DecodeExif(&stream);
}
