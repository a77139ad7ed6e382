/*
 * Reads the command line and runs one background measurement, either at once on the calling thread
 * or from a dialog that calls back into the same Measure function. Both ways send the outcome to
 * the window named by the handle and turn it into the exit code. The camera calls are made only
 * after the arguments have parsed.
 */
#include "tools/flatfix/flatfix_main.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_catalogue.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/endpoint/camera_message_endpoint.h"
#include "tools/flatfix/core/background_measure.h"
#include "tools/flatfix/flatfix_window.h"
#include "ui/framework/profile.h"

namespace flatfix {
namespace {

constexpr char kUsage[] =
    "Usage: Flatfix [--measure] <handle>\n"
    "Measures the camera's background for Orvex's background correction.\n"
    "  <handle>    the camera window's handle, a decimal number (Orvex gives it)\n"
    "  --measure   measure at once, without the window\n";

struct Arguments {
  bool measure_now = false;
  QString handle;
};

bool IsDecimal(std::string_view text) {
  // Twenty digits is the length of the largest unsigned 64-bit number, 18446744073709551615. Only
  // the length is limited, not the value, so twenty nines pass too.
  return !text.empty() && text.size() <= 20 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The option and the handle may come in either order, and --measure may be repeated. A second
// number, an unknown word or a missing handle gives nullopt, which the caller answers with the
// usage text.
std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments arguments;
  bool have_handle = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--measure") {
      arguments.measure_now = true;
    } else if (!have_handle && IsDecimal(argument)) {
      arguments.handle =
          QString::fromLatin1(argument.data(), static_cast<qsizetype>(argument.size()));
      have_handle = true;
    } else {
      return std::nullopt;
    }
  }
  if (!have_handle)
    return std::nullopt;
  return arguments;
}

// The preview resolution the camera window opens the camera in.
int PreviewResolution(int camera_id) {
  const ui::Profile profile;
  return profile.GetProfileInt(QString::fromStdString(camera_ui::CameraDisplayName(camera_id)),
                               QStringLiteral("Preview"),
                               camera_ui::DefaultPreviewResolution(camera_id));
}

MeasureResult Measure(camera_ui::CameraCalls& calls, const MeasureProgress& progress) {
  QvVCamera_ReflashCamera();
  MeasureSettings settings;
  // The camera's id selects both the profile section and the default resolution, so it is asked
  // for before the measurement starts.
  settings.preview_resolution = PreviewResolution(calls.GetCameraID().id);
  return MeasureBackground(calls, settings, progress);
}

// Called for every outcome, not just success: kDone sends 1, a cancelled or failed measurement
// sends 0. A message that cannot be delivered is only reported on stderr and does not change the
// exit code.
void TellWindow(const QString& handle, const MeasureResult& result) {
  const WPARAM started = result.outcome == MeasureOutcome::kDone ? 1 : 0;
  if (!camera_ui::SendCameraMessage(camera_ui::CameraMessageSocketPath(), handle,
                                    camera_ui::WM_CAMERA_INIT, started)) {
    std::fputs("Flatfix: Orvex did not take the message; start its camera with Preview.\n", stderr);
  }
}

const char* OutcomeText(MeasureOutcome outcome) {
  switch (outcome) {
    case MeasureOutcome::kDone:
      return "The background was measured.";
    case MeasureOutcome::kCancelled:
      return "The measurement was cancelled.";
    case MeasureOutcome::kNoCamera:
      return "The camera could not be opened.";
    case MeasureOutcome::kNoFrames:
      return "The camera sent no pictures.";
    case MeasureOutcome::kNotSaved:
      return "The correction could not be saved.";
  }
  // Reached only for a value outside the cases above. Without a default label, a compiler can warn
  // when an outcome is added but has no text.
  return "";
}

}  // namespace

int FlatfixMain(int argc, char** argv) {
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::unique_ptr<camera_ui::CameraCalls> calls = camera_ui::MakeQvVCameraCalls();
  if (arguments->measure_now) {
    QCoreApplication app(argc, argv);
    const MeasureResult result = Measure(*calls, {});
    std::fprintf(stderr, "Flatfix: %s\n", OutcomeText(result.outcome));
    TellWindow(arguments->handle, result);
    return result.outcome == MeasureOutcome::kDone ? kExitMeasured : kExitNotMeasured;
  }
  QApplication app(argc, argv);
  // Stands until the finished callback replaces it, so a dialog that ends without calling back
  // counts as not measured.
  MeasureOutcome outcome = MeasureOutcome::kCancelled;
  // The callbacks hold references to calls, arguments and outcome, which are declared earlier and
  // so outlive the window; its destructor may still be waiting for a worker that uses calls. The
  // second callback names window inside its own initializer, which works because it is only stored
  // there and runs later.
  FlatfixWindow window(
      [&calls](const MeasureProgress& progress) { return Measure(*calls, progress); },
      [&](const MeasureResult& result) {
        outcome = result.outcome;
        // A cancel needs no warning, as the user asked for it. The box blocks until it is
        // dismissed, so after a failure the camera window hears of it only then.
        if (result.outcome != MeasureOutcome::kDone &&
            result.outcome != MeasureOutcome::kCancelled) {
          QMessageBox::warning(&window, QStringLiteral("Flatfix"),
                               QString::fromLatin1(OutcomeText(result.outcome)));
        }
        TellWindow(arguments->handle, result);
      });
  window.show();
  window.exec();
  return outcome == MeasureOutcome::kDone ? kExitMeasured : kExitNotMeasured;
}

}  // namespace flatfix
