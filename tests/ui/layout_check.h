// A check of a window's layout as a person would judge it: every text fits
// the room its control gives it, every control lies inside its parent, and no
// two controls side by side cover each other.
//
// Walks the visible widgets under a window (not into other windows) and
// reports, one line each:
// - a label, push button, check box, radio button, icon button or group box
//   whose text (by the widget's own font metrics) is wider or taller than the
//   room its widget leaves for it (the contents rectangle the style gives);
// - a widget that reaches outside its parent;
// - two sibling widgets that overlap, unless one is a frame (a group box or a
//   plain frame) drawn round the other, or both are windows of a workspace.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ui::test {

QStringList LayoutFaults(const QWidget& window);

// A widget's place in its window for the messages: class, object name or
// text, and the chain of parents.
QString Describe(const QWidget& widget);

}  // namespace ui::test
