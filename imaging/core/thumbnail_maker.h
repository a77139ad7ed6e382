// Thumbnails of the start page: the picture of an image or video file fitted
// into a box. Made without widgets or Qt, so that worker threads make them
// while the user-interface thread goes on.
//
// A thumbnail is the whole box: white, with film-strip bars for a video, the
// picture resampled nearest-pixel into its centred fit, and a one-pixel grey
// frame around the box. JPEG files are decoded at a reduced size (the kit's
// DCT scaling) no smaller than the fit; other formats decode whole. Videos are
// decoded in memory through a VideoFrameReader: frame 1, else frame 0.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "imagekit/ximage.h"
#include "platform/wintypes.h"

namespace imaging {

constexpr int kThumbnailWidth = 200;
constexpr int kThumbnailHeight = 180;
// The program's file type of videos (the others are image formats, 0 unknown).
constexpr int kVideoFileType = 17;

// Colours of the box.
constexpr RGBQUAD kThumbnailBackground = {255, 255, 255, 0};
constexpr RGBQUAD kThumbnailFrame = {130, 130, 130, 0};
constexpr RGBQUAD kThumbnailFilmBar = {155, 155, 155, 0};

// The centred rectangle of a width x height picture inside the box, keeping
// its proportions and touching the box on the limiting side. Each fitted side
// is at least one pixel, however thin the picture.
RECT FitThumbnailRect(int width, int height, int box_width, int box_height);

// One frame of a video file.
class VideoFrameReader {
 public:
  virtual ~VideoFrameReader() = default;
  // True when the file opens as a video.
  virtual bool OpenRead(const std::string& path) = 0;
  // Decodes frame `index` (0 = the first) into `frame`; false when the video
  // has no such frame or it cannot be decoded.
  virtual bool ReadFrame(int index, CxImage& frame) = 0;
};

// Makes a reader per video (each thumbnail has its own); may return null when
// videos cannot be read, and then videos show as unreadable.
using VideoReaderFactory = std::function<std::unique_ptr<VideoFrameReader>()>;

struct Thumbnail {
  enum class Status {
    kNotDrawn,    // a file of no known type: nothing is drawn
    kUnreadable,  // the file cannot be read: the program shows its placeholder
    kDrawn,
  };
  Status status = Status::kNotDrawn;
  // The box (24 bits, box size) when drawn.
  std::shared_ptr<const CxImage> picture;
};

// Makes the thumbnail of a file of the given program file type.
Thumbnail MakeThumbnail(const std::string& path, int type, int box_width, int box_height,
                        const VideoReaderFactory& videos);

// The box of a picture (see above): bars when it is a video's frame.
// Transparent parts of the picture show the white box. The picture itself is
// not changed (only its progress value is written while it is resampled).
CxImage ComposeThumbnail(CxImage& picture, bool video, int box_width, int box_height);

}  // namespace imaging
