// CxImage and Qt.
#include "imagekit/qt/ximage_qt.h"

#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

namespace cximage_qt {

namespace {

// The alpha comes from the argument and rgbReserved is ignored, so the caller decides what
// transparency a palette entry carries.
QRgb Argb(RGBQUAD c, int alpha) {
  return qRgba(c.rgbRed, c.rgbGreen, c.rgbBlue, alpha);
}

}  // namespace

// An invalid image gives a null QImage. With with_transparency set, three sources of alpha
// combine: the alpha plane, the palette's alpha bytes and the transparent index or colour. Without
// it all three are switched off and the result is opaque.
QImage ToQImage(const CxImage& image, bool with_transparency) {
  if (!image.IsValid()) {
    return {};
  }
  const int w = static_cast<int>(image.GetWidth());
  const int h = static_cast<int>(image.GetHeight());
  const bool alpha_plane = with_transparency && image.AlphaIsValid();
  const bool palette_alpha = with_transparency && image.GetBpp() <= 8 &&
                             image.AlphaPaletteIsEnabled() && image.AlphaPaletteIsValid();
  // A value below zero means no transparent colour. No pixel index can equal -1, so the palette
  // branch below needs no extra test.
  const long trans = with_transparency ? image.GetTransIndex() : -1;
  const int alpha_max = image.AlphaGetMax();

  // Opaque 24-bit rows already hold blue, green, red, the byte order of BGR888, so whole rows are
  // copied. Only w * 3 bytes move, because the padding at the end of a row is not picture data.
  if (image.GetBpp() == 24 && !alpha_plane && trans < 0) {
    QImage out(w, h, QImage::Format_BGR888);
    // QImage counts rows from the top and CxImage from the bottom. With h = 4, row 0 here reads
    // row 3 there.
    for (int r = 0; r < h; ++r) {
      std::memcpy(out.scanLine(r), image.GetBits(static_cast<DWORD>(h - 1 - r)),
                  static_cast<size_t>(w) * 3);
    }
    return out;
  }
  const bool transparent = alpha_plane || palette_alpha || trans >= 0;
  QImage out(w, h, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const RGBQUAD trans_color = image.GetTransColor();
  for (int r = 0; r < h; ++r) {
    const long y = h - 1 - r;
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(r));
    for (int x = 0; x < w; ++x) {
      int a = 255;
      RGBQUAD c;
      if (image.GetBpp() <= 8) {
        const BYTE index = image.BlindGetPixelIndex(x, y);
        c = image.GetPaletteColor(index);
        if (palette_alpha) {
          a = c.rgbReserved;
        }
        // The transparent index wins over whatever alpha its palette entry holds.
        if (index == trans) {
          a = 0;
        }
      } else {
        c = image.BlindGetPixelColor(x, y, false);
        // Without a palette, trans only says that a transparent colour exists. The match is by
        // colour, so every pixel of exactly that colour becomes clear.
        if (trans >= 0 && c.rgbRed == trans_color.rgbRed && c.rgbGreen == trans_color.rgbGreen &&
            c.rgbBlue == trans_color.rgbBlue) {
          a = 0;
        }
      }
      if (alpha_plane) {
        // The sources multiply, so a pixel already cleared stays clear. A palette alpha of 128
        // under a plane value of 128 gives 128 * 128 / 255 = 64, and an alpha_max of 128 then
        // brings it to 32.
        a = a * image.AlphaGet(x, y) / 255;
      }
      if (transparent) {
        // The overall maximum scales an existing transparency only. On its own it does not make
        // the picture transparent, since it plays no part in choosing the format.
        a = a * alpha_max / 255;
      }
      dst[x] = Argb(c, a);
    }
  }
  return out;
}

// The picture is built in a local result and moved into image at the very end, so a failure
// changes nothing in image but its error text. Indexed, grey and all other formats take separate
// routes, and the last is always stored as 24-bit, with an alpha plane if the source has an alpha
// channel.
bool FromQImage(const QImage& qimage, CxImage& image) {
  if (qimage.isNull()) {
    image.SetLastError("FromQImage: no picture");
    return false;
  }
  const int w = qimage.width();
  const int h = qimage.height();
  CxImage result;
  result.CopyInfo(image);
  const QImage::Format format = qimage.format();
  if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
      format == QImage::Format_Indexed8) {
    const bool mono = format != QImage::Format_Indexed8;
    // MonoLSB keeps the leftmost pixel in the lowest bit. Converting to Mono puts it in the
    // highest, so the rows can be copied as bytes.
    const QImage source = mono ? qimage.convertToFormat(QImage::Format_Mono) : qimage;
    const QList<QRgb> table = source.colorTable();
    if (result.Create(w, h, mono ? 1 : 8) == nullptr) {
      image.SetLastError(result.GetLastError());
      return false;
    }
    // One entry that is not opaque makes every entry keep its alpha. A fully opaque table stores 0
    // in the reserved byte instead of 255.
    bool any_alpha = false;
    for (qsizetype i = 0; i < table.size() && i < static_cast<qsizetype>(result.GetNumColors());
         ++i) {
      any_alpha |= qAlpha(table[i]) != 255;
    }
    for (qsizetype i = 0; i < table.size() && i < static_cast<qsizetype>(result.GetNumColors());
         ++i) {
      result.SetPaletteColor(static_cast<BYTE>(i), static_cast<BYTE>(qRed(table[i])),
                             static_cast<BYTE>(qGreen(table[i])),
                             static_cast<BYTE>(qBlue(table[i])),
                             any_alpha ? static_cast<BYTE>(qAlpha(table[i])) : 0);
    }
    // One-bit rows round up to whole bytes: 10 pixels need (10 + 7) / 8 = 2.
    const size_t bytes = mono ? (static_cast<size_t>(w) + 7) / 8 : static_cast<size_t>(w);
    for (int r = 0; r < h; ++r) {
      std::memcpy(result.GetBits(static_cast<DWORD>(h - 1 - r)), source.constScanLine(r), bytes);
    }
  } else if (format == QImage::Format_Grayscale8) {
    if (result.Create(w, h, 8) == nullptr) {
      image.SetLastError(result.GetLastError());
      return false;
    }
    for (int r = 0; r < h; ++r) {
      std::memcpy(result.GetBits(static_cast<DWORD>(h - 1 - r)), qimage.constScanLine(r),
                  static_cast<size_t>(w));
    }
  } else {
    const bool alpha = qimage.hasAlphaChannel();
    // Both target formats hold one QRgb per pixel, which the cast below relies on. Premultiplied
    // sources also get their plain colours back here.
    const QImage source =
        qimage.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (result.Create(w, h, 24) == nullptr) {
      image.SetLastError(result.GetLastError());
      return false;
    }
    if (alpha) {
      result.AlphaCreate();
    }
    for (int r = 0; r < h; ++r) {
      const long y = h - 1 - r;
      const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(r));
      BYTE* dst = result.GetBits(static_cast<DWORD>(y));
      BYTE* a = alpha ? result.AlphaGetPointer(0, y) : nullptr;
      for (int x = 0; x < w; ++x) {
        dst[x * 3] = static_cast<BYTE>(qBlue(src[x]));
        dst[x * 3 + 1] = static_cast<BYTE>(qGreen(src[x]));
        dst[x * 3 + 2] = static_cast<BYTE>(qRed(src[x]));
        if (a != nullptr) {
          a[x] = static_cast<BYTE>(qAlpha(src[x]));
        }
      }
    }
  }
  if (qimage.dotsPerMeterX() > 0) {
    // Dots per metre become dots per inch, rounded to nearest: 3780 * 254 + 5000 = 965120, which
    // divides down to 96. The LL suffix keeps the product from overflowing an int.
    result.SetXDPI(static_cast<long>((qimage.dotsPerMeterX() * 254LL + 5000) / 10000));
  }
  if (qimage.dotsPerMeterY() > 0) {
    result.SetYDPI(static_cast<long>((qimage.dotsPerMeterY() * 254LL + 5000) / 10000));
  }
  // Read before Transfer and written back after it, so the progress and escape values of the
  // caller's object survive the exchange of contents.
  const long progress = image.GetProgress();
  const long escape = image.GetEscape();
  image.Transfer(result);
  image.SetProgress(progress);
  image.SetEscape(escape);
  return true;
}

