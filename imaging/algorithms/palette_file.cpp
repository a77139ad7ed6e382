#include "imaging/algorithms/palette_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace imaging {
namespace {

constexpr std::size_t kRiffHeaderBytes = 24;
constexpr std::size_t kRiffCountOffset = 22;
constexpr WORD kRiffPaletteVersion = 0x0300;

bool StartsWith(std::span<const BYTE> bytes, std::size_t at, const char* tag) {
  const std::size_t n = std::strlen(tag);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, tag, n) == 0;
}

unsigned ReadWord(std::span<const BYTE> bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8);
}

// The count the file announces against the picture's number of colours:
// refused above 256, else lowered to the picture's and flagged when they differ.
bool SetCount(std::size_t announced, int num_colours, PaletteRead& read, std::size_t& count) {
  if (announced > kMaxPaletteEntries) {
    read.outcome = PaletteRead::Outcome::kTooManyColours;
    return false;
  }
  const auto colours = static_cast<std::size_t>(std::max(num_colours, 0));
  read.count_mismatch = announced != colours;
  count = std::min(announced, colours);
  return true;
}

PaletteRead ReadRiff(std::span<const BYTE> bytes, int num_colours) {
  PaletteRead read;
  // WAV and AVI files are RIFF files too: only the palette form is read.
  if (bytes.size() < kRiffHeaderBytes || !StartsWith(bytes, 8, "PAL "))
    return read;
  const std::size_t announced = ReadWord(bytes, kRiffCountOffset);
  std::size_t count = 0;
  if (announced > kMaxPaletteEntries) {
    read.outcome = PaletteRead::Outcome::kTooManyColours;
    return read;
  }
  if (bytes.size() < kRiffHeaderBytes + 4 * announced)
    return read;  // a cut file: nothing of it is trusted
  SetCount(announced, num_colours, read, count);
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* e = bytes.data() + kRiffHeaderBytes + 4 * i;
    read.entries.push_back(PaletteFileEntry{e[0], e[1], e[2], e[3]});
  }
  read.outcome = PaletteRead::Outcome::kLoaded;
  return read;
}

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The text's lines without empty ones (a carriage return before the newline
// does not count), and where the text goes on after the third.
struct TextLines {
  std::vector<std::string_view> lines;
  std::size_t after_third = 0;
};

TextLines SplitLines(std::string_view text) {
  TextLines result;
  std::size_t start = 0;
  while (start < text.size() && result.lines.size() < 3) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (!line.empty())
      result.lines.push_back(line);
    start = end + 1;
  }
  result.after_third = std::min(start, text.size());
  return result;
}

// The leading decimal number of a line, saturated (a count of twelve digits
// is too many colours, not a small number).
std::size_t LeadingCount(std::string_view line) {
  std::size_t value = 0;
  for (std::size_t i = 0; i < line.size() && IsDigit(line[i]); ++i)
    value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(line[i] - '0'), 1u << 20);
  return value;
}

// Reads the numbers of the entries one by one, separated by spaces or line ends.
class NumberStream {
 public:
  explicit NumberStream(std::string_view text) : text_(text) {}

  // The next number modulo 256 (taken digit by digit, so no length
  // overflows); empty at the end or for a word that is not a number.
  std::optional<BYTE> Next() {
    while (pos_ < text_.size() && IsSeparator(text_[pos_]))
      ++pos_;
    if (pos_ >= text_.size())
      return std::nullopt;
    unsigned value = 0;
    bool digits = false;
    for (; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_) {
      value = (value * 10 + static_cast<unsigned>(text_[pos_] - '0')) % 256;
      digits = true;
    }
    while (pos_ < text_.size() && !IsSeparator(text_[pos_]))
      ++pos_;  // the rest of the word
    if (!digits)
      return std::nullopt;
    return static_cast<BYTE>(value);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

PaletteRead ReadJasc(std::span<const BYTE> bytes, int num_colours) {
  PaletteRead read;
  const std::size_t end = std::min(bytes.size(), kMaxPaletteTextBytes);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + 4, end - 4);
  const TextLines lines = SplitLines(text);
  // The rest of the first line, the version and the count.
  if (lines.lines.size() < 3)
    return read;
  std::size_t count = 0;
  if (!SetCount(LeadingCount(lines.lines[2]), num_colours, read, count))
    return read;
  NumberStream numbers(text.substr(lines.after_third));
  for (std::size_t i = 0; i < count; ++i) {
    PaletteFileEntry entry;
    entry.red = numbers.Next();
    entry.green = numbers.Next();
    entry.blue = numbers.Next();
    read.entries.push_back(entry);
    if (!entry.blue)
      break;  // a missing third number ends the palette
  }
  read.outcome = PaletteRead::Outcome::kLoaded;
  return read;
}

}  // namespace

PaletteRead ReadPalette(std::span<const BYTE> bytes, int num_colours) {
  if (StartsWith(bytes, 0, "JASC"))
    return ReadJasc(bytes, num_colours);
  if (StartsWith(bytes, 0, "RIFF"))
    return ReadRiff(bytes, num_colours);
  return {};
}

void ApplyPaletteRead(const PaletteRead& read, std::span<RGBQUAD> palette) {
  if (read.outcome != PaletteRead::Outcome::kLoaded)
    return;
  const std::size_t n = std::min(read.entries.size(), palette.size());
  for (std::size_t i = 0; i < n; ++i) {
    const PaletteFileEntry& e = read.entries[i];
    RGBQUAD& p = palette[i];
    p.rgbRed = e.red.value_or(p.rgbRed);
    p.rgbGreen = e.green.value_or(p.rgbGreen);
    p.rgbBlue = e.blue.value_or(p.rgbBlue);
    p.rgbReserved = e.alpha.value_or(p.rgbReserved);
  }
}

namespace {

void PutTag(std::vector<BYTE>& out, const char* tag) {
  out.insert(out.end(), tag, tag + std::strlen(tag));
}

void PutDword(std::vector<BYTE>& out, DWORD value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<BYTE>(value >> shift));
}

void PutWord(std::vector<BYTE>& out, WORD value) {
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}

}  // namespace

std::vector<BYTE> WriteRiffPalette(std::span<const RGBQUAD> entries) {
  const std::size_t n = std::min<std::size_t>(entries.size(), kMaxPaletteEntries);
  std::vector<BYTE> out;
  out.reserve(kRiffHeaderBytes + 4 * n + 4);
  PutTag(out, "RIFF");
  PutDword(out, static_cast<DWORD>(4 * n + 20));
  PutTag(out, "PAL data");
  PutDword(out, static_cast<DWORD>(4 * n + 8));
  PutWord(out, kRiffPaletteVersion);
  PutWord(out, static_cast<WORD>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const RGBQUAD& e = entries[i];
    out.insert(out.end(), {e.rgbRed, e.rgbGreen, e.rgbBlue, e.rgbReserved});
  }
  PutDword(out, 0);
  return out;
}

}  // namespace imaging
