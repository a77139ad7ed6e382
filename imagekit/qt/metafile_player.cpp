// Plays WMF and EMF records onto a QPainter. libuemf supplies the record
// layouts, their sizes and its checks of each record against its own length;
// everything read here is further checked against the record's end.
#include "imagekit/qt/metafile_player.h"

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/wmf_codec.h"
#include "imagekit/qt/ximage_qt.h"

namespace cximage_qt {
namespace {

// Pictures are drawn at 96 dots per inch.
constexpr double kDpi = 96.0;
// Object tables and save stacks beyond these are hostile files.
constexpr size_t kMaxObjects = 65535;
// Player::Save ignores further saves once the stack has this many entries.
constexpr size_t kMaxSaved = 1024;

// A record: its bytes within the file.
using Bytes = std::span<const BYTE>;

// Copies a T out of the record, so the offset needs no alignment. On failure out keeps its old
// value, and I16 and ColorAt rely on that for their zero defaults.
template <class T>
bool Load(Bytes rec, size_t at, T& out) {
  // The offset is compared first, so the subtraction after it cannot wrap around.
  if (at > rec.size() || rec.size() - at < sizeof(T)) {
    return false;
  }
  std::memcpy(&out, rec.data() + at, sizeof(T));
  return true;
}

// The fourth byte of the colour is dropped, and the result is opaque.
QColor Color(U_COLORREF c) {
  return QColor(c.Red, c.Green, c.Blue);
}

// One slot of the object table. kNone marks a free slot, which WMF creation may reuse; kOther
// holds a slot for an object that is not played, so that later slot numbers still agree with the
// file.
struct Object {
  enum Kind { kNone, kPen, kBrush, kFont, kOther } kind = kNone;
  QPen pen;
  QBrush brush;
  QFont font;
  // The sign is kept here; Player::Text takes the absolute value and scales it by the mapping in
  // force when the text is drawn.
  double font_height = 0;  // logical units, as the record gives it
};

Object MakeObject(Object::Kind kind) {
  Object object;
  object.kind = kind;
  return object;
}

// What SaveDC keeps.
struct Dc {
  // Width 0 is Qt's cosmetic pen, one pixel wide whatever the mapping scale.
  QPen pen{QColor(0, 0, 0), 0};
  QBrush brush{QColor(255, 255, 255)};
  QFont font;
  double font_height = 12;
  QColor text_color{0, 0, 0};
  QColor back_color{255, 255, 255};
  bool back_opaque = true;
  unsigned text_align = 0;
  Qt::FillRule fill = Qt::OddEvenFill;
  QPointF position;
  // Read by Mapping for EMF; the WMF branch there returns before looking at it.
  unsigned map_mode = U_MM_TEXT;
  QPointF window_org{0, 0};
  QPointF window_ext{1, 1};
  QPointF viewport_org{0, 0};
  QPointF viewport_ext{1, 1};
  bool window_set = false;
};

// The low four bits of the style hold the dash pattern. The mask lets extended EMF styles, which
// carry further flags above those bits, pass through here too. Styles without a case of their own
// are drawn solid.
QPen MakePen(unsigned style, double width, QColor color) {
  switch (style & 0x0F) {
    case U_PS_NULL:
      return QPen(Qt::NoPen);
    case U_PS_DASH:
      return QPen(color, width, Qt::DashLine);
    case U_PS_DOT:
      return QPen(color, width, Qt::DotLine);
    case U_PS_DASHDOT:
      return QPen(color, width, Qt::DashDotLine);
    case U_PS_DASHDOTDOT:
      return QPen(color, width, Qt::DashDotDotLine);
    default:
      return QPen(color, width, Qt::SolidLine);
  }
}

// A null style paints nothing and a hatched one picks a Qt pattern by its number. Any other style,
// and a hatch number of 6 or more, becomes a solid fill of the given colour.
QBrush MakeBrush(unsigned style, QColor color, unsigned hatch) {
  if (style == U_BS_NULL) {
    return QBrush(Qt::NoBrush);
  }
  if (style == U_BS_HATCHED) {
    static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                  Qt::FDiagPattern, Qt::BDiagPattern,
                                                  Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(color, hatch < 6 ? kHatches[hatch] : Qt::SolidPattern);
  }
  return QBrush(color);
}

// The angle of a point on the ellipse in rect, in degrees counter-clockwise
// as Qt counts them.
double AngleOn(const QRectF& rect, QPointF p) {
  const QPointF c = rect.center();
  // The lower limit keeps a flat rectangle from causing a division by zero.
  const double rx = std::max(rect.width() / 2, 1e-9);
  const double ry = std::max(rect.height() / 2, 1e-9);
  // Dividing by the radii turns the ellipse into a circle, and y is negated because it grows
  // downwards here. In a 200 x 100 rectangle the corner direction (100, -50) from the centre gives
  // 1 and 1, so 45 degrees.
  return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / std::numbers::pi;
}

// Carries out the records: handlers change the drawing state in dc_ or call a drawing method,
// which applies the current mapping and state to the painter. The caller must give it the EMF or
// WMF geometry, by set_emf or set_viewport, before the first record is played. The painter is
// borrowed and must outlive the player.
class Player {
 public:
  // base is applied after the logical mapping. For EMF it takes reference device units to canvas
  // pixels; for WMF it is the identity, since the viewport already is in pixels.
  Player(QPainter& painter, QTransform base) : painter_(painter), base_(base) {}

  // Finish treats a count of zero as a failed rendering.
  int drawn() const { return drawn_; }
  Dc& dc() { return dc_; }
  // Chooses the EMF branch of Mapping and supplies the density that the metric and English mapping
  // modes need.
  void set_emf(bool emf, QSizeF device_per_mm) {
    emf_ = emf;
    device_per_mm_ = device_per_mm;
  }

  // ----- state -----
  void Save() {
    if (saved_.size() < kMaxSaved) {
      saved_.push_back(dc_);
    }
  }
  void Restore(int which) {
    // Negative: relative to the top; positive: an absolute level.
    const long n = static_cast<long>(saved_.size());
    // With three saved states, -1 gives level 2, the newest, and 1 gives level 0, the oldest. Zero
    // gives -1 and is ignored, as is any level outside the stack.
    const long level = which < 0 ? n + which : which - 1;
    if (level < 0 || level >= n) {
      return;
    }
    dc_ = saved_[static_cast<size_t>(level)];
    // The restored level is removed together with those above it, so one save serves one restore.
    saved_.resize(static_cast<size_t>(level));
  }

  // EMF's table: objects at the index the record names.
  void Put(size_t index, Object object) {
    // The index comes from the file, and this limit bounds how far one record can make the table
    // grow.
    if (index >= kMaxObjects) {
      return;
    }
    // Slots skipped by the growth stay kNone, and selecting one of them changes nothing.
    if (index >= objects_.size()) {
      objects_.resize(index + 1);
    }
    objects_[index] = std::move(object);
  }
  // WMF's table: the lowest free slot.
  void Add(Object object) {
    // WMF creation records do not name a slot; later records count on the lowest free one having
    // been taken. Filling slots in another order would make them select the wrong objects.
    for (Object& slot : objects_) {
      if (slot.kind == Object::kNone) {
        slot = std::move(object);
        return;
      }
    }
    if (objects_.size() < kMaxObjects) {
      objects_.push_back(std::move(object));
    }
  }
  void Delete(size_t index) {
    if (index < objects_.size()) {
      // The slot becomes kNone and thus free for Add. A pen, brush or font that is still selected
      // goes on working, because dc_ holds its own copy.
      objects_[index] = Object{};
    }
  }
  // Copies the object into the drawing state. An index beyond the table, a free slot or an object
  // that is not played leaves the state as it was.
  void Select(size_t index) {
    if (index >= objects_.size()) {
      return;
    }
    const Object& o = objects_[index];
    switch (o.kind) {
      case Object::kPen:
        dc_.pen = o.pen;
        break;
      case Object::kBrush:
        dc_.brush = o.brush;
        break;
      case Object::kFont:
        dc_.font = o.font;
        dc_.font_height = o.font_height;
        break;
      default:
        break;
    }
  }
  void SelectStock(unsigned stock) {
    // The stock object's number is in the low byte; the flag that marks it as stock lies above and
    // is masked off.
    switch (stock & 0xFF) {
      case 0:
        dc_.brush = QBrush(QColor(255, 255, 255));
        break;
      case 1:
        dc_.brush = QBrush(QColor(192, 192, 192));
        break;
      case 2:
        dc_.brush = QBrush(QColor(128, 128, 128));
        break;
      case 3:
        dc_.brush = QBrush(QColor(64, 64, 64));
        break;
      case 4:
        dc_.brush = QBrush(QColor(0, 0, 0));
        break;
      case 5:
        dc_.brush = QBrush(Qt::NoBrush);
        break;
      case 6:
        dc_.pen = QPen(QColor(255, 255, 255), 0);
        break;
      case 7:
        dc_.pen = QPen(QColor(0, 0, 0), 0);
        break;
      case 8:
        dc_.pen = QPen(Qt::NoPen);
        break;
      default:
        break;  // stock fonts and palettes: the defaults stay
    }
  }