// Blends the picture over what the painter already shows, with its transparency. The save and
// restore pair gives the caller back its own hints and composition mode.
void Draw(const CxImage& image, QPainter& painter, const QRect& target, bool smooth) {
  if (!image.IsValid() || target.isEmpty()) {
    return;
  }
  const QImage picture = ToQImage(image, true);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(target, picture);
  painter.restore();
}

// Unlike Draw, this replaces the target's pixels: transparency is left out and scaling takes the
// nearest pixel without smoothing.
void Stretch(const CxImage& image, QPainter& painter, const QRect& target) {
  if (!image.IsValid() || target.isEmpty()) {
    return;
  }
  const QImage picture = ToQImage(image, false);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // A PDF (printing to a file) would otherwise embed the picture as JPEG: a
  // copy keeps every pixel.
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(target, picture);
  painter.restore();
}

// Offers the picture in two forms: the DIB bytes, which PasteFromClipboard tries first, and a
// QImage for programs that do not know that type.
void CopyToClipboard(const CxImage& image, QClipboard& clipboard) {
  if (!image.IsValid()) {
    return;
  }
  auto* data = new QMimeData;  // the clipboard takes ownership
  const std::vector<BYTE> dib = image.CopyToDib();
  data->setData(kDibMimeType, QByteArray(reinterpret_cast<const char*>(dib.data()),
                                         static_cast<qsizetype>(dib.size())));
  data->setImageData(ToQImage(image, true));
  clipboard.setMimeData(data);
}

