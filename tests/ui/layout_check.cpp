/*
 * Measures the widgets of a laid-out window and collects a line of text for every misfit it finds.
 * LayoutFaults checks the window's own text, then CheckChildren goes down the tree depth first,
 * and both add to one list passed by reference. For texts, TextRoomOf picks a measurer by widget
 * class, which answers with the size needed and the size given, or with nullopt when there is
 * nothing to compare. Geometry is read as it stands and no layout is activated here, so sizes must
 * be settled before the call.
 */
#include "tests/ui/layout_check.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTextDocument>
#include <optional>
#include <vector>

#include "ui/controls/hover_icon_button.h"

namespace ui::test {
namespace {

QString SizeText(const QSize& size) {
  return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// Widgets that belong to the window and are shown.
bool Shown(const QWidget& widget, const QWidget& window) {
  // isVisibleTo asks whether the widget would show if the window did, so a window that was never
  // shown can be checked too. Children that are windows themselves, such as dialogs, are left out.
  return !widget.isWindow() && widget.isVisibleTo(&window);
}

std::vector<const QWidget*> ChildWidgets(const QWidget& parent, const QWidget& window) {
  std::vector<const QWidget*> children;
  for (const QObject* object : parent.children()) {
    // The list of children also holds plain objects such as layouts and actions, for which the
    // cast gives null.
    const auto* child = qobject_cast<const QWidget*>(object);
    if (child != nullptr && Shown(*child, window))
      children.push_back(child);
  }
  return children;
}

// The room a text needs and the room it has; an empty `has` means no check.
struct TextRoom {
  QString text;
  QSize needs;
  QSize has;
};

std::optional<TextRoom> LabelRoom(const QLabel& label) {
  const QString text = label.text();
  // A label with a picture has no text to measure.
  if (text.isEmpty() || !label.pixmap().isNull())
    return std::nullopt;
  // AutoText leaves the choice to the content, so the same guess that Qt offers decides here
  // whether the text is measured as HTML or as plain characters.
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  QRect room = label.contentsRect();
  const int margin = label.margin();
  room.adjust(margin, margin, -margin, -margin);
  int indent = label.indent();
  // A negative indent means the label picks one itself: half the width of an "x" if it has a
  // frame, otherwise none. With an "x" 7 pixels wide a framed label loses 3 pixels.
  if (indent < 0)
    indent =
        label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
  // The indent counts from the edge the text is aligned to, so a text centred in a direction loses
  // no room in that direction.
  if (label.alignment() & (Qt::AlignLeft | Qt::AlignRight))
    room.setWidth(room.width() - indent);
  if (label.alignment() & (Qt::AlignTop | Qt::AlignBottom))
    room.setHeight(room.height() - indent);
  QSize needs;
  if (rich) {
    QTextDocument document;
    document.setDefaultFont(label.font());
    // A text document has a margin of its own by default, which would be added to the needed size.
    document.setDocumentMargin(0);
    document.setHtml(text);
    if (label.wordWrap())
      document.setTextWidth(room.width());
    needs = document.size().toSize();
    // Wrapped text adapts to the width it gets, so its needed width is set to 0 and the height
    // alone decides.
    needs.setWidth(label.wordWrap() ? 0 : static_cast<int>(document.idealWidth()));
  } else if (label.wordWrap()) {
    // The box is 1 << 20 pixels tall, so that the label's width is what shapes the wrapping and
    // the height comes out as large as the lines need.
    const QRect bounds = label.fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                          Qt::TextWordWrap, text);
    needs = QSize(0, bounds.height());
  } else {
    // A label with a buddy takes "&" as the mark of a shortcut letter: "&Name" is measured as
    // "Name". Without a buddy the "&" is drawn and has to be counted.
    const int flags = label.buddy() != nullptr ? Qt::TextShowMnemonic : 0;
    needs = label.fontMetrics().size(flags, text);
  }
  return TextRoom{text, needs, room.size()};
}

// Rebuilds by hand the option a button would give its style, because the button's own
// initStyleOption is protected. The features matter for the room: a style may set space aside for
// a menu arrow or for the border of a default button.
QStyleOptionButton ButtonOption(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
    if (push->isFlat())
      option.features |= QStyleOptionButton::Flat;
    if (push->menu() != nullptr)
      option.features |= QStyleOptionButton::HasMenu;
    if (push->autoDefault() || push->isDefault())
      option.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isDefault())
      option.features |= QStyleOptionButton::DefaultButton;
  }
  return option;
}

