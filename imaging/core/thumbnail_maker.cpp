/*
 * Turns an image or video file into a finished 24-bit box. MakeThumbnail gets the picture from the
 * image loader or a video reader and passes it to ComposeThumbnail, which paints in layers:
 * background, film bars, resampled picture, frame. The drawing helpers write blue, green and red
 * bytes straight into the box's rows. Nothing is kept between calls.
 */
#include "imaging/core/thumbnail_maker.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace imaging {
namespace {

// Film-strip bars of a video: one 15 pixels wide every 31 pixels.
constexpr int kFilmBarPitch = 31;
constexpr int kFilmBarWidth = 15;
constexpr int kVideoFrameFirstChoice = 1;

// Fills the columns from left up to, but not including, right over the full height. Nothing is
// clipped here, so the caller keeps both inside the box.
void FillColumns(CxImage& box, int left, int right, RGBQUAD colour) {
  const int height = static_cast<int>(box.GetHeight());
  for (int row = 0; row < height; ++row) {
    BYTE* p = box.GetBits(static_cast<DWORD>(row)) + left * 3;
    for (int x = left; x < right; ++x, p += 3) {
      p[0] = colour.rgbBlue, p[1] = colour.rgbGreen, p[2] = colour.rgbRed;
    }
  }
}

void DrawFrame(CxImage& box, RGBQUAD colour) {
  const int width = static_cast<int>(box.GetWidth());
  const int height = static_cast<int>(box.GetHeight());
  for (const int row : {0, height - 1}) {
    BYTE* p = box.GetBits(static_cast<DWORD>(row));
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = colour.rgbBlue, p[1] = colour.rgbGreen, p[2] = colour.rgbRed;
    }
  }
  FillColumns(box, 0, 1, colour);
  FillColumns(box, width - 1, width, colour);
}

// Draws the fitted picture (its display colours, so palettes, alpha and a
// transparent colour all count) over the box, blended by its alpha.
void DrawFitted(CxImage& box, const CxImage& fitted, const RECT& fit) {
  const std::vector<std::uint32_t> argb = fitted.MakeBitmap(true);
  const int width = fit.right - fit.left;
  const int height = fit.bottom - fit.top;
  const int box_height = static_cast<int>(box.GetHeight());
  for (int y = 0; y < height; ++y) {
    // The source rows run from the top, the box's rows from the bottom: in a box 180 high with
    // fit.top 15, source row 0 goes to row 164.
    BYTE* p = box.GetBits(static_cast<DWORD>(box_height - 1 - (fit.top + y))) + fit.left * 3;
    const std::uint32_t* src = argb.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x, p += 3) {
      const std::uint32_t c = src[x];
      const unsigned alpha = c >> 24;
      const unsigned channels[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
      for (int k = 0; k < 3; ++k) {
        // Alpha 255 gives the picture's colour and 0 keeps the box. Black at alpha 128 over white
        // gives 255 * 127 / 255 = 127.
        p[k] = static_cast<BYTE>((channels[k] * alpha + p[k] * (255 - alpha)) / 255);
      }
    }
  }
}

// The picture of a video: frame 1 (the first is often black), else frame 0.
bool ReadVideoFrame(const std::string& path, const VideoReaderFactory& videos, CxImage& frame) {
  // An empty factory and one that returns null end the same way, as a video that cannot be read.
  std::unique_ptr<VideoFrameReader> reader = videos ? videos() : nullptr;
  if (reader == nullptr || !reader->OpenRead(path)) {
    return false;
  }
  return reader->ReadFrame(kVideoFrameFirstChoice, frame) || reader->ReadFrame(0, frame);
}

}  // namespace

RECT FitThumbnailRect(int width, int height, int box_width, int box_height) {
  // Returning here also keeps a zero width out of the division below.
  if (width <= 0 || height <= 0) {
    return {0, 0, box_width, box_height};
  }
  const double aspect = static_cast<double>(height) / width;
  // A picture taller in proportion than the box is limited by its height, any other by its width.
  // For 400 x 300 in 200 x 180, 0.75 is below 0.9, so the fitted height is 150 and the result is
  // {0, 15, 200, 165}.
  if (aspect > static_cast<double>(box_height) / box_width) {
    const int fitted = std::max(1, static_cast<int>(box_height / aspect));
    const int left = (box_width - fitted) / 2;
    return {left, 0, left + fitted, box_height};
  }
  const int fitted = std::max(1, static_cast<int>(box_width * aspect));
  const int top = (box_height - fitted) / 2;
  return {0, top, box_width, top + fitted};
}

CxImage ComposeThumbnail(CxImage& picture, bool video, int box_width, int box_height) {
  CxImage box(static_cast<DWORD>(box_width), static_cast<DWORD>(box_height), 24);
  // One byte value is enough because the background's three channels are equal.
  box.Clear(kThumbnailBackground.rgbBlue);
  if (video) {
    for (int x = 0; x < box_width; x += kFilmBarPitch) {
      // In a box 200 wide the last bar starts at 186 and would end at 201, so it is cut at 200.
      FillColumns(box, x, std::min(x + kFilmBarWidth, box_width), kThumbnailFilmBar);
    }
  }
  const RECT fit = FitThumbnailRect(static_cast<int>(picture.GetWidth()),
                                    static_cast<int>(picture.GetHeight()), box_width, box_height);
  CxImage fitted;
  // Resample refuses nothing of a valid picture at a size of at least 1.
  if (picture.Resample(fit.right - fit.left, fit.bottom - fit.top, 1, &fitted)) {
    DrawFitted(box, fitted, fit);
  }
  // Drawn last, so that neither the bars nor the picture cover it.
  DrawFrame(box, kThumbnailFrame);
  return box;
}

Thumbnail MakeThumbnail(const std::string& path, int type, int box_width, int box_height,
                        const VideoReaderFactory& videos) {
  Thumbnail result;
  if (type == 0) {
    return result;
  }
  // Set before any work, so that the early returns and a caught allocation failure report it;
  // kDrawn replaces it only once the picture is stored.
  result.status = Thumbnail::Status::kUnreadable;
  try {
    CxImage picture;
    const bool video = type == kVideoFileType;
    if (video) {
      if (!ReadVideoFrame(path, videos, picture)) {
        return result;
      }
    } else {
      // Only JPEG files can be read smaller; every other reader ignores the box.
      picture.SetJpegScaleBox(static_cast<DWORD>(box_width), static_cast<DWORD>(box_height));
      if (!picture.Load(path.c_str(), static_cast<DWORD>(type)) || !picture.IsValid()) {
        return result;
      }
    }
    result.picture =
        std::make_shared<const CxImage>(ComposeThumbnail(picture, video, box_width, box_height));
    result.status = Thumbnail::Status::kDrawn;
  } catch (const std::bad_alloc&) {
    // A picture too large for the memory left shows as unreadable.
    result.picture.reset();
  }
  return result;
}

}  // namespace imaging
