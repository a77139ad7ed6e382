#include "ui/resources/artwork.h"

#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>

#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

// The pictograms are a resource of a static library: naming its initialiser
// keeps it in the program. The initialiser's name is global.
static bool RegisterPictograms() {
  Q_INIT_RESOURCE(orvex_icons);
  return true;
}

namespace ui::res {
namespace {

// Command icons are SVG drawings in the program's resources (":/icons/"),
// drawn on a 16 x 16 grid in one palette. Where the desktop's icon theme has
// a name for the action, the theme's icon is taken and ours is the fallback,
// so Orvex looks like the rest of the user's desktop.
struct CommandArt {
  UINT id;
  const char* file;   // under :/icons/, without ".svg"
  const char* theme;  // freedesktop icon name, or null
};

// The commands of the image windows (and of every frame that has no table of
// its own).
constexpr CommandArt kCommandArt[] = {
    {ID_FILE_NEW, "document-new", "document-new"},
    {ID_FILE_OPEN, "document-open", "document-open"},
    {ID_FILE_SAVE, "document-save", "document-save"},
    {ID_FILE_SAVE_AS, "document-save-as", "document-save-as"},
    {ID_FILE_PRINT, "document-print", "document-print"},
    {ID_EDIT_UNDO, "edit-undo", "edit-undo"},
    {ID_EDIT_REDO, "edit-redo", "edit-redo"},
    {ID_EDIT_COPY, "edit-copy", "edit-copy"},
    {ID_EDIT_PASTE, "edit-paste", "edit-paste"},
    {ID_APP_ABOUT, "help-about", "help-about"},
    {32975, "help-contents", "help-contents"},
    {1236, "edit-delete", "edit-delete"},  // delete the files
    {32786, "zoom-in", "zoom-in"},
    {32787, "zoom-out", "zoom-out"},
    {32874, "zoom-in", nullptr},  // the zoom tool
    {32785, "magnifier", nullptr},
    {32869, "transform-move", nullptr},
    {32871, "select-rectangle", nullptr},
    {32922, "camera-long-exposure", nullptr},
    {32876, "histogram-gray", nullptr},
    {32872, "view-fullscreen", "view-fullscreen"},
    {ID_VIEW_CUSTOMIZE, "configure", nullptr},
    // Image operations.
    {32774, "object-flip-horizontal", "object-flip-horizontal"},
    {32775, "object-flip-vertical", "object-flip-vertical"},
    {32855, "object-rotate-left", "object-rotate-left"},
    {32856, "object-rotate-right", "object-rotate-right"},
    {32777, "image-negative", nullptr},
    {32778, "image-grayscale", nullptr},
    {32848, "transform-crop", nullptr},
    {32920, "image-light-contrast", nullptr},
    {32799, "image-threshold", nullptr},
    {32808, "image-colorize", nullptr},
    // Measuring.
    {32969, "measure-select", nullptr},
    {32961, "measure-line", nullptr},
    {32995, "measure-parallel", nullptr},
    {32996, "measure-perpendicular", nullptr},
    {32962, "measure-rectangle", nullptr},
    {32966, "measure-circle-two-points", nullptr},
    {32965, "measure-circle-three-points", nullptr},
    {32997, "measure-circle-diameter", nullptr},
    {32998, "measure-circle-concentric", nullptr},
    {32964, "measure-polygon", nullptr},
    {32967, "measure-angle", nullptr},
    {32973, "measure-count", nullptr},
    {32968, "measure-remark", nullptr},
    {32985, "measure-arc", nullptr},
    {32970, "measure-delete", nullptr},
    {32971, "measure-table", nullptr},
    {32978, "measure-scale-line", nullptr},
    {IDR_CALIBRATE_LIST, "calibrate-table", nullptr},
    // The camera windows' commands that mean the same in every frame.
    {32979, "camera-toolbar", nullptr},
    {6003, "media-playback-start", "media-playback-start"},
    {1230, "camera-photo", "camera-photo"},
    {1231, "camera-resolution", nullptr},
    {1234, "media-record", "media-record"},
    {1261, "white-balance-auto", nullptr},
    {32927, "white-balance-area", nullptr},
    {32940, "black-balance", nullptr},
    {32928, "camera-exposure", nullptr},
    {32930, "document-properties", "document-properties"},
    {32938, "camera-back-correction", nullptr},
    {32983, "video-cut", nullptr},
    {32984, "video-restore", nullptr},
    {32986, "camera-image-size", nullptr},
    {284, "camera-cross", nullptr},
    {33008, "camera-cross", nullptr},  // show the cross
    {33009, "camera-cross-hide", nullptr},
    {32999, "configure", nullptr},  // the drop-downs' "Config..."
    {33001, "configure", nullptr},
    {33002, "configure", nullptr},
};

// The camera windows give some numbers of the image windows' commands to
// commands of their own; on their toolbars (and the toolbars' drop-downs)
// these pictures come first.
constexpr CommandArt kCameraArt[] = {
    {32985, "view-fullscreen", "view-fullscreen"}, {32994, "white-balance-wizard", nullptr},
    {32995, "white-balance-quick", nullptr},       {32997, "white-balance-area", nullptr},
    {32998, "black-balance-quick", nullptr},       {33003, "camera-bin", nullptr},
    {33004, "camera-device-settings", nullptr},
};

// Icon resources (dialog buttons, the histogram's toggles, the program).
// Icon and command numbers are separate: icon 233 is not command 233.
struct IconArt {
  UINT id;
  const char* file;
};

constexpr IconArt kIconArt[] = {
    {128, "orvex"},
    {154, "dialog-cancel"},
    {155, "dialog-ok"},
    {156, "dialog-more"},
    {157, "histogram-gray"},
    {158, "histogram-red"},
    {159, "histogram-green"},
    {160, "histogram-blue"},
    {214, "rotate-quarter-left"},
    {215, "rotate-quarter-right"},
    {233, "lock-closed"},  // resolution lock, pressed
    {234, "lock-open"},
    {239, "wizard-step"},
};

// The sizes each icon is drawn at: the toolbars' small and large icons and
// the menus', each also at twice its size for screens at scale 2.
constexpr int kIconSizes[] = {16, 20, 22, 24, 32, 40, 44, 48, 64};

QString ArtPath(const char* file) {
  static const bool registered = RegisterPictograms();
  (void)registered;
  return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file));
}

