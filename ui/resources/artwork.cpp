#include "ui/resources/artwork.h"

#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <unordered_map>

#include "ui/resources/menu_tables.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"
#include "ui/resources/toolbar_tables.h"

namespace ui::res {
namespace {

// Every glyph is drawn on a 16 x 16 grid and scaled, so one drawing serves
// every icon size.
using Glyph = std::function<void(QPainter&)>;

const QColor kInk(40, 56, 86);
const QColor kBlue(52, 112, 196);
const QColor kSky(216, 231, 252);
const QColor kRed(200, 48, 40);
const QColor kGreen(40, 150, 70);
const QColor kGold(230, 170, 40);
const QColor kPaper(250, 250, 246);

QPen Pen(const QColor& color, qreal width = 1.2) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void Page(QPainter& p) {
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  QPainterPath page;
  page.moveTo(3.5, 1.5);
  page.lineTo(10, 1.5);
  page.lineTo(12.5, 4);
  page.lineTo(12.5, 14.5);
  page.lineTo(3.5, 14.5);
  page.closeSubpath();
  p.drawPath(page);
}

void Folder(QPainter& p) {
  p.setPen(Pen(kInk));
  p.setBrush(kGold);
  QPainterPath folder;
  folder.moveTo(1.5, 4);
  folder.lineTo(6, 4);
  folder.lineTo(7.5, 5.5);
  folder.lineTo(14.5, 5.5);
  folder.lineTo(14.5, 13.5);
  folder.lineTo(1.5, 13.5);
  folder.closeSubpath();
  p.drawPath(folder);
}

void Disk(QPainter& p) {
  p.setPen(Pen(kInk));
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(2, 2, 12, 12), 1.5, 1.5);
  p.setBrush(kPaper);
  p.drawRect(QRectF(4.5, 2, 7, 4.5));
  p.drawRect(QRectF(4.5, 9, 7, 5));
}

void Arrow(QPainter& p, bool forward) {
  p.setPen(Pen(kBlue, 1.8));
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  if (forward) {
    path.moveTo(3, 12);
    path.cubicTo(3, 5, 9, 4, 12, 7);
    p.drawPath(path);
    p.drawPolyline(QPolygonF({{12.5, 3}, {12.5, 7.5}, {8, 7.5}}));
  } else {
    path.moveTo(13, 12);
    path.cubicTo(13, 5, 7, 4, 4, 7);
    p.drawPath(path);
    p.drawPolyline(QPolygonF({{3.5, 3}, {3.5, 7.5}, {8, 7.5}}));
  }
}

// A picture with the arrow of a quarter turn over it.
void QuarterTurn(QPainter& p, bool clockwise) {
  p.setPen(Pen(kInk, 1.0));
  p.setBrush(kSky);
  p.drawRect(QRectF(4.5, 8.5, 7, 5.5));
  Arrow(p, clockwise);
}

void Magnifier(QPainter& p, int sign) {
  p.setPen(Pen(kInk, 1.4));
  p.setBrush(kSky);
  p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
  p.setPen(Pen(kInk, 2.4));
  p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
  p.setPen(Pen(kInk, 1.4));
  if (sign != 0)
    p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
  if (sign > 0)
    p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
}

void Camera(QPainter& p) {
  p.setPen(Pen(kInk));
  p.setBrush(QColor(90, 96, 110));
  p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
  p.drawRect(QRectF(5, 2.5, 5, 2));
  p.setBrush(kSky);
  p.drawEllipse(QPointF(8, 9), 3, 3);
}

void Mountain(QPainter& p, const QRectF& r) {
  p.setPen(Pen(kInk, 1));
  p.setBrush(kSky);
  p.drawRect(r);
  p.setBrush(kGreen);
  p.drawPolygon(QPolygonF({{r.left(), r.bottom()},
                           {r.left() + r.width() * 0.4, r.top() + r.height() * 0.35},
                           {r.left() + r.width() * 0.65, r.top() + r.height() * 0.7},
                           {r.left() + r.width() * 0.8, r.top() + r.height() * 0.5},
                           {r.right(), r.bottom()}}));
  p.setBrush(kGold);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(r.left() + r.width() * 0.75, r.top() + r.height() * 0.25), r.width() * 0.1,
                r.width() * 0.1);
}

