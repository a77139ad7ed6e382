#include "camera_ui/core/frame_geometry.h"

#include <algorithm>

namespace camera_ui {
namespace {

// Room the frame's borders take beside the image.
constexpr int kBorder = 6;
// The frame is wider than its image by the preview's edges and margins.
constexpr int kExtraWidth = 46;

}  // namespace

FrameRect FitFrameToImage(int screen_width, int screen_height, int caption, int toolbar,
                          int image_width, int image_height) {
  const int room_width = screen_width - kBorder;
  const int room_height = screen_height - 2 * toolbar - caption - kBorder;
  if ((image_width > room_width || image_height > room_height) && room_width > 0 &&
      room_height > 0) {
    const float ratio =
        std::max(static_cast<float>(image_width) / static_cast<float>(room_width),
                 static_cast<float>(image_height) / static_cast<float>(room_height));
    image_width = static_cast<int>(static_cast<float>(image_width) / ratio);
    image_height = static_cast<int>(static_cast<float>(image_height) / ratio);
  }
  FrameRect rect{0, 0, image_width + kExtraWidth, image_height + toolbar + caption + kBorder};
  rect.x = std::max(0, (screen_width - rect.width) / 2);
  rect.y = std::max(0, (screen_height - toolbar - rect.height) / 2);
  return rect;
}

}  // namespace camera_ui
