// Packed difference coding of 16-bit images (the "CCP4 packed image"
// stream): every pixel is predicted from its neighbours and the prediction
// errors are stored in chunks of 1 to 128 values whose bit width adapts to
// their size. The ".m3d" grid file stores its 16-bit codes this way, one a-b
// layer of the grid per image row.
//
// Stream: bits are taken from each byte lowest first, a field lowest bit
// first. A chunk is 3 bits k (2^k values), 3 bits width code (0, 4, 5, 6, 7,
// 8, 16 or 32 bits) and the values as two's-complement numbers of that width.
// The prediction error of pixel i is p(0) for i = 0, p(i) - p(i-1) for the
// rest of the first row and the first pixel of the second, and
// p(i) - (p(i-1) + p(i-X+1) + p(i-X) + p(i-X-1) + 2) / 4 after that, with
// pixels taken as signed 16-bit numbers and the sum truncated toward zero.
// Images of a single column (X = 1) are coded with left differences only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class Mar3xx {
 public:
  // Errors made per block and packed bytes collected before they are written.
  static const int kDiffBufferSize = 16384;
  static const int kPackBufferSize = 8192;

  Mar3xx();
  ~Mar3xx();
  Mar3xx(const Mar3xx &) = delete;
  Mar3xx &operator=(const Mar3xx &) = delete;

  void setxy(int x, int y) {
    X = x;
    Y = y;
  }

  // Packs the X x Y pixels of `image` into `out`; 1, or 0 when a write to the
  // stream failed (the run stops there).
  int put_pck(const short *image, int x, int y, std::ostream &out);
  // Appends one chunk of n values (a power of two up to 128) of w bits; a
  // null `values` ends the run instead: the pending bytes, the partly filled
  // one included (one zero byte when the data ended on a byte boundary), are
  // written and the run's state is discarded. 1, or 0 when a write failed.
  int pack_chunk(const long *values, int n, int w, std::ostream &out);

  // Expands the stream in data[offset .. length-1] into the X x Y pixels of
  // `image` (taken from setxy). Bytes past the end read as all ones, so a
  // short stream still sets every pixel; nothing outside the data is read
  // and nothing outside the image written. True when the data held the
  // whole stream.
  bool unpack_word(const char *data, long length, long offset, short *image) const;
  // The same, taking the bytes from a file from its current position (end
  // of file reads as all ones).
  void unpack_word(std::FILE *f, short *image) const;

  // Reads a file whose stream follows a header line "CCP4 packed image, X:
  // nnnn, Y: nnnn": searches the file line by line from its start for that
  // line, sizes `image` to X x Y pixels and unpacks the bytes after it. False
  // when no such line is found or the image would exceed `maxPixels`.
  bool get_pck(std::FILE *f, std::vector<short> &image, long maxPixels = 1L << 28);

  // Image-plate files: a 4096-byte header whose first 16 words of 4 bytes
  // hold the byte-order mark 1234, the image side (pixels per row and rows),
  // the number of pixels above 16 bits, the format, the mode, the pixel
  // count, the pixel length and height in micrometres, the wavelength times
  // 1e6 and the distance times 1e3 (text lines fill the rest); then one
  // record (pixel number from 1, value) of two words per pixel above 16 bits,
  // eight to a 64-byte block; then the header line above and the stream.
  struct PlateHeader {
    bool bigEndian = false;  // the words' byte order, from the mark
    int side = 0;
    int nhigh = 0;
    int format = 0, mode = 0, pixels = 0;
    double pixelLength = 0, pixelHeight = 0;  // mm
    double wavelength = 0;                    // A
    double distance = 0;                      // mm
  };
  static const int kPlateHeaderBytes = 4096;

  // Reads an image-plate file into `image` (X x Y pixels of 16 bits; the
  // values of the pixels above 16 bits are in highPixels()). False, with the
  // image left empty, for a file that cannot be read, is larger than 1 GiB,
  // or that the checks of the other form refuse.
  bool get_pck(const std::string &path, std::vector<short> &image, long maxPixels = 1L << 28);
  // The same over an open stream, read from its first byte; the caller
  // keeps and closes it.
  [[nodiscard]] bool readPlate(std::FILE *f, std::vector<short> &image, long maxPixels = 1L << 28);
  // The same from the file's bytes. False for a byte-order mark that reads
  // 1234 in neither order, a side below 1, an image above `maxPixels`, high-
  // pixel records beyond the data or naming a pixel outside the image, no
  // "CCP4 packed image" line after the records, a line whose X differs from
  // the side, and a stream that ends before the image is complete.
  bool get_pck(const char *data, long length, std::vector<short> &image,
               long maxPixels = 1L << 28);
  // Takes the binary header words apart into plateHeader(); false when the
  // data is shorter than the 64 bytes of words or the mark is not 1234.
  bool setHeaderValue(const char *data, long length);
  // The number of 64-byte records that the high pixels fill.
  int getHintr() const { return static_cast<int>(plate_.nhigh * 0.125 + 0.875); }
  // The byte of data at pos (pos then moves on), or -1 at the end.
  static int getSpill(const char *data, long length, long &pos);

  // Used by the tests only: the header words the reader took apart.
  const PlateHeader &plateHeader() const { return plate_; }
  // (pixel index from 0, value) of the pixels above 16 bits, in file order.
  const std::vector<std::pair<long, int32_t>> &highPixels() const { return high_; }

  // Cost in bits of n prediction errors packed together at one width.
  static int bits(const long *d, int n);
  // Fills `out` with the prediction errors of up to kDiffBufferSize pixels
  // from pixel `done` on; returns how many were made.
  static int diff_words(const short *image, int x, int y, long *out, long done);
  // Appends n values of w bits at the cursor and bit mark.
  static void pack_longs(const long *values, int n, unsigned char **cursor, int *bitmark, int w);

  // Prints the 32 bits of a number as 0 and 1 on the error stream.
  static void printBinary(int v);

  // The header line that precedes the stream in image files.
  const std::string &headerText() const { return header_; }

  int X = 0, Y = 0;

 private:
  struct PackRun;  // bytes pending during one packing run
  std::unique_ptr<PackRun> run_;
  std::string header_;
  PlateHeader plate_;
  std::vector<std::pair<long, int32_t>> high_;
};
