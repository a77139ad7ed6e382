// Writes PGX files: 8-bit unsigned grey. Colour pictures are written as their
// grey levels, since the format holds one component.
#include <string>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/pgx_codec.h"

bool PgxWriter::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    return codec_io::Fail(image, cximage_error::kNoImage);
  }
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  std::vector<BYTE> file;
  codec_io::PutText(file,
                    "PG ML + 8 " + std::to_string(width) + " " + std::to_string(height) + "\n");
  file.reserve(file.size() + size_t{width} * height);
  for (DWORD row = 0; row < height; ++row) {
    const long y = static_cast<long>(height - 1 - row);
    for (DWORD x = 0; x < width; ++x) {
      file.push_back(image.GetPixelGray(static_cast<long>(x), y));
    }
  }
  return codec_io::WriteAll(out, file, image);
}