  // Logical units to output pixels.
  QTransform Mapping() const {
    // Qt puts each new step in front of the earlier ones, so a point goes through the calls below
    // in reverse: window origin, scale, then shift. The product with base_ applies base_ last.
    QTransform logical;
    // With window origin (100, 100), extent (1000, 500) and a 400 x 200 viewport, both scales are
    // 0.4 and the point (600, 350) lands on (200, 100). A negative extent gives a negative scale
    // and so mirrors that axis.
    if (!emf_) {  // WMF: the window fills the picture
      const double sx = dc_.window_ext.x() != 0 ? viewport_.width() / dc_.window_ext.x() : 1;
      const double sy = dc_.window_ext.y() != 0 ? viewport_.height() / dc_.window_ext.y() : 1;
      logical.translate(viewport_.x(), viewport_.y());
      logical.scale(sx, sy);
      logical.translate(-dc_.window_org.x(), -dc_.window_org.y());
      return logical * base_;
    }
    double sx = 1;
    double sy = 1;
    switch (dc_.map_mode) {
      case U_MM_ANISOTROPIC:
      case U_MM_ISOTROPIC:
        // A zero extent would divide by zero, so that axis falls back to a scale of 1.
        sx = dc_.window_ext.x() != 0 ? dc_.viewport_ext.x() / dc_.window_ext.x() : 1;
        sy = dc_.window_ext.y() != 0 ? dc_.viewport_ext.y() / dc_.window_ext.y() : 1;
        if (dc_.map_mode == U_MM_ISOTROPIC) {
          // Isotropic mapping uses the smaller magnitude on both axes but keeps each axis's
          // direction: scales 2 and -3 become 2 and -2.
          const double s = std::min(std::abs(sx), std::abs(sy));
          sx = std::copysign(s, sx);
          sy = std::copysign(s, sy);
        }
        break;
      // In this and the other fixed-unit modes y grows upwards, hence the negative y scale. Here
      // one unit is 0.1 mm.
      case U_MM_LOMETRIC:
        sx = device_per_mm_.width() * 0.1, sy = -device_per_mm_.height() * 0.1;
        break;
      case U_MM_HIMETRIC:
        sx = device_per_mm_.width() * 0.01, sy = -device_per_mm_.height() * 0.01;
        break;
      // One unit is 0.01 inch, which is 0.254 mm; the high English mode below is ten times finer.
      case U_MM_LOENGLISH:
        sx = device_per_mm_.width() * 0.254, sy = -device_per_mm_.height() * 0.254;
        break;
      case U_MM_HIENGLISH:
        sx = device_per_mm_.width() * 0.0254, sy = -device_per_mm_.height() * 0.0254;
        break;
      // One unit is 1/1440 inch, so at the default density 1440 units cover 96 pixels.
      case U_MM_TWIPS:
        sx = device_per_mm_.width() * 25.4 / 1440, sy = -device_per_mm_.height() * 25.4 / 1440;
        break;
      // Text mode and unknown modes map one logical unit to one device unit; the window and
      // viewport extents are not used, but both origins still are.
      default:
        break;
    }
    logical.translate(dc_.viewport_org.x(), dc_.viewport_org.y());
    logical.scale(sx, sy);
    logical.translate(-dc_.window_org.x(), -dc_.window_org.y());
    return logical * base_;
  }
  // Used by the WMF branch of Mapping, where the window is stretched over this rectangle.
  void set_viewport(QRectF viewport) { viewport_ = viewport; }

