/*
 * Ties each command id to the rule that decides whether it is enabled, and tests that rule against
 * the document's facts. RuleOf looks the id up in a table built once from the worker commands and
 * the direct ones; RuleAllows depends on nothing but its two arguments. An id without an entry
 * gives no rule, which a caller has to handle before it can ask RuleAllows.
 */
#include "imaging/core/command_rules.h"

#include <unordered_map>

#include "imaging/core/command_ids.h"
#include "imaging/core/worker_commands.h"

namespace imaging {

namespace {

namespace id = command;

const std::unordered_map<UINT, CommandRule>& Rules() {
  // Built on the first call and const from then on; the language makes this first initialisation
  // safe between threads.
  static const std::unordered_map<UINT, CommandRule> rules = [] {
    std::unordered_map<UINT, CommandRule> r;
    // The worker commands go in first and emplace keeps an existing entry, so an id listed both
    // there and below would keep the worker's rule.
    for (const WorkerCommand& worker : WorkerCommands())
      r.emplace(worker.id, worker.rule);
    for (UINT image_only :
         {id::kPseudoColors, id::kEllipse, id::kSetTransparency, id::kOpacity,
          id::kCreateFromLightness, id::kRepair, id::kOptions, id::kCopy, id::kSplitRgb,
          id::kSplitYuv, id::kSplitHsl, id::kSplitYiq, id::kSplitXyz, id::kSplitCmyk,
          id::kDuplicate, id::kCombine, id::kFft, id::kMix, id::kJpegCompression}) {
      r.emplace(image_only, CommandRule::kImage);
    }
    r.emplace(id::kCrop, CommandRule::kCrop);
    r.emplace(id::kRemoveTransparency, CommandRule::kTransparentIndex);
    for (UINT alpha : {id::kAlphaRemove, id::kAlphaInvert, id::kAlphaSplit})
      r.emplace(alpha, CommandRule::kAlpha);
    r.emplace(id::kToggleAlphaPalette, CommandRule::kAlphaPalette);
    r.emplace(id::kAlphaStrip, CommandRule::kAlphaOrPalette);
    r.emplace(id::kPalette, CommandRule::kPaletteColours);
    r.emplace(id::kZoomIn, CommandRule::kZoomIn);
    r.emplace(id::kZoomOut, CommandRule::kZoomOut);
    r.emplace(id::kNormalViewing, CommandRule::kNormalViewing);
    for (UINT live : {id::kStretchMode, id::kSmooth, id::kMagnifier, id::kToolMove, id::kToolSelect,
                      id::kToolZoom, id::kToolText, id::kToolTracker, id::kZoomBox}) {
      r.emplace(live, CommandRule::kLiveImage);
    }
    r.emplace(id::kDel, CommandRule::kAlways);
    return r;
  }();
  return rules;
}

}  // namespace

std::optional<CommandRule> RuleOf(UINT command) {
  const auto it = Rules().find(command);
  if (it == Rules().end())
    return std::nullopt;
  return it->second;
}

bool RuleAllows(CommandRule rule, const DocumentFacts& f) {
  const bool idle_image = f.has_image && !f.busy;
  switch (rule) {
    case CommandRule::kImage:
      return idle_image;
    case CommandRule::kCrop:
      return idle_image && f.selection_valid;
    case CommandRule::kTransparentIndex:
      return idle_image && f.trans_index >= 0;
    case CommandRule::kAlpha:
      return idle_image && f.alpha_valid;
    case CommandRule::kAlphaPalette:
      return idle_image && f.alpha_palette_valid;
    case CommandRule::kAlphaOrPalette:
      return idle_image && (f.alpha_valid || f.alpha_palette_valid);
    case CommandRule::kPaletteColours:
      return idle_image && f.num_colors > 0;
    case CommandRule::kZoomIn:
      // The limit is strict: a zoom of 15.9 still passes, 16 does not. Busy plays no part here,
      // unlike in the rules above.
      return f.has_image && !f.stretch && f.zoom < 16.0f;
    case CommandRule::kZoomOut:
      return f.has_image && !f.stretch && f.zoom > 0.25f;
    case CommandRule::kNormalViewing:
      // No image is asked for: with default facts it is the zoom of 1 that refuses this.
      return !f.stretch && f.zoom != 1.0f;
    case CommandRule::kLiveImage:
      return f.has_image;
    case CommandRule::kAlways:
      return true;
  }
  // Reached only with a value outside the enumerators, which is refused.
  return false;
}

}  // namespace imaging
