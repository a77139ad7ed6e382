// The image commands' dialogs on a huge picture: the time from handing a
// dialog its picture to the dialog shown with its first "After" preview, on
// an 8000 x 8000 picture and, for scale, on a 640 x 480 one. What each
// dialog's command does before the dialog shows is timed with it (the
// Threshold dialog's start level is the picture's mean). The previews reduce
// the picture once by a box filter; the goal is 200 ms at most on the huge
// picture for every dialog.
//
//   build/bench/preview_dialogs_bench [runs on the huge picture, 5 by default]
//
// The Mix dialog reads its pictures from the program's documents; here its
// preview's work is timed as the dialog does it: both pictures reduced, the
// small ones mixed.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "imagekit/ximage.h"
#include "imaging/algorithms/dialog_values.h"
#include "imaging/algorithms/preview_sampling.h"
#include "imaging/core/worker_commands.h"
#include "imaging/dialogs/colorize_dlg.h"
#include "imaging/dialogs/light_contrast_gamma_dlg.h"
#include "imaging/dialogs/resample_dlg.h"
#include "imaging/dialogs/rotate_dlg.h"
#include "imaging/dialogs/skew_dlg.h"
#include "imaging/dialogs/threshold_dlg.h"
#include "ratio_table.h"
#include "ui/framework/resource_tables.h"
#include "ui/resources/program_resources.h"

namespace {

constexpr double kGoalMs = 200.0;

// A picture with shading in every channel.
CxImage Shaded(DWORD width, DWORD height) {
  CxImage image(width, height, 24);
  std::vector<BYTE> row(static_cast<std::size_t>(width) * 3);
  for (DWORD y = 0; y < height; ++y) {
    for (DWORD x = 0; x < width; ++x) {
      row[x * 3] = static_cast<BYTE>(x * 255 / width);
      row[x * 3 + 1] = static_cast<BYTE>(y * 255 / height);
      row[x * 3 + 2] = static_cast<BYTE>((x ^ y) & 0xFF);
    }
    std::copy(row.begin(), row.end(), image.GetBits(y));
  }
  return image;
}

// Milliseconds of open(picture), the fastest of the runs.
double FastestMs(const std::function<void(const CxImage&)>& open, const CxImage& picture,
                 int runs) {
  double best = 0.0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    open(picture);
    const auto end = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    best = i == 0 ? ms : std::min(best, ms);
  }
  return best;
}

// Shows a dialog (opening computes "Before" on screen and the first "After")
// and hides it again.
template <class Dialog>
void ShowAndHide(Dialog& dialog) {
  dialog.show();
  dialog.hide();
}

template <class Dialog>
void OpenPreviewDialog(const CxImage& picture) {
  Dialog dialog;
  dialog.SetImage(picture);
  dialog.show();
  if (dialog.After() == nullptr)
    std::fprintf(stderr, "no After picture\n");
  dialog.hide();
}

void OpenThreshold(const CxImage& picture) {
  CThresholdDlg dialog;
  dialog.SetImage(picture);
  dialog.level = imaging::ThresholdStartLevel(picture);
  ShowAndHide(dialog);
}

void OpenResample(const CxImage& picture) {
  CResampleDlg dialog(nullptr, picture.GetWidth(), picture.GetHeight());
  ShowAndHide(dialog);
}

void OpenSkew(const CxImage& picture) {
  CSkewDlg dialog(nullptr, picture.GetWidth(), picture.GetHeight());
  ShowAndHide(dialog);
}

void OpenColorize(const CxImage&) {
  CColorizeDlg dialog;
  ShowAndHide(dialog);
}

// The Mix dialog's preview with the picture as destination and as source.
void MixPreview(const CxImage& picture) {
  const long w = static_cast<long>(picture.GetWidth());
  const long h = static_cast<long>(picture.GetHeight());
  const imaging::PreviewSize size = imaging::PreviewSizeOf(w, h);
  CxImage mixed = imaging::Reduced(picture, size.width, size.height);
  const CxImage source = imaging::Reduced(picture, size.width, size.height);
  mixed.Mix(source, OpAnd, 0, 0, false);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's notes on window sizes would drown the figures.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication app(argc, argv);
  // The runs on the huge picture, the fastest of which counts.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  ui::SetResources(&ui::res::ProgramResources());
  const CxImage small = Shaded(640, 480);
  const CxImage huge = Shaded(8000, 8000);
  const struct {
    const char* name;
    void (*open)(const CxImage&);
  } dialogs[] = {{"Rotate", OpenPreviewDialog<CRotateDlg>},
                 {"Light/Contrast/Gamma", OpenPreviewDialog<CLightContrastGammaDlg>},
                 {"Threshold", OpenThreshold},
                 {"Mix (its preview)", MixPreview},
                 {"Resample", OpenResample},
                 {"Skew", OpenSkew},
                 {"Colorize", OpenColorize}};
  std::printf("%-22s %12s %14s %8s\n", "opening (ms)", "640 x 480", "8000 x 8000", "/ goal");
  for (const auto& dialog : dialogs) {
    FastestMs(dialog.open, small, 3);  // warm up fonts, styles and caches
    const double small_ms = FastestMs(dialog.open, small, 11);
    const double huge_ms = FastestMs(dialog.open, huge, runs);
    std::printf("%-22s %12.2f %14.2f %8.2f\n", dialog.name, small_ms, huge_ms, huge_ms / kGoalMs);
    bench::TableRow("dialog opened on 8000 x 8000", dialog.name, huge_ms / kGoalMs, "200 ms", 1.0);
  }
  std::printf("(fastest of the runs; goal: every dialog opens within %.0f ms on 8000 x 8000)\n",
              kGoalMs);
  return 0;
}
