// Writing an exported picture to a raster image file.
//
// The picture is an RGB buffer: width * height pixels of three bytes (red,
// green, blue), the top row first, each row exactly 3 * width bytes long.
// The buffer stays the caller's and is only read. Neither function touches
// a window; BMP, JPEG and PNG are written by the GUI toolkit instead.
#pragma once

#include <cstddef>
#include <vector>

// The formats WriteBitmapFile writes.
enum BitmapFileMode {
  BITMAP_EPS = 1,   // Encapsulated PostScript with a hex colour image
  BITMAP_PPM = 2,   // binary portable pixmap (P6)
  BITMAP_RAW = 3,   // the pixel bytes alone
  BITMAP_SGI = 4,   // SGI RGB, uncompressed, one plane per channel
  BITMAP_TGA = 5,   // uncompressed true-colour TGA
  BITMAP_TIFF = 6,  // baseline RGB TIFF in one strip
};

// The largest width or height the SGI and TGA headers can hold.
constexpr int kBitmapMaxSide = 65535;

// Writes the picture in the format `mode` to `path`, replacing the file
// there only once it is complete. Returns 1 when written, 0 when the file
// could not be written (the folder is missing or read-only, the disk is
// full) or the picture cannot be stored in that format (an empty picture,
// a side above kBitmapMaxSide for SGI and TGA, an unknown mode). On 0 a
// file of that name is left as it was, no other is left beside it,
// nothing is printed, and errno tells why the file could not be written
// (ENOSPC, EFBIG, EACCES, ...; as it was for a picture that cannot be
// stored). A writer that fails after the temporary file was opened
// (libtiff, a write that did not reach the disk) gives 0 as well.
int WriteBitmapFile(const char *path, const unsigned char *rgb, int width, int height,
                    int mode);

// Converts the BMP file `bmpPath` into a JPEG 2000 file (JP2 container)
// named like it without its last character: callers name the temporary BMP
// after the wanted file with one character appended. Prints progress
// through IO::Printf and failures through IO::PrintError. Returns 0 when
// the JPEG 2000 file was written whole, 1 otherwise: then nothing has
// replaced a file of that name, and errno tells why when the output could
// not be written.
// The BMP file itself is neither changed nor removed.
int ConvertBmpToJp2(const char *bmpPath);

// Decodes an uncompressed 24- or 32-bit BMP (bottom-up or top-down rows)
// held in memory into an RGB buffer in the layout above. False, with
// `rgb` untouched, when the data is not such a BMP or is cut short.
bool DecodeBmp(const unsigned char *data, size_t size, std::vector<unsigned char> &rgb,
               int &width, int &height);
