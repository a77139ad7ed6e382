// Plays WMF and EMF files onto a QPainter: the kit's reader for the
// metafile format hands the file's bytes here (see codecs/wmf_codec.h).
#pragma once

#include <span>

#include "imagekit/ximage.h"

namespace cximage_qt {

// Draws the metafile at its own size (its frame at 96 dots per inch, or its
// window extent) onto white and stores the result, 24-bit, in image. The
// common drawing records are played: pens, brushes, fonts, lines, polylines,
// polygons, rectangles, ellipses, arcs, chords, pies, text and stretched
// bitmaps, with the window and viewport mapping; others are skipped. A file
// without anything drawable fails with a text. Needs a QGuiApplication for
// text.
bool RenderMetafile(std::span<const BYTE> file, CxImage& image);

// Makes the kit read metafiles through RenderMetafile. Every program and test
// that links the Qt bridge calls it at start-up (metafile_register.cpp does so
// for them).
void InstallMetafileRenderer();

}  // namespace cximage_qt
