// Saving a frame the host holds: the four file types, and every way a save can
// fail answering 0 with nothing left behind and the host's frame unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "platform/report.h"
#include "tests/drivers/scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

// A file that does not exist reads as an empty vector, so a save that wrote nothing is caught by
// the size checks of the caller.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class FrameSaveTest : public ::testing::Test {
 protected:
  FrameSaveTest() {
    // A 4 x 2 frame whose every byte differs, so a swapped or skipped byte shows.
    for (std::size_t i = 0; i < frame_.size(); ++i)
      frame_[i] = static_cast<unsigned char>(10 + i);
    // The hook takes the place of the one set before, and copies each text because a string_view
    // does not own its characters.
    previous_hook_ = platform::SetReportHook(
        [this](std::string_view text, platform::ReportKind) { messages_.emplace_back(text); });
  }
  // The hook captured this object, so it must be replaced before messages_ is destroyed; a
  // destructor's body runs before the members go.
  ~FrameSaveTest() override { platform::SetReportHook(previous_hook_); }

  ScratchFolder folder_;
  std::vector<unsigned char> frame_ = std::vector<unsigned char>(4 * 2 * 3);
  std::vector<std::string> messages_;
  platform::ReportHook previous_hook_;
};

TEST_F(FrameSaveTest, WritesEachTypeFromTheHostsFrameWithoutChangingIt) {
  const std::vector<unsigned char> original = frame_;
  struct Expected {
    unsigned type;
    std::vector<unsigned char> starts_with;
    std::size_t size;  // 0: not fixed
  };
  const Expected cases[] = {
      {1, {0xFF, 0xD8}, 0},                      // JPEG
      {2, {'B', 'M'}, 14 + 40 + 4 * 2 * 3},      // BMP, rows of 12 bytes need no padding
      {4, {10, 13, 16, 19, 22, 25, 28, 31}, 8},  // each pixel's first byte, in buffer order
      {8, {}, 0},                                // TIFF
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.type);
    // The name has no extension, and the file is read back under the same name, so the save must
    // not add one.
    const std::string path = folder_.File("snap" + std::to_string(c.type));
    EXPECT_EQ(QvVCameraSave(c.type, path.c_str(), frame_.data(), 4, 2), 1);
    const auto bytes = ReadFile(path);
    // Fatal on failure, because std::equal below reads starts_with.size() bytes from the file's
    // data without checking for its end.
    ASSERT_GE(bytes.size(), c.starts_with.size());
    EXPECT_TRUE(std::equal(c.starts_with.begin(), c.starts_with.end(), bytes.begin()));
    if (c.size != 0) {
      EXPECT_EQ(bytes.size(), c.size);
    }
    EXPECT_EQ(frame_, original);
  }
  const auto tiff = ReadFile(folder_.File("snap8"));
  ASSERT_GE(tiff.size(), 4u);
  // A TIFF starts with II or MM depending on its byte order, so the table above cannot fix its
  // first bytes.
  EXPECT_TRUE((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M'));
  // The BMP holds the frame's bytes as they are, bottom-up like the frame.
  const auto bmp = ReadFile(folder_.File("snap2"));
  // The pixels start after the 14-byte and 40-byte headers, at offset 54, and their 24 bytes end
  // at 78.
  EXPECT_TRUE(std::equal(frame_.begin(), frame_.end(), bmp.begin() + 54));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FrameSaveTest, RefusesWhatCannotBeSavedAndAnswersZero) {
  const std::string path = folder_.File("refused");
  // The parent folder is missing, so the file cannot be created even by a user with full rights,
  // unlike in a read-only folder.
  const std::string unwritable = folder_.File("no-such-folder/snap");
  struct Case {
    const char* what;
    unsigned type;
    const char* path;
    const unsigned char* pixels;
    int width, height;
  };
  // Type 3 is 1 + 2 and is still refused, so types are single values and not flags to combine.
  const Case cases[] = {
      {"type 3", 3, path.c_str(), frame_.data(), 4, 2},
      {"type 16", 16, path.c_str(), frame_.data(), 4, 2},
      {"null frame, BMP", 2, path.c_str(), nullptr, 4, 2},
      {"null path", 2, nullptr, frame_.data(), 4, 2},
      {"zero width", 2, path.c_str(), frame_.data(), 0, 2},
      {"negative height", 4, path.c_str(), frame_.data(), 4, -2},
      {"zero height, TIFF", 8, path.c_str(), frame_.data(), 4, 0},
      {"unwritable BMP", 2, unwritable.c_str(), frame_.data(), 4, 2},
      {"unwritable raw", 4, unwritable.c_str(), frame_.data(), 4, 2},
      {"unwritable TIFF", 8, unwritable.c_str(), frame_.data(), 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QvVCameraSave(c.type, c.path, c.pixels, c.width, c.height), 0);
  }
  // One check after the loop covers every case: a file left by any of them would be listed.
  EXPECT_TRUE(folder_.Entries().empty());
}

TEST_F(FrameSaveTest, JpegFailuresAreShownToTheUser) {
  const std::string path = folder_.File("snap.jpg");
  EXPECT_EQ(QvVCameraSave(1, path.c_str(), nullptr, 4, 2), 0);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "No Image!");

  // Without this, the second ASSERT_FALSE could pass on the message from the first failure.
  messages_.clear();
  const std::string unwritable = folder_.File("no-such-folder/snap.jpg");
  EXPECT_EQ(QvVCameraSave(1, unwritable.c_str(), frame_.data(), 4, 2), 0);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "Write Error");
  EXPECT_TRUE(folder_.Entries().empty());
}

}  // namespace
