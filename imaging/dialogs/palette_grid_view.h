// The grid of the Palette dialog: one cell per entry in use, filled with its
// colour (or the grey of its alpha), a two-pixel dark border around the
// selected entry and a one-pixel shadow border around the others.
#pragma once

#include <QWidget>
#include <functional>
#include <span>

#include "platform/wintypes.h"

namespace imaging {

class PaletteGridView : public QWidget {
 public:
  PaletteGridView(QWidget* parent, std::span<const RGBQUAD> entries, const int& num_colours,
                  const int& selected, const bool& edit_alpha);

  std::function<void(QPoint)> on_move;
  std::function<void(QPoint)> on_double_click;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::span<const RGBQUAD> entries_;
  const int& num_colours_;
  const int& selected_;
  const bool& edit_alpha_;
};

}  // namespace imaging
