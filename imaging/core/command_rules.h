// When the image document's commands are enabled. Every handler asks again
// when it runs, since keys reach it without the menu's update pass; the
// update handlers show the same answer.
//
// Commands that read or change the picture are refused while the document is
// busy (Options too); the view and tool commands stay live.
#pragma once

#include <optional>

#include "platform/wintypes.h"

namespace imaging {

// What the rules look at. The picture's own facts are read only when the
// document is not busy (they are false then, and no rule needs them).
struct DocumentFacts {
  bool has_image = false;
  bool busy = false;
  bool selection_valid = false;
  bool alpha_valid = false;
  bool alpha_palette_valid = false;
  long trans_index = -1;
  unsigned long num_colors = 0;
  bool stretch = false;
  float zoom = 1.0f;
};

enum class CommandRule {
  kImage,             // an image, not busy
  kCrop,              // ... and a selection
  kTransparentIndex,  // ... and a transparent index
  kAlpha,             // ... and an alpha plane
  kAlphaPalette,      // ... and alpha in the palette
  kAlphaOrPalette,    // ... and either
  kPaletteColours,    // ... and a palette
  kZoomIn,            // live: an image, not stretched, zoom below 16
  kZoomOut,           // live: an image, not stretched, zoom above 0.25
  kNormalViewing,     // live: not stretched, zoom other than 1
  kLiveImage,         // live: an image
  kAlways,
};

// The rule of a document command; nothing for an id that is not one.
std::optional<CommandRule> RuleOf(UINT command);
bool RuleAllows(CommandRule rule, const DocumentFacts& facts);

}  // namespace imaging