// Looks only at the formats on offer and decodes nothing, so a later paste can still fail.
bool ClipboardHasImage(const QClipboard& clipboard) {
  const QMimeData* data = clipboard.mimeData();
  return data != nullptr && (data->hasFormat(kDibMimeType) || data->hasImage());
}

bool PasteFromClipboard(const QClipboard& clipboard, CxImage& image) {
  const QMimeData* data = clipboard.mimeData();
  if (data == nullptr) {
    image.SetLastError("Paste: the clipboard is empty");
    return false;
  }
  if (data->hasFormat(kDibMimeType)) {
    const QByteArray bytes = data->data(kDibMimeType);
    CxImage pasted;
    // The span only borrows the bytes, so the byte array has to outlive this call. Decoding into a
    // separate object leaves image alone when the DIB cannot be read, and control then falls
    // through to the QImage form.
    if (pasted.CreateFromDib(std::span<const BYTE>(reinterpret_cast<const BYTE*>(bytes.constData()),
                                                   static_cast<size_t>(bytes.size())))) {
      image.Transfer(pasted);
      return true;
    }
  }
  if (data->hasImage()) {
    // Data that does not convert to a QImage arrives as a null one, which FromQImage reports as an
    // error.
    return FromQImage(qvariant_cast<QImage>(data->imageData()), image);
  }
  image.SetLastError("Paste: the clipboard holds no picture");
  return false;
}

