// Palette files: RIFF palettes written and read back byte for byte, text
// palettes with either line end, the count warnings, and hostile files that
// must change nothing.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "imaging/algorithms/palette_file.h"
#include "imaging/algorithms/palette_grid.h"

namespace imaging {
namespace {

using Outcome = PaletteRead::Outcome;

std::vector<BYTE> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Each channel follows its own rule, so an entry read into the wrong slot or with two channels
// swapped shows up. Entry 1 is blue 1, green 254, red 7, reserved 0x5B; the red product wraps
// modulo 256 from entry 37 on.
std::vector<RGBQUAD> Ramp(int n) {
  std::vector<RGBQUAD> entries(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    entries[static_cast<std::size_t>(i)] =
        RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7),
                static_cast<BYTE>(i ^ 0x5A)};
  }
  return entries;
}

// The reserved byte counts too, so a reader that disturbs only the alpha still fails the
// comparison.
bool Same(const RGBQUAD& a, const RGBQUAD& b) {
  return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
         a.rgbReserved == b.rgbReserved;
}

// The palette after reading the file into a copy of `before`.
std::vector<RGBQUAD> Loaded(const std::vector<BYTE>& file, std::vector<RGBQUAD> before,
                            PaletteRead* read_out = nullptr) {
  // The size of `before` stands for the picture's number of colours. ReadPalette only reports what
  // it found; the palette changes in ApplyPaletteRead, so both steps run here. `before` is a copy,
  // which leaves the caller's vector intact for comparison.
  const PaletteRead read = ReadPalette(file, static_cast<int>(before.size()));
  ApplyPaletteRead(read, before);
  if (read_out != nullptr)
    *read_out = read;
  return before;
}

TEST(PaletteFile, RiffRoundTripIsByteExact) {
  const std::vector<RGBQUAD> entries = Ramp(256);
  const std::vector<BYTE> file = WriteRiffPalette(entries);
  // 24 bytes of header, 256 * 4 = 1024 bytes of entries and 4 trailing bytes.
  ASSERT_EQ(file.size(), 1052u);
  // The numbers are little-endian. The RIFF size 0x0414 = 1044 is the file less its first 8 bytes,
  // the data size 0x0408 = 1032 is what follows byte 20, and the last two bytes, 0 and 1, are the
  // count of 256.
  const std::vector<BYTE> header = {'R', 'I', 'F', 'F', 0x14, 0x04, 0, 0, 'P', 'A', 'L', ' ',
                                    'd', 'a', 't', 'a', 0x08, 0x04, 0, 0, 0,   3,   0,   1};
  EXPECT_EQ(std::vector<BYTE>(file.begin(), file.begin() + 24), header);
  // Entry 1 as red, green, blue, alpha; the trailing zero word.
  EXPECT_EQ(file[28], entries[1].rgbRed);
  EXPECT_EQ(file[29], entries[1].rgbGreen);
  EXPECT_EQ(file[30], entries[1].rgbBlue);
  EXPECT_EQ(file[31], entries[1].rgbReserved);
  EXPECT_EQ(std::vector<BYTE>(file.end() - 4, file.end()), std::vector<BYTE>(4, 0));

  PaletteRead read;
  const std::vector<RGBQUAD> back = Loaded(file, std::vector<RGBQUAD>(256), &read);
  EXPECT_EQ(read.outcome, Outcome::kLoaded);
  EXPECT_FALSE(read.count_mismatch);
  for (int i = 0; i < 256; ++i)
    EXPECT_TRUE(Same(back[static_cast<std::size_t>(i)], entries[static_cast<std::size_t>(i)])) << i;
  // Writing the loaded entries again must give the same bytes, which ties the reader's channel
  // order to the writer's.
  EXPECT_EQ(WriteRiffPalette(back), file);
}

