/*
 * Draws the palette entries in use as bordered cells and passes mouse moves and left double clicks
 * on to two callbacks. The view keeps only a span and references to values that its creator owns,
 * so these must outlive it, and a change to them shows at the next repaint. Cell positions come
 * from PaletteGrid; the callbacks get plain widget coordinates, as no hit test is done here.
 */
#include "imaging/dialogs/palette_grid_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "imaging/algorithms/palette_grid.h"
#include "ui/controls/sys_colors.h"

namespace imaging {

PaletteGridView::PaletteGridView(QWidget* parent, std::span<const RGBQUAD> entries,
                                 const int& num_colours, const int& selected,
                                 const bool& edit_alpha)
    : QWidget(parent),
      entries_(entries),
      num_colours_(num_colours),
      selected_(selected),
      edit_alpha_(edit_alpha) {
  // The etched frame around the grid, and room for the grid inside it.
  setFixedSize(PaletteGrid::Right() + PaletteGrid::kLeft,
               PaletteGrid::Bottom() + PaletteGrid::kTop);
  // Without tracking, Qt sends move events only while a button is held, and on_move would miss a
  // plain hover.
  setMouseTracking(true);
}

void PaletteGridView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect frame = rect().adjusted(PaletteGrid::kLeft / 2, PaletteGrid::kTop / 2,
                                      -PaletteGrid::kLeft / 2, -PaletteGrid::kTop / 2);
  p.setPen(ui::SysColor(palette(), ui::COLOR_BTNSHADOW));
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  p.setPen(palette().color(QPalette::Light));
  p.drawRect(frame.adjusted(1, 1, 0, 0));
  // The cap keeps a count larger than the span from reading past its end; a count of 0 draws the
  // frame alone.
  const int count = std::min<int>(num_colours_, static_cast<int>(entries_.size()));
  for (int i = 0; i < count; ++i) {
    const RGBQUAD& e = entries_[static_cast<std::size_t>(i)];
    const QColor fill = edit_alpha_ ? QColor(e.rgbReserved, e.rgbReserved, e.rgbReserved)
                                    : QColor(e.rgbRed, e.rgbGreen, e.rgbBlue);
    const RECT r = PaletteGrid::CellRect(i);
    // The cell's right and bottom are taken as exclusive, while QRect's corner points are
    // inclusive: left 14 and right 30 become pixels 14 to 29.
    const QRect cell(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    const bool chosen = i == selected_;
    const int border = chosen ? 2 : 1;
    // The whole cell gets the border colour first; the inset fill after it leaves only the border
    // showing.
    p.fillRect(cell, ui::SysColor(palette(), chosen ? ui::COLOR_3DDKSHADOW : ui::COLOR_BTNSHADOW));
    p.fillRect(cell.adjusted(border, border, -border, -border), fill);
  }
}

void PaletteGridView::mouseMoveEvent(QMouseEvent* event) {
  if (on_move)
    on_move(event->position().toPoint());
}

void PaletteGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && on_double_click)
    on_double_click(event->position().toPoint());
}

}  // namespace imaging
