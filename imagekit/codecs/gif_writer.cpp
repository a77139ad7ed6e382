// Writes GIF files: our own LZW encoder with three code-stream variants.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "imagekit/codecs/gif_codec.h"
#include "imagekit/codecs/gif_tiles.h"

namespace {

// Turns pictures into a GIF byte stream written strictly front to back. A single picture above 8
// bits per pixel is first planned as tiles; with more than one tile, each is indexed by TileCoder
// and written with its own colour table. Otherwise the frames are reduced to palette pictures
// where needed, measured for a common screen and written one by one, sharing the first frame's
// table where the palettes match. Both paths end in WriteGifImageData, where LzwEncoder turns
// indexes into codes and CodeWriter packs those into sub-blocks. Write failures come back as false
// up to GifWriter, which sets the error text.
constexpr int kMaxBits = 12;
// One past the largest 12-bit code, so the entry counter may reach 4096 but the last code handed
// out is 4095.
constexpr int kMaxMaxCode = 1 << kMaxBits;
constexpr int kHashSize = 5003;  // a prime above 4096 * 1.2
// Moves an 8-bit index to bits 4 to 11, so that XOR with a 12-bit code stays below 4096 and is a
// valid slot of the 5003.
constexpr int kHashShift = 4;

// Packs codes LSB-first into 255-byte sub-blocks.
class CodeWriter {
 public:
  explicit CodeWriter(CxFile& out) : out_(out) {}
  // Fewer than 8 bits are pending between calls, so a 12-bit code brings the accumulator to at
  // most 19 of its 32 bits. For example, code 4 then code 1, both of 3 bits, give 4 | (1 << 3) =
  // 12 with 6 bits pending.
  void Put(int code, int bits) {
    accumulator_ |= static_cast<std::uint32_t>(code) << bit_count_;
    bit_count_ += bits;
    while (bit_count_ >= 8) {
      Byte(static_cast<BYTE>(accumulator_ & 0xFF));
      accumulator_ >>= 8;
      bit_count_ -= 8;
    }
  }
  // Ends the data block: the leftover bits go out as a last byte padded with zero bits, then the
  // partly filled sub-block, then the zero length that tells a reader the block is over. To be
  // called once, after the last code.
  bool Finish() {
    if (bit_count_ > 0) {
      Byte(static_cast<BYTE>(accumulator_ & 0xFF));
    }
    FlushBlock();
    const BYTE terminator = 0;
    ok_ = ok_ && out_.WriteExact(&terminator, 1);
    return ok_;
  }

 private:
  void Byte(BYTE b) {
    // Slot 0 is kept for the length, so data starts at slot 1 and 255 bytes fill the array
    // exactly.
    block_[1 + block_length_++] = b;
    if (block_length_ == 255) {
      FlushBlock();
    }
  }
  void FlushBlock() {
    // An empty sub-block must not be written here: its zero length would read as the terminator
    // and cut the image data short.
    if (block_length_ == 0) {
      return;
    }
    block_[0] = static_cast<BYTE>(block_length_);
    // After one failed write ok_ stays false and nothing more is written; the encoder runs on and
    // learns of it from Finish.
    ok_ = ok_ && out_.WriteExact(block_.data(), block_length_ + 1);
    block_length_ = 0;
  }
  CxFile& out_;
  std::uint32_t accumulator_ = 0;
  int bit_count_ = 0;
  std::array<BYTE, 256> block_{};
  int block_length_ = 0;
  bool ok_ = true;
};

// The classic GIF LZW compressor. The "None" variant never follows a string
// match and clears the table before the code size would grow; the "RLE"
// variant follows matches only along runs of one index. Both still emit a
// standard LZW stream, since an encoder may always emit a shorter string or a
// clear code.
class LzwEncoder {
 public:
  LzwEncoder(CxFile& out, int min_code_size, GifCoding coding)
      : writer_(out), init_bits_(min_code_size + 1), coding_(coding) {
    // The codes after the literals are reserved: with a minimum size of 8, literals are 0 to 255,
    // clear is 256, end is 257 and the first string gets 258. Codes then start at 9 bits.
    clear_code_ = 1 << min_code_size;
    eof_code_ = clear_code_ + 1;
  }

