// The direct commands of the image document: each takes the undo copy
// itself, changes the picture with the kit on the user-interface thread and
// updates the views. A kit operation that fails shows the kit's text; the
// picture stays as the kit left it.
#include <QApplication>
#include <algorithm>

#include "imagekit/ximage.h"
#include "imaging/core/algorithm_commands.h"
#include "imaging/core/command_ids.h"
#include "imaging/core/direct_operations.h"
#include "imaging/widgets/document_commands.h"
#include "imaging/widgets/qvview_doc.h"
#include "ui/framework/wait_cursor.h"

namespace imaging {
namespace {

namespace id = command;

// After a change: the views rebuild what they show.
void Changed(CQvViewDoc& document, LPARAM hint) {
  // The document takes note first, so the views are updated against its new state.
  document.NoteImageChanged();
  document.UpdateAllViews(nullptr, hint);
}

// Undo copy, the change, the update; a failed change says why.
template <typename Change>
void UndoableChange(CQvViewDoc& document, LPARAM hint, const char* name, Change change) {
  // Without an undo copy the change is not made at all, so the picture stays untouched.
  if (!document.SafePushUndo())
    return;
  CxImage& image = *document.GetImage();
  // A failed change still goes on to Changed, because the kit may have altered part of the picture
  // before it gave up and the views must show what is there now.
  if (!change(image))
    ShowKitError(image, name);
  Changed(document, hint);
}

// Has three outcomes, so it does not go through UndoableChange. If nothing was cropped it returns
// without a message or a redraw; a crop that failed reports the error and then carries on like a
// successful one.
void OnCrop(CQvViewDoc& document) {
  if (!document.SafePushUndo())
    return;
  CxImage& image = *document.GetImage();
  bool cropped = false;
  const bool done = CropToSelection(image, document.selection, cropped);
  if (!cropped)
    return;
  if (!done)
    ShowKitError(image, "Crop");
  // The points belong to the picture before the cut.
  document.selection.Clear();
  document.UpdateStatusBar();
  Changed(document, HINT_IMAGE_CHANGED);
}

void OnPseudoColors(CQvViewDoc& document) {
  UndoableChange(document, HINT_IMAGE_CHANGED, "Pseudo Colors", PseudoColors);
}

void OnEllipse(CQvViewDoc& document) {
  UndoableChange(document, 0, "Ellipse transform", [](CxImage& image) {
    // The result is built in a separate image, so a failed transform leaves the original whole.
    // Transfer then hands the finished picture over.
    CxImage squeezed;
    if (!EllipseTransform(image, squeezed))
      return false;
    return image.Transfer(squeezed);
  });
}

void OnRemoveTransparency(CQvViewDoc& document) {
  UndoableChange(document, 0, "Remove Transparency", [](CxImage& image) {
    // In the kit, index -1 means that no palette entry is transparent.
    image.SetTransIndex(-1);
    return true;
  });
}

void OnSetTransparency(CQvViewDoc& document) {
  // The view's next left click picks the colour.
  document.pick_transparency = true;
}

void OnAlphaRemove(CQvViewDoc& document) {
  UndoableChange(document, 0, "Remove", [](CxImage& image) {
    image.AlphaDelete();
    // Overall opacity is kept apart from the channel, so a level set earlier by OnOpacity would
    // otherwise outlive it.
    image.AlphaSetMax(255);
    return true;
  });
}

// The dialog runs before the undo copy is taken, so cancelling adds nothing to the undo history.
// The command is checked again afterwards because the document's state may have changed while the
// dialog was open. On cancel the views are only redrawn.
void OnOpacity(CQvViewDoc& document) {
  CxImage& image = *document.GetImage();
  const std::optional<BYTE> level =
      document.Tables().command_dialogs.opacity(DialogParent(document), image.AlphaGetMax());
  if (level && document.CommandAllowed(id::kOpacity)) {
    UndoableChange(document, 0, "Opacity", [&](CxImage& picture) {
      // The channel is created only when the picture has none; if that fails, the level is not set
      // and the error is shown.
      if (!picture.AlphaIsValid() && !picture.AlphaCreate())
        return false;
      picture.AlphaSetMax(*level);
      return true;
    });
    return;
  }
  document.UpdateAllViews(nullptr, 0);
}

void OnAlphaInvert(CQvViewDoc& document) {
  UndoableChange(document, 0, "Invert", [](CxImage& image) {
    image.AlphaInvert();
    return true;
  });
}

void OnToggleAlphaPalette(CQvViewDoc& document) {
  UndoableChange(document, 0, "Toggle Alpha Palette", [](CxImage& image) {
    image.AlphaPaletteEnable(!image.AlphaPaletteIsEnabled());
    return true;
  });
}

void OnAlphaStrip(CQvViewDoc& document) {
  UndoableChange(document, HINT_IMAGE_CHANGED, "Strip", StripAlpha);
}

void OnCreateFromLightness(CQvViewDoc& document) {
  UndoableChange(document, 0, "Create from lightness", CreateFromLightness);
}

void OnPalette(CQvViewDoc& document) {
  const CxImage& image = *document.GetImage();
  PaletteEdit start;
  // The dialog works on a copy of the colours. A picture without a palette has a count of 0 and
  // gives an empty list.
  start.entries.assign(image.GetPalette(), image.GetPalette() + image.GetNumColors());
  const std::optional<PaletteEdit> edit =
      document.Tables().command_dialogs.palette(DialogParent(document), start);
  // Closing the dialog with nothing modified ends here too, so it leaves no undo copy.
  if (!edit || !edit->modified || !document.CommandAllowed(id::kPalette))
    return;
  UndoableChange(document, HINT_IMAGE_CHANGED, "Palette", [&](CxImage& picture) {
    return ApplyPalette(picture, edit->entries, edit->apply_mode);
  });
}

void OnRepair(CQvViewDoc& document) {
  const std::optional<RepairValues> values =
      document.Tables().command_dialogs.repair(DialogParent(document), RepairValues{});
  // The undo copy must stay last in this chain: short-circuiting then skips it when the dialog was
  // cancelled or the command is no longer allowed.
  if (!values || !document.CommandAllowed(id::kRepair) || !document.SafePushUndo())
    return;
  CxImage& image = *document.GetImage();
  bool done = false;
  {
    // The inner block ends the wait cursor before an error box can open, which is why the result
    // is declared outside it.
    ui::WaitCursor wait;
    document.TimeOperation(0);
    done = image.Repair(values->radius, values->iterations, values->colour_space);
    document.TimeOperation(1);
    Changed(document, 0);
    document.UpdateStatusBar();
  }
  if (!done)
    ShowKitError(image, "Repair");
}

ImageOptions OptionsOf(const CxImage& image) {
  // The values fill ImageOptions by position, so this order must follow its fields; swapping the
  // two resolutions would still compile.
  return {image.GetJpegQuality(),
          image.GetXDPI(),
          image.GetYDPI(),
          image.GetCodecOption(CXIMAGE_FORMAT_TIF),
          image.GetCodecOption(CXIMAGE_FORMAT_GIF),
          image.GetCodecOption(CXIMAGE_FORMAT_JPG),
          image.GetCodecOption(CXIMAGE_FORMAT_PNG)};
}

void OnOptions(CQvViewDoc& document) {
  const std::optional<ImageOptions> chosen = document.Tables().command_dialogs.options(
      DialogParent(document), OptionsOf(*document.GetImage()), document.exif);
  if (!chosen || !document.CommandAllowed(id::kOptions))
    return;
  // These are settings, not pixels, so there is no undo copy and no view update. The picture is
  // fetched afresh after the dialog, and the JPEG quality also goes to the host.
  CxImage& image = *document.GetImage();
  image.SetJpegQuality(chosen->jpeg_quality);
  image.SetXDPI(chosen->x_dpi);
  image.SetYDPI(chosen->y_dpi);
  image.SetCodecOption(chosen->tif_option, CXIMAGE_FORMAT_TIF);
  image.SetCodecOption(chosen->gif_option, CXIMAGE_FORMAT_GIF);
  image.SetCodecOption(chosen->jpg_option, CXIMAGE_FORMAT_JPG);
  image.SetCodecOption(chosen->png_option, CXIMAGE_FORMAT_PNG);
  document.Host().SetJpegQuality(chosen->jpeg_quality);
}

// This and the three checks below tell whether a dialog was supplied. The handlers call their
// dialog without testing it, so these checks are what keeps an empty one from being called.
bool HasOpacity(const CQvViewDoc& d) {
  return static_cast<bool>(d.Tables().command_dialogs.opacity);
}
bool HasPalette(const CQvViewDoc& d) {
  return static_cast<bool>(d.Tables().command_dialogs.palette);
}
bool HasRepair(const CQvViewDoc& d) {
  return static_cast<bool>(d.Tables().command_dialogs.repair);
}
bool HasOptions(const CQvViewDoc& d) {
  return static_cast<bool>(d.Tables().command_dialogs.options);
}

// Each row gives the id, the handler, an extra availability check and an extra update step. A null
// check leaves CommandAllowed as the only condition.
constexpr DocumentCommandEntry kDirectEntries[] = {
    {id::kCrop, OnCrop, nullptr, nullptr},
    {id::kPseudoColors, OnPseudoColors, nullptr, nullptr},
    {id::kEllipse, OnEllipse, nullptr, nullptr},
    {id::kRemoveTransparency, OnRemoveTransparency, nullptr, nullptr},
    {id::kSetTransparency, OnSetTransparency, nullptr, nullptr},
    {id::kAlphaRemove, OnAlphaRemove, nullptr, nullptr},
    {id::kOpacity, OnOpacity, HasOpacity, nullptr},
    {id::kAlphaInvert, OnAlphaInvert, nullptr, nullptr},
    {id::kToggleAlphaPalette, OnToggleAlphaPalette, nullptr, nullptr},
    {id::kAlphaStrip, OnAlphaStrip, nullptr, nullptr},
    {id::kCreateFromLightness, OnCreateFromLightness, nullptr, nullptr},
    {id::kPalette, OnPalette, HasPalette, nullptr},
    {id::kRepair, OnRepair, HasRepair, nullptr},
    {id::kOptions, OnOptions, HasOptions, nullptr},
};

}  // namespace

std::span<const DocumentCommandEntry> DirectCommandEntries() {
  return kDirectEntries;
}

}  // namespace imaging
