// Windows metafiles (WMF, with or without the placeable header) and enhanced
// metafiles (EMF), read only. The records are drawing commands: playing them
// needs a painter, which lives in the Qt bridge (imagekit/qt), so the kit
// itself only recognises the files and hands them to the renderer the bridge
// installs. Without the bridge, reading fails with a clear text.
#pragma once

#include <span>

#include "imagekit/codecs/codec.h"

bool IsWmf(std::span<const BYTE> head);

// Draws a whole metafile into image (24-bit, at the metafile's own size);
// false with image.SetLastError(...) when it cannot.
using MetafileRenderer = bool (*)(std::span<const BYTE> file, CxImage& image);
// Installed once by the Qt bridge when the program starts; nullptr removes it.
void SetMetafileRenderer(MetafileRenderer renderer);

class WmfReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};
