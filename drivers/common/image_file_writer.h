// The image file writers of still captures, in one include: JPEG, 24-bit
// BMP, raw sample bytes, and 24- or 48-bit TIFF pages. They take frames in the
// drivers' output layout (blue-green-red, rows bottom-up, no row padding;
// 48-bit frames as three 16-bit little-endian samples per pixel) and keep no
// state.
#pragma once

#include "drivers/common/bmp_file.h"
#include "drivers/common/capture_file_type.h"
#include "drivers/common/frame_layout.h"
#include "drivers/common/jpeg_file.h"
#include "drivers/common/raw_file.h"
#include "drivers/common/tiff_file.h"