  bool Encode(std::span<const BYTE> pixels) {
    n_bits_ = init_bits_;
    max_code_ = (1 << n_bits_) - 1;
    ClearHash();
    free_ent_ = clear_code_ + 2;
    // The stream opens with a clear code, so the decoder starts from an empty table at the initial
    // width.
    Output(clear_code_);
    if (pixels.empty()) {
      Output(eof_code_);
      return writer_.Finish();
    }
    // Keeps each index below the clear code; a larger value would otherwise be sent as a clear,
    // end or string code.
    const int mask = clear_code_ - 1;
    int ent = pixels[0] & mask;
    int run_pixel = ent;
    for (size_t k = 1; k < pixels.size(); ++k) {
      const int c = pixels[k] & mask;
      // The key of the string "ent followed by c". ent is below 4096, so the two parts never
      // overlap, and the key is never negative, which leaves -1 free to mark an empty slot.
      const std::int32_t fcode = (c << kMaxBits) + ent;
      int i = (c << kHashShift) ^ ent;
      // With a minimum size of 8, six pixels of index 5 come out as 5, 258, 259 (one, two and
      // three pixels) in both the LZW and RLE variants; the "None" variant sends six literals.
      const bool may_follow =
          coding_ == GifCoding::kLzw || (coding_ == GifCoding::kRle && c == run_pixel);
      if (may_follow) {
        if (hash_[i] == fcode) {
          ent = codes_[i];
          continue;
        }
        if (hash_[i] >= 0) {
          // Probing steps back by a fixed distance and wraps. As the table size is prime, the
          // steps reach every slot, and with fewer than 4096 entries in 5003 slots an empty one
          // ends the search.
          const int displacement = i == 0 ? 1 : kHashSize - i;
          bool found = false;
          do {
            i -= displacement;
            if (i < 0) {
              i += kHashSize;
            }
            if (hash_[i] == fcode) {
              found = true;
              break;
            }
          } while (hash_[i] >= 0);
          if (found) {
            ent = codes_[i];
            continue;
          }
        }
      } else {
        // Without a lookup the same key may be stored twice. That does no harm, but a slot is
        // still needed because the entry has to be counted.
        i = FreeSlot(i);
      }
      // The string cannot be extended: its code goes out, and c starts the next string. On this
      // path i is an empty slot, ready for the new entry.
      Output(ent);
      ent = c;
      run_pixel = c;
      // With a minimum size of 8 the "None" variant adds entries 258 to 510 and then clears at
      // 511, so there are 254 literals between clears and the width stays at 9 bits.
      const bool keep_width = coding_ == GifCoding::kNone && free_ent_ >= (1 << init_bits_) - 1;
      if (free_ent_ < kMaxMaxCode && !keep_width) {
        // The entry is added even in variants that will not use it, because the decoder adds one
        // for each code it reads; free_ent_ must keep in step or the two would change width at
        // different codes.
        codes_[i] = static_cast<std::uint16_t>(free_ent_++);
        hash_[i] = fcode;
      } else {
        ClearBlock();
      }
    }
    Output(ent);
    Output(eof_code_);
    return writer_.Finish();
  }

