#include "imaging/video_frames.h"

namespace imaging {

VideoReaderFactory DefaultVideoReaders() {
  // Wired to the camera windows' AVI file once it is part of the build.
  return {};
}

}  // namespace imaging
