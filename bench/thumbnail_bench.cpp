// The start page's thumbnails and folder tree, offscreen:
//   - one thumbnail of a 2592 x 1944 JPEG (quality 90), on one thread, per
//     file over the 100 files of a folder;
//   - the time from switching the list to a folder of those files to its
//     first thumbnail on the screen (the list's own worker threads);
//   - opening a folder of 10000 subfolders in the tree: the expand call on the
//     user-interface thread, and what that thread spends until the children
//     have all arrived; beside it a synchronous QDir listing of the folder.
//
//   build/bench/thumbnail_bench --make-files DIR   writes DIR/photos/p000.jpg ..
//                                                   p099.jpg and DIR/huge/
//   build/bench/thumbnail_bench DIR [benchmark flags]
//
// bench/thumbnail_compare.py does both and puts vipsthumbnail beside them.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <time.h>

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_photo.h"
#include "folder_bench_main.h"
#include "imaging/core/thumbnail_maker.h"
#include "imaging/widgets/folder_tree.h"
#include "imaging/widgets/thumbnail_list.h"

namespace {

constexpr int kPhotos = 100;
constexpr int kHugeEntries = 10000;

std::string g_folder;

std::string PhotoPath(int i) {
  char name[32];
  std::snprintf(name, sizeof(name), "/photos/p%03d.jpg", i);
  return g_folder + name;
}

int MakeFiles(const std::string& folder) {
  g_folder = folder;
  QDir().mkpath(QString::fromStdString(folder + "/photos"));
  QDir().mkpath(QString::fromStdString(folder + "/empty"));
  CxImage photo(bench::Photo());
  photo.SetJpegQuality(90);
  std::vector<BYTE> bytes;
  if (!photo.Encode(bytes, CXIMAGE_FORMAT_JPG))
    return 1;
  for (int i = 0; i < kPhotos; ++i) {
    std::FILE* file = std::fopen(PhotoPath(i).c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      return 1;
    std::fclose(file);
  }
  const std::string huge = folder + "/huge";
  ::mkdir(huge.c_str(), 0700);
  for (int i = 0; i < kHugeEntries; ++i) {
    const std::string sub = huge + "/d" + std::to_string(i);
    if (::mkdir(sub.c_str(), 0700) != 0)
      return 1;
  }
  return 0;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void PumpUntil(const std::function<bool()>& done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One file's thumbnail on this thread, as a worker makes it.
void BM_ThumbnailPerFile(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    const imaging::Thumbnail thumbnail = imaging::MakeThumbnail(
        PhotoPath(i), CXIMAGE_FORMAT_JPG, imaging::kThumbnailWidth, imaging::kThumbnailHeight, {});
    if (thumbnail.status != imaging::Thumbnail::Status::kDrawn) {
      state.SkipWithError("no thumbnail");
      return;
    }
    i = (i + 1) % kPhotos;
  }
}
BENCHMARK(BM_ThumbnailPerFile)->Unit(benchmark::kMillisecond)->Iterations(kPhotos);

// From SetFolder to the first thumbnail in the list (no pictures kept from
// before: each switch makes them anew).
void BM_FirstThumbnailShown(benchmark::State& state) {
  QString folder = QString::fromStdString(g_folder + "/empty/");
  imaging::CThumbnailListCtrl::Options options;
  options.cache_capacity = 0;
  imaging::CThumbnailListCtrl list(folder, std::move(options));
  list.Init();
  const QString photos = QString::fromStdString(g_folder + "/photos/");
  const QString empty = QString::fromStdString(g_folder + "/empty/");
  for (auto _ : state) {
    list.SetFolder(photos);
    const int waiting = list.PendingCount();
    PumpUntil([&] { return list.PendingCount() < waiting; });
    state.PauseTiming();
    PumpUntil([&] { return list.PendingCount() == 0; });
    list.SetFolder(empty);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstThumbnailShown)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Opening the folder of 10000 subfolders: the call, and (counter) the
// user-interface thread's processor time until every child is there.
void BM_ExpandHugeFolder(benchmark::State& state) {
  const QString folder = QString::fromStdString(g_folder);
  const QString huge = folder + "/huge";
  double ui_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The tree open at the folder above, as the user has it before opening
    // the huge one. The model sorts a folder after listing it, which moves
    // rows, so the folder's index is looked up only once the tree shows it.
    auto tree = std::make_unique<imaging::CFolderTreeCtrl>();
    tree->show();
    tree->SelectPath(folder);
    PumpUntil([&] { return !tree->visualRect(tree->IndexOf(huge)).isEmpty(); });
    const QPersistentModelIndex index(tree->IndexOf(huge));
    const double cpu_before = ThreadCpuMs();
    state.ResumeTiming();
    tree->expand(index);
    state.PauseTiming();
    PumpUntil([&] { return tree->Model().rowCount(index) == kHugeEntries; });
    ui_ms += ThreadCpuMs() - cpu_before;
    tree.reset();
    state.ResumeTiming();
  }
  state.counters["ui_thread_ms"] = ui_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExpandHugeFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The folder listed synchronously, as a tree without its own thread would.
void BM_QDirListing(benchmark::State& state) {
  const QString huge = QString::fromStdString(g_folder + "/huge");
  for (auto _ : state) {
    const QFileInfoList entries =
        QDir(huge).entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.size() != kHugeEntries) {
      state.SkipWithError("listing incomplete");
      return;
    }
    benchmark::DoNotOptimize(entries.constData());
  }
}
BENCHMARK(BM_QDirListing)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunFolderBenchmarks(argc, argv, MakeFiles, g_folder);
}
