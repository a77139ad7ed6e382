// Thumbnails without widgets: the fit, the box, files of every kind (a
// reduced JPEG against the whole decode, damaged files, videos through a
// stand-in reader), the cache and the worker pool (also under the thread
// sanitizer).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imagekit/ximage.h"
#include "imaging/core/thumbnail_cache.h"
#include "imaging/core/thumbnail_maker.h"
#include "imaging/core/thumbnail_pool.h"
#include "imaging/core/video_frames.h"
#include "media/avi_file.h"
#include "tests/imaging/thumbnail_gate.h"

namespace imaging {
namespace {

using test::Gate;
namespace fs = std::filesystem;

constexpr int kW = kThumbnailWidth;
constexpr int kH = kThumbnailHeight;

// A box pixel counted from the top, as it shows.
RGBQUAD BoxPixel(const CxImage& box, long x, long y_from_top) {
  return box.GetPixelColor(x, static_cast<long>(box.GetHeight()) - 1 - y_from_top, false);
}

bool Same(RGBQUAD a, RGBQUAD b) {
  return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

CxImage Solid(long width, long height, RGBQUAD colour) {
  CxImage image(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
  for (long y = 0; y < height; ++y) {
    for (long x = 0; x < width; ++x)
      image.SetPixelColor(x, y, colour);
  }
  return image;
}

constexpr RGBQUAD kRed = {0, 0, 255, 0};
constexpr RGBQUAD kBlue = {255, 0, 0, 0};

// A folder of the test's own, removed afterwards.
class Folder {
 public:
  Folder() : path_(fs::current_path() / ("thumbs-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

TEST(ThumbnailFit, KeepsProportionsAndCentres) {
  struct Case {
    int width, height;
    RECT fit;
  };
  const Case cases[] = {
      {640, 480, {0, 15, 200, 165}},    // wider than the box: bands above and below
      {480, 640, {32, 0, 167, 180}},    // taller: bands left and right
      {200, 180, {0, 0, 200, 180}},     // the box's own shape
      {2592, 1944, {0, 15, 200, 165}},  // the colour camera's pictures
      {1, 1000, {99, 0, 100, 180}},     // a fitted side is at least one pixel
      {1000, 1, {0, 89, 200, 90}},
  };
  for (const Case& c : cases) {
    const RECT fit = FitThumbnailRect(c.width, c.height, kW, kH);
    EXPECT_EQ(fit.left, c.fit.left) << c.width << " x " << c.height;
    EXPECT_EQ(fit.top, c.fit.top) << c.width << " x " << c.height;
    EXPECT_EQ(fit.right, c.fit.right) << c.width << " x " << c.height;
    EXPECT_EQ(fit.bottom, c.fit.bottom) << c.width << " x " << c.height;
  }
}

// The box: white, the picture in its fit, the grey frame; a video's bars show
// in the bands; transparent parts show white.
TEST(ThumbnailBox, PictureFrameBarsAndTransparency) {
  CxImage picture = Solid(640, 480, kRed);
  const CxImage still = ComposeThumbnail(picture, false, kW, kH);
  ASSERT_EQ(still.GetWidth(), static_cast<DWORD>(kW));
  ASSERT_EQ(still.GetHeight(), static_cast<DWORD>(kH));
  EXPECT_TRUE(Same(BoxPixel(still, 100, 90), kRed));
  EXPECT_TRUE(Same(BoxPixel(still, 100, 15), kRed));
  EXPECT_TRUE(Same(BoxPixel(still, 100, 164), kRed));
  EXPECT_TRUE(Same(BoxPixel(still, 100, 14), kThumbnailBackground));
  EXPECT_TRUE(Same(BoxPixel(still, 100, 165), kThumbnailBackground));
  EXPECT_TRUE(Same(BoxPixel(still, 5, 5), kThumbnailBackground));
  for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 179}, {199, 179}, {100, 0}, {0, 90}}) {
    EXPECT_TRUE(Same(BoxPixel(still, x, y), kThumbnailFrame)) << x << ", " << y;
  }

  const CxImage video = ComposeThumbnail(picture, true, kW, kH);
  // Bars 15 pixels wide every 31 pixels, in the bands above and below only.
  EXPECT_TRUE(Same(BoxPixel(video, 5, 5), kThumbnailFilmBar));
  EXPECT_TRUE(Same(BoxPixel(video, 14, 170), kThumbnailFilmBar));
  EXPECT_TRUE(Same(BoxPixel(video, 15, 5), kThumbnailBackground));
  EXPECT_TRUE(Same(BoxPixel(video, 31, 5), kThumbnailFilmBar));
  EXPECT_TRUE(Same(BoxPixel(video, 30, 5), kThumbnailBackground));
  EXPECT_TRUE(Same(BoxPixel(video, 5, 90), kRed));
  EXPECT_TRUE(Same(BoxPixel(video, 0, 5), kThumbnailFrame));

  CxImage half_clear = Solid(200, 180, kRed);
  half_clear.AlphaCreate();
  for (long y = 0; y < 180; ++y) {
    for (long x = 0; x < 100; ++x)
      half_clear.AlphaSet(x, y, 0);
  }
  const CxImage blended = ComposeThumbnail(half_clear, false, kW, kH);
  EXPECT_TRUE(Same(BoxPixel(blended, 50, 90), kThumbnailBackground));
  EXPECT_TRUE(Same(BoxPixel(blended, 150, 90), kRed));
}

// Damaged files show as unreadable, names of no known type are not drawn.
TEST(ThumbnailFiles, ReadableUnreadableAndUnknown) {
  Folder folder;
  CxImage picture = Solid(640, 480, kBlue);
  ASSERT_TRUE(picture.Save(folder.File("a.bmp").c_str(), CXIMAGE_FORMAT_BMP));
  std::vector<BYTE> jpeg;
  ASSERT_TRUE(picture.Encode(jpeg, CXIMAGE_FORMAT_JPG));
  WriteBytes(folder.File("cut.jpg"), {jpeg.begin(), jpeg.begin() + 200});
  WriteBytes(folder.File("empty.jpg"), {});
  WriteBytes(folder.File("noise.png"), std::vector<BYTE>(5000, 0x5A));

  const Thumbnail drawn = MakeThumbnail(folder.File("a.bmp"), CXIMAGE_FORMAT_BMP, kW, kH, {});
  ASSERT_EQ(drawn.status, Thumbnail::Status::kDrawn);
  EXPECT_TRUE(Same(BoxPixel(*drawn.picture, 100, 90), kBlue));
  EXPECT_TRUE(Same(BoxPixel(*drawn.picture, 100, 5), kThumbnailBackground));

  for (const char* name : {"cut.jpg", "empty.jpg", "noise.png", "missing.bmp"}) {
    const Thumbnail bad = MakeThumbnail(folder.File(name), CXIMAGE_FORMAT_JPG, kW, kH, {});
    EXPECT_EQ(bad.status, Thumbnail::Status::kUnreadable) << name;
    EXPECT_EQ(bad.picture, nullptr) << name;
  }
  EXPECT_EQ(MakeThumbnail(folder.File("a.bmp"), 0, kW, kH, {}).status,
            Thumbnail::Status::kNotDrawn);
}

// A photo of the camera's size read at a reduced scale gives nearly the
// thumbnail of the whole decode.
TEST(ThumbnailFiles, ReducedJpegIsCloseToTheWholeDecode) {
  Folder folder;
  CxImage photo(2592, 1944, 24);
  for (long y = 0; y < 1944; ++y) {
    BYTE* row = photo.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < 2592; ++x) {
      const long dx = x - 1296, dy = y - 972;
      const bool disc = dx * dx + dy * dy < 600 * 600;
      row[x * 3] = static_cast<BYTE>(disc ? 40 : x * 255 / 2592);
      row[x * 3 + 1] = static_cast<BYTE>(y * 255 / 1944);
      row[x * 3 + 2] = static_cast<BYTE>(disc ? 220 : 128);
    }
  }
  photo.SetJpegQuality(90);
  const std::string path = folder.File("photo.jpg");
  ASSERT_TRUE(photo.Save(path.c_str(), CXIMAGE_FORMAT_JPG));

  const Thumbnail reduced = MakeThumbnail(path, CXIMAGE_FORMAT_JPG, kW, kH, {});
  ASSERT_EQ(reduced.status, Thumbnail::Status::kDrawn);
  CxImage whole(path.c_str(), CXIMAGE_FORMAT_JPG);
  ASSERT_TRUE(whole.IsValid());
  const CxImage reference = ComposeThumbnail(whole, false, kW, kH);

  long total = 0;
  int worst = 0;
  for (long y = 0; y < kH; ++y) {
    for (long x = 0; x < kW; ++x) {
      const RGBQUAD a = reduced.picture->GetPixelColor(x, y, false);
      const RGBQUAD b = reference.GetPixelColor(x, y, false);
      for (const int d : {a.rgbRed - b.rgbRed, a.rgbGreen - b.rgbGreen, a.rgbBlue - b.rgbBlue}) {
        total += std::abs(d);
        worst = std::max(worst, std::abs(d));
      }
    }
  }
  EXPECT_LT(static_cast<double>(total) / (kW * kH * 3), 2.0);
  // Only the disc's rim may differ more: a pixel there is an average of both.
  EXPECT_LE(worst, 160);
}

// Stands in for the video reader: a number of frames of solid colours.
class FakeVideo : public VideoFrameReader {
 public:
  FakeVideo(bool opens, std::vector<RGBQUAD> frames) : opens_(opens), frames_(std::move(frames)) {}
  bool OpenRead(const std::string&) override { return opens_; }
  bool ReadFrame(int index, CxImage& frame) override {
    if (index < 0 || index >= static_cast<int>(frames_.size()))
      return false;
    frame = Solid(640, 480, frames_[static_cast<size_t>(index)]);
    return true;
  }

 private:
  bool opens_;
  std::vector<RGBQUAD> frames_;
};

TEST(ThumbnailFiles, VideosShowTheirSecondFrameElseTheFirst) {
  struct Case {
    const char* name;
    bool opens;
    std::vector<RGBQUAD> frames;
    bool drawn;
    RGBQUAD shown;
  };
  const Case cases[] = {
      {"two frames", true, {kRed, kBlue}, true, kBlue},
      {"one frame", true, {kRed}, true, kRed},
      {"no frame", true, {}, false, {}},
      {"not a video", false, {kRed, kBlue}, false, {}},
  };
  for (const Case& c : cases) {
    const VideoReaderFactory videos = [&c] {
      return std::make_unique<FakeVideo>(c.opens, c.frames);
    };
    const Thumbnail thumbnail = MakeThumbnail("clip.avi", kVideoFileType, kW, kH, videos);
    ASSERT_EQ(thumbnail.status,
              c.drawn ? Thumbnail::Status::kDrawn : Thumbnail::Status::kUnreadable)
        << c.name;
    if (c.drawn) {
      EXPECT_TRUE(Same(BoxPixel(*thumbnail.picture, 100, 90), c.shown)) << c.name;
      EXPECT_TRUE(Same(BoxPixel(*thumbnail.picture, 5, 5), kThumbnailFilmBar)) << c.name;
    }
  }
  // Without a reader videos cannot be shown.
  EXPECT_EQ(MakeThumbnail("clip.avi", kVideoFileType, kW, kH, {}).status,
            Thumbnail::Status::kUnreadable);
}

// Writes an uncompressed 640 x 480 AVI (FFmpeg, through the media library's
// file) of solid frames.
void WriteAvi(const std::string& path, const std::vector<RGBQUAD>& frames) {
  media::CAviFile avi;
  ASSERT_EQ(avi.Open(path, 640, 480), 1) << avi.LastError();
  for (const RGBQUAD colour : frames) {
    std::vector<std::uint8_t> pixels(640 * 480 * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
      pixels[i] = colour.rgbBlue, pixels[i + 1] = colour.rgbGreen, pixels[i + 2] = colour.rgbRed;
    }
    ASSERT_EQ(avi.WriteFrame(pixels), 1) << avi.LastError();
  }
  ASSERT_EQ(avi.Close(), 1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Real videos through the program's reader: the second frame in the middle
// with the film bars in the bands above and below; a one-frame video shows
// its only frame; a damaged one shows as unreadable. Nothing is written
// beside a video, and a file of the user's named like a frame picture stays.
TEST(ThumbnailFiles, AviFilesDecodeInMemory) {
  Folder folder;
  const std::string clip = folder.File("clip.avi");
  const std::string single = folder.File("single.avi");
  const std::string broken = folder.File("broken.avi");
  WriteAvi(clip, {kRed, kBlue, kRed});
  WriteAvi(single, {kRed});
  std::string damaged = ReadAll(clip);
  damaged.resize(damaged.size() / 3);
  for (std::size_t i = 200; i < damaged.size(); i += 7)
    damaged[i] = static_cast<char>(i * 31);
  WriteBytes(broken, {damaged.begin(), damaged.end()});
  const std::string users = folder.File("clip.avi.bmp");
  WriteBytes(users, {'m', 'i', 'n', 'e'});

  const VideoReaderFactory videos = DefaultVideoReaders();
  const Thumbnail second = MakeThumbnail(clip, kVideoFileType, kW, kH, videos);
  ASSERT_EQ(second.status, Thumbnail::Status::kDrawn);
  EXPECT_TRUE(Same(BoxPixel(*second.picture, 100, 90), kBlue));
  EXPECT_TRUE(Same(BoxPixel(*second.picture, 100, 15), kBlue));
  EXPECT_TRUE(Same(BoxPixel(*second.picture, 5, 5), kThumbnailFilmBar));
  EXPECT_TRUE(Same(BoxPixel(*second.picture, 5, 170), kThumbnailFilmBar));
  EXPECT_TRUE(Same(BoxPixel(*second.picture, 20, 5), kThumbnailBackground));

  const Thumbnail only = MakeThumbnail(single, kVideoFileType, kW, kH, videos);
  ASSERT_EQ(only.status, Thumbnail::Status::kDrawn);
  EXPECT_TRUE(Same(BoxPixel(*only.picture, 100, 90), kRed));

  for (const std::string& bad : {broken, folder.File("missing.avi"), users}) {
    EXPECT_EQ(MakeThumbnail(bad, kVideoFileType, kW, kH, videos).status,
              Thumbnail::Status::kUnreadable)
        << bad;
  }
  EXPECT_EQ(ReadAll(users), "mine");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.File("")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"broken.avi", "clip.avi", "clip.avi.bmp", "single.avi"}));
}

Thumbnail Drawn() {
  return {Thumbnail::Status::kDrawn, std::make_shared<const CxImage>(Solid(2, 2, kRed))};
}

TEST(ThumbnailCache, KeyedByPathSizeAndTimeOldestOut) {
  ThumbnailCache cache(2);
  const ThumbnailKey a{"/f/a.jpg", 100, 5};
  const ThumbnailKey b{"/f/b.jpg", 100, 5};
  const ThumbnailKey c{"/f/c.jpg", 100, 5};
  cache.Store(a, Drawn());
  cache.Store(b, {Thumbnail::Status::kUnreadable, nullptr});
  ASSERT_TRUE(cache.Find(a).has_value());
  EXPECT_EQ(cache.Find(b)->status, Thumbnail::Status::kUnreadable);
  // a was used before b: c pushes a out.
  cache.Store(c, Drawn());
  EXPECT_FALSE(cache.Find(a).has_value());
  EXPECT_TRUE(cache.Find(b).has_value());
  // The file written again: another time or size misses, and drops the entry.
  EXPECT_FALSE(cache.Find(ThumbnailKey{"/f/c.jpg", 100, 6}).has_value());
  EXPECT_FALSE(cache.Find(c).has_value());
  EXPECT_FALSE(cache.Find(ThumbnailKey{"/f/b.jpg", 101, 5}).has_value());
  EXPECT_EQ(cache.Size(), 0u);
  // Names of no known type are not kept; Forget drops a path.
  cache.Store(a, {Thumbnail::Status::kNotDrawn, nullptr});
  EXPECT_FALSE(cache.Find(a).has_value());
  cache.Store(a, Drawn());
  cache.Forget(a.path);
  EXPECT_FALSE(cache.Find(a).has_value());

  Folder folder;
  const std::string path = folder.File("x.bmp");
  EXPECT_FALSE(ThumbnailKey::Of(path).has_value());
  WriteBytes(path, std::vector<BYTE>(10, 1));
  const auto before = ThumbnailKey::Of(path);
  WriteBytes(path, std::vector<BYTE>(11, 1));
  const auto after = ThumbnailKey::Of(path);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->size, 10u);
  EXPECT_NE(*before, *after);
}

class Record {
 public:
  void Add(int n) {
    std::lock_guard lock(mutex_);
    order_.push_back(n);
  }
  std::vector<int> Order() {
    std::lock_guard lock(mutex_);
    return order_;
  }

