// The program's sample pictures (its own artwork, built into the program as
// Qt resources) and what the sample commands make of them: the pictures
// themselves, a three-page TIFF file, an animated GIF, and a test pattern
// built in memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

#include "platform/wintypes.h"

class CxImage;

namespace app {

// The bytes of a sample picture by its resource name ("131", "IDR_JPG2");
// empty when there is none.
QByteArray SampleResource(const QString& name);

// Decodes a sample picture with the given format. False (with the kit's error
// text in the image) when the resource is missing or does not decode.
bool LoadSampleImage(CxImage& image, const QString& name, DWORD format);

// 24 bits per pixel: palette pictures take their palette's colours.
bool ToTrueColor(CxImage& image);
// Adds the amount to blue, green and red, clamped to 0..255 (24-bit pictures).
void Lighten(CxImage& image, int amount);
// Reduces a 24-bit picture to 8 bits on one fixed palette (a 6 x 6 x 6 colour
// cube and 40 greys), with Floyd-Steinberg error diffusion or by the nearest
// colour alone. Pictures reduced here share that palette.
bool ReduceTo8Bits(CxImage& image, bool error_diffusion);

// The 256 x 256 test pattern of "CreateFromArray", with its alpha plane.
std::unique_ptr<CxImage> MakeTestPattern();

// Writes the three sample pages (the TIFF picture, the GIF picture, the JPEG
// picture reduced to 8 bits) into one TIFF file. False with the reason.
bool WriteMultipageTiff(const QString& path, std::string& error);
// Writes the GIF picture and lightened copies of it as an animation of seven
// frames. False with the reason.
bool WriteAnimatedGif(const QString& path, std::string& error);

}  // namespace app
