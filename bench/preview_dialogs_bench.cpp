// The preview dialogs on a huge picture: the time from handing the dialog
// its picture to the first "After" preview (Rotate, Light/Contrast/Gamma) on
// a 10000 x 10000 picture, over the same on 640 x 480. The dialogs keep only
// a reduced copy, so the ratio should stay near 1 (goal: at most 2).
//
//   QT_QPA_PLATFORM=offscreen build/bench/preview_dialogs_bench
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "imagekit/ximage.h"
#include "imaging/dialogs/light_contrast_gamma_dlg.h"
#include "imaging/dialogs/rotate_dlg.h"
#include "ui/framework/resource_tables.h"
#include "ui/resources/program_resources.h"

namespace {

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

// Milliseconds from SetImage to the first "After" (the dialog's opening),
// the median of the runs.
template <class Dialog>
double FirstAfterMs(CxImage& source, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Dialog dialog;
    dialog.SetImage(source);
    dialog.show();  // opening computes "Before" on screen and the first "After"
    const auto end = std::chrono::steady_clock::now();
    if (dialog.After() == nullptr)
      std::fprintf(stderr, "no After picture\n");
    dialog.hide();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <class Dialog>
void Report(const char* name, CxImage& small, CxImage& huge) {
  FirstAfterMs<Dialog>(small, 3);  // warm up fonts, styles and caches
  const double small_ms = FirstAfterMs<Dialog>(small, 21);
  const double huge_ms = FirstAfterMs<Dialog>(huge, 9);
  std::printf("%-22s 640 x 480: %7.2f ms  10000 x 10000: %7.2f ms  ratio %.2f (goal <= 2)\n", name,
              small_ms, huge_ms, huge_ms / small_ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's notes on window sizes would drown the figures.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication app(argc, argv);
  ui::SetResources(&ui::res::ProgramResources());
  CxImage small = Shaded(640, 480);
  CxImage huge = Shaded(10000, 10000);
  Report<CRotateDlg>("Rotate", small, huge);
  Report<CLightContrastGammaDlg>("Light/Contrast/Gamma", small, huge);
  return 0;
}
