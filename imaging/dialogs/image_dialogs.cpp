/*
 * Connects the commands to their dialogs. Each function creates a dialog on the stack, gives it
 * starting values, runs it through the dialog service and, on OK, copies its members into a plain
 * result; Cancel yields an empty optional or false. Commands with parameters do this in their Ask
 * functions, which DialogOf wraps, while the other dialogs are reached through the hooks in
 * CommandDialogs. AddImageDialogs installs both kinds in a document's tables.
 */
#include "imaging/dialogs/image_dialogs.h"

#include <algorithm>
#include <limits>

#include "imagekit/ximajpg.h"
#include "imaging/core/command_ids.h"
#include "imaging/core/worker_commands.h"
#include "imaging/dialogs/colorize_dlg.h"
#include "imaging/dialogs/combine_dlg.h"
#include "imaging/dialogs/decrease_bpp_dlg.h"
#include "imaging/dialogs/fft_dlg.h"
#include "imaging/dialogs/light_contrast_gamma_dlg.h"
#include "imaging/dialogs/mix_dlg.h"
#include "imaging/dialogs/options_dlg.h"
#include "imaging/dialogs/palette_dlg.h"
#include "imaging/dialogs/parameter_dialogs.h"
#include "imaging/dialogs/place_text_dlg.h"
#include "imaging/dialogs/resample_dlg.h"
#include "imaging/dialogs/rotate_dlg.h"
#include "imaging/dialogs/skew_dlg.h"
#include "imaging/dialogs/threshold_dlg.h"
#include "imaging/widgets/qvview_doc.h"
#include "ui/framework/dialog_service.h"