void Check(QPainter& p) {
  p.setPen(Pen(kGreen, 2.4));
  p.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
}

void Cross(QPainter& p, const QColor& color) {
  p.setPen(Pen(color, 2.4));
  p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
  p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void Lock(QPainter& p, bool closed) {
  p.setPen(Pen(kInk, 1.4));
  p.setBrush(Qt::NoBrush);
  if (closed) {
    p.drawArc(QRectF(4.5, 2, 7, 8), 0, 180 * 16);
  } else {
    p.drawArc(QRectF(7.5, 1, 7, 8), 0, 180 * 16);
  }
  p.setBrush(closed ? kGold : kSky);
  p.drawRoundedRect(QRectF(3, 7, 10, 7.5), 1, 1);
}

void Letters(QPainter& p, const QString& text, const QColor& color = kInk) {
  QFont font = p.font();
  font.setPixelSize(text.size() > 2 ? 5 : 8);
  font.setBold(true);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// An icon for any other command: a tile with the first letters of its name.
void Tile(QPainter& p, UINT id, const QString& name) {
  const QColor hue = QColor::fromHsv(static_cast<int>((id * 47) % 360), 70, 235);
  p.setPen(Pen(kInk, 0.8));
  p.setBrush(hue);
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
  QString letters;
  for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QChar first = word.at(0);
    if (first.isLetterOrNumber())
      letters += first.toUpper();
    if (letters.size() == 2)
      break;
  }
  if (letters.isEmpty())
    letters = QString::number(id % 100);
  Letters(p, letters);
}

const std::unordered_map<UINT, Glyph>& Glyphs() {
  static const std::unordered_map<UINT, Glyph> glyphs{
      {ID_FILE_NEW, [](QPainter& p) { Page(p); }},
      {ID_FILE_OPEN, [](QPainter& p) { Folder(p); }},
      {ID_FILE_SAVE, [](QPainter& p) { Disk(p); }},
      {ID_FILE_SAVE_AS,
       [](QPainter& p) {
         Disk(p);
         p.setPen(Pen(kRed, 1.6));
         p.drawLine(QPointF(9, 15), QPointF(15, 9));
       }},
      {ID_FILE_PRINT,
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(QColor(180, 184, 190));
         p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
         p.setBrush(kPaper);
         p.drawRect(QRectF(4.5, 2.5, 7, 4));
         p.drawRect(QRectF(4.5, 10.5, 7, 4));
       }},
      {ID_EDIT_UNDO, [](QPainter& p) { Arrow(p, false); }},
      {ID_EDIT_REDO, [](QPainter& p) { Arrow(p, true); }},
      {ID_EDIT_COPY,
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kPaper);
         p.drawRect(QRectF(2.5, 2.5, 7, 9));
         p.drawRect(QRectF(6.5, 5.5, 7, 9));
       }},
      {ID_EDIT_PASTE,
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kGold);
         p.drawRoundedRect(QRectF(2.5, 2.5, 9, 12), 1, 1);
         p.setBrush(kPaper);
         p.drawRect(QRectF(7.5, 6.5, 6, 8));
       }},
      {32786, [](QPainter& p) { Magnifier(p, 1); }},   // zoom in
      {32787, [](QPainter& p) { Magnifier(p, -1); }},  // zoom out
      {32785, [](QPainter& p) { Magnifier(p, 0); }},   // magnifier
      {32874, [](QPainter& p) { Magnifier(p, 1); }},   // zoom tool
      {32869,                                          // move
       [](QPainter& p) {
         p.setPen(Pen(kInk, 1.4));
         p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
         p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
         p.drawPolyline(QPolygonF({{6, 3.5}, {8, 1.5}, {10, 3.5}}));
         p.drawPolyline(QPolygonF({{6, 12.5}, {8, 14.5}, {10, 12.5}}));
         p.drawPolyline(QPolygonF({{3.5, 6}, {1.5, 8}, {3.5, 10}}));
         p.drawPolyline(QPolygonF({{12.5, 6}, {14.5, 8}, {12.5, 10}}));
       }},
      {32871,  // select
       [](QPainter& p) {
         QPen pen = Pen(kInk, 1);
         pen.setDashPattern({2, 2});
         p.setPen(pen);
         p.drawRect(QRectF(2.5, 3.5, 11, 9));
       }},
      {32975,  // help
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kBlue);
         p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
         Letters(p, QStringLiteral("?"), kPaper);
       }},
      {1236, [](QPainter& p) { Cross(p, kRed); }},  // delete files
      {32922,                                       // camera preview, long exposure
       [](QPainter& p) {
         Camera(p);
         p.setPen(Pen(kGold, 1.2));
         p.drawLine(QPointF(8, 9), QPointF(8, 7));
         p.drawLine(QPointF(8, 9), QPointF(9.5, 9));
       }},
      {32774,  // mirror
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kBlue);
         p.drawPolygon(QPolygonF({{7, 3}, {7, 13}, {2, 13}}));
         p.setBrush(kSky);
         p.drawPolygon(QPolygonF({{9, 3}, {9, 13}, {14, 13}}));
       }},
      {32775,  // flip
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kBlue);
         p.drawPolygon(QPolygonF({{3, 7}, {13, 7}, {13, 2}}));
         p.setBrush(kSky);
         p.drawPolygon(QPolygonF({{3, 9}, {13, 9}, {13, 14}}));
       }},
      {32855,
       [](QPainter& p) {
         Arrow(p, false);
         Letters(p, QStringLiteral("L"));
       }},
      {32856,
       [](QPainter& p) {
         Arrow(p, true);
         Letters(p, QStringLiteral("R"));
       }},
      {32777,  // negative
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(Qt::black);
         p.drawRect(QRectF(2.5, 2.5, 5.5, 11));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(8, 2.5, 5.5, 11));
       }},
      {32778,  // grey scale
       [](QPainter& p) {
         QLinearGradient g(2, 0, 14, 0);
         g.setColorAt(0, Qt::black);
         g.setColorAt(1, Qt::white);
         p.setPen(Pen(kInk, 1));
         p.setBrush(g);
         p.drawRect(QRectF(2.5, 4.5, 11, 7));
       }},
      {32848,  // crop
       [](QPainter& p) {
         p.setPen(Pen(kInk, 1.6));
         p.drawPolyline(QPolygonF({{4, 1.5}, {4, 12}, {14.5, 12}}));
         p.drawPolyline(QPolygonF({{1.5, 4}, {12, 4}, {12, 14.5}}));
       }},
      {32920,  // light, contrast, gamma
       [](QPainter& p) {
         p.setPen(Pen(kInk, 1));
         p.setBrush(kGold);
         p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
         for (int i = 0; i < 8; ++i) {
           p.save();
           p.translate(8, 8);
           p.rotate(45.0 * i);
           p.drawLine(QPointF(0, 5), QPointF(0, 7));
           p.restore();
         }
       }},
      {32799,  // threshold
       [](QPainter& p) {
         p.setPen(Pen(kInk, 1));
         p.setBrush(Qt::black);
         p.drawRect(QRectF(2.5, 2.5, 11, 5.5));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(2.5, 8, 11, 5.5));
       }},
      {32808,  // colorize
       [](QPainter& p) {
         QLinearGradient g(2, 0, 14, 0);
         g.setColorAt(0, kRed);
         g.setColorAt(0.5, kGreen);
         g.setColorAt(1, kBlue);
         p.setPen(Pen(kInk, 1));
         p.setBrush(g);
         p.drawRect(QRectF(2.5, 4.5, 11, 7));
       }},
      // Measurement tools.
      {32969,
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kPaper);
         p.drawPolygon(QPolygonF(
             {{4, 2}, {4, 13}, {7, 10}, {9.5, 14.5}, {11, 13.5}, {8.5, 9.5}, {12.5, 9.5}}));
       }},
      {32961,
       [](QPainter& p) {
         p.setPen(Pen(kBlue, 1.6));
         p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
       }},
      {32962,
       [](QPainter& p) {
         p.setPen(Pen(kBlue, 1.4));
         p.drawRect(QRectF(2.5, 4.5, 11, 7));
       }},
      {32966,
       [](QPainter& p) {
         p.setPen(Pen(kBlue, 1.4));
         p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
       }},
      {32964,
       [](QPainter& p) {
         p.setPen(Pen(kBlue, 1.4));
         p.drawPolygon(QPolygonF({{3, 12}, {5, 3}, {13, 5}, {11, 13}}));
       }},
      {32967,
       [](QPainter& p) {
         p.setPen(Pen(kBlue, 1.4));
         p.drawPolyline(QPolygonF({{13.5, 3}, {2.5, 13}, {13.5, 13}}));
         p.drawArc(QRectF(-1.5, 7, 12, 12), 0, 45 * 16);
       }},
      {32978,
       [](QPainter& p) {
         p.setPen(Pen(kInk, 1.4));
         p.drawLine(QPointF(2, 10), QPointF(14, 10));
         for (qreal x : {2.0, 6.0, 10.0, 14.0})
           p.drawLine(QPointF(x, 7), QPointF(x, 10));
       }},
      {32970, [](QPainter& p) { Cross(p, kRed); }},
      // The camera windows.
      {1230, [](QPainter& p) { Camera(p); }},
      {1234,
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kRed);
         p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
       }},
      {6003,
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kGreen);
         p.drawPolygon(QPolygonF({{4, 2.5}, {13.5, 8}, {4, 13.5}}));
       }},
      {284,
       [](QPainter& p) {
         p.setPen(Pen(kRed, 1.2));
         p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
         p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
         p.drawEllipse(QPointF(8, 8), 4, 4);
       }},
  };
  return glyphs;
}

