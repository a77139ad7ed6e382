// Image documents and their view, offscreen: opening a picture and painting
// the view for the first time, painting one frame of a view of a very large
// picture at several zooms, and what the undo store holds.
//
//   build/bench/document_bench --make-files DIR   writes photo.jpg (2592 x 1944)
//                                                  and huge.png (10000 x 10000)
//   build/bench/document_bench DIR [benchmark flags]
//
// bench/document_compare.py does both and puts libvips and ImageMagick beside
// the opening figures, and a memcpy of the visible bytes beside each frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "folder_bench_main.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/qvview_doc.h"
#include "imaging/widgets/qvview_view.h"
#include "platform/random15.h"
#include "tests/imaging/fake_imaging_host.h"

namespace {

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

std::string g_folder;

QString FilePath(const char* name) {
  return QString::fromStdString(g_folder + "/" + name);
}

// A picture with the smooth shading and fine noise of a photograph, so that
// the codecs work as hard as on a real one.
CxImage PhotoLike(DWORD width, DWORD height) {
  CxImage image(width, height, 24);
  platform::Random15 noise(7);
  for (DWORD y = 0; y < height; ++y) {
    BYTE* row = image.GetBits(y);
    for (DWORD x = 0; x < width; ++x) {
      const int n = noise.Next() % 9 - 4;
      auto clamp = [](int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); };
      row[x * 3] = clamp(static_cast<int>(x * 255 / width) + n);
      row[x * 3 + 1] = clamp(static_cast<int>(y * 255 / height) + n);
      row[x * 3 + 2] = clamp(static_cast<int>((x + y) * 127 / (width + height)) + 64 + n);
    }
  }
  return image;
}

int MakeFiles(const std::string& folder) {
  g_folder = folder;
  CxImage photo = PhotoLike(2592, 1944);
  if (!photo.Save(QFile::encodeName(FilePath("photo.jpg")).constData(), CXIMAGE_FORMAT_JPG))
    return 1;
  CxImage huge = PhotoLike(10000, 10000);
  if (!huge.Save(QFile::encodeName(FilePath("huge.png")).constData(), CXIMAGE_FORMAT_PNG))
    return 1;
  std::printf("%s\n%s\n", FilePath("photo.jpg").toUtf8().constData(),
              FilePath("huge.png").toUtf8().constData());
  return 0;
}

// A document with one view of the benchmark's size.
struct DocumentWithView {
  DocumentWithView() : doc(host), view(new CQvViewView(host)) {
    doc.AddView(view);
    view->resize(kViewWidth, kViewHeight);
    view->OnInitialUpdate();
  }
  ~DocumentWithView() { delete view; }
  DocumentWithView(const DocumentWithView&) = delete;
  DocumentWithView& operator=(const DocumentWithView&) = delete;

  void Paint(QImage& target) { view->render(&target); }

  imaging::test::FakeImagingHost host;
  CQvViewDoc doc;
  CQvViewView* view;
};

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return 0;
}

