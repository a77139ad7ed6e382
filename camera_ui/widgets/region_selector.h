// Choosing a rectangle of the screen over the live image, for the video cut
// and the area white balance. The camera windows ask through this interface;
// the region selection dialog answers.
#pragma once

#include <QRect>
#include <optional>

class QWidget;

namespace camera_ui {

class RegionSelector {
 public:
  virtual ~RegionSelector() = default;
  // Runs modally with the selection kept inside `limit` (screen coordinates).
  // On OK the chosen rectangle in screen coordinates (it may be empty);
  // nothing on Cancel.
  virtual std::optional<QRect> SelectRegion(QWidget* parent, const QRect& limit) = 0;
};

}  // namespace camera_ui