TEST(PaletteFile, TextPaletteReadsTheSameWithEitherLineEnd) {
  // The blank line before the last entry must not use up an entry: 1 2 3 still has to land in
  // entry 2.
  const std::string lf = "JASC-PAL\n0100\n3\n10 20 30\n255 0 128\n\n1 2 3\n";
  std::string crlf;
  for (char c : lf)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The ramp's reserved bytes are not zero (0x58 in entry 2), so a reader that clears the alpha is
  // noticed.
  const std::vector<RGBQUAD> before = Ramp(3);
  const std::vector<RGBQUAD> from_lf = Loaded(Bytes(lf), before);
  const std::vector<RGBQUAD> from_crlf = Loaded(Bytes(crlf), before);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(Same(from_lf[i], from_crlf[i])) << i;
  EXPECT_EQ(from_lf[0].rgbRed, 10);
  EXPECT_EQ(from_lf[0].rgbGreen, 20);
  EXPECT_EQ(from_lf[0].rgbBlue, 30);
  EXPECT_EQ(from_lf[1].rgbBlue, 128);
  EXPECT_EQ(from_lf[2].rgbRed, 1);
  // The alpha bytes are not touched by a text palette.
  EXPECT_EQ(from_lf[2].rgbReserved, before[2].rgbReserved);
}

TEST(PaletteFile, CountsThatDoNotMatchWarnAndLoadWhatFits) {
  // A 16-colour picture and a 256-colour RIFF file: the first 16 entries.
  PaletteRead read;
  std::vector<RGBQUAD> sixteen =
      Loaded(WriteRiffPalette(Ramp(256)), std::vector<RGBQUAD>(16), &read);
  EXPECT_EQ(read.outcome, Outcome::kLoaded);
  EXPECT_TRUE(read.count_mismatch);
  // The surplus is already cut in the read result, before ApplyPaletteRead sees it.
  EXPECT_EQ(read.entries.size(), 16u);
  EXPECT_TRUE(Same(sixteen[15], Ramp(256)[15]));

  // A 256-colour picture and a text palette of 16: entries 0..15 change.
  std::string text = "JASC-PAL\n0100\n16\n";
  for (int i = 0; i < 16; ++i)
    text += "9 9 9\n";
  const std::vector<RGBQUAD> before = Ramp(256);
  const std::vector<RGBQUAD> after = Loaded(Bytes(text), before, &read);
  EXPECT_TRUE(read.count_mismatch);
  // Entry 15 is the last one in the file and entry 16 the first beyond it; together they pin the
  // boundary. The ramp's red at 15 is 105, so a 9 can only come from the file.
  EXPECT_EQ(after[15].rgbRed, 9);
  EXPECT_TRUE(Same(after[16], before[16]));

  // A true-colour picture: the warning, no entries, still a load.
  read = ReadPalette(WriteRiffPalette(Ramp(4)), 0);
  EXPECT_EQ(read.outcome, Outcome::kLoaded);
  EXPECT_TRUE(read.count_mismatch);
  EXPECT_TRUE(read.entries.empty());
}

TEST(PaletteFile, MissingNumbersLeaveChannelsAndAMissingThirdEndsTheText) {
  const std::string text = "JASC-PAL\n0100\n3\n1 2 3\n4 x 6\n7 8\n";
  const std::vector<RGBQUAD> before = Ramp(3);
  const std::vector<RGBQUAD> after = Loaded(Bytes(text), before);
  // The "x" uses up the green position without setting it, so the 6 goes to blue and does not
  // slide into green.
  EXPECT_EQ(after[1].rgbRed, 4);
  EXPECT_EQ(after[1].rgbGreen, before[1].rgbGreen);  // "x" is no number
  EXPECT_EQ(after[1].rgbBlue, 6);
  EXPECT_EQ(after[2].rgbRed, 7);
  EXPECT_EQ(after[2].rgbGreen, 8);
  // The text ends after "7 8": both numbers are kept and blue stays at the ramp's 2.
  EXPECT_EQ(after[2].rgbBlue, before[2].rgbBlue);
  // Numbers of any length are taken modulo 256 as they are read.
  const std::vector<RGBQUAD> big =
      Loaded(Bytes("JASC-PAL\n0100\n1\n999999999999 256 257\n"), Ramp(1));
  // 999999999999 is one less than a multiple of 256, so red is 255. The number does not fit in 32
  // bits, hence the ull suffix here. 256 wraps to 0 and 257 to 1.
  EXPECT_EQ(big[0].rgbRed, 999999999999ull % 256);
  EXPECT_EQ(big[0].rgbGreen, 0);
  EXPECT_EQ(big[0].rgbBlue, 1);
}

