// CxImage and Qt: what the program needs to show, print, paste, copy and
// write on kit images. The kit's row 0 is the bottom of the picture; QImage's
// row 0 is the top: every function here turns the rows over.
//
// Where the Windows kit drew on device contexts and bitmaps, the program uses:
//   Draw onto a DC              -> Draw(image, painter, rect, smooth)
//   Stretch (copy, no blending) -> Stretch(image, painter, rect)
//   MakeBitmap                  -> ToQImage (or QPixmap::fromImage of it)
//   CreateFromHBITMAP           -> FromQImage
//   CopyToHandle / CF_DIB       -> CxImage::CopyToDib, CopyToClipboard
//   DrawStringEx without a DC   -> DrawStringEx
#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRect>

#include "imagekit/ximage.h"

class QClipboard;
class QPainter;

namespace cximage_qt {

// The picture as Qt shows it. With transparency the result has an alpha
// channel: the alpha plane scaled by the alpha maximum, alpha in the palette
// when it is enabled, and the transparent index (or, on 24-bit pictures with a
// transparent index set, the transparent colour) fully transparent. Without
// transparency the result is opaque whatever the image carries.
QImage ToQImage(const CxImage& image, bool with_transparency = true);

// Replaces the image's content by the QImage: monochrome and 8-bit indexed
// pictures keep their palette, 8-bit grey stays grey, pictures with alpha get
// an alpha plane, the rest becomes 24-bit. False for a null QImage.
bool FromQImage(const QImage& qimage, CxImage& image);

// Draws the picture into target (stretched to it), blending its transparency
// over what is there; smooth picks bilinear scaling.
void Draw(const CxImage& image, QPainter& painter, const QRect& target, bool smooth = false);
// Copies the picture into target without any transparency (printing), every
// pixel kept: a PDF embeds it losslessly.
void Stretch(const CxImage& image, QPainter& painter, const QRect& target);

// The clipboard carries the packed device-independent bitmap (the bytes of
// CxImage::CopyToDib) under kDibMimeType, besides an ordinary image for other
// programs.
inline constexpr const char* kDibMimeType =
    "application/x-qt-windows-mime;value=\"DeviceIndependentBitmap\"";
void CopyToClipboard(const CxImage& image, QClipboard& clipboard);
bool ClipboardHasImage(const QClipboard& clipboard);
// Our own bitmap bytes when present, else whatever image the clipboard has.
bool PasteFromClipboard(const QClipboard& clipboard, CxImage& image);

// The font of a LOGFONT record (the text tool's settings) and back, one way
// for the text tool, the text dialog and the font dialog. The height is the
// character height in pixels (a LOGFONT's negative height; 0 means 16);
// weight, italic, underline and strike-out carry over; quality 3
// (non-antialiased) turns antialiasing off.
QFont FontFromLogFont(const LOGFONT& lf);
// The fields a QFont knows replace those of base; the rest (character set,
// precision, pitch) stay. The face name is cut to the record's 31 bytes on a
// character boundary.
LOGFONT LogFontFromFont(const QFont& font, const LOGFONT& base);

// Draws the text record into the pixels. (x, y) is the top-left corner of the
// text block in picture coordinates counted from the top (as views give
// them); lines are aligned within the block by the record's alignment. The
// background box (when the record's opaque flag is set) is drawn with its
// opacity and rounded corners. set_alpha makes the touched pixels opaque in
// the alpha plane. Needs a QGuiApplication (fonts). Returns false without
// pixels or text.
bool DrawStringEx(CxImage& image, long x, long y, const CXTEXTINFO& text, bool set_alpha = false);

}  // namespace cximage_qt
