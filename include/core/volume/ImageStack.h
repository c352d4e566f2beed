// Detector-style 16-bit images read into an image stack: a 2048-byte header
// (width at byte 768, height at 772, the pixel byte count as the product of
// the words at 784 and 788, nine further words kept with the image) and the
// signed 16-bit little-endian pixels, row by row.
#pragma once

#include <cstdio>
#include <string>

class VolDataImg;

// Images wider or higher than this, or of more pixels, are refused.
const int kMaxImageSide = 1 << 16;
const long long kMaxImagePixels = 1LL << 26;

// Appends one image read from the file to the stack (the new image is
// appended before the file is opened). The stack's width and height become
// those of the file, its third count the number of images. Returns 0; -1
// with a message when the file cannot be opened, and -1 when the header is
// short or its width or height is not between 0 and kMaxImageSide or their
// product above kMaxImagePixels (the new image then stays empty).
[[nodiscard]] int ReadImgData(const std::string &path, VolDataImg &stack);
// The same over an open stream, read from its first byte (the header's
// offsets count from there); the caller keeps and closes it.
[[nodiscard]] int ReadImgDataStream(FILE *file, VolDataImg &stack);

// out[i] = ImagePixelValue(in[i]) (core/model/VolDataImg.h): the packed
// form of values above 32767 unpacked.
// Used by the tests only: the unpacking of long pixel values, on its own.
void ConvertLBuffer(short *in, float *out, int count);