 private:
  int FreeSlot(int i) const {
    if (hash_[i] < 0) {
      return i;
    }
    const int displacement = i == 0 ? 1 : kHashSize - i;
    do {
      i -= displacement;
      if (i < 0) {
        i += kHashSize;
      }
    } while (hash_[i] >= 0);
    return i;
  }
  void ClearHash() { hash_.fill(-1); }
  // Resets the table before sending the clear code. The pending flag lets Output write that code
  // at the old width, which the decoder still expects, and only then return to the initial width.
  void ClearBlock() {
    ClearHash();
    free_ent_ = clear_code_ + 2;
    clear_pending_ = true;
    Output(clear_code_);
  }
  void Output(int code) {
    writer_.Put(code, n_bits_);
    // Tested after the code is written and before Encode adds the next entry, which matches a
    // decoder that runs one entry behind. With a minimum size of 2, the code sent once entry 7
    // exists still has 3 bits, and the next one has 4.
    if (free_ent_ > max_code_ || clear_pending_) {
      if (clear_pending_) {
        n_bits_ = init_bits_;
        max_code_ = (1 << n_bits_) - 1;
        clear_pending_ = false;
      } else {
        ++n_bits_;
        // At 12 bits the limit is 4096 instead of 4095: free_ent_ can reach 4096 but not exceed
        // it, so the width never becomes 13.
        max_code_ = n_bits_ == kMaxBits ? kMaxMaxCode : (1 << n_bits_) - 1;
      }
    }
  }

