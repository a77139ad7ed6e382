// Capture file names: by time stamp or base name and shot number, with the
// extension of the file each model's writer actually makes, never over an
// existing file.
#include "camera_ui/capture/capture_file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace camera_ui {
namespace {

std::tm Time(int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// A folder whose files the test lists; each name made is then written.
class Folder {
 public:
  std::string Next(CaptureNameParts parts, const std::tm& time = Time(1, 1, 0, 0, 0)) {
    parts.folder = "/pics";
    const std::string name =
        CaptureFileName(parts, time, [this](const std::string& p) { return files_.count(p) > 0; });
    files_.insert(name);
    return name;
  }

 private:
  std::set<std::string> files_;
};

TEST(CaptureFileNameTest, TimeStampNamesTakeTheNextFreeNumberWithinOneSecond) {
  Folder folder;
  const std::tm when = Time(3, 7, 9, 5, 3);
  CaptureNameParts parts;
  parts.time_stamp = true;
  parts.base_name = "Vq";
  parts.number = 4;
  parts.extension = ".bmp";
  EXPECT_EQ(folder.Next(parts, when), "/pics/0307090503.bmp");
  EXPECT_EQ(folder.Next(parts, when), "/pics/0307090503_1.bmp");
  EXPECT_EQ(folder.Next(parts, when), "/pics/0307090503_2.bmp");
  EXPECT_EQ(folder.Next(parts, Time(12, 31, 23, 59, 59)), "/pics/1231235959.bmp");
  parts.extension = ".avi";
  EXPECT_EQ(folder.Next(parts, when), "/pics/0307090503.avi");
}

TEST(CaptureFileNameTest, BaseNameIsNumberedByTheShotsLowByte) {
  Folder folder;
  CaptureNameParts parts;
  parts.base_name = "Vq";
  parts.extension = ".bmp";
  const struct {
    int number;
    const char* name;
  } cases[] = {
      {0, "/pics/Vq.bmp"},
      {1, "/pics/Vq-1.bmp"},
      {2, "/pics/Vq-2.bmp"},
      {255, "/pics/Vq-255.bmp"},
      // Shot 256 is unnumbered again: the free-name rule keeps it apart.
      {256, "/pics/Vq_1.bmp"},
      {257, "/pics/Vq-1_1.bmp"},
      {512, "/pics/Vq_2.bmp"},
  };
  for (const auto& c : cases) {
    parts.number = c.number;
    EXPECT_EQ(folder.Next(parts), c.name) << c.number;
  }
}

TEST(CaptureFileNameTest, FolderGetsOneSeparator) {
  const auto none = [](const std::string&) { return false; };
  CaptureNameParts parts;
  parts.base_name = "Vq";
  parts.extension = ".jpg";
  for (const char* folder : {"/pics/", "/pics"}) {
    parts.folder = folder;
    EXPECT_EQ(CaptureFileName(parts, Time(1, 1, 0, 0, 0), none), "/pics/Vq.jpg") << folder;
  }
}

TEST(CaptureFileNameTest, WriterAndExtensionFollowTheModelAndTheFileType) {
  constexpr unsigned kJpeg = 1, kBmp = 2, kRaw = 4, kTiff = 8;
  using W = SnapshotWriter;
  const struct {
    int type;
    unsigned file_type;
    bool crop;
    W writer;
    const char* extension;
  } cases[] = {
      // The monochrome camera: pictures are its last frame, raw files its
      // driver's capture.
      {36, kBmp, false, W::kSaveFrame, ".bmp"},
      {36, kJpeg, false, W::kSaveFrame, ".jpg"},
      {36, kTiff, false, W::kSaveFrame, ".tiff"},
      {36, kRaw, false, W::kCaptureFrame, ".raw"},
      // Type 16 captures its TIFF through the driver, which names it ".tif".
      {16, kTiff, false, W::kCaptureFrame, ".tif"},
      // The colour camera captures everything at the capture resolution.
      {30, kBmp, false, W::kCaptureAtSize, ".bmp"},
      {30, kTiff, false, W::kCaptureAtSize, ".tif"},
      {30, kRaw, false, W::kCaptureAtSize, ".raw"},
      {-1, kJpeg, false, W::kCaptureAtSize, ".jpg"},
      // A crop is the last frame's, for every model.
      {30, kTiff, true, W::kSaveCrop, ".tiff"},
      {36, kRaw, true, W::kSaveCrop, ".raw"},
      // Models with no way to write.
      {29, kBmp, false, W::kNothing, ".bmp"},
      {38, kBmp, false, W::kNothing, ".bmp"},
      {-2, kBmp, false, W::kNothing, ".bmp"},
  };
  for (const auto& c : cases) {
    const W writer = ChooseSnapshotWriter(c.type, c.file_type, c.crop);
    EXPECT_EQ(writer, c.writer) << c.type << " " << c.file_type << " " << c.crop;
    EXPECT_EQ(SnapshotExtension(writer, c.file_type), c.extension)
        << c.type << " " << c.file_type << " " << c.crop;
  }
}

TEST(CaptureFileNameTest, ExtensionIsCutAtTheLastDotOfTheName) {
  EXPECT_EQ(CutExtension("/pics/Vq.tiff"), "/pics/Vq");
  EXPECT_EQ(CutExtension("/pics/Vq.2.bmp"), "/pics/Vq.2");
  EXPECT_EQ(CutExtension("/pics.old/Vq"), "/pics.old/Vq");
  EXPECT_EQ(CutExtension("Vq"), "Vq");
}

TEST(CaptureFileNameTest, FileExistsSeesFilesAndFolders) {
  namespace fs = std::filesystem;
  const std::string file = (fs::current_path() / "there.bmp").string();
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(fs::current_path().string()));
  EXPECT_FALSE(FileExists(file + ".not"));
}

}  // namespace
}  // namespace camera_ui