namespace {

// A COLORREF keeps red in its lowest byte, the reverse of QRgb, so the parts are taken out one by
// one.
QColor ColorOf(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The text's lines at (x, y), each aligned within the widest.
struct TextBlock {
  QStringList lines;
  int width = 0;
  int line_height = 0;
  QRect box;  // with a margin, for the background
};

TextBlock Measure(const QString& content, const QFont& font, long x, long y) {
  const QFontMetrics metrics(font);
  TextBlock block;
  for (const QString& line : content.split('\n')) {
    block.lines << QString(line).remove('\r');
    block.width = std::max(block.width, metrics.horizontalAdvance(block.lines.back()));
  }
  block.line_height = metrics.height();
  const int height = block.line_height * static_cast<int>(block.lines.size());
  const int margin = block.line_height / 4;
  block.box = QRect(static_cast<int>(x) - margin, static_cast<int>(y) - margin,
                    block.width + 2 * margin, height + 2 * margin);
  return block;
}

void PaintText(QImage& canvas, const CXTEXTINFO& text, const QFont& font, const TextBlock& block,
               long x, long y) {
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, text.lfont.lfQuality != 3);
  if (text.opaque != 0) {
    QColor background = ColorOf(text.bcolor);
    background.setAlphaF(std::clamp(text.b_opacity, 0.0f, 1.0f));
    // The rounding is a percentage of the box height, capped at 50, where the ends become half
    // circles: a box 50 high then gets a radius of 25.
    const double radius = block.box.height() * std::min<int>(text.b_round, 50) / 100.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(block.box, radius, radius);
  }
  const QFontMetrics metrics(font);
  QPainterPath path;
  // Each line is shifted by its slack against the widest one. In a block 100 wide, a line of 60
  // moves 20 when centred (1) and 40 when set right (2). Since addText expects the baseline, the
  // ascent is added to the line's top.
  for (qsizetype i = 0; i < block.lines.size(); ++i) {
    const int advance = metrics.horizontalAdvance(block.lines[i]);
    int left = static_cast<int>(x);
    if (text.align == 1) {
      left += (block.width - advance) / 2;
    } else if (text.align == 2) {
      left += block.width - advance;
    }
    path.addText(left,
                 static_cast<int>(y) + block.line_height * static_cast<int>(i) + metrics.ascent(),
                 font, block.lines[i]);
  }
  // A pen straddles the contour, so its width is doubled to show b_outline pixels outside the
  // letters. The inner half is covered by the fill, which therefore has to come afterwards.
  if (text.b_outline > 0) {
    painter.strokePath(path, QPen(ColorOf(text.bcolor), text.b_outline * 2.0, Qt::SolidLine,
                                  Qt::RoundCap, Qt::RoundJoin));
  }
  painter.fillPath(path, ColorOf(text.fcolor));
}

// Only the pixels the text changed go back, so palette pictures keep every
// other index as it was.
void CopyChanged(const QImage& before, const QImage& canvas, CxImage& image, bool set_alpha) {
  const int w = canvas.width();
  const int h = canvas.height();
  if (set_alpha && !image.AlphaIsValid()) {
    image.AlphaCreate();
  }
  for (int r = 0; r < h; ++r) {
    const auto* old_row = reinterpret_cast<const QRgb*>(before.constScanLine(r));
    const auto* new_row = reinterpret_cast<const QRgb*>(canvas.constScanLine(r));
    const long ky = h - 1 - r;
    for (int c = 0; c < w; ++c) {
      // Both images are 32-bit and equal in size, so pixels compare directly. A pixel painted in
      // the colour it already had counts as unchanged, and its alpha is not touched either.
      if (old_row[c] == new_row[c]) {
        continue;
      }
      const QRgb p = new_row[c];
      image.SetPixelColor(c, ky,
                          RGBQUAD{static_cast<BYTE>(qBlue(p)), static_cast<BYTE>(qGreen(p)),
                                  static_cast<BYTE>(qRed(p)), 255},
                          set_alpha);
    }
  }
}

}  // namespace

namespace {

// Used when a LOGFONT gives a height of 0, which asks for a default size.
constexpr int kDefaultPixelHeight = 16;
constexpr BYTE kNonAntialiasedQuality = 3;

}  // namespace

