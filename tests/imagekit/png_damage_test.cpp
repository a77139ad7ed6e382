// PNG files damaged after they were written: cut short, a byte of the image
// data changed, the compressed stream ending before the last row. Each is
// refused with a message naming the format and the cause, and the picture
// that was open before stays as it was: nothing half-decoded, and no memory
// the decoder never wrote, is ever shown. The files are read from disk,
// through the buffered stream the program opens pictures with, and are larger
// than its buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "hostile_files.h"
#include "test_images.h"

namespace {

using namespace imagekit_test;

struct Chunk {
  size_t offset;  // of its length field
  std::uint32_t length;
  std::string type;
};

std::uint32_t Be32At(const std::vector<BYTE>& b, size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

std::vector<Chunk> Chunks(const std::vector<BYTE>& png) {
  std::vector<Chunk> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = Be32At(png, at);
    chunks.push_back({at, length, std::string(png.begin() + at + 4, png.begin() + at + 8)});
    at += 12 + length;
  }
  return chunks;
}

// The file's header and the first half of its compressed image data, in one
// chunk with a correct check value, then the end chunk.
std::vector<BYTE> HalfTheImageData(const std::vector<BYTE>& png) {
  std::vector<BYTE> data;
  std::vector<BYTE> out(png.begin(), png.begin() + 8);
  for (const Chunk& c : Chunks(png)) {
    const auto start = png.begin() + static_cast<std::ptrdiff_t>(c.offset);
    if (c.type == "IDAT") {
      data.insert(data.end(), start + 8, start + 8 + c.length);
    } else if (c.type != "IEND") {
      out.insert(out.end(), start, start + 12 + c.length);
    }
  }
  data.resize(data.size() / 2);
  hostile_files::detail::PngChunk(out, "IDAT", data);
  hostile_files::detail::PngChunk(out, "IEND", {});
  return out;
}

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TEST(PngDamage, DamagedFilesAreRefusedAndTheOpenPictureStays) {
  CxImage picture = Noise(640, 480);  // spans many chunks and buffer refills
  const std::vector<BYTE> good = EncodeToBytes(picture, CXIMAGE_FORMAT_PNG);
  const std::vector<Chunk> chunks = Chunks(good);
  ASSERT_GT(good.size(), size_t{600} << 10);
  // A chunk of image data from the middle of the file.
  const Chunk* middle = nullptr;
  for (const Chunk& c : chunks) {
    if (c.type == "IDAT" && c.offset > good.size() / 2 && middle == nullptr)
      middle = &c;
  }
  ASSERT_NE(middle, nullptr);

  struct Case {
    const char* name;
    std::function<std::vector<BYTE>()> make;
    const char* cause;  // part of the message
  };
  const Case cases[] = {
      {"cut in the chunk list", [&] { return std::vector<BYTE>(good.begin(), good.begin() + 40); },
       "truncated"},
      {"cut in the image data",
       [&] {
         return std::vector<BYTE>(good.begin(),
                                  good.begin() + static_cast<std::ptrdiff_t>(middle->offset + 100));
       },
       "truncated"},
      {"a byte of image data changed",
       [&] {
         std::vector<BYTE> bytes = good;
         bytes[middle->offset + 8 + middle->length / 2] ^= 0x5A;
         return bytes;
       },
       "CRC"},
      {"compressed data ends before the last row", [&] { return HalfTheImageData(good); },
       "image data"},
  };
  const auto dir = TempDir();
  const std::string good_path = (dir / "good.png").string();
  WriteFile(good_path, good);
  for (const Case& c : cases) {
    const std::string path = (dir / "damaged.png").string();
    WriteFile(path, c.make());
    CxImage image;
    ASSERT_TRUE(image.Load(good_path.c_str(), CXIMAGE_FORMAT_PNG)) << image.GetLastError();
    EXPECT_FALSE(image.Load(path.c_str(), CXIMAGE_FORMAT_PNG)) << c.name;
    const std::string message = image.GetLastError();
    EXPECT_NE(message.find("PNG"), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(c.cause), std::string::npos) << c.name << ": " << message;
    EXPECT_TRUE(Bytes(image) == Bytes(picture)) << c.name;  // (no dump of every byte)
  }
}

}  // namespace