TEST(PaletteFile, RefusedFilesChangeNothing) {
  // The header still announces all 256 entries, but only 500 of the 1052 bytes remain.
  std::vector<BYTE> truncated = WriteRiffPalette(Ramp(256));
  truncated.resize(500);
  // Overwrites the form type at offset 8, where "PAL " stood; the rest remains a well-formed
  // palette file.
  std::vector<BYTE> wave = WriteRiffPalette(Ramp(4));
  std::copy_n("WAVE", 4, wave.begin() + 8);
  std::vector<BYTE> too_many = WriteRiffPalette(Ramp(256));
  // Bytes 22 and 23 hold the count, low byte first: 1 + 1 * 256 = 257. The resize below makes room
  // for all 257 entries (1056 bytes), so the refusal cannot be put down to entries that are
  // absent.
  too_many[22] = 1;
  too_many[23] = 1;  // 257 entries announced
  too_many.resize(24 + 4 * 257 + 4);

  struct Case {
    const char* name;
    std::vector<BYTE> file;
    Outcome outcome;
  };
  // Contents that are not recognised or incomplete give one outcome, counts above 256 the other.
  // The RIFF header case stops at byte 20, just before the count. The 12-digit count must not wrap
  // round to a number that would be accepted.
  const Case cases[] = {
      {"truncated RIFF", truncated, Outcome::kUnknownContents},
      {"WAV", wave, Outcome::kUnknownContents},
      {"RIFF header only", std::vector<BYTE>(truncated.begin(), truncated.begin() + 20),
       Outcome::kUnknownContents},
      {"empty", {}, Outcome::kUnknownContents},
      {"JASC alone", Bytes("JASC"), Outcome::kUnknownContents},
      {"JASC without count", Bytes("JASC-PAL\n0100\n"), Outcome::kUnknownContents},
      {"BMP", Bytes("BM\x10\0\0\0"), Outcome::kUnknownContents},
      {"257 in RIFF", too_many, Outcome::kTooManyColours},
      {"257 in text", Bytes("JASC-PAL\n0100\n257\n"), Outcome::kTooManyColours},
      {"12-digit count", Bytes("JASC-PAL\n0100\n123456789012\n1 2 3\n"), Outcome::kTooManyColours},
  };
  // The reference entries differ from one another and from zero, so a partial load or a cleared
  // palette would show.
  const std::vector<RGBQUAD> before = Ramp(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaletteRead read;
    const std::vector<RGBQUAD> after = Loaded(c.file, before, &read);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_TRUE(read.entries.empty());
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_TRUE(Same(after[i], before[i]));
  }

  // No entries announced: the warning, nothing loaded.
  PaletteRead read;
  // A count of 0 is not refused like the files above: it loads, differs from the 16 colours of the
  // picture and so only warns.
  const std::vector<RGBQUAD> after = Loaded(WriteRiffPalette({}), before, &read);
  EXPECT_EQ(read.outcome, Outcome::kLoaded);
  EXPECT_TRUE(read.count_mismatch);
  EXPECT_TRUE(Same(after[0], before[0]));
}

TEST(PaletteGrid, HitTestAndCells) {
  struct Case {
    int x, y, colours;
    std::optional<int> index;
  };
  // Cells start at 14 and repeat every 12 pixels: 11 of cell and 1 of gap, the gap belonging to
  // the cell before it. The index is row * 16 + column, so (14, 26) is 16 and (205, 205) is 15 *
  // 16 + 15 = 255. At 13 the offset is -1, which must not be truncated to column 0. At 206 the
  // column would be 16, past the last.
  const Case cases[] = {
      {14, 14, 256, 0},     {24, 24, 256, 0},    // a cell's last pixel
      {25, 14, 256, 0},                          // the gap right of it
      {26, 14, 256, 1},     {205, 14, 256, 15},  // the gap after column 15
      {206, 14, 256, {}},   {13, 14, 256, {}},  {14, 13, 256, {}}, {14, 26, 256, 16},
      {205, 205, 256, 255}, {14, 206, 256, {}}, {26, 14, 1, {}},  // past the number of colours
      {14, 14, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaletteGrid::HitTest(c.x, c.y, c.colours), c.index)
        << "(" << c.x << ", " << c.y << ") of " << c.colours;
  }
  // 17 is row 1, column 1, so both edges start at 14 + 12 = 26. Right and bottom are exclusive: 26
  // + 11 = 37.
  const RECT cell = PaletteGrid::CellRect(17);
  EXPECT_EQ(cell.left, 26);
  EXPECT_EQ(cell.top, 26);
  EXPECT_EQ(cell.right, 37);
  EXPECT_EQ(cell.bottom, 37);
}

}  // namespace
}  // namespace imaging