std::optional<TextRoom> ButtonRoom(const QAbstractButton& button) {
  const QString text = button.text();
  if (text.isEmpty())
    return std::nullopt;
  const QFontMetrics metrics = button.fontMetrics();
  QSize needs = metrics.size(Qt::TextShowMnemonic, text);
  // This test comes before the style is asked, since the button itself knows the area of its
  // caption.
  if (const auto* icon_button = dynamic_cast<const CHoverIconButton*>(&button))
    return TextRoom{text, needs, icon_button->CaptionArea().size()};
  const QStyleOptionButton option = ButtonOption(button);
  QStyle::SubElement element;
  if (qobject_cast<const QCheckBox*>(&button) != nullptr)
    element = QStyle::SE_CheckBoxContents;
  else if (qobject_cast<const QRadioButton*>(&button) != nullptr)
    element = QStyle::SE_RadioButtonContents;
  else if (qobject_cast<const QPushButton*>(&button) != nullptr)
    element = QStyle::SE_PushButtonContents;
  else
    return std::nullopt;
  const QRect room = button.style()->subElementRect(element, &option, &button);
  // The style's contents rectangle holds icon and text together, so the icon and a gap of 4 are
  // added to the need: a text 40 wide with an icon 16 wide needs 60.
  if (!button.icon().isNull())
    needs.rwidth() += button.iconSize().width() + 4;
  return TextRoom{text, needs, room.size()};
}

std::optional<TextRoom> GroupBoxRoom(const QGroupBox& box) {
  const QString title = box.title();
  if (title.isEmpty())
    return std::nullopt;
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = title;
  option.lineWidth = 1;
  option.midLineWidth = 0;
  option.textAlignment = box.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (box.isCheckable())
    option.subControls |= QStyle::SC_GroupBoxCheckBox;
  if (box.isFlat())
    option.features |= QStyleOptionFrame::Flat;
  const QRect label =
      box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
  // The title's room: from where it starts to the box's right edge.
  const QSize needs = box.fontMetrics().size(Qt::TextShowMnemonic, title);
  // QRect::right() is the last pixel inside, hence the + 1. In a box 100 wide whose title starts
  // at 10, the title has 99 + 1 - 10 = 90 pixels.
  const QSize has(box.rect().right() + 1 - label.left(), box.rect().height());
  return TextRoom{title, needs, has};
}

// A combo box shows its chosen item in its field: the widest item is the
// room the field needs.
std::optional<TextRoom> ComboBoxRoom(const QComboBox& combo) {
  QString widest;
  QSize needs;
  const QFontMetrics metrics = combo.fontMetrics();
  for (int i = 0; i < combo.count(); ++i) {
    const QString text = combo.itemText(i);
    QSize size = metrics.size(Qt::TextSingleLine, text);
    if (!combo.itemIcon(i).isNull())
      size.rwidth() += combo.iconSize().width() + 4;
    // A default QSize is -1 wide, so the first item is taken even if its text is empty. Of items
    // equally wide the first one stays.
    if (size.width() > needs.width()) {
      needs = size;
      widest = text;
    }
  }
  if (widest.isEmpty())
    return std::nullopt;
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  option.frame = combo.hasFrame();
  const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, &combo);
  return TextRoom{widest, needs, field.size()};
}

// The classes tested here do not derive from one another, so the order of the tests does not
// change the result. Other widgets give nullopt and their text is not checked.
std::optional<TextRoom> TextRoomOf(const QWidget& widget) {
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget))
    return ComboBoxRoom(*combo);
  if (const auto* label = qobject_cast<const QLabel*>(&widget))
    return LabelRoom(*label);
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
    return ButtonRoom(*button);
  if (const auto* box = qobject_cast<const QGroupBox*>(&widget))
    return GroupBoxRoom(*box);
  return std::nullopt;
}

void CheckText(const QWidget& widget, QStringList& faults) {
  const std::optional<TextRoom> room = TextRoomOf(widget);
  if (!room)
    return;
  // A text exactly as large as its room fits. Width and height are compared separately, and one
  // that is too large is enough for a fault.
  if (room->needs.width() > room->has.width() || room->needs.height() > room->has.height()) {
    // All four strings go into one arg call, which fills the places in a single pass, so a "%1"
    // inside a widget's text is not taken for a place to fill.
    faults << QStringLiteral("%1: text \"%2\" needs %3, has %4")
                  .arg(Describe(widget), room->text, SizeText(room->needs), SizeText(room->has));
  }
}