const std::unordered_map<UINT, Glyph>& IconGlyphs() {
  static const std::unordered_map<UINT, Glyph> glyphs{
      // Dialog buttons: OK, Cancel and the third button.
      {155, [](QPainter& p) { Check(p); }},
      {154, [](QPainter& p) { Cross(p, kRed); }},
      {156,
       [](QPainter& p) {
         p.setPen(Pen(kBlue, 1.6));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
         p.drawLine(QPointF(8, 5), QPointF(8, 9));
         p.drawPoint(QPointF(8, 11.5));
       }},
      {157,
       [](QPainter& p) {  // the histogram window's grey curve
         p.setPen(Pen(QColor(96, 96, 96), 1.6));
         p.setBrush(QColor(176, 176, 176));
         p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
         p.drawLine(QPointF(4.5, 11), QPointF(11.5, 5));
       }},
      {214, [](QPainter& p) { QuarterTurn(p, false); }},  // Rotate: a quarter turn left
      {215, [](QPainter& p) { QuarterTurn(p, true); }},   // and right
      {233, [](QPainter& p) { Lock(p, true); }},          // resolution lock, pressed
      {234, [](QPainter& p) { Lock(p, false); }},         // resolution lock
      {239,
       [](QPainter& p) {  // a step of the wizard
         p.setPen(Pen(kInk));
         p.setBrush(kGreen);
         p.drawPolygon(QPolygonF({{3, 3}, {13, 8}, {3, 13}}));
       }},
      {128,
       [](QPainter& p) {  // the program: an objective lens over a slide
         p.setPen(Pen(kInk));
         p.setBrush(QColor(90, 96, 110));
         p.drawRoundedRect(QRectF(5, 1.5, 6, 8), 1, 1);
         p.setBrush(kSky);
         p.drawEllipse(QPointF(8, 11), 2.5, 1.5);
         p.setBrush(kGold);
         p.drawRect(QRectF(1.5, 13, 13, 1.5));
       }},
  };
  return glyphs;
}

