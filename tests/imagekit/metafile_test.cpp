// WMF and EMF reading: small metafiles made by a generator here, played
// through the kit's Load/Decode (the Qt bridge draws them) and checked pixel
// by pixel; records that cannot be played are skipped, files without anything
// drawable and broken files fail with a text.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdint>
#include <string>
#include <vector>

#include "imagekit/codecs/wmf_codec.h"
#include "imagekit/qt/metafile_player.h"
#include "imagekit/ximage.h"

namespace {

// Little-endian record writer.
class Bytes {
 public:
  // Each writer appends to data_ and returns the object, so a record reads as one chain of fields
  // in file order. The chain yields an lvalue even when it starts from a temporary, which is why
  // callers wrap it in std::move before handing it to Record.
  Bytes& u16(unsigned v) {
    data_.push_back(static_cast<BYTE>(v & 0xFF));
    data_.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    return *this;
  }
  // Negative values keep their two's complement low 16 bits: -10 becomes 0xFFF6 and is stored as
  // F6 FF.
  Bytes& i16(int v) { return u16(static_cast<unsigned>(v) & 0xFFFF); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& i32(int v) { return u32(static_cast<std::uint32_t>(v)); }
  // Colour fields in metafile records run red, green, blue, zero, the reverse of the blue-first
  // pixels in Dib().
  Bytes& rgb(BYTE r, BYTE g, BYTE b) {
    data_.insert(data_.end(), {r, g, b, 0});
    return *this;
  }
  // The bytes must come from another object, since inserting a vector's own range into itself is
  // undefined.
  Bytes& raw(const std::vector<BYTE>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  size_t size() const { return data_.size(); }
  std::vector<BYTE>& data() { return data_; }

 private:
  std::vector<BYTE> data_;
};

// A 2 x 2 24-bit bitmap (header + rows bottom-up, padded): bottom row
// yellow, cyan; top row magenta, black.
std::vector<BYTE> Dib() {
  Bytes b;
  // A 40-byte header; the positive height means bottom-up rows. Two pixels take 6 bytes and rows
  // are padded to a multiple of 4, hence 8 per row and 16 for the image data. The whole bitmap is
  // 56 bytes.
  b.u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(16).i32(0).i32(0).u32(0).u32(0);
  b.raw({0, 255, 255, 255, 255, 0, 0, 0});  // yellow, cyan (blue, green, red) + pad
  b.raw({255, 0, 255, 0, 0, 0, 0, 0});      // magenta, black + pad
  return b.data();
}

// ----- EMF generator -----
class Emf {
 public:
  // width x height pixels at 96 dpi; scale > 1 draws in logical units that
  // an anisotropic mapping shrinks by that factor.
  Emf(int width, int height) : width_(width), height_(height) {}

  // An EMF record starts with its type and its size in bytes, and the size counts those 8 bytes
  // too. The parameters have to be a multiple of 4 long, so methods that write 16-bit text pad
  // before calling this.
  void Record(std::uint32_t type, Bytes params) {
    Bytes r;
    r.u32(type).u32(static_cast<std::uint32_t>(8 + params.size())).raw(params.data());
    records_.push_back(r.data());
  }
  // The index is the slot in the handle table that Select names later. Slot 0 stands for the
  // metafile itself, so the tests number their objects from 1.
  void Pen(std::uint32_t index, std::uint32_t style, int width, BYTE r, BYTE g, BYTE b) {
    Record(38, std::move(Bytes().u32(index).u32(style).i32(width).i32(0).rgb(r, g, b)));
  }
  void Brush(std::uint32_t index, std::uint32_t style, BYTE r, BYTE g, BYTE b) {
    Record(39, std::move(Bytes().u32(index).u32(style).rgb(r, g, b).u32(0)));
  }
  void Select(std::uint32_t index) { Record(37, std::move(Bytes().u32(index))); }
  void Box(std::uint32_t type, int l, int t, int r, int b) {
    Record(type, std::move(Bytes().i32(l).i32(t).i32(r).i32(b)));
  }
  void Polyline16(const std::vector<std::pair<int, int>>& points) {
    Bytes p;
    p.i32(0).i32(0).i32(100).i32(100).u32(static_cast<std::uint32_t>(points.size()));
    for (auto [x, y] : points) {
      p.i16(x).i16(y);
    }
    while (p.size() % 4 != 0) {
      p.u16(0);
    }
    Record(87, std::move(p));
  }
  void Font(std::uint32_t index, int height) {
    Bytes p;
    // A negative height asks for the character height without the internal leading, where a
    // positive one would mean the whole cell. 700 is bold.
    p.u32(index).i32(-height).i32(0).i32(0).i32(0).i32(700);
    p.raw({0, 0, 0, 0, 0, 0, 0, 0});
    const std::u16string face = u"DejaVu Sans";
    // The face name is a fixed field of 32 UTF-16 units, filled up with zeros after the 11
    // letters.
    for (int i = 0; i < 32; ++i) {
      p.u16(i < static_cast<int>(face.size()) ? face[static_cast<size_t>(i)] : 0);
    }
    Record(82, std::move(p));
  }
  void Text(int x, int y, const std::u16string& text) {
    Bytes p;
    p.i32(0).i32(0).i32(-1).i32(-1).u32(1).u32(0).u32(0);  // bounds, graphics mode, scales
    // Offsets count from the start of the record: 8 bytes of type and size, 28 up to the scales
    // and 40 for the text fields give 76. Adding or removing a field here means changing this sum.
    const std::uint32_t offset = 8 + 28 + 40;              // after the text record
    p.i32(x).i32(y).u32(static_cast<std::uint32_t>(text.size())).u32(offset).u32(0);
    p.i32(0).i32(0).i32(-1).i32(-1).u32(0);  // rectangle, no spacing array
    for (char16_t c : text) {
      p.u16(c);
    }
    while (p.size() % 4 != 0) {
      p.u16(0);
    }
    Record(84, std::move(p));
  }
  void StretchDib(int x, int y, int w, int h) {
    const std::vector<BYTE> dib = Dib();
    Bytes p;
    p.i32(0).i32(0).i32(-1).i32(-1);              // bounds
    p.i32(x).i32(y).i32(0).i32(0).i32(2).i32(2);  // dest, source, source size
    // The 72 bytes are the fixed fields after type and size, so the bitmap header starts at 80 and
    // its pixels at 80 + 40 = 120. The raster operation 0x00CC0020 is a plain source copy.
    const std::uint32_t header = 8 + 72;
    p.u32(header).u32(40).u32(header + 40).u32(16).u32(0).u32(0x00CC0020).i32(w).i32(h);
    p.raw(dib);
    Record(81, std::move(p));
  }
  // The mapping mode has to come first, because window and viewport extents are ignored in the
  // default mode. With a window of 400 x 256 on a viewport of 100 x 64, four logical units make
  // one pixel. Call it before recording any shape.
  void Mapping(int window_w, int window_h) {
    Record(17, std::move(Bytes().u32(8)));  // anisotropic
    Record(9, std::move(Bytes().i32(window_w).i32(window_h)));
    Record(11, std::move(Bytes().i32(width_).i32(height_)));
  }

  // Appends the closing record to records_, so call it once per object and after everything else
  // is recorded.
  std::vector<BYTE> Build() {
    // The last field repeats the size of this record, 8 + 12 = 20 bytes.
    Record(14, std::move(Bytes().u32(0).u32(16).u32(20)));  // EOF
    size_t total = 108;
    for (const auto& r : records_) {
      total += r.size();
    }
    // Frame in 0.01 mm for the size at 96 dpi; a 1024 x 768 reference
    // device of 96 dpi.
    const int frame_w = static_cast<int>(width_ * 2540.0 / 96.0) - 1;
    // The frame includes its right and bottom edges, hence the minus one: 64 pixels give 1693
    // units and so the edge 1692.
    const int frame_h = static_cast<int>(height_ * 2540.0 / 96.0) - 1;
    Bytes h;
    h.u32(1).u32(108).i32(0).i32(0).i32(width_ - 1).i32(height_ - 1);
    h.i32(0).i32(0).i32(frame_w).i32(frame_h);
    h.u32(0x464D4520).u32(0x10000).u32(static_cast<std::uint32_t>(total));
    // The count includes the header, which is itself the first record. The 8 after it is the size
    // of the handle table, so object indexes must stay below 8.
    h.u32(static_cast<std::uint32_t>(records_.size() + 1)).u16(8).u16(0);
    h.u32(0).u32(0).u32(0).i32(1024).i32(768).i32(271).i32(203).u32(0).u32(0).u32(0);
    h.i32(270933).i32(203200);
    for (const auto& r : records_) {
      h.raw(r);
    }
    return h.data();
  }

 private:
  int width_;
  int height_;
  std::vector<std::vector<BYTE>> records_;
};

// ----- WMF generator (placeable, 1000 units per inch) -----
class Wmf {
 public:
  Wmf(int width, int height) : width_(width), height_(height) {}
  // WMF sizes count 16-bit words and include the 3 words of size and function: the 8 parameter
  // bytes of a Box give 3 + 4 = 7. The parameters must therefore have an even length.
  void Record(unsigned function, Bytes params) {
    Bytes r;
    r.u32(static_cast<std::uint32_t>(3 + params.size() / 2)).u16(function).raw(params.data());
    records_.push_back(r.data());
  }
  void Pen(unsigned style, int width, BYTE r, BYTE g, BYTE b) {
    Record(0x02FA, std::move(Bytes().u16(style).i16(width).i16(0).rgb(r, g, b)));
  }
  void Brush(unsigned style, BYTE r, BYTE g, BYTE b) {
    Record(0x02FC, std::move(Bytes().u16(style).rgb(r, g, b).u16(0)));
  }
  void Font(int height) {
    Bytes p;
    p.i16(-height).i16(0).i16(0).i16(0).i16(700).raw({0, 0, 0, 0, 0, 0, 0, 0});
    p.raw({'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0});
    Record(0x02FB, std::move(p));
  }
  // WMF creation records carry no index. An object takes the lowest free slot, so without
  // deletions the index is the order of creation, shared by pens, brushes and fonts.
  void Select(unsigned index) { Record(0x012D, std::move(Bytes().u16(index))); }
  void Box(unsigned function, int l, int t, int r, int b) {
    // WMF stores the parameters of a call last to first, so bottom comes before left here, unlike
    // in the EMF Box. The points of a polygon are still x then y.
    Record(function, std::move(Bytes().i16(b).i16(r).i16(t).i16(l)));
  }
  void Polygon(const std::vector<std::pair<int, int>>& points) {
    Bytes p;
    p.u16(static_cast<unsigned>(points.size()));
    for (auto [x, y] : points) {
      p.i16(x).i16(y);
    }
    Record(0x0324, std::move(p));
  }
  void Text(int x, int y, const std::string& text) {
    Bytes p;
    p.u16(static_cast<unsigned>(text.size()));
    p.raw(std::vector<BYTE>(text.begin(), text.end()));
    // The length field holds the true count; the extra zero only keeps the position that follows
    // on a word boundary.
    if (text.size() % 2 != 0) {
      p.raw({0});
    }
    p.i16(y).i16(x);
    Record(0x0521, std::move(p));
  }
  void StretchDib(int x, int y, int w, int h) {
    Bytes p;
    p.u32(0x00CC0020).u16(0).i16(2).i16(2).i16(0).i16(0).i16(h).i16(w).i16(y).i16(x);
    p.raw(Dib());
    Record(0x0F43, std::move(p));
  }
  void Transparent() { Record(0x0102, std::move(Bytes().u16(1))); }

  // Appends the end record, so call it once and last. Without the placeable header the file states
  // no size of its own, and the caller has to record a Window.
  std::vector<BYTE> Build(bool placeable = true) {
    Record(0x0000, Bytes());
    // Starts at the 9 words of the standard header. The placeable header is not counted, neither
    // here nor in the largest record.
    size_t words = 9;
    size_t largest = 0;
    for (const auto& r : records_) {
      words += r.size() / 2;
      largest = std::max(largest, r.size() / 2);
    }
    Bytes f;
    if (placeable) {
      Bytes head;
      // The bounding box in units of 1/1000 inch: a width of 100 pixels becomes 1041, which is
      // 99.9 pixels at 96 dpi, so a reader must round to get 100 back.
      head.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(width_ * 1000 / 96).i16(height_ * 1000 / 96);
      head.u16(1000).u32(0);
      unsigned sum = 0;
      for (size_t i = 0; i < head.size(); i += 2) {
        // The checksum is the exclusive or of the ten little-endian words before it, so it can be
        // worked out only when all the other fields are written.
        sum ^= head.data()[i] | (head.data()[i + 1] << 8);
      }
      f.raw(head.data()).u16(sum);
    }
    f.u16(1).u16(9).u16(0x0300).u32(static_cast<std::uint32_t>(words)).u16(8);
    f.u32(static_cast<std::uint32_t>(largest)).u16(0);
    for (const auto& r : records_) {
      f.raw(r);
    }
    return f.data();
  }
  void Window(int w, int h) {
    Record(0x020B, std::move(Bytes().i16(0).i16(0)));  // origin (y, x)
    Record(0x020C, std::move(Bytes().i16(h).i16(w)));  // extent (y, x)
  }

 private:
  int width_;
  int height_;
  std::vector<std::vector<BYTE>> records_;
};

// The colour at a position counted from the top.
RGBQUAD At(const CxImage& image, long x, long y) {
  // Row 0 of the image is the bottom one, so in a picture 64 high the top row asked for as y = 0
  // is row 63.
  return image.GetPixelColor(x, static_cast<long>(image.GetHeight()) - 1 - y, false);
}

bool Near(RGBQUAD c, BYTE r, BYTE g, BYTE b) {
  // The bytes are promoted to int before subtracting, so a channel below its target gives a
  // negative difference and does not wrap.
  return std::abs(c.rgbRed - r) <= 8 && std::abs(c.rgbGreen - g) <= 8 &&
         std::abs(c.rgbBlue - b) <= 8;
}

// Counts over a half-open rectangle. All three channels must be dark, so the pure red, green and
// blue of the shapes are not taken for black text.
int DarkPixels(const CxImage& image, long x0, long y0, long x1, long y1) {
  int n = 0;
  for (long y = y0; y < y1; ++y) {
    for (long x = x0; x < x1; ++x) {
      const RGBQUAD c = At(image, x, y);
      n += c.rgbRed < 128 && c.rgbGreen < 128 && c.rgbBlue < 128;
    }
  }
  return n;
}

struct Expected {
  long x, y;
  BYTE r, g, b;
};

// One scene serves both formats, and both report the same format number. A failed ASSERT leaves
// only this function, not the calling test.
void CheckScene(const CxImage& image, long width, long height) {
  ASSERT_TRUE(image.IsValid());
  EXPECT_EQ(image.GetWidth(), static_cast<DWORD>(width));
  EXPECT_EQ(image.GetHeight(), static_cast<DWORD>(height));
  EXPECT_EQ(image.GetType(), static_cast<DWORD>(CXIMAGE_FORMAT_WMF));
  const Expected points[] = {
      {25, 25, 255, 0, 0},     // red rectangle
      {70, 25, 0, 0, 255},     // blue ellipse
      {50, 47, 0, 160, 0},     // green line / polygon
      {1, 1, 255, 0, 255},     // bitmap: top-left magenta
      {7, 1, 0, 0, 0},         // top-right black
      {1, 7, 255, 255, 0},     // bottom-left yellow
      {7, 7, 0, 255, 255},     // bottom-right cyan
      {95, 5, 255, 255, 255},  // untouched: white
  };
  for (const Expected& e : points) {
    const RGBQUAD c = At(image, e.x, e.y);
    EXPECT_TRUE(Near(c, e.r, e.g, e.b)) << "at " << e.x << "," << e.y << ": " << int(c.rgbRed)
                                        << " " << int(c.rgbGreen) << " " << int(c.rgbBlue);
  }
  // The area starts below the green bar, and only a handful of dark pixels is asked for, so the
  // check does not depend on exact glyph shapes.
  EXPECT_GT(DarkPixels(image, 55, 50, 95, height), 5) << "text";
}

TEST(Metafiles, EmfRecordsArePlayed) {
  // Both scales must give the same picture: at 4 every coordinate, pen width and font height is
  // four times larger and Mapping shrinks it back.
  for (const int scale : {1, 4}) {
    SCOPED_TRACE(scale);
    Emf emf(100, 64);
    if (scale > 1) {
      emf.Mapping(100 * scale, 64 * scale);
    }
    const int s = scale;
    emf.Pen(1, 5 /* null */, 0, 0, 0, 0);
    emf.Brush(2, 0, 255, 0, 0);
    emf.Select(1);
    emf.Select(2);
    emf.Box(43, 10 * s, 10 * s, 40 * s, 40 * s);  // rectangle
    emf.Brush(3, 0, 0, 0, 255);
    emf.Select(3);
    emf.Box(42, 50 * s, 5 * s, 90 * s, 45 * s);   // ellipse
    // These two stand between drawing records, so the later shapes appear only if the player steps
    // over them by their stated size.
    emf.Record(58, std::move(Bytes().u32(10)));   // a miter limit: not played
    emf.Record(0x7F, std::move(Bytes().u32(0)));  // an unknown record: skipped
    emf.Pen(4, 0, 3 * s, 0, 160, 0);
    emf.Select(4);
    emf.Polyline16({{5 * s, 47 * s}, {95 * s, 47 * s}});
    emf.StretchDib(0, 0, 9 * s, 9 * s);
    emf.Font(5, 10 * s);
    emf.Select(5);
    emf.Text(60 * s, 51 * s, u"Hi");
    std::vector<BYTE> bytes = emf.Build();
    EXPECT_EQ(CxImage::DetectFormat(bytes), static_cast<DWORD>(CXIMAGE_FORMAT_WMF));
    CxImage image;
    ASSERT_TRUE(image.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), 0))
        << image.GetLastError();
    CheckScene(image, 100, 64);
  }
}

TEST(Metafiles, WmfRecordsArePlayed) {
  // Placeable (size from the header) and plain (size from the window).
  for (const bool placeable : {true, false}) {
    SCOPED_TRACE(placeable);
    Wmf wmf(100, 64);
    // Logical units: 1000 per inch, so 96 dots are 1000 units.
    auto u = [](int px) { return px * 1000 / 96; };
    if (!placeable) {
      wmf.Window(100, 64);
    }
    // Placeable files draw in 1/1000 inch, where 10 pixels are 104 units; plain ones draw in the
    // pixel-sized units set by Window.
    auto v = [&](int px) { return placeable ? u(px) : px; };
    wmf.Pen(5, 0, 0, 0, 0);   // object 0: null pen
    wmf.Brush(0, 255, 0, 0);  // 1: red
    wmf.Select(0);
    wmf.Select(1);
    wmf.Box(0x041B, v(10), v(10), v(40), v(40));
    wmf.Brush(0, 0, 0, 255);  // 2: blue
    wmf.Select(2);
    wmf.Box(0x0418, v(50), v(5), v(90), v(45));
    wmf.Brush(0, 0, 160, 0);  // 3: green
    wmf.Select(3);
    // A filled bar takes the place of the EMF line, since the null pen stays selected and draws no
    // outline.
    wmf.Polygon({{v(5), v(46)}, {v(95), v(46)}, {v(95), v(49)}, {v(5), v(49)}});
    wmf.StretchDib(0, 0, v(9), v(9));
    wmf.Font(v(10));  // 4
    wmf.Select(4);
    wmf.Transparent();
    wmf.Text(v(60), v(51), "Hi");
    std::vector<BYTE> bytes = wmf.Build(placeable);
    EXPECT_EQ(CxImage::DetectFormat(bytes), static_cast<DWORD>(CXIMAGE_FORMAT_WMF));
    CxImage image;
    ASSERT_TRUE(image.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), 0))
        << image.GetLastError();
    CheckScene(image, placeable ? 100 : 100, 64);
  }
}

TEST(Metafiles, NothingDrawableOrBrokenFailsWithAText) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    const char* error;  // nullptr: any text
  };
  Emf empty_emf(50, 50);
  empty_emf.Record(58, std::move(Bytes().u32(10)));
  Wmf empty_wmf(50, 50);
  empty_wmf.Transparent();
  Emf huge(50, 50);
  std::vector<BYTE> huge_bytes = huge.Build();
  // Bytes 32 to 35 of the header are the right edge of the frame, set here to 0x7FFFFFFF, the
  // largest signed value.
  huge_bytes[32] = 0xFF, huge_bytes[33] = 0xFF, huge_bytes[34] = 0xFF, huge_bytes[35] = 0x7F;
  Emf good(40, 40);
  good.Brush(1, 0, 255, 0, 0);
  good.Select(1);
  good.Box(43, 5, 5, 30, 30);
  std::vector<BYTE> cut = good.Build();
  // The closing record takes 20 of these bytes and the rectangle loses the other 20 of its 24,
  // keeping only its type field.
  cut.resize(cut.size() - 40);  // the rectangle's record runs past the end
  Case cases[] = {
      {"empty emf", empty_emf.Build(), "EMF: nothing to draw"},
      {"empty wmf", empty_wmf.Build(), "WMF: nothing to draw"},
      {"huge emf", huge_bytes, cximage_error::kTooLarge},
      {"cut emf", cut, "EMF: nothing to draw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a valid 4 x 4 picture, so the width check below shows that a failed Decode leaves
    // the old image in place.
    CxImage image(4, 4, 24);
    EXPECT_FALSE(image.Decode(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), 0));
    EXPECT_STREQ(image.GetLastError(), c.error);
    EXPECT_EQ(image.GetWidth(), 4u);  // untouched
  }
  // Metafiles are read only.
  CxImage picture(4, 4, 24);
  std::vector<BYTE> bytes;
  EXPECT_FALSE(picture.Encode(bytes, CXIMAGE_FORMAT_WMF));
  EXPECT_STRNE(picture.GetLastError(), "");
}

TEST(Metafiles, WithoutTheRendererTheKitSaysWhy) {
  Emf emf(20, 20);
  emf.Box(43, 1, 1, 10, 10);
  const std::vector<BYTE> bytes = emf.Build();
  // The renderer is shared by the whole process. The checks up to the reinstall are EXPECT,
  // because an ASSERT could return early and leave the other tests without one.
  SetMetafileRenderer(nullptr);
  CxImage image;
  EXPECT_FALSE(image.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_WMF));
  EXPECT_STREQ(image.GetLastError(),
               "WMF: metafiles are drawn by the Qt bridge, which is not linked");
  cximage_qt::InstallMetafileRenderer();
  EXPECT_TRUE(image.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_WMF));
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before fonts can be used, and it must outlive the tests. It
  // also removes the arguments it knows before GoogleTest reads the rest.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