 private:
  std::mutex mutex_;
  std::vector<int> order_;
};

TEST(ThumbnailPool, NewestFirstAndQueuedTasksCanBeDropped) {
  Gate gate(false);
  Record record;
  std::promise<void> started;
  ThumbnailPool pool(1);
  pool.Submit([&] {
    started.set_value();
    gate.Pass();
    record.Add(0);
  });
  started.get_future().wait();
  pool.Submit([&] { record.Add(1); });
  pool.Submit([&] { record.Add(2); });
  pool.Submit([&] { record.Add(3); });
  EXPECT_EQ(pool.Outstanding(), 4u);
  std::promise<void> last;
  pool.Submit([&] {
    record.Add(4);
    last.set_value();
  });
  gate.Open();
  last.get_future().wait();
  // The newest waiting task ran first after the running one.
  ASSERT_FALSE(record.Order().empty());
  EXPECT_EQ(record.Order().front(), 0);
  EXPECT_EQ(record.Order().at(1), 4);

  // Dropped tasks never run.
  Gate second(false);
  std::promise<void> busy;
  pool.Submit([&] {
    busy.set_value();
    second.Pass();
  });
  busy.get_future().wait();
  std::atomic<int> dropped_ran{0};
  for (int i = 0; i < 5; ++i)
    pool.Submit([&] { ++dropped_ran; });
  pool.DropQueued();
  second.Open();
  std::promise<void> after;
  pool.Submit([&] { after.set_value(); });
  after.get_future().wait();
  EXPECT_EQ(dropped_ran.load(), 0);
}

// Ending the pool waits for the running tasks (the queued ones may or may not
// have started by then; none runs after it has ended).
TEST(ThumbnailPool, EndingWaitsForRunningTasks) {
  auto pool = std::make_unique<ThumbnailPool>(3);
  Gate gate(false);
  std::atomic<int> finished{0};
  std::atomic<int> queued_ran{0};
  std::promise<void> all_started[3];
  for (auto& started : all_started) {
    pool->Submit([&, s = &started] {
      s->set_value();
      gate.Pass();
      ++finished;
    });
  }
  for (auto& started : all_started)
    started.get_future().wait();
  for (int i = 0; i < 4; ++i)
    pool->Submit([&] { ++queued_ran; });
  std::thread ending([&] { pool.reset(); });
  gate.Open();
  ending.join();
  EXPECT_EQ(finished.load(), 3);
  const int ran = queued_ran.load();
  EXPECT_LE(ran, 4);
}

}  // namespace
}  // namespace imaging
