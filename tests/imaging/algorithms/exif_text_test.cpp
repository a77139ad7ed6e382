// The EXIF text: the lines, their formats and conditions, and records with
// values no camera writes (not-a-number, tiny and huge numbers, texts that
// fill their arrays without an end).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "imagekit/ximajpg.h"
#include "imagekit/xmemfile.h"
#include "imaging/algorithms/exif_text.h"
#include "tests/imagekit/exif_files.h"

namespace imaging {
namespace {

// A record as the JPEG reader leaves it for a file without EXIF values.
EXIFINFO Blank() {
  // Zero is not neutral for two fields: FlashUsed 0 prints "Flash used   : No" and IsColor 0
  // prints the black and white line. They are set after the memset so that a blank record prints
  // neither.
  EXIFINFO info;
  std::memset(&info, 0, sizeof(info));
  info.FlashUsed = -1;
  info.IsColor = 1;
  return info;
}

TEST(ExifText, FullRecordInOrder) {
  EXIFINFO info = Blank();
  std::strcpy(info.CameraMake, "QUORVEL");
  std::strcpy(info.CameraModel, "Xav");
  std::strcpy(info.DateTime, "2024:01:02 03:04:05");
  std::strcpy(info.Version, "0220");
  info.Width = 2592;
  info.Height = 1944;
  info.Xresolution = 72;
  info.Yresolution = 300;
  // The resolution is divided by this value before printing, so 1 leaves 72 and 300 as they are.
  info.ResolutionUnit = 1;
  info.Orientation = 6;
  info.FlashUsed = 1;
  info.FocalLength = 5.8f;
  // The 35mm equivalent scales the focal length by the 36 mm width of a film frame: 5.8 / 5.27 x
  // 36 = 39.6, shown as 40. Without a CCD width the bracket is left out.
  info.CCDWidth = 5.27f;
  // The bracket after the time holds the reciprocal, 1 / 0.008 = 125.
  info.ExposureTime = 0.008f;
  info.ApertureFNumber = 2.8f;
  info.Distance = 1.5f;
  info.ISOequivalent = 100;
  info.ExposureBias = -0.5f;
  info.Whitebalance = 1;
  info.MeteringMode = 5;
  info.ExposureProgram = 2;
  info.CompressionLevel = 4;
  info.Process = 192;
  // A line break inside the comment starts a new line with its own label. The text ends right
  // after the last one; a record without comments ends with an empty line instead.
  std::strcpy(info.Comments, "a\nb");
  EXPECT_EQ(ExifText(info),
            "Camera make  : QUORVEL\n"
            "Camera model : Xav\n"
            "Date/Time    : 2024:01:02 03:04:05\n"
            "Exif version : 0220\n"
            "Width x Height   : 2592 x 1944\n"
            "X resolution (dpi) :  72.0\n"
            "Y resolution (dpi) : 300.0\n"
            "Orientation  : right-top\n"
            "Flash used   : Yes\n"
            "Focal length :  5.8mm  (35mm equivalent: 40mm)\n"
            "CCD width    : 5.27mm\n"
            "Exposure time: 0.008 s  (1/125)\n"
            "Aperture     : f/2.8\n"
            "Focus dist.  : 1.50m\n"
            "ISO equiv.   : 100\n"
            "Exposure bias:-0.50\n"
            "Whitebalance : sunny\n"
            "Metering Mode: matrix\n"
            "Exposure     : program (auto)\n"
            "Jpeg Quality : fine\n"
            "Encoding      : Baseline\n"
            "Comment      : a\n"
            "Comment      : b\n");
}

TEST(ExifText, LinesByCondition) {
  struct Case {
    const char* name;
    // Changes one field of a blank record, so the expected line can come from that field alone.
    std::function<void(EXIFINFO&)> set;
    const char* line;  // expected within the text; null: only the bare lines
  };
  const Case cases[] = {
      {"long exposure", [](EXIFINFO& i) { i.ExposureTime = 2.0f; }, "Exposure time: 2.000 s \n"},
      {"flash off", [](EXIFINFO& i) { i.FlashUsed = 0; }, "Flash used   : No\n"},
      {"distance infinite", [](EXIFINFO& i) { i.Distance = -1.0f; }, "Focus dist.  : Infinite\n"},
      {"black and white", [](EXIFINFO& i) { i.IsColor = 0; }, "Color/bw     : Black and white\n"},
      {"cloudy", [](EXIFINFO& i) { i.Whitebalance = 9; }, "Whitebalance : cloudy\n"},
      {"orientation 2", [](EXIFINFO& i) { i.Orientation = 2; }, "Orientation  : top-right\n"},
      {"orientation 8", [](EXIFINFO& i) { i.Orientation = 8; }, "Orientation  : left-bottom\n"},
      {"orientation 9", [](EXIFINFO& i) { i.Orientation = 9; }, "Orientation  : unknown (9)\n"},
      {"small ISO", [](EXIFINFO& i) { i.ISOequivalent = 5; }, "ISO equiv.   :  5\n"},
      {"brightness", [](EXIFINFO& i) { i.Brightness = 1.25f; }, "Brightness :  1.250\n"},
      {"final newline of a comment", [](EXIFINFO& i) { std::strcpy(i.Comments, "a\n"); },
       "Comment      : a\n\n"},
      {"progressive", [](EXIFINFO& i) { i.Process = 194; }, "Encoding      : Progressive\n"},
      {"arithmetic", [](EXIFINFO& i) { i.Process = 201; },
       "Encoding      : Extended sequential, arithmetic coding\n"},
      {"focal length without CCD", [](EXIFINFO& i) { i.FocalLength = 50.0f; },
       "Focal length : 50.0mm\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXIFINFO info = Blank();
    c.set(info);
    const std::string text = ExifText(info);
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
  }
  // A blank record: size, encoding and the closing line only.
  EXPECT_EQ(ExifText(Blank()), "Width x Height   : 0 x 0\nEncoding      : Unknown\n\n");
  EXIFINFO upright = Blank();
  upright.Orientation = 1;
  // Ordered comparisons with not-a-number are false, so the value must pass neither as a real
  // distance or time nor as infinite. Orientation 1 prints nothing either, and the text must equal
  // the blank one exactly.
  upright.Distance = std::numeric_limits<float>::quiet_NaN();
  upright.ExposureTime = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(ExifText(upright), ExifText(Blank()));
}

// 1 / 1e-30 is 1e30 and 3e38 / 1e-38 is infinite in a float; both must be held to 2147483647, as
// converting a float outside the int range is undefined. The resolution stays a floating-point
// number and prints as inf, padded to five characters.
TEST(ExifText, HostileValuesSaturateAndStayInTheirArrays) {
  EXIFINFO info = Blank();
  info.ExposureTime = 1e-30f;  // 1 / time is far beyond an int
  info.FocalLength = 3e38f;
  info.CCDWidth = 1e-38f;
  info.Xresolution = 3e38f;
  info.ResolutionUnit = 1e-30f;  // the quotient overflows to infinity
  // memset fills each array to its last byte with no terminating zero, so reading must stop at the
  // array's size: 32, 40, 5 and 1000 characters. Going on to look for a zero would run into
  // whatever follows the array.
  std::memset(info.CameraMake, 'A', sizeof(info.CameraMake));
  std::memset(info.CameraModel, 'B', sizeof(info.CameraModel));
  std::memset(info.Version, 'V', sizeof(info.Version));
  std::memset(info.Comments, 'c', sizeof(info.Comments));
  info.IsExif = true;
  const std::string text = ExifText(info);
  EXPECT_NE(text.find("(1/2147483647)"), std::string::npos) << text;
  EXPECT_NE(text.find("(35mm equivalent: 2147483647mm)"), std::string::npos);
  EXPECT_NE(text.find("X resolution (dpi) :   inf\n"), std::string::npos);
  EXPECT_NE(text.find("Camera make  : " + std::string(32, 'A') + "\n"), std::string::npos);
  EXPECT_NE(text.find("Camera model : " + std::string(40, 'B') + "\n"), std::string::npos);
  EXPECT_NE(text.find("Exif version : VVVVV\n"), std::string::npos);
  EXPECT_NE(text.find("Comment      : " + std::string(1000, 'c') + "\n"), std::string::npos);
}

// The record the JPEG reader fills, shown.
std::string TextOfFile(const std::vector<BYTE>& file) {
  // DecodeExif fills m_exifinfo from the bytes in memory and ExifText formats it, so a test on a
  // file covers reading and formatting together.
  CxImageJPG jpeg;
  CxMemFile stream(file);
  jpeg.DecodeExif(&stream);
  return ExifText(jpeg.m_exifinfo);
}

// Unlike the record filled by hand, this one yields no lines for exposure bias, white balance,
// quality or comment.
TEST(ExifText, OfACameraFile) {
  EXPECT_EQ(TextOfFile(exif_files::CameraJpegHeader()),
            "Camera make  : QUORVEL\n"
            "Camera model : Xav\n"
            "Date/Time    : 2024:01:02 03:04:05\n"
            "Exif version : 0220\n"
            "Width x Height   : 2592 x 1944\n"
            "X resolution (dpi) :  72.0\n"
            "Y resolution (dpi) :  72.0\n"
            "Orientation  : right-top\n"
            "Flash used   : Yes\n"
            "Focal length :  5.8mm  (35mm equivalent: 40mm)\n"
            "CCD width    : 5.27mm\n"
            "Exposure time: 0.008 s  (1/125)\n"
            "Aperture     : f/2.8\n"
            "Focus dist.  : 1.50m\n"
            "ISO equiv.   : 100\n"
            "Metering Mode: matrix\n"
            "Exposure     : program (auto)\n"
            "Encoding      : Baseline\n"
            "\n");
}

TEST(ExifText, NumbersOfAHostileFileSaturateWhenRead) {
  using namespace exif_files;
  // The orientation 3e38 and the ISO value 0xFFFFFFFF, 4294967295, both exceed an int and become
  // 2147483647. The large negative number reaches the white balance, where it reads as cloudy,
  // like the 9 in the condition table. 0xC2 is 194, the progressive value of that table.
  const std::string text = TextOfFile(JpegHeader(
      {Float(0x0112, 3e38f)}, {Long(0x8827, 0xFFFFFFFFu), Float(0x9208, -3e38f)}, 1, 1, 0xC2));
  EXPECT_NE(text.find("Orientation  : unknown (2147483647)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ISO equiv.   : 2147483647\n"), std::string::npos);
  EXPECT_NE(text.find("Whitebalance : cloudy\n"), std::string::npos);
  EXPECT_NE(text.find("Encoding      : Progressive\n"), std::string::npos);
}

}  // namespace
}  // namespace imaging