QString NameOf(UINT id) {
  QString name = CommandTooltip(id);
  if (name.trimmed().isEmpty()) {
    const std::string_view text = FindMenuText(id);
    name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  name.remove(QLatin1Char('&'));
  return name.section(QLatin1Char('\t'), 0, 0);
}

bool OnAnyToolBar(UINT id) {
  for (UINT bar :
       {IDR_MAINFRAME, IDR_MEASURE_BAR, IDR_IMAGE_BAR, IDR_CAMERA_BAR, IDR_DSCAMERA_BAR}) {
    if (const auto* buttons = FindToolBar(bar)) {
      for (const auto& button : *buttons) {
        if (button.id == id)
          return true;
      }
    }
  }
  return false;
}

QPixmap Render(const std::unordered_map<UINT, Glyph>& glyphs, UINT id, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 16.0, size / 16.0);
  if (auto it = glyphs.find(id); it != glyphs.end()) {
    it->second(p);
  } else {
    Tile(p, id, NameOf(id));
  }
  p.end();
  return QPixmap::fromImage(image);
}

QIcon Cached(QHash<UINT, QIcon>& cache, const std::unordered_map<UINT, Glyph>& glyphs, UINT id) {
  static QMutex mutex;
  QMutexLocker lock(&mutex);
  if (auto it = cache.constFind(id); it != cache.constEnd())
    return *it;
  QIcon icon;
  for (int size : {16, 24, 32, 48})
    icon.addPixmap(Render(glyphs, id, size));
  cache.insert(id, icon);
  return icon;
}

