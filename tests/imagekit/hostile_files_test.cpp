// Files whose headers declare far more than they hold: each decoder refuses
// them with a text, and what it allocated on the way stays within a small
// multiple of the file's size (counted by the allocation meter, which sees
// libpng's, libtiff's, OpenJPEG's and libjpeg's allocations too).
#include <gtest/gtest.h>

#include "alloc_meter.h"
#include "hostile_files.h"
#include "imagekit/ximage.h"

namespace {

// Decoder state (libraries' tables, zlib's window ...) besides the file.
constexpr std::uint64_t kFixedCost = std::uint64_t{2} << 20;

TEST(HostileFiles, RefusedBeforeAllocatingWhatTheFileDoesNotHold) {
  for (const hostile_files::HostileFile& file : hostile_files::All()) {
    SCOPED_TRACE(file.name);
    alloc_meter::ResetPeak();
    const std::uint64_t before = alloc_meter::Current();
    {
      CxImage image;  // the kit's own limit: 1 GB
      EXPECT_FALSE(
          image.Decode(file.bytes.data(), static_cast<DWORD>(file.bytes.size()), file.format));
      EXPECT_FALSE(image.IsValid());
      EXPECT_NE(image.GetLastError()[0], '\0');
    }
    if (alloc_meter::Counting()) {
      EXPECT_LE(alloc_meter::Peak() - before, 8 * file.bytes.size() + kFixedCost)
          << "peak " << (alloc_meter::Peak() - before) << " bytes";
    }
  }
}

TEST(HostileFiles, TheMeterSeesLargeAllocations) {
  if (!alloc_meter::Counting()) {
    GTEST_SKIP() << "the sanitizer's allocator counts instead";
  }
  alloc_meter::ResetPeak();
  const std::uint64_t before = alloc_meter::Current();
  { CxImage big(2000, 1000, 24); }
  EXPECT_GE(alloc_meter::Peak() - before, 6000000u);
}

}  // namespace