  CodeWriter writer_;
  int init_bits_;
  GifCoding coding_;
  int clear_code_ = 0;
  int eof_code_ = 0;
  int n_bits_ = 0;
  int max_code_ = 0;
  int free_ent_ = 0;
  bool clear_pending_ = false;
  std::array<std::int32_t, kHashSize> hash_{};
  std::array<std::uint16_t, kHashSize> codes_{};
};

// The size fields of the headers are made from this, while WriteColorTable writes GetNumColors()
// entries. The two must agree (1 << bits entries), or a reader would take table bytes for the next
// block.
int TableBits(const CxImage& image) {
  return image.GetBpp() == 1 ? 1 : image.GetBpp();
}

bool WriteColorTable(CxFile& out, const CxImage& image) {
  std::vector<BYTE> table;
  for (DWORD i = 0; i < image.GetNumColors(); ++i) {
    const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
    table.insert(table.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
  }
  return out.WriteExact(table.data(), table.size());
}

// Decides whether a frame can do without a local table, which saves 768 bytes for 256 colours.
// Tables of different length count as different, so a frame of another depth gets its own.
bool SamePalette(const CxImage& a, const CxImage& b) {
  if (a.GetNumColors() != b.GetNumColors()) {
    return false;
  }
  for (DWORD i = 0; i < a.GetNumColors(); ++i) {
    const RGBQUAD p = a.GetPaletteColor(static_cast<BYTE>(i));
    const RGBQUAD q = b.GetPaletteColor(static_cast<BYTE>(i));
    if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue) {
      return false;
    }
  }
  return true;
}

// Splits the text at 255 bytes, the most a length byte can state: 300 bytes become blocks of 255
// and 45. The closing zero byte is left to the caller.
bool WriteSubBlocks(CxFile& out, std::string_view text) {
  while (!text.empty()) {
    const size_t n = std::min<size_t>(text.size(), 255);
    const BYTE length = static_cast<BYTE>(n);
    if (!out.WriteExact(&length, 1) || !out.WriteExact(text.data(), n)) {
      return false;
    }
    text.remove_prefix(n);
  }
  return true;
}

GifCoding CodingOf(const CxImage& image) {
  switch (image.GetCodecOption(CXIMAGE_FORMAT_GIF)) {
    case cximage_option::kGifNone:
      return GifCoding::kNone;
    case cximage_option::kGifRle:
      return GifCoding::kRle;
    default:
      return GifCoding::kLzw;
  }
}

// Palette versions of the frames (24-bit ones are reduced on a copy).
bool PaletteFrames(std::span<CxImage* const> images, std::vector<CxImage>& reduced,
                   std::vector<const CxImage*>& frames, std::string& error) {
  // Sized once before the loop, because frames takes pointers into this vector and growing it
  // later would leave them dangling. The caller must keep both vectors, and the original images,
  // until the frames are written.
  reduced.resize(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    if (images[i]->GetBpp() > 8) {
      if (!QuantizeForGif(*images[i], reduced[i])) {
        error = reduced[i].GetLastError();
        return false;
      }
      frames.push_back(&reduced[i]);
    } else {
      frames.push_back(images[i]);
    }
  }
  return true;
}

// The logical screen: large enough for every frame at its offset.
bool ScreenSize(const std::vector<const CxImage*>& frames, long& width, long& height,
                std::string& error) {
  width = 0;
  height = 0;
  for (const CxImage* f : frames) {
    if (f->GetWidth() > 65535 || f->GetHeight() > 65535) {
      error = "GIF: image too large for the format";
      return false;
    }
    // Negative offsets count as 0, as WriteFrame also writes them. A frame 100 wide at offset 20
    // needs a screen of 120.
    width = std::max(width, std::max(0L, f->GetXOffset()) + static_cast<long>(f->GetWidth()));
    height = std::max(height, std::max(0L, f->GetYOffset()) + static_cast<long>(f->GetHeight()));
  }
  // Each frame fits 16 bits, but with its offset it may reach further: 65535 wide at offset 10
  // would need 65545, so the screen is capped at what the field can hold.
  width = std::min(width, 65535L);
  height = std::min(height, 65535L);
  return true;
}

// Signature, screen descriptor, global colour table (the first frame's), the
// loop count of an animation and the comment.
bool WriteScreen(CxFile& out, const CxImage& first, long width, long height, bool animation,
                 std::string_view comment) {
  const int global_bits = TableBits(first);
  bool ok = out.WriteExact("GIF89a", 6) && out.WriteWord(static_cast<WORD>(width)) &&
            out.WriteWord(static_cast<WORD>(height));
  // The top bit announces a global table; the colour resolution and the table size are both stored
  // as bits minus one. A 256-colour frame gives 0x80 | 0x70 | 7 = 0xF7. The two zeros are the
  // background index and the aspect ratio.
  const BYTE screen[3] = {static_cast<BYTE>(0x80 | ((global_bits - 1) << 4) | (global_bits - 1)), 0,
                          0};
  ok = ok && out.WriteExact(screen, 3) && WriteColorTable(out, first);
  // The loop count also matters to GifReader: several blocks without one, all with no delay and
  // left in place, are read as tiles of a single picture.
  if (ok && animation) {
    const BYTE app[] = {0x21,
                        0xFF,
                        11,
                        'N',
                        'E',
                        'T',
                        'S',
                        'C',
                        'A',
                        'P',
                        'E',
                        '2',
                        '.',
                        '0',
                        3,
                        1,
                        static_cast<BYTE>(first.GetLoops() & 0xFF),
                        static_cast<BYTE>((first.GetLoops() >> 8) & 0xFF),
                        0};
    ok = out.WriteExact(app, sizeof(app));
  }
  if (ok && !comment.empty()) {
    const BYTE intro[2] = {0x21, 0xFE};
    const BYTE end = 0;
    ok = out.WriteExact(intro, 2) && WriteSubBlocks(out, comment) && out.WriteExact(&end, 1);
  }
  return ok;
}

// Graphic control, image descriptor, local colour table when the palette
// differs from the global one, and the coded pixels.
bool WriteFrame(CxFile& out, const CxImage& f, const CxImage& first, std::vector<BYTE>& indexes) {
  const long trans = f.GetTransIndex();
  // A transparent index outside the palette is written as no transparency at all.
  const bool has_trans = trans >= 0 && trans < static_cast<long>(f.GetNumColors());
  // Disposal takes bits 2 to 4 and the transparency flag bit 0, so disposal 2 with transparency
  // gives 9. The delay is stored low byte first, and only its low 16 bits are kept.
  const BYTE control[8] = {
      0x21,
      0xF9,
      4,
      static_cast<BYTE>(((f.GetDisposalMethod() & 7) << 2) | (has_trans ? 1 : 0)),
      static_cast<BYTE>(f.GetFrameDelay() & 0xFF),
      static_cast<BYTE>((f.GetFrameDelay() >> 8) & 0xFF),
      static_cast<BYTE>(has_trans ? trans : 0),
      0};
  bool ok = out.WriteExact(control, sizeof(control));
  // The first frame is recognised by address, since its palette is the global table.
  const bool local = &f != &first && !SamePalette(f, first);
  const int bits = TableBits(f);
  const BYTE separator = 0x2C;
  const BYTE packed = local ? static_cast<BYTE>(0x80 | (bits - 1)) : 0;
  ok = ok && out.WriteExact(&separator, 1) &&
       out.WriteWord(static_cast<WORD>(std::clamp(f.GetXOffset(), 0L, 65535L))) &&
       out.WriteWord(static_cast<WORD>(std::clamp(f.GetYOffset(), 0L, 65535L))) &&
       out.WriteWord(static_cast<WORD>(f.GetWidth())) &&
       out.WriteWord(static_cast<WORD>(f.GetHeight())) && out.WriteExact(&packed, 1);
  if (ok && local) {
    ok = WriteColorTable(out, f);
  }
  const long w = static_cast<long>(f.GetWidth());
  const long h = static_cast<long>(f.GetHeight());
  // The buffer belongs to WriteFrames and is reused from frame to frame.
  indexes.resize(static_cast<size_t>(w) * h);
  for (long r = 0; r < h; ++r) {
    for (long x = 0; x < w; ++x) {
      // GIF stores the top row first while the picture's rows are bottom-up, so the row is
      // flipped.
      indexes[static_cast<size_t>(r) * w + x] = f.BlindGetPixelIndex(x, h - 1 - r);
    }
  }
  // GIF asks for a minimum code size of at least 2, so a 1-bit frame uses 2 although its table has
  // two entries.
  return ok && WriteGifImageData(out, indexes, std::max(2, f.GetBpp() == 1 ? 2 : int{f.GetBpp()}),
                                 CodingOf(f));
}

// The bits of a colour table of at least `entries` entries (2 to 256).
int BitsFor(size_t entries) {
  // Rounds up to a power of two: 2 entries need 1 bit, 3 need 2, and 200 need 8.
  int bits = 1;
  while ((size_t{1} << bits) < entries) {
    ++bits;
  }
  return bits;
}

// One tile of a true-colour picture: its colours in the order they come, a
// transparent entry after them when the tile has transparent pixels, and its
// pixels' indexes row after row.
class TileCoder {
 public:
  void Code(const CxImage& image, const GifTile& tile) {
    colours_.clear();
    transparent_ = false;
    // Forgets the previous tile's colours. indexes_of_ needs no reset, as an entry is read only
    // after its slot has been filled again.
    slots_.fill(kEmpty);
    indexes_.resize(static_cast<size_t>(tile.width) * tile.height);
    std::vector<size_t> transparent_at;
    size_t k = 0;
    for (long y = tile.y; y < tile.y + tile.height; ++y) {
      for (long x = tile.x; x < tile.x + tile.width; ++x, ++k) {
        const std::uint32_t c = GifTileColour(image, x, y);
        if (c == kGifTransparent) {
          transparent_ = true;
          // The transparent index follows the last colour and so is unknown until the whole tile
          // is seen; the positions are kept and filled in below.
          transparent_at.push_back(k);
        } else {
          indexes_[k] = IndexOf(c);
        }
      }
    }
    for (const size_t at : transparent_at) {
      indexes_[at] = static_cast<BYTE>(colours_.size());
    }
  }
  size_t Entries() const { return colours_.size() + (transparent_ ? 1 : 0); }
  bool Transparent() const { return transparent_; }
  // Meaningful only when Transparent() is true: PlanGifTiles then allows 255 colours, so the index
  // is at most 255. A tile of 256 colours has no such entry, and the cast would give 0.
  BYTE TransparentIndex() const { return static_cast<BYTE>(colours_.size()); }
  const std::vector<std::uint32_t>& Colours() const { return colours_; }
  std::span<const BYTE> Indexes() const { return indexes_; }