// Children that may lie partly outside their parent: the contents of a
// scrolled area, and the windows of a workspace.
bool MayReachOutside(const QWidget& child, const QWidget& parent) {
  if (qobject_cast<const QMdiSubWindow*>(&child) != nullptr)
    return true;
  // The contents of a scroll area are children of its viewport, not of the area, so the area is
  // found one level above the parent.
  const auto* area = qobject_cast<const QAbstractScrollArea*>(parent.parentWidget());
  return area != nullptr && area->viewport() == &parent;
}

// A frame drawn round other controls: a group box, or a plain frame.
bool IsFrameAround(const QWidget& frame, const QWidget& inside) {
  // The meta object is compared for identity because QLabel and other controls derive from QFrame
  // too; a cast would let them count as plain frames.
  const bool frame_kind = qobject_cast<const QGroupBox*>(&frame) != nullptr ||
                          frame.metaObject() == &QFrame::staticMetaObject;
  // Both rectangles are in the coordinates of the shared parent. The frame has to contain the
  // other widget entirely, so a control that sticks out over its border still counts as an
  // overlap.
  return frame_kind && frame.geometry().contains(inside.geometry());
}

bool MayOverlap(const QWidget& a, const QWidget& b, const QWidget& parent) {
  if (IsFrameAround(a, b) || IsFrameAround(b, a))
    return true;
  if (qobject_cast<const QMdiSubWindow*>(&a) != nullptr &&
      qobject_cast<const QMdiSubWindow*>(&b) != nullptr)
    return true;
  // A tab widget's bar sits on the edge of its pages' frame.
  if (qobject_cast<const QTabWidget*>(&parent) != nullptr)
    return true;
  return qobject_cast<const QSizeGrip*>(&a) != nullptr ||
         qobject_cast<const QSizeGrip*>(&b) != nullptr;
}

void CheckChildren(const QWidget& parent, const QWidget& window, QStringList& faults) {
  const std::vector<const QWidget*> children = ChildWidgets(parent, window);
  for (const QWidget* child : children) {
    if (!parent.rect().contains(child->geometry()) && !MayReachOutside(*child, parent)) {
      faults << QStringLiteral("%1: lies at (%2, %3) %4, outside its parent's %5")
                    .arg(Describe(*child))
                    .arg(child->x())
                    .arg(child->y())
                    .arg(SizeText(child->size()), SizeText(parent.size()));
    }
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    // Starting at i + 1 looks at each pair once and never compares a widget with itself.
    for (std::size_t j = i + 1; j < children.size(); ++j) {
      const QWidget& a = *children[i];
      const QWidget& b = *children[j];
      // Widgets that merely touch do not intersect: one at x 0 with width 10 covers 0 to 9, and
      // its neighbour may start at 10.
      if (a.geometry().intersects(b.geometry()) && !MayOverlap(a, b, parent))
        faults << QStringLiteral("%1 at (%2, %3) %4 and %5 at (%6, %7) %8 overlap")
                      .arg(Describe(a))
                      .arg(a.x())
                      .arg(a.y())
                      .arg(SizeText(a.size()), Describe(b))
                      .arg(b.x())
                      .arg(b.y())
                      .arg(SizeText(b.size()));
    }
  }
  for (const QWidget* child : children) {
    CheckText(*child, faults);
    CheckChildren(*child, window, faults);
  }
}

}  // namespace

// The object name comes first; the text or title fills in if there is no name, cut to 40
// characters. The function then calls itself for the parent and stops at a window, so the chain
// reads from the widget outwards.
QString Describe(const QWidget& widget) {
  QString name = QString::fromLatin1(widget.metaObject()->className());
  QString label = widget.objectName();
  if (const auto* text = qobject_cast<const QLabel*>(&widget); text && label.isEmpty())
    label = text->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && label.isEmpty())
    label = button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(&widget); box && label.isEmpty())
    label = box->title();
  if (!label.isEmpty())
    name += QStringLiteral(" \"%1\"").arg(label.left(40));
  if (const QWidget* parent = widget.parentWidget(); parent != nullptr && !widget.isWindow())
    name += QStringLiteral(" in ") + Describe(*parent);
  return name;
}

QStringList LayoutFaults(const QWidget& window) {
  QStringList faults;
  // CheckChildren checks the texts of children but not that of the widget it starts from, so the
  // window's own text is checked here.
  CheckText(window, faults);
  CheckChildren(window, window, faults);
  return faults;
}

}  // namespace ui::test
