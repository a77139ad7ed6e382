/*
 * Turns an EXIF record into lines of labelled text. ExifText passes one growing string through
 * helpers for camera, picture, lens and settings, then adds the encoding and the comment, so the
 * order of the calls is the order on screen. Each helper tests a field for its "not given" value
 * before it appends. Text goes through Field, and numbers through Fixed and Whole, which pad on
 * the left as printf would.
 */
#include "imaging/algorithms/exif_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "imaging/algorithms/saturating_round.h"

namespace imaging {
namespace {

// A text field of the record, up to its terminator or the array's end.
template <std::size_t N>
std::string_view Field(const char (&text)[N]) {
  // An array filled to its last character has no terminator; strnlen then stops at N. The view
  // points into the record and must not outlive it.
  return std::string_view(text, strnlen(text, N));
}

// A float counts as given when it is neither 0 nor not-a-number.
bool Given(float value) {
  // Negative values count as given, which LensLines needs for a distance below 0. The zero test
  // also makes a given value usable as a divisor.
  return value != 0.0f && !std::isnan(value);
}

// printf's "%W.Pf" in the C locale: right-aligned in at least width
// characters.
std::string Fixed(double value, int width, int precision) {
  char buffer[400];
  // to_chars ignores the locale and writes no terminator, so the text ends at result.ptr.
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
  // Every float fits the buffer; a double beyond it is shown as too large.
  std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : "inf";
  // The width is a minimum: 5.8 at width 4 and precision 1 becomes " 5.8", while a longer number
  // is kept whole.
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

// printf's "%Wd".
std::string Whole(long value, int width = 0) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

void CameraLines(const EXIFINFO& info, std::string& out) {
  // The make decides for both lines, so a model without a make is not shown.
  if (!Field(info.CameraMake).empty()) {
    out += "Camera make  : ";
    out += Field(info.CameraMake);
    out += "\nCamera model : ";
    out += Field(info.CameraModel);
    out += "\n";
  }
  if (!Field(info.DateTime).empty()) {
    out += "Date/Time    : ";
    out += Field(info.DateTime);
    out += "\n";
  }
  if (!Field(info.Version).empty()) {
    out += "Exif version : ";
    out += Field(info.Version);
    out += "\n";
  }
}

void PictureLines(const EXIFINFO& info, std::string& out) {
  out += "Width x Height   : " + Whole(info.Width) + " x " + Whole(info.Height) + "\n";
  // Testing the unit first keeps the division from meeting 0 or not-a-number. An Xresolution of 72
  // with a unit of 1 gives " 72.0", padded to five characters.
  if (Given(info.ResolutionUnit) && Given(info.Xresolution))
    out += "X resolution (dpi) : " + Fixed(info.Xresolution / info.ResolutionUnit, 5, 1) + "\n";
  if (Given(info.ResolutionUnit) && Given(info.Yresolution))
    out += "Y resolution (dpi) : " + Fixed(info.Yresolution / info.ResolutionUnit, 5, 1) + "\n";
  // Values of 1 or less give no line; 9 and above appear as "unknown (9)" and so on.
  if (info.Orientation > 1)
    out += "Orientation  : " + OrientationName(info.Orientation) + "\n";
  if (info.IsColor == 0)
    out += "Color/bw     : Black and white\n";
  // A negative value means that the record says nothing about the flash; 0 is a real answer and
  // prints "No".
  if (info.FlashUsed >= 0)
    out += std::string("Flash used   : ") + (info.FlashUsed != 0 ? "Yes" : "No") + "\n";
}

void LensLines(const EXIFINFO& info, std::string& out) {
  if (Given(info.FocalLength)) {
    out += "Focal length : " + Fixed(info.FocalLength, 4, 1) + "mm";
    if (Given(info.CCDWidth)) {
      // Scales to a frame 36 mm wide; the added 0.5 makes the truncation round to the nearest. A
      // focal length of 10 on a width of 7.2 gives 50.5, shown as 50mm.
      const double equivalent = static_cast<double>(info.FocalLength) / info.CCDWidth * 36.0 + 0.5;
      out += "  (35mm equivalent: " + Whole(TruncateToInt32(equivalent)) + "mm)";
    }
    out += "\n";
  }
  if (Given(info.CCDWidth))
    out += "CCD width    : " + Fixed(info.CCDWidth, 4, 2) + "mm\n";
  if (Given(info.ExposureTime)) {
    out += "Exposure time:" + Fixed(info.ExposureTime, 6, 3) + " s ";
    // Short times are also shown as a fraction, rounded the same way: 0.004 s gives 250.5 and so
    // "(1/250)".
    if (info.ExposureTime <= 0.5f) {
      const double fraction = 1.0 / static_cast<double>(info.ExposureTime) + 0.5;
      out += " (1/" + Whole(TruncateToInt32(fraction)) + ")";
    }
    out += "\n";
  }
  if (Given(info.Brightness))
    out += "Brightness : " + Fixed(info.Brightness, 6, 3) + "\n";
  if (Given(info.ApertureFNumber))
    out += "Aperture     : f/" + Fixed(info.ApertureFNumber, 3, 1) + "\n";
  if (Given(info.Distance)) {
    // A distance below 0 stands for infinity; 0 was already dropped by Given as not recorded.
    if (info.Distance < 0.0f)
      out += "Focus dist.  : Infinite\n";
    else
      out += "Focus dist.  : " + Fixed(info.Distance, 4, 2) + "m\n";
  }
  if (info.ISOequivalent != 0)
    out += "ISO equiv.   : " + Whole(info.ISOequivalent, 2) + "\n";
  if (Given(info.ExposureBias))
    out += "Exposure bias:" + Fixed(info.ExposureBias, 4, 2) + "\n";
}

void SettingLines(const EXIFINFO& info, std::string& out) {
  if (info.Whitebalance != 0) {
    switch (info.Whitebalance) {
      case 1:
        out += "Whitebalance : sunny\n";
        break;
      case 2:
        out += "Whitebalance : fluorescent\n";
        break;
      case 3:
        out += "Whitebalance : incandescent\n";
        break;
      default:
        out += "Whitebalance : cloudy\n";
        break;
    }
  }
  // Here and in the two switches below, a code without a case adds no line, unlike the white
  // balance, whose default is a name.
  switch (info.MeteringMode) {
    case 2:
      out += "Metering Mode: center weight\n";
      break;
    case 3:
      out += "Metering Mode: spot\n";
      break;
    case 5:
      out += "Metering Mode: matrix\n";
      break;
    default:
      break;
  }
  switch (info.ExposureProgram) {
    case 2:
      out += "Exposure     : program (auto)\n";
      break;
    case 3:
      out += "Exposure     : aperture priority (semi-auto)\n";
      break;
    case 4:
      out += "Exposure     : shutter priority (semi-auto)\n";
      break;
    default:
      break;
  }
  switch (info.CompressionLevel) {
    case 1:
      out += "Jpeg Quality : basic\n";
      break;
    case 2:
      out += "Jpeg Quality : normal\n";
      break;
    case 4:
      out += "Jpeg Quality : fine\n";
      break;
    default:
      break;
  }
}

// The comment, a line of its own for each of its lines.
void CommentLines(const EXIFINFO& info, std::string& out) {
  const std::string_view comment = Field(info.Comments);
  if (comment.empty())
    return;
  out += "Comment      : ";
  for (std::size_t i = 0; i < comment.size(); ++i) {
    // A line break opens a new labelled line only when text follows: "a\nb" gives two labelled
    // lines, "a\n" just one. A comment without a final break leaves its line open for ExifText to
    // end.
    if (comment[i] == '\n')
      out += i + 1 < comment.size() ? "\nComment      : " : "\n";
    else
      out += comment[i];
  }
}

}  // namespace

std::string OrientationName(int orientation) {
  static constexpr const char* kNames[] = {"top-right", "bottom-right", "bottom-left", "left-top",
                                           "right-top", "right-bottom", "left-bottom"};
  // The table starts at value 2, so 6 reads entry 4, "right-top".
  if (orientation >= 2 && orientation <= 8)
    return kNames[orientation - 2];
  return "unknown (" + std::to_string(orientation) + ")";
}

const char* JpegProcessName(int process) {
  // The gaps at 196, 200 and 204 are JPEG markers that do not start a frame, so they fall to the
  // default.
  switch (process) {
    case 192:
      return "Baseline\n";
    case 193:
      return "Extended sequential\n";
    case 194:
      return "Progressive\n";
    case 195:
      return "Lossless\n";
    case 197:
      return "Differential sequential\n";
    case 198:
      return "Differential progressive\n";
    case 199:
      return "Differential lossless\n";
    case 201:
      return "Extended sequential, arithmetic coding\n";
    case 202:
      return "Progressive, arithmetic coding\n";
    case 203:
      return "Lossless, arithmetic coding\n";
    case 205:
      return "Differential sequential, arithmetic coding\n";
    case 206:
      return "Differential progressive, arithmetic coding\n";
    case 207:
      return "Differential lossless, arithmetic coding\n";
    default:
      return "Unknown\n";
  }
}

std::string ExifText(const EXIFINFO& info) {
  std::string out;
  CameraLines(info, out);
  PictureLines(info, out);
  LensLines(info, out);
  SettingLines(info, out);
  out += "Encoding      : ";
  out += JpegProcessName(info.Process);
  CommentLines(info, out);
  // Ends a comment's open last line; after an empty comment it leaves a blank line, since the
  // encoding name brings its own line end.
  out += "\n";
  return out;
}

}  // namespace imaging