 private:
  // Cannot be mistaken for a colour, as those use only the low 24 bits.
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr int kSlotBits = 10;  // four slots per colour of a tile

  BYTE IndexOf(std::uint32_t c) {
    // The top ten bits of the wrapped 32-bit product pick the slot, and collisions move on to the
    // next one, wrapping at 1024. At most 256 colours are held, so an empty slot is always found.
    size_t slot = (c * 2654435761u) >> (32 - kSlotBits);
    while (slots_[slot] != kEmpty && slots_[slot] != c) {
      slot = (slot + 1) & ((size_t{1} << kSlotBits) - 1);
    }
    if (slots_[slot] == kEmpty) {
      slots_[slot] = c;
      indexes_of_[slot] = static_cast<BYTE>(colours_.size());
      colours_.push_back(c);
    }
    return indexes_of_[slot];
  }

  std::vector<std::uint32_t> colours_;
  bool transparent_ = false;
  std::array<std::uint32_t, size_t{1} << kSlotBits> slots_{};
  std::array<BYTE, size_t{1} << kSlotBits> indexes_of_{};
  std::vector<BYTE> indexes_;
};

// The graphic control (no delay, leave in place, the transparent entry),
// the image descriptor with the local colour table, and the coded pixels.
bool WriteTile(CxFile& out, const GifTile& tile, const TileCoder& coder, GifCoding coding) {
  // A fully transparent tile has one entry, but the smallest table GIF can describe has two.
  const int bits = BitsFor(std::max<size_t>(coder.Entries(), 2));
  // No delay and disposal 1 are what GifReader checks to join the blocks into one picture; other
  // values would make them animation frames.
  const BYTE control[8] = {0x21,
                           0xF9,
                           4,
                           static_cast<BYTE>((1 << 2) | (coder.Transparent() ? 1 : 0)),
                           0,
                           0,
                           coder.Transparent() ? coder.TransparentIndex() : BYTE{0},
                           0};
  const BYTE separator = 0x2C;
  const BYTE packed = static_cast<BYTE>(0x80 | (bits - 1));
  // Padded with black to the announced size: 200 entries need 8 bits, so 768 bytes are written and
  // the packed byte is 0x87.
  std::vector<BYTE> table(size_t{3} << bits, 0);
  for (size_t i = 0; i < coder.Colours().size(); ++i) {
    const std::uint32_t c = coder.Colours()[i];
    table[i * 3] = static_cast<BYTE>(c >> 16);
    table[i * 3 + 1] = static_cast<BYTE>(c >> 8);
    table[i * 3 + 2] = static_cast<BYTE>(c);
  }
  return out.WriteExact(control, sizeof(control)) && out.WriteExact(&separator, 1) &&
         out.WriteWord(static_cast<WORD>(tile.x)) && out.WriteWord(static_cast<WORD>(tile.y)) &&
         out.WriteWord(static_cast<WORD>(tile.width)) &&
         out.WriteWord(static_cast<WORD>(tile.height)) && out.WriteExact(&packed, 1) &&
         out.WriteExact(table.data(), table.size()) &&
         WriteGifImageData(out, coder.Indexes(), std::max(2, bits), coding);
}

// A 24-bit picture of more colours than one table holds, exactly: no global
// colour table, no loop count (it is one picture, not an animation), the
// comment, and one block per tile.
bool WriteTrueColour(CxFile& out, const CxImage& image, const std::vector<GifTile>& tiles) {
  const std::string_view comment = image.GetComment();
  // A zero first byte means no global table, so each tile must bring its own.
  const BYTE screen[3] = {0, 0, 0};
  bool ok = out.WriteExact("GIF89a", 6) && out.WriteWord(static_cast<WORD>(image.GetWidth())) &&
            out.WriteWord(static_cast<WORD>(image.GetHeight())) && out.WriteExact(screen, 3);
  if (ok && !comment.empty()) {
    const BYTE intro[2] = {0x21, 0xFE};
    const BYTE end = 0;
    ok = out.WriteExact(intro, 2) && WriteSubBlocks(out, comment) && out.WriteExact(&end, 1);
  }
  // One coder serves all tiles and keeps its buffers; the indexes it returns are valid until the
  // next Code call.
  auto coder = std::make_unique<TileCoder>();
  for (const GifTile& tile : tiles) {
    if (!ok) {
      break;
    }
    coder->Code(image, tile);
    ok = WriteTile(out, tile, *coder, CodingOf(image));
  }
  const BYTE trailer = 0x3B;
  return ok && out.WriteExact(&trailer, 1);
}

}  // namespace

