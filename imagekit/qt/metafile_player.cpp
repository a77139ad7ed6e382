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
constexpr size_t kMaxSaved = 1024;

// A record: its bytes within the file.
using Bytes = std::span<const BYTE>;

template <class T>
bool Load(Bytes rec, size_t at, T& out) {
  if (at > rec.size() || rec.size() - at < sizeof(T)) {
    return false;
  }
  std::memcpy(&out, rec.data() + at, sizeof(T));
  return true;
}

QColor Color(U_COLORREF c) {
  return QColor(c.Red, c.Green, c.Blue);
}

struct Object {
  enum Kind { kNone, kPen, kBrush, kFont, kOther } kind = kNone;
  QPen pen;
  QBrush brush;
  QFont font;
  double font_height = 0;  // logical units, as the record gives it
};

Object MakeObject(Object::Kind kind) {
  Object object;
  object.kind = kind;
  return object;
}

// What SaveDC keeps.
struct Dc {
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
  unsigned map_mode = U_MM_TEXT;
  QPointF window_org{0, 0};
  QPointF window_ext{1, 1};
  QPointF viewport_org{0, 0};
  QPointF viewport_ext{1, 1};
  bool window_set = false;
};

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
  const double rx = std::max(rect.width() / 2, 1e-9);
  const double ry = std::max(rect.height() / 2, 1e-9);
  return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / std::numbers::pi;
}

class Player {
 public:
  Player(QPainter& painter, QTransform base) : painter_(painter), base_(base) {}