  // ----- drawing -----
  void Begin(bool fill) {
    // The transform is set again for each shape because records may have changed the mapping since
    // the last one, and Text leaves the painter with an identity transform.
    painter_.setTransform(Mapping());
    painter_.setPen(dc_.pen);
    // Open shapes pass false, so the painter does not keep a brush from an earlier shape.
    painter_.setBrush(fill ? dc_.brush : QBrush(Qt::NoBrush));
    // Counts drawing calls, whether or not the shape falls within the canvas.
    ++drawn_;
  }
  void MoveTo(QPointF p) { dc_.position = p; }
  // Starts at the current position and moves it to the end point, so consecutive records form a
  // connected line.
  void LineTo(QPointF p) {
    Begin(false);
    painter_.drawLine(dc_.position, p);
    dc_.position = p;
  }
  void Polyline(const QPolygonF& points) {
    // The point readers return an empty polygon for a count that does not fit the record; leaving
    // before Begin keeps such a record out of the drawn count.
    if (points.size() < 2) {
      return;
    }
    Begin(false);
    painter_.drawPolyline(points);
  }
  void Polygon(const QPolygonF& points) {
    if (points.size() < 2) {
      return;
    }
    Begin(true);
    // The fill rule in force decides how areas enclosed more than once are painted.
    painter_.drawPolygon(points, dc_.fill);
  }
  void PolyPolygon(const std::vector<QPolygonF>& polygons) {
    // The polygons go into one path, so that the fill rule works across them: under the odd-even
    // rule a polygon inside another becomes a hole. Drawn one by one, the inner one would be
    // painted over.
    QPainterPath path;
    path.setFillRule(dc_.fill);
    for (const QPolygonF& polygon : polygons) {
      path.addPolygon(polygon);
      path.closeSubpath();
    }
    Begin(true);
    painter_.drawPath(path);
  }
  void Rectangle(QRectF r, QSizeF corner = {}) {
    Begin(true);
    // Records may give the corners in either order, so a negative width or height is turned round
    // before drawing.
    r = r.normalized();
    // A corner with no width or no height gives a plain rectangle. Otherwise the corner is the
    // full size of its ellipse, and Qt takes the radii, which are half of that.
    if (corner.isEmpty()) {
      painter_.drawRect(r);
    } else {
      painter_.drawRoundedRect(r, corner.width() / 2, corner.height() / 2);
    }
  }
  void Ellipse(QRectF r) {
    Begin(true);
    painter_.drawEllipse(r.normalized());
  }
  enum class ArcKind { kArc, kChord, kPie };
  // Draws counter-clockwise from the direction of start to that of end. The two points need not
  // lie on the ellipse; AngleOn uses their direction from the centre.
  void Arc(QRectF r, QPointF start, QPointF end, ArcKind kind) {
    r = r.normalized();
    const double a = AngleOn(r, start);
    double span = AngleOn(r, end) - a;
    // From 90 degrees to 0 the difference is -90, which becomes a span of 270. Equal directions
    // give 360, a full ellipse.
    if (span <= 0) {
      span += 360;
    }
    // Qt counts arc angles in sixteenths of a degree, so 270 degrees is passed as 4320.
    const int qa = static_cast<int>(std::lround(a * 16));
    const int qs = static_cast<int>(std::lround(span * 16));
    // A chord and a pie enclose an area and are filled; a plain arc is not.
    Begin(kind != ArcKind::kArc);
    if (kind == ArcKind::kArc) {
      painter_.drawArc(r, qa, qs);
    } else if (kind == ArcKind::kChord) {
      painter_.drawChord(r, qa, qs);
    } else {
      painter_.drawPie(r, qa, qs);
    }
  }
  // Text at a logical point, drawn unscaled at the mapped point so that
  // mapping modes with the y axis upwards do not turn it over.
  void Text(QPointF at, const QString& text) {
    if (text.isEmpty()) {
      return;
    }
    const QTransform mapping = Mapping();
    const QPointF p = mapping.map(at);
    // The length of one logical y unit in pixels. Taken as a length, it is positive even when the
    // mapping turns the axis over.
    const double scale = std::hypot(mapping.m21(), mapping.m22());
    QFont font = dc_.font;
    // A font height of -12 at scale 2 gives 24 pixels. The limits keep tiny text at one pixel and
    // stop a file from asking for enormous glyphs.
    const double pixels = std::clamp(std::abs(dc_.font_height) * scale, 1.0, 4096.0);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    // The point is already mapped and the font already sized in pixels, so the painter must not
    // scale them again.
    painter_.setTransform(QTransform());
    painter_.setFont(font);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    double x = p.x();
    double y = p.y();
    // The value for centred text has both horizontal bits set, so it also serves as the mask for
    // that field; the baseline value does the same for the vertical field below.
    const unsigned horizontal = dc_.text_align & U_TA_CENTER;
    if (horizontal == U_TA_CENTER) {
      x -= width / 2;
    } else if (horizontal == U_TA_RIGHT) {
      x -= width;
    }
    const unsigned vertical = dc_.text_align & U_TA_BASELINE;
    // Qt places text by its baseline. Bottom alignment puts the baseline a descent above the
    // point, top alignment an ascent below it, and baseline alignment needs no shift.
    if (vertical == U_TA_BOTTOM) {
      y -= metrics.descent();
    } else if (vertical != U_TA_BASELINE) {
      y += metrics.ascent();
    }
    // The background covers the line from ascent to descent and has to be painted before the
    // glyphs.
    if (dc_.back_opaque) {
      painter_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), dc_.back_color);
    }
    painter_.setPen(dc_.text_color);
    painter_.drawText(QPointF(x, y), text);
    ++drawn_;
  }
  // A device-independent bitmap (header, palette, bits) stretched from the
  // source rectangle (bitmap pixels, y from the bottom) to the destination.
  void Bitmap(Bytes dib, QRectF dest, QRectF source) {
    CxImage bitmap;
    // A bitmap that cannot be decoded is skipped and not counted as drawn; the remaining records
    // still play.
    if (!bitmap.CreateFromDib(dib)) {
      return;
    }
    const QImage picture = ToQImage(bitmap, false);
    // An empty source rectangle stands for the whole bitmap.
    if (source.isEmpty()) {
      source = QRectF(0, 0, picture.width(), picture.height());
    } else {
      // The record measures y from the bottom and QImage from the top. In a picture 100 rows high,
      // a source of height 30 at y = 10 starts at row 60.
      source = QRectF(source.x(), picture.height() - source.y() - source.height(), source.width(),
                      source.height());
    }
    painter_.setTransform(Mapping());
    painter_.drawImage(dest, picture, source);
    ++drawn_;
  }

 private:
  QPainter& painter_;
  QTransform base_;
  QRectF viewport_;
  bool emf_ = false;
  // Pixels per millimetre at 96 dots per inch, until set_emf supplies the density of the reference
  // device.
  QSizeF device_per_mm_{kDpi / 25.4, kDpi / 25.4};
  Dc dc_;
  // Saved copies of dc_, the newest at the back.
  std::vector<Dc> saved_;
  // The object table shared by both formats: EMF fills it through Put, WMF through Add.
  std::vector<Object> objects_;
  int drawn_ = 0;
};

QString Utf16(Bytes rec, size_t offset, size_t chars) {
  // Dividing the bytes left avoids a product that could overflow for a huge count. A string that
  // does not fit comes back empty, and Player::Text then draws nothing.
  if (offset > rec.size() || (rec.size() - offset) / 2 < chars) {
    return {};
  }
  QString text(static_cast<qsizetype>(chars), Qt::Uninitialized);
  for (size_t i = 0; i < chars; ++i) {
    // Each character is put together from two bytes, low byte first, so the offset may be odd.
    text[static_cast<qsizetype>(i)] =
        QChar(static_cast<char16_t>(rec[offset + 2 * i] | (rec[offset + 2 * i + 1] << 8)));
  }
  return text;
}

// Keeps the corner order of the record, so width and height may be negative; callers that need a
// proper rectangle normalize it.
QRectF RectOf(const U_RECTL& r) {
  return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}
QPointF PointOf(const U_POINTL& p) {
  return QPointF(p.x, p.y);
}

// ----- records -----

// One record: its kind and its bytes, size fields included.
struct Record {
  // For EMF the whole 32-bit type, for WMF the low byte of the function number.
  unsigned type = 0;
  Bytes bytes;
};

// Walks a file's records. Each record's size is checked against the bytes
// left before the record is handed out; a broken size ends the walk, as does
// the end-of-file record.
class RecordReader {
 public:
  enum class Kind { kEmf, kWmf };
  // first is the offset of the first record: 0 for EMF, whose header is itself a record, and the
  // end of the headers for WMF.
  RecordReader(Bytes file, size_t first, Kind kind) : file_(file), at_(first), kind_(kind) {}

  // Fills record and steps past it. The end-of-file record also returns false, so a loop over Next
  // does not see it.
  bool Next(Record& record) {
    const size_t size = kind_ == Kind::kEmf ? EmfSize() : WmfSize();
    if (size == 0) {
      return false;
    }
    // The size functions have checked that this many bytes remain, and they return at least 8 for
    // EMF or 6 for WMF, so the walk moves forward with each record and must end.
    record.bytes = file_.subspan(at_, size);
    at_ += size;
    if (kind_ == Kind::kEmf) {
      DWORD type = 0;
      // Cannot fail, as the record has at least 8 bytes.
      Load(record.bytes, 0, type);
      record.type = type;
      return type != U_EMR_EOF;
    }
    // A WMF record has at least 6 bytes, so byte 4 exists. The function 0x020B, which sets the
    // window origin, gives 0x0B.
    record.type = record.bytes[4];  // the function's low byte: libuemf's U_WMR_ number
    return record.type != U_WMR_EOF;
  }

 private:
  // EMF: type and size in bytes, a multiple of 4 of at least the two.
  size_t EmfSize() const {
    DWORD size = 0;
    // Load succeeds when at least 8 bytes are left, so the subtraction at the end cannot wrap.
    if (!Load(file_, at_ + 4, size) || size < 8 || size % 4 != 0 || size > file_.size() - at_) {
      return 0;
    }
    return size;
  }
  // WMF: size in 16-bit words, at least the size and the function.
  size_t WmfSize() const {
    std::uint32_t words = 0;
    // The word count is compared with half of the bytes left, so it does not have to be doubled
    // before it is known to be small enough.
    if (!Load(file_, at_, words) || words < 3 || words > (file_.size() - at_) / 2) {
      return 0;
    }
    // Widened before the doubling, which would otherwise be done in 32 bits.
    return size_t{words} * 2;
  }

  Bytes file_;
  size_t at_;
  Kind kind_;
};

// Record kinds that are played, each by its own small function; the others
// are skipped unread.
using Handler = void (*)(Player&, Bytes);
// A row of the handler lists, from which MakeTable builds the lookup tables.
struct HandlerEntry {
  unsigned type;
  Handler play;
};
using HandlerTable = std::array<Handler, 256>;

