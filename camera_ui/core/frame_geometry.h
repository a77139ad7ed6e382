// Where the camera frame goes when it fits itself to the image: the image
// shrunk to what the screen leaves, plus the frame's bars and borders,
// centred on the screen above the task bar's room.
#pragma once

namespace camera_ui {

struct FrameRect {
  int x, y, width, height;
};

// screen: the screen's size; caption: the caption's height; toolbar: the
// camera toolbar's height. The image sides are divided by the larger of the
// two overflows when the image does not fit.
FrameRect FitFrameToImage(int screen_width, int screen_height, int caption, int toolbar,
                          int image_width, int image_height);

}  // namespace camera_ui