// The undo store of the photo after eight steps: bytes per step and the
// process's peak memory. First of all, so that the peak is this document's.
void BM_UndoEightSteps(benchmark::State& state) {
  DocumentWithView shown;
  if (!shown.doc.OnOpenDocument(FilePath("photo.jpg"))) {
    state.SkipWithError("photo.jpg did not open");
    return;
  }
  for (auto _ : state) {
    for (int step = 0; step < imaging::UndoRing::kSlots; ++step)
      shown.doc.PushUndo();
  }
  const imaging::UndoRing& ring = shown.doc.UndoStore();
  state.counters["bytes_per_step"] = static_cast<double>(ring.Bytes()) / ring.Count();
  state.counters["picture_bytes"] = static_cast<double>(imaging::ImageBytes(*shown.doc.GetImage()));
  state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKb()) / 1024.0;
}
BENCHMARK(BM_UndoEightSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenAndFirstPaint(benchmark::State& state, const char* name) {
  const QString path = FilePath(name);
  QImage target(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    DocumentWithView shown;
    if (!shown.doc.OnOpenDocument(path)) {
      state.SkipWithError("the picture did not open");
      return;
    }
    shown.Paint(target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK_CAPTURE(BM_OpenAndFirstPaint, photo_jpg, "photo.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndFirstPaint, huge_png, "huge.png")->Unit(benchmark::kMillisecond);

// One view of the 10000 x 10000 picture, opened once for every frame benchmark.
DocumentWithView& HugeView() {
  static DocumentWithView* shown = [] {
    auto* made = new DocumentWithView;
    made->doc.OnOpenDocument(FilePath("huge.png"));
    return made;
  }();
  return *shown;
}

// args: zoom x 100, smooth. children: the scroll bars too, as the window
// shows the frame; without them, the picture alone.
void PaintFrame(benchmark::State& state, bool children) {
  DocumentWithView& shown = HugeView();
  if (shown.doc.GetImage() == nullptr) {
    state.SkipWithError("huge.png did not open");
    return;
  }
  shown.doc.zoom = static_cast<float>(state.range(0)) / 100.0f;
  shown.doc.smooth = state.range(1) != 0;
  shown.doc.UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  // The middle of the picture, where a user looks after scrolling.
  const QSize total = shown.view->GetTotalSize();
  shown.view->ScrollToPosition(
      QPoint((total.width() - kViewWidth) / 2, (total.height() - kViewHeight) / 2));
  QImage target(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
  const QWidget::RenderFlags flags = children
                                         ? QWidget::DrawWindowBackground | QWidget::DrawChildren
                                         : QWidget::RenderFlags(QWidget::DrawWindowBackground);
  shown.view->render(&target, QPoint(), QRegion(), flags);  // converts the rows once
  for (auto _ : state) {
    shown.view->render(&target, QPoint(), QRegion(), flags);
    benchmark::DoNotOptimize(target.constBits());
  }
}

void BM_PaintFrame(benchmark::State& state) {
  PaintFrame(state, true);
}
BENCHMARK(BM_PaintFrame)
    ->ArgsProduct({{25, 100, 370, 1600}, {0, 1}})
    ->ArgNames({"zoom%", "smooth"})
    ->Unit(benchmark::kMillisecond);

void BM_PaintPicture(benchmark::State& state) {
  PaintFrame(state, false);
}
BENCHMARK(BM_PaintPicture)
    ->ArgsProduct({{25, 100, 370, 1600}, {0, 1}})
    ->ArgNames({"zoom%", "smooth"})
    ->Unit(benchmark::kMillisecond);

// The photo (2592 x 1944) reduced smoothly, the picture alone: whether a
// picture of a camera's size gains from drawing a reduction from its halvings.
void BM_PaintPhotoReduced(benchmark::State& state) {
  DocumentWithView shown;
  if (!shown.doc.OnOpenDocument(FilePath("photo.jpg"))) {
    state.SkipWithError("photo.jpg did not open");
    return;
  }
  shown.doc.zoom = static_cast<float>(state.range(0)) / 100.0f;
  shown.doc.smooth = true;
  shown.doc.UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  QImage target(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
  const auto flags = QWidget::RenderFlags(QWidget::DrawWindowBackground);
  shown.view->render(&target, QPoint(), QRegion(), flags);  // converts the rows once
  for (auto _ : state) {
    shown.view->render(&target, QPoint(), QRegion(), flags);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_PaintPhotoReduced)->Arg(25)->Arg(50)->ArgName("zoom%")->Unit(benchmark::kMillisecond);

// What a frame cannot beat: copying the visible bytes once.
void BM_MemcpyVisible(benchmark::State& state) {
  const std::size_t bytes = std::size_t{kViewWidth} * kViewHeight * 4;
  std::vector<char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyVisible)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunFolderBenchmarks(argc, argv, MakeFiles, g_folder);
}