// Runs at compile time for both tables, so a type of 256 or more in a list would fail to compile.
// Types that are not listed keep a null handler.
template <size_t N>
constexpr HandlerTable MakeTable(const HandlerEntry (&entries)[N]) {
  HandlerTable table{};
  for (const HandlerEntry& entry : entries) {
    table[entry.type] = entry.play;
  }
  return table;
}

// EMF types are 32-bit values from the file, so they are checked against the table before
// indexing. Null tells the caller to skip the record.
Handler Find(const HandlerTable& table, unsigned type) {
  return type < table.size() ? table[type] : nullptr;
}

// The picture the records are drawn on: white, of the metafile's size.
bool MakeCanvas(std::uint64_t width, std::uint64_t height, CxImage& image, QImage& canvas) {
  // The limit is checked while the sizes are still 64 bits wide, before they are narrowed to int
  // and memory is asked for.
  if (!codec_io::SizeAllowed(image, width, height, 32)) {
    return codec_io::Fail(image, cximage_error::kTooLarge);
  }
  canvas = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  // QImage reports a failed allocation by being null.
  if (canvas.isNull()) {
    return codec_io::Fail(image, "Decode: out of memory");
  }
  canvas.fill(Qt::white);
  return true;
}

// Call it after the painter has ended. A metafile from which nothing was drawn is reported as an
// error with the given message, so the caller does not get a blank picture.
bool Finish(const Player& player, const QImage& canvas, CxImage& image, const char* nothing) {
  if (player.drawn() == 0) {
    return codec_io::Fail(image, nothing);
  }
  return FromQImage(canvas.convertToFormat(QImage::Format_RGB888), image);
}

// ----- EMF records -----

// Records of a fixed layout: read whole, then played.
template <class R, void (*Play)(Player&, const R&)>
void Fixed(Player& player, Bytes rec) {
  R r;
  // A record shorter than its layout is skipped without a message.
  if (Load(rec, 0, r)) {
    Play(player, r);
  }
}