// The indexes are expected to lie below 1 << min_code_size, as the encoder masks off higher bits.
// A new encoder for each block means no string table carries over between frames or tiles.
bool WriteGifImageData(CxFile& out, std::span<const BYTE> indexes, int min_code_size,
                       GifCoding coding) {
  const BYTE size = static_cast<BYTE>(min_code_size);
  if (!out.WriteExact(&size, 1)) {
    return false;
  }
  auto encoder = std::make_unique<LzwEncoder>(out, min_code_size, coding);
  return encoder->Encode(indexes);
}

bool QuantizeForGif(const CxImage& source, CxImage& result) {
  const long w = static_cast<long>(source.GetWidth());
  const long h = static_cast<long>(source.GetHeight());
  const bool alpha = source.AlphaIsValid();
  // With alpha one of the 256 entries is held back for transparent pixels.
  const size_t limit = alpha ? 255 : 256;
  auto key = [](RGBQUAD c) {
    return (static_cast<std::uint32_t>(c.rgbRed) << 16) | (c.rgbGreen << 8) | c.rgbBlue;
  };
  // Exact colours first.
  std::unordered_map<std::uint32_t, int> exact;
  bool fits = true;
  for (long y = 0; y < h && fits; ++y) {
    for (long x = 0; x < w; ++x) {
      if (alpha && source.AlphaGet(x, y) < 128) {
        continue;
      }
      const std::uint32_t k = key(source.BlindGetPixelColor(x, y, false));
      // The size is read before the insertion, so new colours are numbered 0, 1, 2 and so on
      // without gaps. One colour beyond the limit ends both loops.
      if (exact.emplace(k, static_cast<int>(exact.size())).second && exact.size() > limit) {
        fits = false;
        break;
      }
    }
  }
  std::vector<RGBQUAD> palette;
  if (fits) {
    palette.resize(exact.size());
    for (const auto& [k, index] : exact) {
      // The key holds red in its high byte, while RGBQUAD starts with blue.
      palette[index] = {static_cast<BYTE>(k), static_cast<BYTE>(k >> 8), static_cast<BYTE>(k >> 16),
                        0};
    }
  } else {
    // A uniform cube of 6 reds, 7 greens and 6 blues: no colour is more than
    // about 26 levels from its entry, whatever the picture.
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 7; ++g) {
        for (int b = 0; b < 6; ++b) {
          palette.push_back({static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 255 / 6),
                             static_cast<BYTE>(r * 51), 0});
        }
      }
    }
  }
  // Reached when every pixel is transparent; the palette still gets one entry, and the transparent
  // index becomes 1.
  if (palette.empty()) {
    palette.push_back({0, 0, 0, 0});
  }
  result.CopyInfo(source);
  if (result.Create(source.GetWidth(), source.GetHeight(), 8, CXIMAGE_FORMAT_GIF) == nullptr) {
    return false;
  }
  result.SetPalette(palette.data(), static_cast<DWORD>(palette.size()));
  result.SetClrImportant(static_cast<DWORD>(palette.size()));
  // The entry after the last colour: at most 255 for exact colours, and 252 after the cube's 6 * 7
  // * 6 entries.
  const long transparent = alpha ? static_cast<long>(palette.size()) : -1;
  result.SetTransIndex(transparent);
  if (alpha) {
    result.SetPaletteColor(static_cast<BYTE>(transparent), 0, 0, 0);
  }
  std::unordered_map<std::uint32_t, BYTE> cache;
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      if (alpha && source.AlphaGet(x, y) < 128) {
        result.BlindSetPixelIndex(x, y, static_cast<BYTE>(transparent));
        continue;
      }
      const RGBQUAD c = source.BlindGetPixelColor(x, y, false);
      if (!fits) {
        // On the uniform cube the nearest entry is the nearest level per channel.
        const int r = (c.rgbRed * 5 + 127) / 255;
        const int g = (c.rgbGreen * 6 + 127) / 255;
        const int b = (c.rgbBlue * 5 + 127) / 255;
        result.BlindSetPixelIndex(x, y, static_cast<BYTE>((r * 7 + g) * 6 + b));
        continue;
      }
      const std::uint32_t k = key(c);
      // The palette is searched once per distinct colour, not once per pixel.
      auto it = cache.find(k);
      if (it == cache.end()) {
        it = cache.emplace(k, result.GetNearestIndex(c)).first;
      }
      result.BlindSetPixelIndex(x, y, it->second);
    }
  }
  result.SetClrImportant(0);
  return true;
}