// A channel (slider track) bitmap: a sunken groove with a coloured band.
QImage Channel(const QColor& band) {
  QImage image(180, 24, QImage::Format_RGB32);
  image.fill(kSky);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 180, 0);
  g.setColorAt(0, band.darker(160));
  g.setColorAt(1, band.lighter(130));
  p.setPen(Pen(kInk, 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(2.5, 9.5, 175, 5), 2, 2);
  return image;
}

// A slider thumb on a magenta key colour at (0, 0), which the slider makes
// transparent.
QImage Thumb(bool active) {
  QImage image(12, 22, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  p.setPen(Pen(kInk, 1));
  p.setBrush(active ? kGold : QColor(236, 238, 242));
  p.drawPolygon(QPolygonF({{1.5, 1.5}, {10.5, 1.5}, {10.5, 15}, {6, 20.5}, {1.5, 15}}));
  p.drawLine(QPointF(6, 4), QPointF(6, 13));
  return image;
}

// The exposure pop-ups' slider: a narrow groove on the pop-ups' light blue,
// filled in blue left of the thumb (the active channel), and a round-nosed
// thumb on a magenta key colour at (0, 0).
QImage PopupChannel(bool active) {
  const QColor popup(177, 204, 255);
  QImage image(115, 18, QImage::Format_RGB32);
  image.fill(popup);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Pen(kInk, 1));
  p.setBrush(active ? kBlue : kPaper);
  p.drawRoundedRect(QRectF(2.5, 7.5, 110, 4), 2, 2);
  return image;
}

QImage PopupThumb(bool active) {
  QImage image(11, 15, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Pen(kInk, 1));
  p.setBrush(active ? kGold : QColor(236, 238, 242));
  p.drawPolygon(QPolygonF({{1.5, 1.5}, {9.5, 1.5}, {9.5, 10}, {5.5, 13.5}, {1.5, 10}}));
  return image;
}