// The mode is stored as it comes; Mapping treats values it does not know like text mode.
void EmfMapMode(Player& p, const U_EMRSETMAPMODE& r) {
  p.dc().map_mode = r.iMode;
}
// Zero extents are stored too; Mapping then uses a scale of 1 on that axis.
void EmfWindowExt(Player& p, const U_EMRSETWINDOWEXTEX& r) {
  p.dc().window_ext = QPointF(r.szlExtent.cx, r.szlExtent.cy);
}
void EmfWindowOrg(Player& p, const U_EMRSETWINDOWORGEX& r) {
  p.dc().window_org = PointOf(r.ptlOrigin);
}
void EmfViewportExt(Player& p, const U_EMRSETVIEWPORTEXTEX& r) {
  p.dc().viewport_ext = QPointF(r.szlExtent.cx, r.szlExtent.cy);
}
void EmfViewportOrg(Player& p, const U_EMRSETVIEWPORTORGEX& r) {
  p.dc().viewport_org = PointOf(r.ptlOrigin);
}
void EmfSaveDc(Player& p, Bytes) {
  p.Save();
}
// Negative counts go back from the newest save; Player::Restore sorts out the cases.
void EmfRestoreDc(Player& p, const U_EMRRESTOREDC& r) {
  p.Restore(r.iRelative);
}
void EmfTextColor(Player& p, const U_EMRSETTEXTCOLOR& r) {
  p.dc().text_color = Color(r.crColor);
}
void EmfBackColor(Player& p, const U_EMRSETBKCOLOR& r) {
  p.dc().back_color = Color(r.crColor);
}
void EmfBackMode(Player& p, const U_EMRSETBKMODE& r) {
  p.dc().back_opaque = r.iMode != U_TRANSPARENT;
}
// The alignment bits are kept whole, and Player::Text takes them apart.
void EmfTextAlign(Player& p, const U_EMRSETTEXTALIGN& r) {
  p.dc().text_align = r.iMode;
}
void EmfFillMode(Player& p, const U_EMRSETPOLYFILLMODE& r) {
  p.dc().fill = r.iMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// The width is a point of which x alone is used; it is in logical units and so grows with the
// mapping.
void EmfCreatePen(Player& p, const U_EMRCREATEPEN& r) {
  Object o = MakeObject(Object::kPen);
  o.pen = MakePen(r.lopn.lopnStyle, r.lopn.lopnWidth.x, Color(r.lopn.lopnColor));
  p.Put(r.ihPen, o);
}
void EmfExtCreatePen(Player& p, const U_EMREXTCREATEPEN& r) {
  Object o = MakeObject(Object::kPen);
  // A pen that is not geometric is cosmetic and gets width 0, which Qt draws one pixel wide at any
  // scale.
  const bool geometric = (r.elp.elpPenStyle & U_PS_GEOMETRIC) != 0;
  o.pen = MakePen(r.elp.elpPenStyle, geometric ? r.elp.elpWidth : 0, Color(r.elp.elpColor));
  // A pen whose brush is null leaves no line, whatever its dash style says.
  if (r.elp.elpBrushStyle == U_BS_NULL) {
    o.pen = QPen(Qt::NoPen);
  }
  p.Put(r.ihPen, o);
}
void EmfCreateBrush(Player& p, const U_EMRCREATEBRUSHINDIRECT& r) {
  Object o = MakeObject(Object::kBrush);
  o.brush = MakeBrush(r.lb.lbStyle, Color(r.lb.lbColor), r.lb.lbHatch);
  p.Put(r.ihBrush, o);
}
void EmfCreateFont(Player& p, Bytes rec) {
  // The record holds at least the plain font description.
  U_EMR emr;
  std::uint32_t index = 0;
  U_LOGFONT lf;
  // The type and size take 8 bytes, the table index the next 4, and the font description starts at
  // 12.
  if (!Load(rec, 0, emr) || !Load(rec, 8, index) || !Load(rec, 12, lf)) {
    return;
  }
  Object o = MakeObject(Object::kFont);
  size_t n = 0;
  // The name may fill the whole array without a closing zero, so the length is checked before the
  // character is read.
  while (n < U_LF_FACESIZE && lf.lfFaceName[n] != 0) {
    ++n;
  }
  o.font = QFont(QString::fromUtf16(reinterpret_cast<const char16_t*>(lf.lfFaceName),
                                    static_cast<qsizetype>(n)));
  // Weights are reduced to two: 600 and above is bold, anything lighter is normal.
  o.font.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
  o.font.setItalic(lf.lfItalic != 0);
  o.font.setUnderline(lf.lfUnderline != 0);
  o.font.setStrikeOut(lf.lfStrikeOut != 0);
  // A height of 0 asks for a default, for which 12 logical units are used, the same as in a fresh
  // Dc.
  o.font_height = lf.lfHeight != 0 ? lf.lfHeight : 12;
  p.Put(index, o);
}
void EmfSelectObject(Player& p, const U_EMRSELECTOBJECT& r) {
  // A flag bit in the number separates the predefined objects from indexes into the file's own
  // table.
  if (r.ihObject & U_STOCK_OBJECT) {
    p.SelectStock(r.ihObject);
  } else {
    p.Select(r.ihObject);
  }
}
void EmfDeleteObject(Player& p, const U_EMRDELETEOBJECT& r) {
  p.Delete(r.ihObject);
}

void EmfMoveTo(Player& p, const U_EMRMOVETOEX& r) {
  p.MoveTo(PointOf(r.ptl));
}
void EmfLineTo(Player& p, const U_EMRLINETO& r) {
  p.LineTo(PointOf(r.ptl));
}

// Bounds (16 bytes), count, then the points of 16 or 32 bits each.
template <class Point>
QPolygonF EmfPoints(Bytes rec) {
  // The 8 bytes of type and size and the 16 of bounds put the count at 24 and the points at 28.
  std::uint32_t count = 0;
  // Once the count is loaded the record has at least 28 bytes, so the subtraction cannot wrap.
  // With the count checked here, the loads in the loop cannot fail.
  if (!Load(rec, 24, count) || count > (rec.size() - 28) / sizeof(Point)) {
    return {};
  }
  QPolygonF points;
  points.reserve(static_cast<qsizetype>(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    Point point;
    Load(rec, 28 + i * sizeof(Point), point);
    points << QPointF(point.x, point.y);
  }
  return points;
}
// Point is the 16-bit or 32-bit layout, chosen in the handler list; EmfPoints turns both into the
// same polygon type.
template <class Point>
void EmfPolyline(Player& p, Bytes rec) {
  p.Polyline(EmfPoints<Point>(rec));
}
template <class Point>
void EmfPolygon(Player& p, Bytes rec) {
  p.Polygon(EmfPoints<Point>(rec));
}
void EmfPolyPolygon16(Player& p, Bytes rec) {
  // Bounds, number of polygons, total points, counts, points.
  const size_t size = rec.size();
  std::uint32_t polygons = 0;
  std::uint32_t total = 0;
  // Checked from left to right: the loads prove there are 32 bytes, then the counts must fit, and
  // then the points, at 4 bytes each, must fit in what the counts leave over.
  if (!Load(rec, 24, polygons) || !Load(rec, 28, total) || polygons > (size - 32) / 4 ||
      total > (size - 32 - polygons * 4) / 4) {
    return;
  }
  std::vector<QPolygonF> shapes;
  // The points of all polygons follow one another after the last count, and point_at runs on from
  // one polygon to the next.
  size_t point_at = 32 + size_t{polygons} * 4;
  std::uint32_t used = 0;
  for (std::uint32_t k = 0; k < polygons; ++k) {
    std::uint32_t n = 0;
    Load(rec, 32 + k * 4, n);
    // used does not exceed total, so the subtraction cannot wrap. A count that asks for more
    // points than remain ends the reading, and the polygons read so far are still drawn.
    if (n > total - used) {
      break;
    }
    QPolygonF shape;
    for (std::uint32_t i = 0; i < n; ++i, point_at += 4) {
      U_POINT16 point;
      Load(rec, point_at, point);
      shape << QPointF(point.x, point.y);
    }
    used += n;
    shapes.push_back(shape);
  }
  p.PolyPolygon(shapes);
}

void EmfRectangle(Player& p, const U_EMRRECTANGLE& r) {
  p.Rectangle(RectOf(r.rclBox));
}
// The corner is the full width and height of the rounding ellipse; Player::Rectangle halves it.
void EmfRoundRect(Player& p, const U_EMRROUNDRECT& r) {
  p.Rectangle(RectOf(r.rclBox), QSizeF(r.szlCorner.cx, r.szlCorner.cy));
}
void EmfEllipse(Player& p, const U_EMRELLIPSE& r) {
  p.Ellipse(RectOf(r.rclBox));
}
// Arc, chord and pie records share one layout, so the kind is a template argument and each gets
// its own plain function for the handler list.
template <Player::ArcKind kind>
void EmfArc(Player& p, const U_EMRARC& r) {
  p.Arc(RectOf(r.rclBox), PointOf(r.ptlStart), PointOf(r.ptlEnd), kind);
}
void EmfText(Player& p, Bytes rec) {
  U_EMREXTTEXTOUTW r;
  if (Load(rec, 0, r)) {
    // The string offset counts from the start of the record, and Utf16 checks it and the length
    // against the record's end.
    p.Text(PointOf(r.emrtext.ptlReference), Utf16(rec, r.emrtext.offString, r.emrtext.nChars));
  }
}
void EmfStretchDib(Player& p, Bytes rec) {
  const size_t size = rec.size();
  U_EMRSTRETCHDIBITS r;
  // Each offset is checked before it is subtracted from the size, so neither difference can wrap.
  // A record without a bitmap header is skipped.
  if (!Load(rec, 0, r) || r.offBmiSrc > size || r.cbBmiSrc > size - r.offBmiSrc ||
      r.offBitsSrc > size || r.cbBitsSrc > size - r.offBitsSrc || r.cbBmiSrc == 0) {
    return;
  }
  // The header with its palette and the pixel bits may lie apart in the record, while the decoder
  // takes one block, so they are joined here.
  std::vector<BYTE> dib(rec.begin() + r.offBmiSrc, rec.begin() + r.offBmiSrc + r.cbBmiSrc);
  dib.insert(dib.end(), rec.begin() + r.offBitsSrc, rec.begin() + r.offBitsSrc + r.cbBitsSrc);
  p.Bitmap(dib, QRectF(r.Dest.x, r.Dest.y, r.cDest.x, r.cDest.y),
           QRectF(r.Src.x, r.Src.y, r.cSrc.x, r.cSrc.y));
}

constexpr HandlerEntry kEmfEntries[] = {
    {U_EMR_SETMAPMODE, Fixed<U_EMRSETMAPMODE, EmfMapMode>},
    {U_EMR_SETWINDOWEXTEX, Fixed<U_EMRSETWINDOWEXTEX, EmfWindowExt>},
    {U_EMR_SETWINDOWORGEX, Fixed<U_EMRSETWINDOWORGEX, EmfWindowOrg>},
    {U_EMR_SETVIEWPORTEXTEX, Fixed<U_EMRSETVIEWPORTEXTEX, EmfViewportExt>},
    {U_EMR_SETVIEWPORTORGEX, Fixed<U_EMRSETVIEWPORTORGEX, EmfViewportOrg>},
    {U_EMR_SAVEDC, EmfSaveDc},
    {U_EMR_RESTOREDC, Fixed<U_EMRRESTOREDC, EmfRestoreDc>},
    {U_EMR_SETTEXTCOLOR, Fixed<U_EMRSETTEXTCOLOR, EmfTextColor>},
    {U_EMR_SETBKCOLOR, Fixed<U_EMRSETBKCOLOR, EmfBackColor>},
    {U_EMR_SETBKMODE, Fixed<U_EMRSETBKMODE, EmfBackMode>},
    {U_EMR_SETTEXTALIGN, Fixed<U_EMRSETTEXTALIGN, EmfTextAlign>},
    {U_EMR_SETPOLYFILLMODE, Fixed<U_EMRSETPOLYFILLMODE, EmfFillMode>},
    {U_EMR_CREATEPEN, Fixed<U_EMRCREATEPEN, EmfCreatePen>},
    {U_EMR_EXTCREATEPEN, Fixed<U_EMREXTCREATEPEN, EmfExtCreatePen>},
    {U_EMR_CREATEBRUSHINDIRECT, Fixed<U_EMRCREATEBRUSHINDIRECT, EmfCreateBrush>},
    {U_EMR_EXTCREATEFONTINDIRECTW, EmfCreateFont},
    {U_EMR_SELECTOBJECT, Fixed<U_EMRSELECTOBJECT, EmfSelectObject>},
    {U_EMR_DELETEOBJECT, Fixed<U_EMRDELETEOBJECT, EmfDeleteObject>},
    {U_EMR_MOVETOEX, Fixed<U_EMRMOVETOEX, EmfMoveTo>},
    {U_EMR_LINETO, Fixed<U_EMRLINETO, EmfLineTo>},
    {U_EMR_POLYLINE16, EmfPolyline<U_POINT16>},
    {U_EMR_POLYGON16, EmfPolygon<U_POINT16>},
    {U_EMR_POLYLINE, EmfPolyline<U_POINTL>},
    {U_EMR_POLYGON, EmfPolygon<U_POINTL>},
    {U_EMR_POLYPOLYGON16, EmfPolyPolygon16},
    {U_EMR_RECTANGLE, Fixed<U_EMRRECTANGLE, EmfRectangle>},
    {U_EMR_ROUNDRECT, Fixed<U_EMRROUNDRECT, EmfRoundRect>},
    {U_EMR_ELLIPSE, Fixed<U_EMRELLIPSE, EmfEllipse>},
    {U_EMR_ARC, Fixed<U_EMRARC, EmfArc<Player::ArcKind::kArc>>},
    {U_EMR_CHORD, Fixed<U_EMRARC, EmfArc<Player::ArcKind::kChord>>},
    {U_EMR_PIE, Fixed<U_EMRARC, EmfArc<Player::ArcKind::kPie>>},
    {U_EMR_EXTTEXTOUTW, EmfText},
    {U_EMR_STRETCHDIBITS, EmfStretchDib},
};
// Built at compile time; RenderEmf looks up each record's type in it.
constexpr HandlerTable kEmfHandlers = MakeTable(kEmfEntries);

// ----- EMF files -----

// Where the header puts the picture: its size in pixels, the reference
// device's resolution and the mapping of its device units to the picture.
struct EmfLayout {
  // In pixels, not yet checked against the size limits; MakeCanvas does that.
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  QSizeF device_per_mm;
  // Becomes the player's base transform, applied after the file's own mapping.
  QTransform base;
};

bool ReadEmfLayout(Bytes file, CxImage& image, EmfLayout& layout) {
  U_EMRHEADER header;
  // The header is the first EMF record; 88 bytes is the smallest size it may state, and it has to
  // lie within the file.
  if (!Load(file, 0, header) || header.emr.nSize < 88 || header.emr.nSize > file.size()) {
    return codec_io::Fail(image, "EMF: corrupt header");
  }
  // The picture's size: its frame (0.01 mm) at 96 dots per inch, else its
  // bounds in device pixels.
  const QRectF frame = RectOf(header.rclFrame).normalized();
  const QRectF bounds = RectOf(header.rclBounds).normalized();
  // An inch has 2540 units of 0.01 mm. A frame 21000 units wide gives 793.7, which is rounded up
  // to 794 pixels.
  double width = frame.width() / 2540.0 * kDpi;
  double height = frame.height() / 2540.0 * kDpi;
  if (width < 1 || height < 1) {
    // The bounds include their last pixel, so the width is the difference plus 1.
    width = bounds.width() + 1;
    height = bounds.height() + 1;
  }
  // A device size or millimetre size that is zero or negative gives no density, and 96 dots per
  // inch is used in its place. A device of 1920 pixels over 480 mm has 4 pixels per mm.
  auto per_mm = [](std::int32_t device, std::int32_t mm) {
    return mm > 0 && device > 0 ? static_cast<double>(device) / mm : kDpi / 25.4;
  };
  layout.device_per_mm = QSizeF(per_mm(header.szlDevice.cx, header.szlMillimeters.cx),
                                per_mm(header.szlDevice.cy, header.szlMillimeters.cy));
  // The cap keeps the value within the range the integer conversion can hold; a size that large is
  // then left to the check in MakeCanvas.
  layout.width = static_cast<std::uint64_t>(std::ceil(std::min(width, 1e9)));
  layout.height = static_cast<std::uint64_t>(std::ceil(std::min(height, 1e9)));
  // Device units of the reference device to output pixels: the frame, in
  // device units, fills the picture.
  const QSizeF& mm = layout.device_per_mm;
  // Dividing by 100 turns the frame's units into millimetres, and the density turns those into
  // device pixels.
  const QRectF frame_device(frame.left() / 100.0 * mm.width(), frame.top() / 100.0 * mm.height(),
                            frame.width() / 100.0 * mm.width(),
                            frame.height() / 100.0 * mm.height());
  if (frame_device.width() > 0 && frame_device.height() > 0) {
    // The shift is applied to points before the scale, although it is written after it. If the
    // frame spans device x from 50 to 450 and the picture is 800 wide, 50 goes to 0 and 450 to
    // 800.
    layout.base.scale(layout.width / frame_device.width(), layout.height / frame_device.height());
    layout.base.translate(-frame_device.left(), -frame_device.top());
  } else {
    // Without a usable frame, device pixels are kept at their size and the corner of the bounds is
    // moved to the origin.
    layout.base.translate(-bounds.left(), -bounds.top());
  }
  return true;
}

// Reads the layout, makes the canvas, plays the records in file order and hands the canvas to
// Finish. The order of records matters, since each one acts on the state left by those before it.
bool RenderEmf(Bytes file, CxImage& image) {
  EmfLayout layout;
  QImage canvas;
  if (!ReadEmfLayout(file, image, layout) ||
      !MakeCanvas(layout.width, layout.height, image, canvas)) {
    return false;
  }
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing, false);
  Player player(painter, layout.base);
  player.set_emf(true, layout.device_per_mm);
  // The walk starts at the header record, which has no handler and is passed over.
  RecordReader records(file, 0, RecordReader::Kind::kEmf);
  for (Record rec; records.Next(rec);) {
    // Records that are played are checked against their own length first.
    const Handler play = Find(kEmfHandlers, rec.type);
    if (play != nullptr && U_emf_record_safe(reinterpret_cast<const char*>(rec.bytes.data()))) {
      play(player, rec.bytes);
    }
  }
  // The painter must let go of the canvas before Finish converts it.
  painter.end();
  return Finish(player, canvas, image, "EMF: nothing to draw");
}

// ----- WMF records -----
// Parameters are read here at their offsets within the record, each checked
// against the record's length (libuemf's readers of variable-length WMF
// records trust the counts inside them).

constexpr size_t kParams = 6;  // record size (4 bytes) and function (2)

QRectF RectOf(const U_RECT16& r) {
  return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// Gives 0 when the value would lie past the record's end, so a short record yields zeros and not
// stray bytes.
std::int16_t I16(Bytes rec, size_t at) {
  std::int16_t v = 0;
  Load(rec, at, v);
  return v;
}
// Reads the same 16 bits and takes them as unsigned: -1 becomes 65535.
std::uint16_t U16(Bytes rec, size_t at) {
  return static_cast<std::uint16_t>(I16(rec, at));
}
QColor ColorAt(Bytes rec, size_t at) {
  // Black stays in place if the record is too short to hold a colour.
  U_COLORREF c{0, 0, 0, 0};
  Load(rec, at, c);
  return Color(c);
}
// A point stored as y, x.
QPointF PointYX(Bytes rec, size_t at) {
  // x is in the second word, hence the offset of 2 for the first argument.
  return QPointF(I16(rec, at + 2), I16(rec, at));
}
// A rectangle stored as bottom, right, top, left.
QRectF RectBRTL(Bytes rec, size_t at) {
  // The corners are passed on in the order top left, bottom right, without sorting; the drawing
  // methods normalize the rectangle.
  return QRectF(QPointF(I16(rec, at + 6), I16(rec, at + 4)),
                QPointF(I16(rec, at + 2), I16(rec, at)));
}
// Points are stored as x, y here, unlike PointYX. A count that does not fit in the record gives an
// empty polygon, which WmfPolyPolygon notices by comparing sizes.
QPolygonF Points(Bytes rec, size_t at, size_t count) {
  if (at > rec.size() || (rec.size() - at) / 4 < count) {
    return {};
  }
  QPolygonF points;
  points.reserve(static_cast<qsizetype>(count));
  for (size_t i = 0; i < count; ++i) {
    points << QPointF(I16(rec, at + i * 4), I16(rec, at + i * 4 + 2));
  }
  return points;
}
// A length that runs past the record gives an empty string, and Player::Text then draws nothing.
QString Latin1At(Bytes rec, size_t at, size_t length) {
  if (at > rec.size() || rec.size() - at < length) {
    return {};
  }
  return QString::fromLatin1(reinterpret_cast<const char*>(rec.data() + at),
                             static_cast<qsizetype>(length));
}

void WmfWindowOrg(Player& p, Bytes rec) {
  p.dc().window_org = PointYX(rec, kParams);
}
void WmfWindowExt(Player& p, Bytes rec) {
  const QPointF ext = PointYX(rec, kParams);
  // An extent of zero on either axis is ignored and the former window stays in force, as it could
  // not be scaled to the picture.
  if (ext.x() != 0 && ext.y() != 0) {
    p.dc().window_ext = ext;
  }
}
void WmfSaveDc(Player& p, Bytes) {
  p.Save();
}
void WmfRestoreDc(Player& p, Bytes rec) {
  // Read as a signed value, since negative numbers count back from the newest save.
  p.Restore(I16(rec, kParams));
}
void WmfTextColor(Player& p, Bytes rec) {
  p.dc().text_color = ColorAt(rec, kParams);
}
void WmfBackColor(Player& p, Bytes rec) {
  p.dc().back_color = ColorAt(rec, kParams);
}
void WmfBackMode(Player& p, Bytes rec) {
  p.dc().back_opaque = U16(rec, kParams) != U_TRANSPARENT;
}
void WmfTextAlign(Player& p, Bytes rec) {
  p.dc().text_align = U16(rec, kParams);
}
void WmfFillMode(Player& p, Bytes rec) {
  p.dc().fill = U16(rec, kParams) == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

void WmfCreatePen(Player& p, Bytes rec) {
  Object o = MakeObject(Object::kPen);
  // The style is followed by a width of two words, x and y. The y word is skipped, so the colour
  // is at offset 6 of the parameters.
  o.pen = MakePen(U16(rec, kParams), I16(rec, kParams + 2), ColorAt(rec, kParams + 6));
  p.Add(o);
}
void WmfCreateBrush(Player& p, Bytes rec) {
  Object o = MakeObject(Object::kBrush);
  // The parameters are the style in 2 bytes, the colour in 4 and the hatch number in 2.
  o.brush = MakeBrush(U16(rec, kParams), ColorAt(rec, kParams + 2), U16(rec, kParams + 6));
  p.Add(o);
}
void WmfCreateFont(Player& p, Bytes rec) {
  const std::int16_t height = I16(rec, kParams);
  const std::int16_t weight = I16(rec, kParams + 8);
  // The face name comes after five 16-bit fields and eight single bytes, 18 bytes in all.
  const size_t face_at = kParams + 18;
  size_t n = 0;
  // The name ends at a zero, after 32 bytes or with the record, whichever comes first; many
  // records store just the part of the name they use.
  while (face_at + n < rec.size() && n < 32 && rec[face_at + n] != 0) {
    ++n;
  }
  Object o = MakeObject(Object::kFont);
  o.font = QFont(Latin1At(rec, face_at, n));
  o.font.setWeight(weight >= 600 ? QFont::Bold : QFont::Normal);
  o.font.setItalic(kParams + 10 < rec.size() && rec[kParams + 10] != 0);
  // The sign is kept as for EMF fonts, and 0 gives the default of 12 units.
  o.font_height = height != 0 ? height : 12;
  p.Add(o);
}
// Objects not played still take their slot in the table.
void WmfCreateOther(Player& p, Bytes) {
  p.Add(MakeObject(Object::kOther));
}
void WmfSelectObject(Player& p, Bytes rec) {
  // The number is a slot in the table that Player::Add filled in creation order.
  p.Select(U16(rec, kParams));
}
void WmfDeleteObject(Player& p, Bytes rec) {
  p.Delete(U16(rec, kParams));
}

void WmfMoveTo(Player& p, Bytes rec) {
  p.MoveTo(PointYX(rec, kParams));
}
void WmfLineTo(Player& p, Bytes rec) {
  p.LineTo(PointYX(rec, kParams));
}
void WmfPolyline(Player& p, Bytes rec) {
  // The first parameter is the number of points, which follow right after it.
  p.Polyline(Points(rec, kParams + 2, U16(rec, kParams)));
}
void WmfPolygon(Player& p, Bytes rec) {
  p.Polygon(Points(rec, kParams + 2, U16(rec, kParams)));
}
void WmfPolyPolygon(Player& p, Bytes rec) {
  const size_t polygons = U16(rec, kParams);
  if (polygons > (rec.size() - kParams - 2) / 2) {
    return;
  }
  std::vector<QPolygonF> shapes;
  // The counts come first, 2 bytes each, and the points of the first polygon start after the last
  // count.
  size_t next = kParams + 2 + polygons * 2;
  for (size_t k = 0; k < polygons; ++k) {
    const size_t n = U16(rec, kParams + 2 + k * 2);
    QPolygonF shape = Points(rec, next, n);
    // Points returned nothing because the polygon runs past the record. Reading stops there, and
    // the polygons before it are still drawn.
    if (static_cast<size_t>(shape.size()) != n) {
      break;
    }
    next += n * 4;
    shapes.push_back(shape);
  }
  p.PolyPolygon(shapes);
}
void WmfRectangle(Player& p, Bytes rec) {
  p.Rectangle(RectBRTL(rec, kParams));
}
void WmfRoundRect(Player& p, Bytes rec) {
  // The corner's height and width come before the rectangle, height first, so the width is read
  // from the second word.
  p.Rectangle(RectBRTL(rec, kParams + 4), QSizeF(I16(rec, kParams + 2), I16(rec, kParams)));
}
void WmfEllipse(Player& p, Bytes rec) {
  p.Ellipse(RectBRTL(rec, kParams));
}
template <Player::ArcKind kind>
void WmfArc(Player& p, Bytes rec) {
  // The parameters are stored in reverse: the end point, then the start point, then the rectangle.
  p.Arc(RectBRTL(rec, kParams + 8), PointYX(rec, kParams + 4), PointYX(rec, kParams), kind);
}
void WmfTextOut(Player& p, Bytes rec) {
  const size_t length = U16(rec, kParams);
  const size_t text_at = kParams + 2;
  // The text is padded to an even length and the point comes after it. With 5 characters the text
  // starts at 8, the padding byte is at 13 and the point at 14.
  const size_t point_at = text_at + length + (length & 1);
  // Without this check a cut-off record would place its text at (0, 0), because the 16-bit reader
  // gives zeros past the end.
  if (point_at + 4 <= rec.size()) {
    p.Text(PointYX(rec, point_at), Latin1At(rec, text_at, length));
  }
}
void WmfExtTextOut(Player& p, Bytes rec) {
  const size_t length = U16(rec, kParams + 4);
  const std::uint16_t options = U16(rec, kParams + 6);
  // A clipping or opaquing rectangle comes first when the options say so.
  const size_t text_at = kParams + 8 + ((options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) ? 8 : 0);
  // The reference point comes first in this record, ahead of the length, the options and the
  // optional rectangle, whereas in the plain text record it comes last.
  p.Text(PointYX(rec, kParams), Latin1At(rec, text_at, length));
}
// Raster operation (4 bytes), [usage], source h, w, y, x, then the
// destination h, w, y, x, then the bitmap.
template <size_t usage_bytes>
void WmfStretchDib(Player& p, Bytes rec) {
  // The raster operation is skipped, not read, so the bitmap is simply copied over what is there.
  // usage_bytes is 2 for the record kind that has the extra usage word and 0 for the other.
  const size_t at = kParams + 4 + usage_bytes;
  const size_t dib_at = at + 16;
  // 40 bytes is the size of the standard bitmap information header, the least that is needed here
  // for a bitmap.
  if (dib_at + 40 > rec.size()) {
    return;  // no bitmap (a pattern operation)
  }
  // The words are stored as height, width, y, x and are read backwards to suit QRectF's x, y,
  // width, height.
  const QRectF source(I16(rec, at + 6), I16(rec, at + 4), I16(rec, at + 2), I16(rec, at));
  const QRectF dest(I16(rec, at + 14), I16(rec, at + 12), I16(rec, at + 10), I16(rec, at + 8));
  p.Bitmap(rec.subspan(dib_at), dest, source);
}

constexpr HandlerEntry kWmfEntries[] = {
    {U_WMR_SETWINDOWORG, WmfWindowOrg},
    {U_WMR_SETWINDOWEXT, WmfWindowExt},
    {U_WMR_SAVEDC, WmfSaveDc},
    {U_WMR_RESTOREDC, WmfRestoreDc},
    {U_WMR_SETTEXTCOLOR, WmfTextColor},
    {U_WMR_SETBKCOLOR, WmfBackColor},
    {U_WMR_SETBKMODE, WmfBackMode},
    {U_WMR_SETTEXTALIGN, WmfTextAlign},
    {U_WMR_SETPOLYFILLMODE, WmfFillMode},
    {U_WMR_CREATEPENINDIRECT, WmfCreatePen},
    {U_WMR_CREATEBRUSHINDIRECT, WmfCreateBrush},
    {U_WMR_CREATEFONTINDIRECT, WmfCreateFont},
    {U_WMR_CREATEPALETTE, WmfCreateOther},
    {U_WMR_CREATEPATTERNBRUSH, WmfCreateOther},
    {U_WMR_DIBCREATEPATTERNBRUSH, WmfCreateOther},
    {U_WMR_CREATEREGION, WmfCreateOther},
    {U_WMR_SELECTOBJECT, WmfSelectObject},
    {U_WMR_DELETEOBJECT, WmfDeleteObject},
    {U_WMR_MOVETO, WmfMoveTo},
    {U_WMR_LINETO, WmfLineTo},
    {U_WMR_POLYLINE, WmfPolyline},
    {U_WMR_POLYGON, WmfPolygon},
    {U_WMR_POLYPOLYGON, WmfPolyPolygon},
    {U_WMR_RECTANGLE, WmfRectangle},
    {U_WMR_ROUNDRECT, WmfRoundRect},
    {U_WMR_ELLIPSE, WmfEllipse},
    {U_WMR_ARC, WmfArc<Player::ArcKind::kArc>},
    {U_WMR_CHORD, WmfArc<Player::ArcKind::kChord>},
    {U_WMR_PIE, WmfArc<Player::ArcKind::kPie>},
    {U_WMR_TEXTOUT, WmfTextOut},
    {U_WMR_EXTTEXTOUT, WmfExtTextOut},
    {U_WMR_STRETCHDIB, WmfStretchDib<2>},
    {U_WMR_DIBSTRETCHBLT, WmfStretchDib<0>},
};
// Indexed by the low byte of the function number, as RecordReader gives it.
constexpr HandlerTable kWmfHandlers = MakeTable(kWmfEntries);

// ----- WMF files -----

// Where the records go: the window they draw in and the picture's size.
struct WmfLayout {
  size_t first_record = 0;
  // In logical units; it becomes the player's first window origin and extent. Without a placeable
  // header its width or height may be negative, which mirrors the picture.
  QRectF window;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// Without the placeable header the window the records set gives the size.
void FindWmfWindow(Bytes file, WmfLayout& layout) {
  // Walks the records once before they are played. If the window is set several times the last
  // values count, and if it is not set at all the size stays zero, which ReadWmfLayout reports as
  // an error.
  QPointF org;
  QPointF ext;
  RecordReader records(file, layout.first_record, RecordReader::Kind::kWmf);
  for (Record rec; records.Next(rec);) {
    if (rec.type == U_WMR_SETWINDOWEXT) {
      ext = PointYX(rec.bytes, kParams);
    } else if (rec.type == U_WMR_SETWINDOWORG) {
      org = PointYX(rec.bytes, kParams);
    }
  }
  layout.window = QRectF(org, QSizeF(ext.x(), ext.y()));
  // One logical unit becomes one pixel. The size needs the absolute value, while the window above
  // keeps the sign so that the mapping still mirrors.
  layout.width = static_cast<std::uint64_t>(std::abs(ext.x()));
  layout.height = static_cast<std::uint64_t>(std::abs(ext.y()));
}

bool ReadWmfLayout(Bytes file, CxImage& image, WmfLayout& layout) {
  // The optional placeable header (22 bytes), then the 18-byte file header.
  std::uint32_t key = 0;
  // For a file shorter than 4 bytes the key stays 0, and the header check below then fails.
  Load(file, 0, key);
  const bool has_placeable = key == 0x9AC6CDD7u;
  const size_t header_at = has_placeable ? 22 : 0;
  std::uint16_t words[3] = {};
  // The file header starts with its type, 1 or 2, and its own length in words, 9 for the 18 bytes.
  if (!Load(file, header_at, words) || (words[0] != 1 && words[0] != 2) || words[1] != 9 ||
      file.size() < header_at + 18) {
    return codec_io::Fail(image, "WMF: corrupt header");
  }
  layout.first_record = header_at + 18;
  if (has_placeable) {
    // The box is stored as left, top, right, bottom from offset 6 and is normalized, so the size
    // computed from it is not negative.
    layout.window =
        RectOf(U_RECT16{I16(file, 6), I16(file, 8), I16(file, 10), I16(file, 12)}).normalized();
    // The number of logical units per inch, with 1440 in place of a stated zero. A box 2880 units
    // wide at 1440 per inch gives 2 inches, or 192 pixels.
    const double inch = U16(file, 14) > 0 ? U16(file, 14) : 1440;
    layout.width = static_cast<std::uint64_t>(std::ceil(layout.window.width() * kDpi / inch));
    layout.height = static_cast<std::uint64_t>(std::ceil(layout.window.height() * kDpi / inch));
  } else {
    FindWmfWindow(file, layout);
  }
  if (layout.width == 0 || layout.height == 0) {
    return codec_io::Fail(image, "WMF: the metafile has no size");
  }
  return true;
}

// Works like RenderEmf, but the window is stretched over the whole canvas and the player stays in
// its initial WMF mode, so set_emf is not called.
bool RenderWmf(Bytes file, CxImage& image) {
  WmfLayout layout;
  QImage canvas;
  if (!ReadWmfLayout(file, image, layout) ||
      !MakeCanvas(layout.width, layout.height, image, canvas)) {
    return false;
  }
  QPainter painter(&canvas);
  Player player(painter, QTransform());
  player.set_viewport(
      QRectF(0, 0, static_cast<double>(layout.width), static_cast<double>(layout.height)));
  // Shapes that come before the first window record are thus already scaled to the picture; later
  // window records replace these values.
  player.dc().window_org = layout.window.topLeft();
  player.dc().window_ext = QPointF(layout.window.width(), layout.window.height());
  RecordReader records(file, layout.first_record, RecordReader::Kind::kWmf);
  for (Record rec; records.Next(rec);) {
    // There is no check of the whole record as for EMF; the WMF handlers check each offset and
    // count as they read.
    if (const Handler play = Find(kWmfHandlers, rec.type)) {
      play(player, rec.bytes);
    }
  }
  painter.end();
  return Finish(player, canvas, image, "WMF: nothing to draw");
}

bool Render(std::span<const BYTE> file, CxImage& image) {
  // EMF records are read in place: keep them 4-byte aligned.
  std::vector<std::uint32_t> aligned((file.size() + 3) / 4);
  std::memcpy(aligned.data(), file.data(), file.size());
  const Bytes bytes(reinterpret_cast<const BYTE*>(aligned.data()), file.size());
  std::uint32_t first = 0;
  // A file of fewer than 4 bytes leaves the upper bytes zero and does not read past the end.
  std::memcpy(&first, bytes.data(), std::min<size_t>(4, bytes.size()));
  // An EMF file starts with the 32-bit number of its header record. A plain WMF header also starts
  // with a small number, but its second word is 9, so the two do not match.
  const bool emf = first == U_EMR_HEADER;
  const bool ok = emf ? RenderEmf(bytes, image) : RenderWmf(bytes, image);
  if (ok) {
    // EMF pictures get this type as well, and a failed rendering leaves the image's type alone.
    image.SetType(CXIMAGE_FORMAT_WMF);
  }
  return ok;
}

}  // namespace

bool RenderMetafile(std::span<const BYTE> file, CxImage& image) {
  return Render(file, image);
}

// Registers RenderMetafile by its address, so the codec side can call it without depending on Qt
// itself.
void InstallMetafileRenderer() {
  SetMetafileRenderer(&RenderMetafile);
}

}  // namespace cximage_qt