bool GifWriter::Write(CxFile& out, CxImage& image) {
  if (image.IsValid() && image.GetBpp() > 8) {
    // Checked before planning because tile positions and sizes are written as 16-bit words.
    if (image.GetWidth() > 65535 || image.GetHeight() > 65535) {
      image.SetLastError("GIF: image too large for the format");
      return false;
    }
    // One tile: the colours fit one table, and the plain way writes them.
    const std::vector<GifTile> tiles = PlanGifTiles(image, image.AlphaIsValid() ? 255 : 256);
    // The plan uses the same limit and the same alpha threshold as QuantizeForGif, so a picture
    // that needs just one tile also gets its exact colours there.
    if (tiles.size() > 1) {
      if (!WriteTrueColour(out, image, tiles)) {
        image.SetLastError(cximage_error::kWriteFailed);
        return false;
      }
      return true;
    }
  }
  CxImage* frames[] = {&image};
  std::string error;
  if (!WriteFrames(out, frames, error)) {
    image.SetLastError(error);
    return false;
  }
  return true;
}

// Frames above 8 bits go through QuantizeForGif and are not tiled, so one with too many colours is
// mapped to the uniform cube.
bool GifWriter::WriteFrames(CxFile& out, std::span<CxImage* const> images, std::string& error) {
  std::vector<CxImage> reduced;
  std::vector<const CxImage*> frames;
  long screen_w = 0;
  long screen_h = 0;
  // Both steps run before the first byte is written, so a refusal here leaves the output untouched
  // and keeps its own error text.
  if (!PaletteFrames(images, reduced, frames, error) ||
      !ScreenSize(frames, screen_w, screen_h, error)) {
    return false;
  }
  const CxImage& first = *frames.front();
  bool ok =
      WriteScreen(out, first, screen_w, screen_h, frames.size() > 1, images.front()->GetComment());
  std::vector<BYTE> indexes;
  for (const CxImage* f : frames) {
    if (!ok) {
      break;
    }
    ok = WriteFrame(out, *f, first, indexes);
  }
  const BYTE trailer = 0x3B;
  ok = ok && out.WriteExact(&trailer, 1);
  if (!ok) {
    error = cximage_error::kWriteFailed;
  }
  return ok;
}