// A 200 x 180 thumbnail picture with a symbol and a caption.
QImage Placeholder(const QString& caption, const std::function<void(QPainter&)>& symbol) {
  QImage image(200, 180, QImage::Format_RGB32);
  image.fill(kSky);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.save();
  p.translate(52, 22);
  p.scale(6, 6);
  symbol(p);
  p.restore();
  QFont font = p.font();
  font.setPixelSize(16);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kInk);
  p.drawText(QRectF(0, 130, 200, 40), Qt::AlignCenter, caption);
  return image;
}

QImage WizardPicture(int step) {
  QImage image(260, 200, QImage::Format_RGB32);
  image.fill(kPaper);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A white card in front of the camera; the steps light it up in turn.
  p.setPen(QPen(kInk, 2));
  p.setBrush(QColor(90, 96, 110));
  p.drawRoundedRect(QRectF(20, 70, 80, 60), 6, 6);
  p.setBrush(kSky);
  p.drawEllipse(QPointF(60, 100), 18, 18);
  p.setBrush(step == 0 ? QColor(220, 220, 220) : Qt::white);
  p.drawRect(QRectF(160, 40, 70, 120));
  if (step > 0) {
    p.setPen(QPen(kGold, 3, Qt::DashLine));
    p.drawLine(QPointF(100, 100), QPointF(160, 100));
  }
  QFont font = p.font();
  font.setPixelSize(22);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kBlue);
  p.drawText(QRectF(0, 0, 260, 36), Qt::AlignCenter, QString::number(step));
  return image;
}

// The small buttons of the region selection: a tick (OK) or a cross (Cancel)
// with its word, raised, or sunk while pressed.
QImage RegionButton(bool ok, bool pressed) {
  const QSize size = ok ? QSize(58, 23) : QSize(34, 23);
  QImage image(size, QImage::Format_RGB32);
  image.fill(pressed ? kSky.darker(115) : kSky);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(pressed ? kInk : Qt::white, 1));
  p.drawLine(0, 0, size.width() - 1, 0);
  p.drawLine(0, 0, 0, size.height() - 1);
  p.setPen(QPen(pressed ? Qt::white : kInk, 1));
  p.drawLine(size.width() - 1, 0, size.width() - 1, size.height() - 1);
  p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
  const QPointF shift = pressed ? QPointF(1, 1) : QPointF(0, 0);
  if (ok) {
    p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(QPointF(7, 12) + shift);
    tick.lineTo(QPointF(11, 16) + shift);
    tick.lineTo(QPointF(18, 7) + shift);
    p.drawPath(tick);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(QPointF(22, 0) + shift, QSizeF(34, 23)), Qt::AlignCenter,
               QStringLiteral("OK"));
  } else {
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 7) + shift, QPointF(22, 16) + shift);
    p.drawLine(QPointF(22, 7) + shift, QPointF(12, 16) + shift);
  }
  return image;
}

}  // namespace

bool HasCommandIcon(UINT id) {
  return Glyphs().contains(id) || OnAnyToolBar(id);
}

QIcon CommandIcon(UINT id) {
  if (!HasCommandIcon(id))
    return {};
  static QHash<UINT, QIcon> cache;
  return Cached(cache, Glyphs(), id);
}

QIcon Icon(UINT id) {
  if (!IconGlyphs().contains(id))
    return {};
  static QHash<UINT, QIcon> cache;
  return Cached(cache, IconGlyphs(), id);
}

QCursor Cursor(UINT id) {
  switch (id) {
    case 227:
      return QCursor(Qt::SizeVerCursor);  // top and bottom handles
    case 228:
      return QCursor(Qt::CrossCursor);  // choosing a region
    case 229:
      return QCursor(Qt::SizeAllCursor);  // the middle
    case 230:
      return QCursor(Qt::SizeBDiagCursor);  // top-right and bottom-left handles
    case 231:
      return QCursor(Qt::SizeFDiagCursor);  // top-left and bottom-right handles
    case 232:
      return QCursor(Qt::SizeHorCursor);  // left and right handles
    default:
      return QCursor(Qt::ArrowCursor);
  }
}