namespace imaging {
namespace {

namespace id = command;

// Runs a dialog made with the arguments; its answer on OK, nothing on
// Cancel.
template <class Dialog, class Answer, class... Args>
std::optional<std::invoke_result_t<Answer, Dialog&>> Modal(Answer answer, Args&&... args) {
  // The dialog is destroyed on return, so the answer has to copy values out of it and must not
  // return references or pointers to its members. Modal suits dialogs that need nothing beyond
  // their constructor arguments; those with values to set before showing are written out in full.
  Dialog dialog(std::forward<Args>(args)...);
  if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
    return std::nullopt;
  return answer(dialog);
}

// The document must have a picture, because the pointer is dereferenced unchecked.
const CxImage& ImageOf(const CQvViewDoc& document) {
  return *document.GetImage();
}

void AddCommandHooks(CommandDialogs& hooks) {
  hooks.opacity = [](QWidget* parent, BYTE level) {
    COpacityDlg dialog(parent);
    dialog.level = level;
    return ui::Dialogs().DoModal(dialog) == ui::IDOK ? std::optional(dialog.level) : std::nullopt;
  };
  hooks.repair = [](QWidget* parent, const RepairValues& start) -> std::optional<RepairValues> {
    CRepairDlg dialog(parent);
    dialog.radius = start.radius;
    dialog.iterations = static_cast<std::int32_t>(start.iterations);
    dialog.colour_space = static_cast<int>(start.colour_space);
    if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
      return std::nullopt;
    return RepairValues{dialog.radius, dialog.iterations, dialog.colour_space};
  };
  hooks.palette = [](QWidget* parent, const PaletteEdit& start) -> std::optional<PaletteEdit> {
    CPaletteDlg dialog(parent);
    // At most 256 entries are taken over: of a palette of 300, the first 256 are copied and the
    // rest are left out.
    dialog.num_colours = static_cast<int>(std::min<std::size_t>(start.entries.size(), 256));
    std::copy_n(start.entries.begin(), dialog.num_colours, dialog.entries.begin());
    if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
      return std::nullopt;
    PaletteEdit edit;
    // Uses the count as the dialog leaves it, so only the entries in use are returned.
    edit.entries.assign(dialog.entries.begin(), dialog.entries.begin() + dialog.num_colours);
    edit.apply_mode = dialog.load_option;
    edit.modified = dialog.modified != 0;
    return edit;
  };
  hooks.options = [](QWidget* parent, const ImageOptions& start,
                     const CxImageJPG& holder) -> std::optional<ImageOptions> {
    COptionsDlg dialog(parent);
    dialog.jpeg_quality = start.jpeg_quality;
    // A picture's resolution comes from its file: shown within the fields'
    // types, never wrapped.
    dialog.x_dpi = static_cast<std::int32_t>(
        std::clamp<long>(start.x_dpi, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max()));
    // The field is unsigned but is capped at the signed maximum, and a negative resolution becomes
    // 0: -72 is shown as 0 here, while x_dpi keeps it.
    dialog.y_dpi = static_cast<std::uint32_t>(
        std::clamp<long>(start.y_dpi, 0, std::numeric_limits<std::int32_t>::max()));
    dialog.tif_option = start.tif_option;
    dialog.gif_option = start.gif_option;
    dialog.jpg_option = start.jpg_option;
    dialog.png_option = start.png_option;
    // Borrowed, not copied: the holder belongs to the caller and outlives the modal run.
    dialog.exif = &holder.m_exifinfo;
    if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
      return std::nullopt;
    return ImageOptions{dialog.jpeg_quality, dialog.x_dpi,      static_cast<long>(dialog.y_dpi),
                        dialog.tif_option,   dialog.gif_option, dialog.jpg_option,
                        dialog.png_option};
  };
  hooks.place_text = [](QWidget* parent, CXTEXTINFO& text) {
    CPlaceTextDlg dialog(text, parent);
    if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
      return false;
    // The caller's record is replaced only on OK; after Cancel it is still what was passed in.
    text = dialog.record;
    return true;
  };
  // The document passed in is not used: the dialog offers the open documents itself. The choice
  // carries plain pointers to them, so it gives no ownership.
  hooks.combine = [](QWidget* parent, CQvViewDoc&) {
    return Modal<CCombineDlg>(
        [](CCombineDlg& d) {
          return CombineChoice{d.sources, d.channels, d.colour_space};
        },
        parent);
  };
  hooks.fft = [](QWidget* parent, CQvViewDoc&) {
    return Modal<CFftDlg>(
        [](CFftDlg& d) {
          return FftChoice{d.real, d.imaginary, d.direction, d.force_fft, d.magnitude};
        },
        parent);
  };
  hooks.mix = [](QWidget* parent, CQvViewDoc&) {
    return Modal<CMixDlg>(
        [](CMixDlg& d) {
          // Filled by position, so the order here must follow the members of MixChoice.
          return MixChoice{d.destination, d.source,   d.operation,
                           d.x_offset,    d.y_offset, d.mix_alpha};
        },
        parent);
  };
  hooks.jpeg_compression = [](QWidget* parent,
                              int quality) -> std::optional<JpegCompressionChoice> {
    CJpegCompressionDlg dialog(parent);
    dialog.quality = quality;
    if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
      return std::nullopt;
    return JpegCompressionChoice{dialog.quality, dialog.format};
  };
}

}  // namespace

// ----- the dialogs of the commands with parameters -----

std::optional<RotateParams> RotateCommand::Ask(QWidget* parent, CQvViewDoc& document) {
  CRotateDlg dialog(parent);
  // The dialog gets the picture before it is shown, which is why this function does not use Modal.
  dialog.SetImage(*document.GetImage());
  if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
    return std::nullopt;
  return RotateParams::FromDialog(dialog.angle, dialog.interpolation, dialog.overflow,
                                  dialog.keep_size);
}

std::optional<ResampleParams> ResampleCommand::Ask(QWidget* parent, CQvViewDoc& document) {
  const CxImage& image = ImageOf(document);
  return Modal<CResampleDlg>(
      [](CResampleDlg& d) {
        // The picture's size went in through the constructor and is read back from the dialog,
        // since the lambda captures nothing and sees only the dialog.
        return ResampleParams::FromDialog(d.mode, d.factor, d.width, d.height, d.interpolation,
                                          d.image_width, d.image_height);
      },
      parent, image.GetWidth(), image.GetHeight());
}

std::optional<SkewParams> SkewCommand::Ask(QWidget* parent, CQvViewDoc& document) {
  const CxImage& image = ImageOf(document);
  return Modal<CSkewDlg>(
      [](CSkewDlg& d) {
        return SkewParams::FromDialog(d.slope_x, d.slope_y, d.pivot_x, d.pivot_y, d.interpolate);
      },
      parent, image.GetWidth(), image.GetHeight());
}

std::optional<DecreaseBppParams> DecreaseBppCommand::Ask(QWidget* parent, CQvViewDoc&) {
  return Modal<CDecreaseBppDlg>(
      [](CDecreaseBppDlg& d) {
        // The dialog keeps the palette choice as 0 or 1, and the comparison turns it into a bool.
        // The depth is 1, 4 or 8 after OK, so the conversion to DWORD loses nothing.
        return DecreaseBppParams{static_cast<DWORD>(d.bits), d.optimized == 1, d.error_diffusion,
                                 static_cast<DWORD>(d.max_colours)};
      },
      parent);
}

std::optional<IncreaseBppParams> IncreaseBppCommand::Ask(QWidget* parent, CQvViewDoc&) {
  return Modal<CIncreaseBppDlg>(
      [](CIncreaseBppDlg& d) { return IncreaseBppParams{static_cast<DWORD>(d.bits)}; }, parent);
}

std::optional<DitherParams> DitherCommand::Ask(QWidget* parent, CQvViewDoc&) {
  return Modal<CDitherDlg>([](CDitherDlg& d) { return DitherParams{d.method}; }, parent);
}

std::optional<ThresholdParams> ThresholdCommand::Ask(QWidget* parent, CQvViewDoc& document) {
  CThresholdDlg dialog(parent);
  dialog.SetImage(*document.GetImage());
  // The starting level is computed from this picture, so it differs from one document to the next.
  dialog.level = ThresholdStartLevel(ImageOf(document));
  if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
    return std::nullopt;
  return ThresholdParams{dialog.level};
}

std::optional<ColorizeParams> ColorizeCommand::Ask(QWidget* parent, CQvViewDoc&) {
  CColorizeDlg dialog(parent);
  // Starting values must be set before DoModal, because the first show copies the members into the
  // fields. The blend is not set here and keeps the dialog's own 50 percent.
  dialog.hue = 12;
  dialog.saturation = 50;
  dialog.red = 50;
  dialog.green = 0;
  dialog.blue = -50;
  if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
    return std::nullopt;
  // The mode decides which kind of parameters is built, and the values of the other mode are
  // dropped: with "HSL" checked, the red, green and blue fields have no effect on the result.
  if (dialog.mode != 0)
    return ColorizeParams{ColorizeHsl{dialog.hue, dialog.saturation, dialog.blend}};
  return ColorizeParams{ColorizeShift{dialog.red, dialog.green, dialog.blue}};
}

std::optional<LightContrastGammaParams> LightContrastGammaCommand::Ask(QWidget* parent,
                                                                       CQvViewDoc& document) {
  CLightContrastGammaDlg dialog(parent);
  dialog.SetImage(*document.GetImage());
  if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
    return std::nullopt;
  return LightContrastGammaParams::FromDialog(dialog.lighten, dialog.contrast,
                                              dialog.gamma_position);
}

void AddImageDialogs(DocumentTables& tables) {
  // Instantiates DialogOf for each command in the list and so refers to its Ask. A command added
  // to ParameterisedCommands therefore needs an Ask defined, or the program will not link.
  AddDialogs(tables, ParameterisedCommands{});
  AddCommandHooks(tables.command_dialogs);
}

}  // namespace imaging