QFont FontFromLogFont(const LOGFONT& lf) {
  QFont font(QString::fromUtf8(
      lf.lfFaceName, static_cast<qsizetype>(strnlen(lf.lfFaceName, sizeof(lf.lfFaceName)))));
  // A positive height is the cell height; the character height is close
  // enough for a text tool.
  const long height =
      lf.lfHeight != 0 ? std::labs(static_cast<long>(lf.lfHeight)) : kDefaultPixelHeight;
  // Qt accepts only pixel sizes above zero, hence the lower bound.
  font.setPixelSize(static_cast<int>(std::clamp(height, 1L, 32767L)));
  // A weight of 0 means no preference and leaves the font's default. Others are held to Qt's range
  // of 1 to 1000.
  if (lf.lfWeight > 0) {
    font.setWeight(static_cast<QFont::Weight>(std::clamp(static_cast<int>(lf.lfWeight), 1, 1000)));
  }
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  font.setStyleStrategy(lf.lfQuality == kNonAntialiasedQuality ? QFont::NoAntialias
                                                               : QFont::PreferAntialias);
  return font;
}

// Starts from base, so the fields a QFont is not asked for here keep their values.
LOGFONT LogFontFromFont(const QFont& font, const LOGFONT& base) {
  LOGFONT lf = base;
  // Qt returns -1 here when the size was set in points. A 12 point font then becomes 12 * 96 / 72
  // = 16 pixels.
  int pixels = font.pixelSize();
  if (pixels <= 0) {
    // A size in points, as font dialogs give it: pixels at 96 dots per inch.
    pixels = static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
  }
  // A negative height means character height. FontFromLogFont drops the sign, so 16 pixels are
  // stored as -16 and come back as 16.
  lf.lfHeight = -std::max(1, pixels);
  lf.lfWeight = font.weight();
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  // Only the non-antialiased setting is switched on or off. Any other quality in base stays as it
  // was.
  if (font.styleStrategy() & QFont::NoAntialias) {
    lf.lfQuality = kNonAntialiasedQuality;
  } else if (lf.lfQuality == kNonAntialiasedQuality) {
    lf.lfQuality = 0;
  }
  // Clearing the whole array, and copying at most one byte less than its size, leaves the name
  // terminated.
  std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
  const QByteArray face = font.family().toUtf8();
  std::size_t length =
      std::min<std::size_t>(static_cast<std::size_t>(face.size()), sizeof(lf.lfFaceName) - 1);
  // Not inside a character: back to the start of the one that does not fit.
  while (length > 0 && length < static_cast<std::size_t>(face.size()) &&
         (static_cast<unsigned char>(face[static_cast<qsizetype>(length)]) & 0xC0) == 0x80) {
    // The byte at length is the first one left out. If it continues a UTF-8 character, the cut
    // would split that character, so length moves back until it stands on a leading byte.
    --length;
  }
  std::memcpy(lf.lfFaceName, face.constData(), length);
  return lf;
}

// Works by difference: the picture is converted, the text painted on a copy, and the pixels that
// differ are written back. The position counts from the top left. An invalid image or an empty
// text returns false with nothing changed.
bool DrawStringEx(CxImage& image, long x, long y, const CXTEXTINFO& text, bool set_alpha) {
  if (!image.IsValid()) {
    return false;
  }
  // The length is bounded by the buffer, so a text that fills it without a terminator is still
  // read correctly.
  const QString content = QString::fromLocal8Bit(
      text.text, static_cast<qsizetype>(strnlen(text.text, sizeof(text.text))));
  if (content.isEmpty()) {
    return false;
  }
  const QFont font = FontFromLogFont(text.lfont);
  const TextBlock block = Measure(content, font, x, y);
  const QImage before = ToQImage(image, false).convertToFormat(QImage::Format_RGB32);
  // The two share their pixels until the painter first writes to canvas. Qt then gives canvas its
  // own copy, and before keeps the state to compare with.
  QImage canvas = before;
  PaintText(canvas, text, font, block, x, y);
  CopyChanged(before, canvas, image, set_alpha);
  return true;
}

}  // namespace cximage_qt