// Draws an SVG at every size, so a view asks for no scaling and each size
// gets its own sharp drawing; a null icon when the file is missing.
QIcon DrawnIcon(const char* file) {
  QSvgRenderer renderer(ArtPath(file));
  if (!renderer.isValid())
    return {};
  QIcon icon;
  for (int size : kIconSizes) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

template <typename Art, std::size_t N>
const Art* FindArt(const Art (&table)[N], UINT id) {
  for (const Art& art : table) {
    if (art.id == id)
      return &art;
  }
  return nullptr;
}

bool IsCameraToolBar(UINT toolbar_id) {
  return toolbar_id == IDR_CAMERA_BAR || toolbar_id == IDR_DSCAMERA_BAR;
}

const CommandArt* FindCommandArt(UINT id, UINT toolbar_id) {
  if (IsCameraToolBar(toolbar_id)) {
    if (const auto* art = FindArt(kCameraArt, id))
      return art;
  }
  return FindArt(kCommandArt, id);
}

// Icons are made once per file and shared; the GUI thread and the dialogs'
// helpers may ask at the same time.
QIcon CachedIcon(const char* file) {
  static QMutex mutex;
  static QHash<QString, QIcon> cache;
  QMutexLocker lock(&mutex);
  const QString key = QLatin1String(file);
  if (auto it = cache.constFind(key); it != cache.constEnd())
    return *it;
  const QIcon icon = DrawnIcon(file);
  cache.insert(key, icon);
  return icon;
}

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
  // Drawn without smoothing: a smoothed edge would mix the magenta key into
  // the outline, which then shows as a pink rim once the key is cleared.
  QPainter p(&image);
  p.setPen(Pen(kInk, 1));
  p.setBrush(active ? kGold : QColor(236, 238, 242));
  p.drawPolygon(QPolygonF({{1.5, 1.5}, {9.5, 1.5}, {9.5, 10}, {5.5, 13.5}, {1.5, 10}}));
  return image;
}

// A 200 x 180 thumbnail picture with a pictogram and a caption.
QImage Placeholder(const QString& caption, const char* pictogram) {
  QImage image(200, 180, QImage::Format_RGB32);
  image.fill(kSky);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer(ArtPath(pictogram)).render(&p, QRectF(52, 22, 96, 96));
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

bool HasCommandIcon(UINT id, UINT toolbar_id) {
  return FindCommandArt(id, toolbar_id) != nullptr;
}

QIcon CommandIcon(UINT id, UINT toolbar_id) {
  const CommandArt* art = FindCommandArt(id, toolbar_id);
  if (art == nullptr)
    return {};
  const QIcon own = CachedIcon(art->file);
  if (art->theme == nullptr)
    return own;
  return QIcon::fromTheme(QLatin1String(art->theme), own);
}

QString CommandIconFile(UINT id, UINT toolbar_id) {
  const CommandArt* art = FindCommandArt(id, toolbar_id);
  return art == nullptr ? QString() : ArtPath(art->file);
}

QIcon Icon(UINT id) {
  const IconArt* art = FindArt(kIconArt, id);
  return art == nullptr ? QIcon() : CachedIcon(art->file);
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
      return Placeholder(LoadString(1259), "camera-photo");
    case 210:  // a file whose picture cannot be read
      return Placeholder(QStringLiteral("?"), "image-missing");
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
