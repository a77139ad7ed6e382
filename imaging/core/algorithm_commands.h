// The image commands that run the program's own algorithms (imaging/
// algorithms/): the worker commands without parameters, and
// the pieces of the direct and new-document commands that are not widgets
// (Pseudo Colors, the channel splits, Combine's sources, the FFT's parts).
#pragma once

#include <span>
#include <vector>

#include "imagekit/ximage.h"
#include "imaging/core/worker_command.h"

namespace imaging {

// The worker commands without parameters: Lighten, Darken, More Contrast,
// Less Contrast, Add Noise, Jitter, Contour and the circle effects (Pinch,
// Punch, Twirl, Cylinder, Bathroom).
std::span<const PlainCommand> AlgorithmCommands();
void AddAlgorithmOperations(DocumentTables& tables);

// Pseudo Colors: the picture grey when it is not, then the hue palette.
bool PseudoColors(CxImage& image);

// The channel pictures of a Split command, in the order of their documents
// (three, four for CMYK); empty for another command or when the split failed.
std::vector<CxImage> SplitChannels(UINT command, CxImage& source);

// A source channel of Combine by the dialog's choice: 0 the picture's grey
// levels, 1 red, 2 green, 3 blue. Empty for another choice or a failure.
CxImage CombineSource(const CxImage& source, int choice);

// The FFT command's two parts: copies (pixels only) of the sources given; a
// part without a source is the number 0 (grey 128) at the other's size. Then
// FFT2 on owner (its progress and escape flag) turns them into the results.
// False without any source, on escape or when FFT2 fails (owner's last error).
bool FourierParts(CxImage& owner, const CxImage* realSource, const CxImage* imagSource,
                  long direction, bool forceFFT, bool magnitude, CxImage& real, CxImage& imag);

}  // namespace imaging
