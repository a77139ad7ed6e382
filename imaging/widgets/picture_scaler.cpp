#include "imaging/widgets/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace imaging {

PictureScaler::PictureScaler(std::span<const QRgb* const> rows, int width, const QRectF& target,
                             const QRect& area)
    : rows_(rows),
      columns_(Map(area.left(), area.width(), target.left(), target.width() / width, width)),
      lines_(Map(area.top(), area.height(), target.top(),
                 target.height() / static_cast<double>(rows.size()),
                 static_cast<int>(rows.size()))),
      line_(columns_.size()) {
  one_to_one_ = !columns_.empty();
  for (std::size_t i = 1; i < columns_.size() && one_to_one_; ++i)
    one_to_one_ = columns_[i] == columns_[i - 1] + 1;
}

std::vector<int> PictureScaler::Map(int first, int count, double origin, double zoom, int size) {
  const auto step = static_cast<std::int64_t>(65536.0 / zoom);
  std::int64_t at = static_cast<std::int64_t>(std::ceil((first + 0.5 - origin) * step)) - 1;
  std::vector<int> map(static_cast<std::size_t>(std::max(count, 0)));
  for (int& index : map) {
    index = std::clamp(static_cast<int>(at >> 16), 0, size - 1);
    at += step;
  }
  return map;
}

void PictureScaler::Row(int y, QRgb* out) {
  const int line = lines_[static_cast<std::size_t>(y)];
  const std::size_t bytes = line_.size() * sizeof(QRgb);
  if (line != line_row_) {
    const QRgb* src = rows_[static_cast<std::size_t>(line)];
    if (one_to_one_) {
      std::memcpy(line_.data(), src + columns_.front(), bytes);
    } else {
      const int* map = columns_.data();
      QRgb* dst = line_.data();
      const auto count = static_cast<int>(columns_.size());
      for (int i = 0; i < count; ++i)
        dst[i] = src[map[i]];
    }
    line_row_ = line;
  }
  std::memcpy(out, line_.data(), bytes);
}

QRect DevicePixelsOf(const QRectF& target, const QRect& clip) {
  const auto left = static_cast<int>(std::ceil(target.left() - 0.5));
  const auto top = static_cast<int>(std::ceil(target.top() - 0.5));
  const auto right = static_cast<int>(std::ceil(target.right() - 0.5));
  const auto bottom = static_cast<int>(std::ceil(target.bottom() - 0.5));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(clip);
}

}  // namespace imaging
