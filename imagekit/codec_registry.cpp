// The codec table: one line per format.
#include "imagekit/codec_registry.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "imagekit/codecs/bmp_codec.h"
#include "imagekit/codecs/gif_codec.h"
#include "imagekit/codecs/ico_codec.h"
#include "imagekit/codecs/jpeg2000_codec.h"
#include "imagekit/codecs/jpeg_codec.h"
#include "imagekit/codecs/pcx_codec.h"
#include "imagekit/codecs/pgx_codec.h"
#include "imagekit/codecs/png_codec.h"
#include "imagekit/codecs/pnm_codec.h"
#include "imagekit/codecs/ras_codec.h"
#include "imagekit/codecs/tga_codec.h"
#include "imagekit/codecs/tiff_codec.h"
#include "imagekit/codecs/wbmp_codec.h"
#include "imagekit/codecs/wmf_codec.h"

namespace {

// Detection tries the lines in this order; formats without a magic number last.
constexpr std::array kCodecs = {
    CodecEntry{CXIMAGE_FORMAT_BMP, "BMP", "bmp", IsBmp, MakeReader<BmpReader>,
               MakeWriter<BmpWriter>},
    CodecEntry{CXIMAGE_FORMAT_GIF, "GIF", "gif", IsGif, MakeReader<GifReader>,
               MakeWriter<GifWriter>},
    CodecEntry{CXIMAGE_FORMAT_JPG, "JPEG", "jpg;jpeg", IsJpeg, MakeReader<JpegReader>,
               MakeWriter<JpegWriter>},
    CodecEntry{CXIMAGE_FORMAT_PNG, "PNG", "png", IsPng, MakeReader<PngReader>,
               MakeWriter<PngWriter>},
    CodecEntry{CXIMAGE_FORMAT_TIF, "TIFF", "tif;tiff", IsTiff, MakeReader<TiffReader>,
               MakeWriter<TiffWriter>},
    CodecEntry{CXIMAGE_FORMAT_ICO, "ICO", "ico;cur", IsIco, MakeReader<IcoReader>,
               MakeWriter<IcoWriter>},
    CodecEntry{CXIMAGE_FORMAT_JP2, "JPEG 2000", "jp2;j2k", IsJp2, MakeReader<Jpeg2000Reader>,
               MakeWriter<Jp2Writer>},
    CodecEntry{CXIMAGE_FORMAT_JPC, "JPEG 2000", "jpc;j2c", IsJ2k, MakeReader<Jpeg2000Reader>,
               MakeWriter<JpcWriter>},
    CodecEntry{CXIMAGE_FORMAT_PCX, "PCX", "pcx", IsPcx, MakeReader<PcxReader>,
               MakeWriter<PcxWriter>},
    CodecEntry{CXIMAGE_FORMAT_PGX, "PGX", "pgx", IsPgx, MakeReader<PgxReader>,
               MakeWriter<PgxWriter>},
    CodecEntry{CXIMAGE_FORMAT_PNM, "PNM", "pnm;pgm;ppm;pbm", IsPnm, MakeReader<PnmReader>,
               MakeWriter<PnmWriter>},
    CodecEntry{CXIMAGE_FORMAT_RAS, "Sun raster", "ras", IsRas, MakeReader<RasReader>,
               MakeWriter<RasWriter>},
    CodecEntry{CXIMAGE_FORMAT_WMF, "metafile", "wmf;emf", IsWmf, MakeReader<WmfReader>, nullptr},
    CodecEntry{CXIMAGE_FORMAT_TGA, "TGA", "tga", IsTga, MakeReader<TgaReader>,
               MakeWriter<TgaWriter>},
    CodecEntry{CXIMAGE_FORMAT_WBMP, "WBMP", "wbmp", IsWbmp, MakeReader<WbmpReader>,
               MakeWriter<WbmpWriter>},
};

// Compares whole items without regard to case, so "JPG" is found in "jpg;jpeg" but "jp" is not. An
// empty `ext` matches nothing in the table, since no list there has an empty item.
bool ExtensionListHas(std::string_view list, std::string_view ext) {
  while (!list.empty()) {
    // For the last item `cut` is npos, and substr then takes all that is left.
    const size_t cut = list.find(';');
    const std::string_view item = list.substr(0, cut);
    if (item.size() == ext.size() &&
        std::equal(item.begin(), item.end(), ext.begin(), [](char a, char b) {
          // The casts matter: tolower is undefined for a negative char, which a byte above 127 can
          // be.
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return true;
    }
    // Must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be cut off and
    // the loop would never end.
    if (cut == std::string_view::npos) {
      break;
    }
    // Drops the item and its separator: "jpg;jpeg" has its cut at 3, loses 4 characters and leaves
    // "jpeg".
    list.remove_prefix(cut + 1);
  }
  return false;
}

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const CodecEntry* FindCodec(DWORD format) {
  for (const CodecEntry& codec : kCodecs) {
    if (codec.format == format) {
      return &codec;
    }
  }
  return nullptr;
}

const CodecEntry* FindCodecByExtension(std::string_view extension) {
  // Takes off one leading dot, so ".png" and "png" give the same codec. A full file name such as
  // "a.png" finds none.
  if (!extension.empty() && extension.front() == '.') {
    extension.remove_prefix(1);
  }
  // The first match wins. No extension stands in two lines of the table, so the order matters only
  // to detection.
  for (const CodecEntry& codec : kCodecs) {
    if (ExtensionListHas(codec.extensions, extension)) {
      return &codec;
    }
  }
  return nullptr;
}

// The span views the static table itself; nothing is copied and it never dangles.
std::span<const CodecEntry> AllCodecs() {
  return kCodecs;
}
