// The snapshot writer's own answers (the file types themselves are read back
// through both camera libraries: camera_frame_save_test, qvdirectx_core_test):
// a frame shorter than its size is never read past, a type that is not one of
// the four is told apart from a failed write, and neither leaves a file.
#include "media/snapshot_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/drivers/scratch_folder.h"

namespace media {
namespace {

using testing_support::ScratchFolder;

TEST(SnapshotFile, RefusesWhatItCannotWriteAndSaysWhichFailure) {
  ScratchFolder folder;
  const std::string path = folder.File("snap");
  const std::vector<std::uint8_t> frame(8 * 4 * 3, 99);
  struct Case {
    const char* what;
    unsigned type;
    std::size_t bytes;  // of the frame given
    int width, height;
    SnapshotWrite expected;
  };
  const Case cases[] = {
      {"short JPEG", kSnapshotJpeg, frame.size() - 1, 8, 4, SnapshotWrite::kNotWritten},
      {"short BMP", kSnapshotBmp, frame.size() - 3, 8, 4, SnapshotWrite::kNotWritten},
      {"short raw", kSnapshotRaw, 3, 8, 4, SnapshotWrite::kNotWritten},
      {"short TIFF", kSnapshotTiff, 0, 8, 4, SnapshotWrite::kNotWritten},
      {"no width", kSnapshotBmp, frame.size(), 0, 4, SnapshotWrite::kNotWritten},
      {"two types at once", kSnapshotJpeg | kSnapshotBmp, frame.size(), 8, 4,
       SnapshotWrite::kUnknownType},
      {"no type", 0, frame.size(), 8, 4, SnapshotWrite::kUnknownType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteSnapshotFile(path, c.type, std::span(frame).first(c.bytes), c.width, c.height),
              c.expected);
  }
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace media