  int drawn() const { return drawn_; }
  Dc& dc() { return dc_; }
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
    const long level = which < 0 ? n + which : which - 1;
    if (level < 0 || level >= n) {
      return;
    }
    dc_ = saved_[static_cast<size_t>(level)];
    saved_.resize(static_cast<size_t>(level));
  }

  // EMF's table: objects at the index the record names.
  void Put(size_t index, Object object) {
    if (index >= kMaxObjects) {
      return;
    }
    if (index >= objects_.size()) {
      objects_.resize(index + 1);
    }
    objects_[index] = std::move(object);
  }
  // WMF's table: the lowest free slot.
  void Add(Object object) {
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
      objects_[index] = Object{};
    }
  }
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
    QTransform logical;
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
        sx = dc_.window_ext.x() != 0 ? dc_.viewport_ext.x() / dc_.window_ext.x() : 1;
        sy = dc_.window_ext.y() != 0 ? dc_.viewport_ext.y() / dc_.window_ext.y() : 1;
        if (dc_.map_mode == U_MM_ISOTROPIC) {
          const double s = std::min(std::abs(sx), std::abs(sy));
          sx = std::copysign(s, sx);
          sy = std::copysign(s, sy);
        }
        break;
      case U_MM_LOMETRIC:
        sx = device_per_mm_.width() * 0.1, sy = -device_per_mm_.height() * 0.1;
        break;
      case U_MM_HIMETRIC:
        sx = device_per_mm_.width() * 0.01, sy = -device_per_mm_.height() * 0.01;
        break;
      case U_MM_LOENGLISH:
        sx = device_per_mm_.width() * 0.254, sy = -device_per_mm_.height() * 0.254;
        break;
      case U_MM_HIENGLISH:
        sx = device_per_mm_.width() * 0.0254, sy = -device_per_mm_.height() * 0.0254;
        break;
      case U_MM_TWIPS:
        sx = device_per_mm_.width() * 25.4 / 1440, sy = -device_per_mm_.height() * 25.4 / 1440;
        break;
      default:
        break;
    }
    logical.translate(dc_.viewport_org.x(), dc_.viewport_org.y());
    logical.scale(sx, sy);
    logical.translate(-dc_.window_org.x(), -dc_.window_org.y());
    return logical * base_;
  }
  void set_viewport(QRectF viewport) { viewport_ = viewport; }

  // ----- drawing -----
  void Begin(bool fill) {
    painter_.setTransform(Mapping());
    painter_.setPen(dc_.pen);
    painter_.setBrush(fill ? dc_.brush : QBrush(Qt::NoBrush));
    ++drawn_;
  }
  void MoveTo(QPointF p) { dc_.position = p; }
  void LineTo(QPointF p) {
    Begin(false);
    painter_.drawLine(dc_.position, p);
    dc_.position = p;
  }
  void Polyline(const QPolygonF& points) {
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
    painter_.drawPolygon(points, dc_.fill);
  }
  void PolyPolygon(const std::vector<QPolygonF>& polygons) {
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
    r = r.normalized();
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
  void Arc(QRectF r, QPointF start, QPointF end, ArcKind kind) {
    r = r.normalized();
    const double a = AngleOn(r, start);
    double span = AngleOn(r, end) - a;
    if (span <= 0) {
      span += 360;
    }
    const int qa = static_cast<int>(std::lround(a * 16));
    const int qs = static_cast<int>(std::lround(span * 16));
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
    const double scale = std::hypot(mapping.m21(), mapping.m22());
    QFont font = dc_.font;
    const double pixels = std::clamp(std::abs(dc_.font_height) * scale, 1.0, 4096.0);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    painter_.setTransform(QTransform());
    painter_.setFont(font);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    double x = p.x();
    double y = p.y();
    const unsigned horizontal = dc_.text_align & U_TA_CENTER;
    if (horizontal == U_TA_CENTER) {
      x -= width / 2;
    } else if (horizontal == U_TA_RIGHT) {
      x -= width;
    }
    const unsigned vertical = dc_.text_align & U_TA_BASELINE;
    if (vertical == U_TA_BOTTOM) {
      y -= metrics.descent();
    } else if (vertical != U_TA_BASELINE) {
      y += metrics.ascent();
    }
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
    if (!bitmap.CreateFromDib(dib)) {
      return;
    }
    const QImage picture = ToQImage(bitmap, false);
    if (source.isEmpty()) {
      source = QRectF(0, 0, picture.width(), picture.height());
    } else {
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
  QSizeF device_per_mm_{kDpi / 25.4, kDpi / 25.4};
  Dc dc_;
  std::vector<Dc> saved_;
  std::vector<Object> objects_;
  int drawn_ = 0;
};

QString Utf16(Bytes rec, size_t offset, size_t chars) {
  if (offset > rec.size() || (rec.size() - offset) / 2 < chars) {
    return {};
  }
  QString text(static_cast<qsizetype>(chars), Qt::Uninitialized);
  for (size_t i = 0; i < chars; ++i) {
    text[static_cast<qsizetype>(i)] =
        QChar(static_cast<char16_t>(rec[offset + 2 * i] | (rec[offset + 2 * i + 1] << 8)));
  }
  return text;
}

QRectF RectOf(const U_RECTL& r) {
  return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}
QPointF PointOf(const U_POINTL& p) {
  return QPointF(p.x, p.y);
}

// ----- EMF -----

bool IsPlayedEmf(DWORD type) {
  switch (type) {
    case U_EMR_SETMAPMODE:
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTEXTEX:
    case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_SAVEDC:
    case U_EMR_RESTOREDC:
    case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR:
    case U_EMR_SETBKMODE:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_CREATEPEN:
    case U_EMR_EXTCREATEPEN:
    case U_EMR_CREATEBRUSHINDIRECT:
    case U_EMR_EXTCREATEFONTINDIRECTW:
    case U_EMR_SELECTOBJECT:
    case U_EMR_DELETEOBJECT:
    case U_EMR_MOVETOEX:
    case U_EMR_LINETO:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE:
    case U_EMR_POLYGON:
    case U_EMR_POLYPOLYGON16:
    case U_EMR_RECTANGLE:
    case U_EMR_ROUNDRECT:
    case U_EMR_ELLIPSE:
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_EXTTEXTOUTW:
    case U_EMR_STRETCHDIBITS:
      return true;
    default:
      return false;
  }
}

bool RenderEmf(Bytes file, CxImage& image) {
  U_EMRHEADER header;
  if (!Load(file, 0, header) || header.emr.nSize < 88 || header.emr.nSize > file.size()) {
    return codec_io::Fail(image, "EMF: corrupt header");
  }
  // The picture's size: its frame (0.01 mm) at 96 dots per inch, else its
  // bounds in device pixels.
  const QRectF frame = RectOf(header.rclFrame).normalized();
  QRectF bounds = RectOf(header.rclBounds).normalized();
  double width = frame.width() / 2540.0 * kDpi;
  double height = frame.height() / 2540.0 * kDpi;
  if (width < 1 || height < 1) {
    width = bounds.width() + 1;
    height = bounds.height() + 1;
  }
  const QSizeF device_per_mm(
      header.szlMillimeters.cx > 0 && header.szlDevice.cx > 0
          ? static_cast<double>(header.szlDevice.cx) / header.szlMillimeters.cx
          : kDpi / 25.4,
      header.szlMillimeters.cy > 0 && header.szlDevice.cy > 0
          ? static_cast<double>(header.szlDevice.cy) / header.szlMillimeters.cy
          : kDpi / 25.4);
  const std::uint64_t w = static_cast<std::uint64_t>(std::ceil(std::min(width, 1e9)));
  const std::uint64_t h = static_cast<std::uint64_t>(std::ceil(std::min(height, 1e9)));
  if (!codec_io::SizeAllowed(image, w, h, 32)) {
    return codec_io::Fail(image, cximage_error::kTooLarge);
  }
  QImage canvas(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  if (canvas.isNull()) {
    return codec_io::Fail(image, "Decode: out of memory");
  }
  canvas.fill(Qt::white);
  // Device units of the reference device to output pixels: the frame, in
  // device units, fills the picture.
  const QRectF frame_device(frame.left() / 100.0 * device_per_mm.width(),
                            frame.top() / 100.0 * device_per_mm.height(),
                            frame.width() / 100.0 * device_per_mm.width(),
                            frame.height() / 100.0 * device_per_mm.height());
  QTransform base;
  if (frame_device.width() > 0 && frame_device.height() > 0) {
    base.scale(w / frame_device.width(), h / frame_device.height());
    base.translate(-frame_device.left(), -frame_device.top());
  } else {
    base.translate(-bounds.left(), -bounds.top());
  }
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing, false);
  Player player(painter, base);
  player.set_emf(true, device_per_mm);
  Dc& dc = player.dc();

  size_t at = 0;
  while (at + 8 <= file.size()) {
    DWORD type = 0;
    DWORD size = 0;
    Load(file, at, type);
    Load(file, at + 4, size);
    if (size < 8 || size % 4 != 0 || size > file.size() - at) {
      break;  // a broken record ends what can be played
    }
    const Bytes rec = file.subspan(at, size);
    at += size;
    if (type == U_EMR_EOF) {
      break;
    }
    // Records that are played are checked against their own length first;
    // the rest are skipped unread.
    if (!IsPlayedEmf(type) || !U_emf_record_safe(reinterpret_cast<const char*>(rec.data()))) {
      continue;
    }
    switch (type) {
      case U_EMR_SETMAPMODE: {
        U_EMRSETMAPMODE r;
        if (Load(rec, 0, r))
          dc.map_mode = r.iMode;
        break;
      }
      case U_EMR_SETWINDOWEXTEX: {
        U_EMRSETWINDOWEXTEX r;
        if (Load(rec, 0, r))
          dc.window_ext = QPointF(r.szlExtent.cx, r.szlExtent.cy);
        break;
      }
      case U_EMR_SETWINDOWORGEX: {
        U_EMRSETWINDOWORGEX r;
        if (Load(rec, 0, r))
          dc.window_org = PointOf(r.ptlOrigin);
        break;
      }
      case U_EMR_SETVIEWPORTEXTEX: {
        U_EMRSETVIEWPORTEXTEX r;
        if (Load(rec, 0, r))
          dc.viewport_ext = QPointF(r.szlExtent.cx, r.szlExtent.cy);
        break;
      }
      case U_EMR_SETVIEWPORTORGEX: {
        U_EMRSETVIEWPORTORGEX r;
        if (Load(rec, 0, r))
          dc.viewport_org = PointOf(r.ptlOrigin);
        break;
      }
      case U_EMR_SAVEDC:
        player.Save();
        break;
      case U_EMR_RESTOREDC: {
        U_EMRRESTOREDC r;
        if (Load(rec, 0, r))
          player.Restore(r.iRelative);
        break;
      }
      case U_EMR_SETTEXTCOLOR: {
        U_EMRSETTEXTCOLOR r;
        if (Load(rec, 0, r))
          dc.text_color = Color(r.crColor);
        break;
      }
      case U_EMR_SETBKCOLOR: {
        U_EMRSETBKCOLOR r;
        if (Load(rec, 0, r))
          dc.back_color = Color(r.crColor);
        break;
      }
      case U_EMR_SETBKMODE: {
        U_EMRSETBKMODE r;
        if (Load(rec, 0, r))
          dc.back_opaque = r.iMode != U_TRANSPARENT;
        break;
      }
      case U_EMR_SETTEXTALIGN: {
        U_EMRSETTEXTALIGN r;
        if (Load(rec, 0, r))
          dc.text_align = r.iMode;
        break;
      }
      case U_EMR_SETPOLYFILLMODE: {
        U_EMRSETPOLYFILLMODE r;
        if (Load(rec, 0, r))
          dc.fill = r.iMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        break;
      }
      case U_EMR_CREATEPEN: {
        U_EMRCREATEPEN r;
        if (Load(rec, 0, r)) {
          Object o = MakeObject(Object::kPen);
          o.pen = MakePen(r.lopn.lopnStyle, r.lopn.lopnWidth.x, Color(r.lopn.lopnColor));
          player.Put(r.ihPen, o);
        }
        break;
      }
      case U_EMR_EXTCREATEPEN: {
        U_EMREXTCREATEPEN r;
        if (Load(rec, 0, r)) {
          Object o = MakeObject(Object::kPen);
          const bool geometric = (r.elp.elpPenStyle & U_PS_GEOMETRIC) != 0;
          o.pen = MakePen(r.elp.elpPenStyle, geometric ? r.elp.elpWidth : 0, Color(r.elp.elpColor));
          if (r.elp.elpBrushStyle == U_BS_NULL) {
            o.pen = QPen(Qt::NoPen);
          }
          player.Put(r.ihPen, o);
        }
        break;
      }
      case U_EMR_CREATEBRUSHINDIRECT: {
        U_EMRCREATEBRUSHINDIRECT r;
        if (Load(rec, 0, r)) {
          Object o = MakeObject(Object::kBrush);
          o.brush = MakeBrush(r.lb.lbStyle, Color(r.lb.lbColor), r.lb.lbHatch);
          player.Put(r.ihBrush, o);
        }
        break;
      }
      case U_EMR_EXTCREATEFONTINDIRECTW: {
        // The record holds at least the plain font description.
        U_EMR emr;
        std::uint32_t index = 0;
        U_LOGFONT lf;
        if (Load(rec, 0, emr) && Load(rec, 8, index) && Load(rec, 12, lf)) {
          Object o = MakeObject(Object::kFont);
          size_t n = 0;
          while (n < U_LF_FACESIZE && lf.lfFaceName[n] != 0) {
            ++n;
          }
          o.font = QFont(QString::fromUtf16(reinterpret_cast<const char16_t*>(lf.lfFaceName),
                                            static_cast<qsizetype>(n)));
          o.font.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
          o.font.setItalic(lf.lfItalic != 0);
          o.font.setUnderline(lf.lfUnderline != 0);
          o.font.setStrikeOut(lf.lfStrikeOut != 0);
          o.font_height = lf.lfHeight != 0 ? lf.lfHeight : 12;
          player.Put(index, o);
        }
        break;
      }
      case U_EMR_SELECTOBJECT: {
        U_EMRSELECTOBJECT r;
        if (Load(rec, 0, r)) {
          if (r.ihObject & U_STOCK_OBJECT) {
            player.SelectStock(r.ihObject);
          } else {
            player.Select(r.ihObject);
          }
        }
        break;
      }
      case U_EMR_DELETEOBJECT: {
        U_EMRDELETEOBJECT r;
        if (Load(rec, 0, r))
          player.Delete(r.ihObject);
        break;
      }
      case U_EMR_MOVETOEX: {
        U_EMRMOVETOEX r;
        if (Load(rec, 0, r))
          player.MoveTo(PointOf(r.ptl));
        break;
      }
      case U_EMR_LINETO: {
        U_EMRLINETO r;
        if (Load(rec, 0, r))
          player.LineTo(PointOf(r.ptl));
        break;
      }
      case U_EMR_POLYLINE16:
      case U_EMR_POLYGON16:
      case U_EMR_POLYLINE:
      case U_EMR_POLYGON: {
        // bounds (16 bytes), count, then the points.
        const bool small = type == U_EMR_POLYLINE16 || type == U_EMR_POLYGON16;
        std::uint32_t count = 0;
        if (!Load(rec, 24, count) || count > (size - 28) / (small ? 4 : 8)) {
          break;
        }
        QPolygonF points;
        points.reserve(static_cast<qsizetype>(count));
        for (std::uint32_t i = 0; i < count; ++i) {
          if (small) {
            U_POINT16 p;
            Load(rec, 28 + i * 4, p);
            points << QPointF(p.x, p.y);
          } else {
            U_POINTL p;
            Load(rec, 28 + i * 8, p);
            points << PointOf(p);
          }
        }
        if (type == U_EMR_POLYGON16 || type == U_EMR_POLYGON) {
          player.Polygon(points);
        } else {
          player.Polyline(points);
        }
        break;
      }
      case U_EMR_POLYPOLYGON16: {
        // bounds, number of polygons, total points, counts, points.
        std::uint32_t polygons = 0;
        std::uint32_t total = 0;
        if (!Load(rec, 24, polygons) || !Load(rec, 28, total) || polygons > (size - 32) / 4 ||
            total > (size - 32 - polygons * 4) / 4) {
          break;
        }
        std::vector<QPolygonF> shapes;
        size_t point_at = 32 + size_t{polygons} * 4;
        std::uint32_t used = 0;
        for (std::uint32_t k = 0; k < polygons; ++k) {
          std::uint32_t n = 0;
          Load(rec, 32 + k * 4, n);
          if (n > total - used) {
            break;
          }
          QPolygonF shape;
          for (std::uint32_t i = 0; i < n; ++i, point_at += 4) {
            U_POINT16 p;
            Load(rec, point_at, p);
            shape << QPointF(p.x, p.y);
          }
          used += n;
          shapes.push_back(shape);
        }
        player.PolyPolygon(shapes);
        break;
      }
      case U_EMR_RECTANGLE: {
        U_EMRRECTANGLE r;
        if (Load(rec, 0, r))
          player.Rectangle(RectOf(r.rclBox));
        break;
      }
      case U_EMR_ROUNDRECT: {
        U_EMRROUNDRECT r;
        if (Load(rec, 0, r)) {
          player.Rectangle(RectOf(r.rclBox), QSizeF(r.szlCorner.cx, r.szlCorner.cy));
        }
        break;
      }
      case U_EMR_ELLIPSE: {
        U_EMRELLIPSE r;
        if (Load(rec, 0, r))
          player.Ellipse(RectOf(r.rclBox));
        break;
      }
      case U_EMR_ARC:
      case U_EMR_CHORD:
      case U_EMR_PIE: {
        U_EMRARC r;
        if (Load(rec, 0, r)) {
          player.Arc(RectOf(r.rclBox), PointOf(r.ptlStart), PointOf(r.ptlEnd),
                     type == U_EMR_ARC     ? Player::ArcKind::kArc
                     : type == U_EMR_CHORD ? Player::ArcKind::kChord
                                           : Player::ArcKind::kPie);
        }
        break;
      }
      case U_EMR_EXTTEXTOUTW: {
        U_EMREXTTEXTOUTW r;
        if (Load(rec, 0, r)) {
          player.Text(PointOf(r.emrtext.ptlReference),
                      Utf16(rec, r.emrtext.offString, r.emrtext.nChars));
        }
        break;
      }
      case U_EMR_STRETCHDIBITS: {
        U_EMRSTRETCHDIBITS r;
        if (!Load(rec, 0, r) || r.offBmiSrc > size || r.cbBmiSrc > size - r.offBmiSrc ||
            r.offBitsSrc > size || r.cbBitsSrc > size - r.offBitsSrc || r.cbBmiSrc == 0) {
          break;
        }
        std::vector<BYTE> dib(rec.begin() + r.offBmiSrc, rec.begin() + r.offBmiSrc + r.cbBmiSrc);
        dib.insert(dib.end(), rec.begin() + r.offBitsSrc, rec.begin() + r.offBitsSrc + r.cbBitsSrc);
        player.Bitmap(dib, QRectF(r.Dest.x, r.Dest.y, r.cDest.x, r.cDest.y),
                      QRectF(r.Src.x, r.Src.y, r.cSrc.x, r.cSrc.y));
        break;
      }
      default:
        break;  // not played
    }
  }
  painter.end();
  if (player.drawn() == 0) {
    return codec_io::Fail(image, "EMF: nothing to draw");
  }
  return FromQImage(canvas.convertToFormat(QImage::Format_RGB888), image);
}

// ----- WMF -----
// Parameters are read here at their offsets within the record, each checked
// against the record's length (libuemf's readers of variable-length WMF
// records trust the counts inside them).

constexpr size_t kParams = 6;  // record size (4 bytes) and function (2)

QRectF RectOf(const U_RECT16& r) {
  return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

std::int16_t I16(Bytes rec, size_t at) {
  std::int16_t v = 0;
  Load(rec, at, v);
  return v;
}
std::uint16_t U16(Bytes rec, size_t at) {
  return static_cast<std::uint16_t>(I16(rec, at));
}
QColor ColorAt(Bytes rec, size_t at) {
  U_COLORREF c{0, 0, 0, 0};
  Load(rec, at, c);
  return Color(c);
}
// A point stored as y, x.
QPointF PointYX(Bytes rec, size_t at) {
  return QPointF(I16(rec, at + 2), I16(rec, at));
}
// A rectangle stored as bottom, right, top, left.
QRectF RectBRTL(Bytes rec, size_t at) {
  return QRectF(QPointF(I16(rec, at + 6), I16(rec, at + 4)),
                QPointF(I16(rec, at + 2), I16(rec, at)));
}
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
QString Latin1At(Bytes rec, size_t at, size_t length) {
  if (at > rec.size() || rec.size() - at < length) {
    return {};
  }
  return QString::fromLatin1(reinterpret_cast<const char*>(rec.data() + at),
                             static_cast<qsizetype>(length));
}

bool RenderWmf(Bytes file, CxImage& image) {
  // The optional placeable header (22 bytes), then the 18-byte file header.
  std::uint32_t key = 0;
  Load(file, 0, key);
  const bool has_placeable = key == 0x9AC6CDD7u;
  const size_t header_at = has_placeable ? 22 : 0;
  std::uint16_t words[3] = {};
  if (!Load(file, header_at, words) || (words[0] != 1 && words[0] != 2) || words[1] != 9 ||
      file.size() < header_at + 18) {
    return codec_io::Fail(image, "WMF: corrupt header");
  }
  const size_t first = header_at + 18;
  // Record boundaries: the size in words, at least the size and function.
  auto record_size = [&](size_t at) -> size_t {
    std::uint32_t words32 = 0;
    if (!Load(file, at, words32) || words32 < 3 || words32 > (file.size() - at) / 2) {
      return 0;
    }
    return size_t{words32} * 2;
  };

  QRectF window;
  std::uint64_t w = 0;
  std::uint64_t h = 0;
  if (has_placeable) {
    window = RectOf(U_RECT16{I16(file, 6), I16(file, 8), I16(file, 10), I16(file, 12)});
    window = window.normalized();
    const double inch = U16(file, 14) > 0 ? U16(file, 14) : 1440;
    w = static_cast<std::uint64_t>(std::ceil(window.width() * kDpi / inch));
    h = static_cast<std::uint64_t>(std::ceil(window.height() * kDpi / inch));
  } else {
    // Without the placeable header the window the records set gives the
    // size: one pass to find it.
    QPointF org;
    QPointF ext;
    for (size_t at = first, size = 0; (size = record_size(at)) != 0; at += size) {
      const Bytes rec = file.subspan(at, size);
      const BYTE type = rec[4];
      if (type == U_WMR_SETWINDOWEXT) {
        ext = PointYX(rec, kParams);
      } else if (type == U_WMR_SETWINDOWORG) {
        org = PointYX(rec, kParams);
      } else if (type == U_WMR_EOF) {
        break;
      }
    }
    window = QRectF(org, QSizeF(ext.x(), ext.y()));
    w = static_cast<std::uint64_t>(std::abs(ext.x()));
    h = static_cast<std::uint64_t>(std::abs(ext.y()));
  }
  if (w == 0 || h == 0) {
    return codec_io::Fail(image, "WMF: the metafile has no size");
  }
  if (!codec_io::SizeAllowed(image, w, h, 32)) {
    return codec_io::Fail(image, cximage_error::kTooLarge);
  }
  QImage canvas(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  if (canvas.isNull()) {
    return codec_io::Fail(image, "Decode: out of memory");
  }
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  Player player(painter, QTransform());
  player.set_viewport(QRectF(0, 0, static_cast<double>(w), static_cast<double>(h)));
  Dc& dc = player.dc();
  dc.window_org = window.topLeft();
  dc.window_ext = QPointF(window.width(), window.height());

  for (size_t at = first, size = 0; (size = record_size(at)) != 0; at += size) {
    const Bytes rec = file.subspan(at, size);
    const BYTE type = rec[4];
    if (type == U_WMR_EOF) {
      break;
    }
    switch (type) {
      case U_WMR_SETWINDOWORG:
        dc.window_org = PointYX(rec, kParams);
        break;
      case U_WMR_SETWINDOWEXT: {
        const QPointF ext = PointYX(rec, kParams);
        if (ext.x() != 0 && ext.y() != 0) {
          dc.window_ext = ext;
        }
        break;
      }
      case U_WMR_SAVEDC:
        player.Save();
        break;
      case U_WMR_RESTOREDC:
        player.Restore(I16(rec, kParams));
        break;
      case U_WMR_SETTEXTCOLOR:
        dc.text_color = ColorAt(rec, kParams);
        break;
      case U_WMR_SETBKCOLOR:
        dc.back_color = ColorAt(rec, kParams);
        break;
      case U_WMR_SETBKMODE:
        dc.back_opaque = U16(rec, kParams) != U_TRANSPARENT;
        break;
      case U_WMR_SETTEXTALIGN:
        dc.text_align = U16(rec, kParams);
        break;
      case U_WMR_SETPOLYFILLMODE:
        dc.fill = U16(rec, kParams) == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        break;
      case U_WMR_CREATEPENINDIRECT: {
        Object o = MakeObject(Object::kPen);
        o.pen = MakePen(U16(rec, kParams), I16(rec, kParams + 2), ColorAt(rec, kParams + 6));
        player.Add(o);
        break;
      }
      case U_WMR_CREATEBRUSHINDIRECT: {
        Object o = MakeObject(Object::kBrush);
        o.brush = MakeBrush(U16(rec, kParams), ColorAt(rec, kParams + 2), U16(rec, kParams + 6));
        player.Add(o);
        break;
      }
      case U_WMR_CREATEFONTINDIRECT: {
        const std::int16_t height = I16(rec, kParams);
        const std::int16_t weight = I16(rec, kParams + 8);
        const size_t face_at = kParams + 18;
        size_t n = 0;
        while (face_at + n < rec.size() && n < 32 && rec[face_at + n] != 0) {
          ++n;
        }
        Object o = MakeObject(Object::kFont);
        o.font = QFont(Latin1At(rec, face_at, n));
        o.font.setWeight(weight >= 600 ? QFont::Bold : QFont::Normal);
        o.font.setItalic(kParams + 10 < rec.size() && rec[kParams + 10] != 0);
        o.font_height = height != 0 ? height : 12;
        player.Add(o);
        break;
      }
      case U_WMR_CREATEPALETTE:
      case U_WMR_CREATEPATTERNBRUSH:
      case U_WMR_DIBCREATEPATTERNBRUSH:
      case U_WMR_CREATEREGION:
        // Objects not played still take their slot in the table.
        player.Add(MakeObject(Object::kOther));
        break;
      case U_WMR_SELECTOBJECT:
        player.Select(U16(rec, kParams));
        break;
      case U_WMR_DELETEOBJECT:
        player.Delete(U16(rec, kParams));
        break;
      case U_WMR_MOVETO:
        player.MoveTo(PointYX(rec, kParams));
        break;
      case U_WMR_LINETO:
        player.LineTo(PointYX(rec, kParams));
        break;
      case U_WMR_POLYLINE:
      case U_WMR_POLYGON: {
        const QPolygonF points = Points(rec, kParams + 2, U16(rec, kParams));
        if (type == U_WMR_POLYLINE) {
          player.Polyline(points);
        } else {
          player.Polygon(points);
        }
        break;
      }
      case U_WMR_POLYPOLYGON: {
        const size_t polygons = U16(rec, kParams);
        if (polygons > (rec.size() - kParams - 2) / 2) {
          break;
        }
        std::vector<QPolygonF> shapes;
        size_t next = kParams + 2 + polygons * 2;
        for (size_t k = 0; k < polygons; ++k) {
          const size_t n = U16(rec, kParams + 2 + k * 2);
          QPolygonF shape = Points(rec, next, n);
          if (static_cast<size_t>(shape.size()) != n) {
            break;
          }
          next += n * 4;
          shapes.push_back(shape);
        }
        player.PolyPolygon(shapes);
        break;
      }
      case U_WMR_RECTANGLE:
        player.Rectangle(RectBRTL(rec, kParams));
        break;
      case U_WMR_ROUNDRECT:
        player.Rectangle(RectBRTL(rec, kParams + 4),
                         QSizeF(I16(rec, kParams + 2), I16(rec, kParams)));
        break;
      case U_WMR_ELLIPSE:
        player.Ellipse(RectBRTL(rec, kParams));
        break;
      case U_WMR_ARC:
      case U_WMR_CHORD:
      case U_WMR_PIE:
        player.Arc(RectBRTL(rec, kParams + 8), PointYX(rec, kParams + 4), PointYX(rec, kParams),
                   type == U_WMR_ARC     ? Player::ArcKind::kArc
                   : type == U_WMR_CHORD ? Player::ArcKind::kChord
                                         : Player::ArcKind::kPie);
        break;
      case U_WMR_TEXTOUT: {
        const size_t length = U16(rec, kParams);
        const size_t text_at = kParams + 2;
        const size_t point_at = text_at + length + (length & 1);
        if (point_at + 4 <= rec.size()) {
          player.Text(PointYX(rec, point_at), Latin1At(rec, text_at, length));
        }
        break;
      }
      case U_WMR_EXTTEXTOUT: {
        const size_t length = U16(rec, kParams + 4);
        const std::uint16_t options = U16(rec, kParams + 6);
        // A clipping or opaquing rectangle comes first when the options say so.
        const size_t text_at = kParams + 8 + ((options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) ? 8 : 0);
        player.Text(PointYX(rec, kParams), Latin1At(rec, text_at, length));
        break;
      }
      case U_WMR_STRETCHDIB:
      case U_WMR_DIBSTRETCHBLT: {
        // Raster operation (4 bytes), [usage], source h, w, y, x, then the
        // destination h, w, y, x, then the bitmap.
        const size_t p = kParams + 4 + (type == U_WMR_STRETCHDIB ? 2 : 0);
        const size_t dib_at = p + 16;
        if (dib_at + 40 > rec.size()) {
          break;  // no bitmap (a pattern operation)
        }
        const QRectF source(I16(rec, p + 6), I16(rec, p + 4), I16(rec, p + 2), I16(rec, p));
        const QRectF dest(I16(rec, p + 14), I16(rec, p + 12), I16(rec, p + 10), I16(rec, p + 8));
        player.Bitmap(rec.subspan(dib_at), dest, source);
        break;
      }
      default:
        break;  // not played
    }
  }
  painter.end();
  if (player.drawn() == 0) {
    return codec_io::Fail(image, "WMF: nothing to draw");
  }
  return FromQImage(canvas.convertToFormat(QImage::Format_RGB888), image);
}

bool Render(std::span<const BYTE> file, CxImage& image) {
  // EMF records are read in place: keep them 4-byte aligned.
  std::vector<std::uint32_t> aligned((file.size() + 3) / 4);
  std::memcpy(aligned.data(), file.data(), file.size());
  const Bytes bytes(reinterpret_cast<const BYTE*>(aligned.data()), file.size());
  std::uint32_t first = 0;
  std::memcpy(&first, bytes.data(), std::min<size_t>(4, bytes.size()));
  const bool emf = first == U_EMR_HEADER;
  const bool ok = emf ? RenderEmf(bytes, image) : RenderWmf(bytes, image);
  if (ok) {
    image.SetType(CXIMAGE_FORMAT_WMF);
  }
  return ok;
}

}  // namespace

bool RenderMetafile(std::span<const BYTE> file, CxImage& image) {
  return Render(file, image);
}

void InstallMetafileRenderer() {
  SetMetafileRenderer(&RenderMetafile);
}

}  // namespace cximage_qt
