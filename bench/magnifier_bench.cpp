// The magnifier's cycle, offscreen: one point fed, the grab of the view around
// it and the magnifier's paint, over the view of a 10000 x 10000 picture and
// of a 640 x 480 one. The grab renders only the part the magnifier enlarges,
// so the picture's size should hardly count. Prints the ratio of the two and
// the large picture's cycle beside the 50 ms at which the view feeds the
// magnifier.
//
//   build/bench/magnifier_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <memory>

#include "bench_ratio.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/magnifier_dlg.h"
#include "imaging/widgets/qvview_doc.h"
#include "imaging/widgets/qvview_view.h"
#include "tests/imaging/fake_imaging_host.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
constexpr double kFeedIntervalMs = 50.0;

// Smooth shading in three directions, filled row by row (fast to make even
// at 10000 x 10000).
std::unique_ptr<CxImage> Shaded(DWORD width, DWORD height) {
  auto image = std::make_unique<CxImage>(width, height, 24);
  for (DWORD y = 0; y < height; ++y) {
    BYTE* row = image->GetBits(y);
    for (DWORD x = 0; x < width; ++x) {
      row[x * 3] = static_cast<BYTE>(x * 255 / width);
      row[x * 3 + 1] = static_cast<BYTE>(y * 255 / height);
      row[x * 3 + 2] = static_cast<BYTE>((x + y) * 255 / (width + height));
    }
  }
  return image;
}

// A document of the picture with one view, scrolled to the picture's middle,
// and a magnifier over that view.
struct MagnifiedView {
  MagnifiedView(DWORD width, DWORD height)
      : doc(host), view(new CQvViewView(host)), magnifier(nullptr) {
    doc.AddView(view);
    view->resize(kViewWidth, kViewHeight);
    doc.SetImage(Shaded(width, height));
    view->OnInitialUpdate();
    doc.UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
    const QSize total = view->GetTotalSize();
    view->ScrollToPosition(QPoint(std::max(0, (total.width() - kViewWidth) / 2),
                                  std::max(0, (total.height() - kViewHeight) / 2)));
    magnifier.SetViewSource([this] { return view; });
  }
  ~MagnifiedView() { delete view; }
  MagnifiedView(const MagnifiedView&) = delete;
  MagnifiedView& operator=(const MagnifiedView&) = delete;

  // What one feed costs: the timer's repaint let the grab through, the point
  // arrives, the magnifier paints.
  void Cycle(QPoint point, QImage& target) {
    magnifier.OnTimer(CMagnifierDlg::kRepaintTimer);
    magnifier.TrackPoint(point);
    magnifier.render(&target);
  }

  imaging::test::FakeImagingHost host;
  CQvViewDoc doc;
  CQvViewView* view;
  CMagnifierDlg magnifier;
};

void BM_MagnifierCycle(benchmark::State& state, DWORD width, DWORD height) {
  MagnifiedView shown(width, height);
  QImage target(CMagnifierDlg::kClientWidth, CMagnifierDlg::kClientHeight,
                QImage::Format_ARGB32_Premultiplied);
  const QPoint middle(kViewWidth / 2, kViewHeight / 2);
  shown.Cycle(middle, target);  // the rows shown are converted once
  int step = 0;
  for (auto _ : state) {
    // The mouse moving a little, as it does between feeds.
    shown.Cycle(middle + QPoint(step % 7, step % 5), target);
    ++step;
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["feed_interval_ms"] = kFeedIntervalMs;
}
BENCHMARK_CAPTURE(BM_MagnifierCycle, huge, 10000, 10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MagnifierCycle, small, 640, 480)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt and Google Benchmark each read the flags they know.
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  benchmark::Initialize(&argc, argv);
  bench::RememberingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double huge = reporter.Time("BM_MagnifierCycle/huge");
  const double small = reporter.Time("BM_MagnifierCycle/small");
  if (huge > 0 && small > 0) {
    std::printf("BM_MagnifierCycle/huge / BM_MagnifierCycle/small: %.2f\n", huge / small);
    std::printf("cycle on 10000 x 10000: %.3f ms of the %.0f ms feed interval\n", huge / 1e6,
                kFeedIntervalMs);
    bench::TableRow("magnifier", "cycle over 10000 x 10000", huge / small, "640 x 480");
    bench::TableRow("magnifier", "cycle over 10000 x 10000", huge / 1e6 / kFeedIntervalMs,
                    "feed interval", 1.0);
  }
  return 0;
}