QImage Bitmap(UINT id) {
  switch (id) {
    case 209: {  // the About box picture
      QImage image(160, 120, QImage::Format_RGB32);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      QLinearGradient sky(0, 0, 0, 120);
      sky.setColorAt(0, kSky);
      sky.setColorAt(1, kBlue);
      p.fillRect(image.rect(), sky);
      p.setPen(QPen(kInk, 4));
      p.setBrush(QColor(240, 240, 240));
      p.drawEllipse(QPointF(80, 60), 34, 34);
      p.setBrush(kSky);
      p.drawEllipse(QPointF(80, 60), 18, 18);
      QFont font = p.font();
      font.setPixelSize(16);
      font.setBold(true);
      p.setFont(font);
      p.setPen(kPaper);
      p.drawText(QRectF(0, 96, 160, 22), Qt::AlignCenter, QStringLiteral("Orvex"));
      return image;
    }
    case 131: {  // the sample picture of the resource commands
      QImage image(128, 96, QImage::Format_RGB32);
      image.fill(kPaper);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(8, 6);
      Mountain(p, QRectF(0, 0, 16, 16));
      return image;
    }
    case 216: {  // the splash picture
      QImage image(700, 443, QImage::Format_RGB32);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      QLinearGradient sky(0, 0, 700, 443);
      sky.setColorAt(0, kSky);
      sky.setColorAt(1, kBlue);
      p.fillRect(image.rect(), sky);
      p.setPen(QPen(kPaper, 10));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(520, 220), 130, 130);
      p.setPen(QPen(kPaper, 4));
      p.drawEllipse(QPointF(520, 220), 80, 80);
      QFont font = p.font();
      font.setPixelSize(72);
      font.setBold(true);
      p.setFont(font);
      p.setPen(kPaper);
      p.drawText(QRectF(40, 150, 400, 100), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Orvex"));
      font.setPixelSize(22);
      font.setBold(false);
      p.setFont(font);
      p.drawText(QRectF(44, 240, 420, 40), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Microscope camera imaging"));
      return image;
    }
    case 195:  // the start page's "Video" entry
      return Placeholder(LoadString(1259), [](QPainter& p) { Camera(p); });
    case 210:  // a file whose picture cannot be read
      return Placeholder(QStringLiteral("?"), [](QPainter& p) {
        Page(p);
        Cross(p, kRed);
      });
    case 186:
      return Thumb(false);
    case 187:
      return Thumb(true);
    case 189:  // exposure
      return Channel(kGold);
    case 190:
      return Channel(kGold.lighter(120));
    case 191:  // auto-exposure target
      return Channel(QColor(120, 120, 120));
    case 193:  // gain
      return Channel(kGreen);
    case 263:
      return WizardPicture(0);
    case 250:
      return WizardPicture(1);
    case 251:
      return WizardPicture(2);
    case 199:  // the exposure pop-ups' slider: thumb while dragged
      return PopupThumb(true);
    case 200:  // channel
      return PopupChannel(false);
    case 201:  // channel left of the thumb
      return PopupChannel(true);
    case 202:  // thumb
      return PopupThumb(false);
    case 261:  // the region selection's Cancel, pressed
      return RegionButton(false, true);
    case 264:
      return RegionButton(false, false);
    case 262:  // the region selection's OK, pressed
      return RegionButton(true, true);
    case 265:
      return RegionButton(true, false);
    case 194:  // red
      return Channel(kRed);
    case 192:  // green
      return Channel(kGreen);
    case 188:  // blue
      return Channel(kBlue);
    default:
      return {};
  }
}

}  // namespace ui::res
