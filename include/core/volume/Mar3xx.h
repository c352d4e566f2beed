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
  // and nothing outside the image written.
  void unpack_word(const char *data, int length, int offset, short *image) const;
  // The same, taking the bytes from a file from its current position (end
  // of file reads as all ones).
  void unpack_word(std::FILE *f, short *image) const;

  // Reads a file whose stream follows a header line "CCP4 packed image, X:
  // nnnn, Y: nnnn": searches the file line by line from its start for that
  // line, sizes `image` to X x Y pixels and unpacks the bytes after it. False
  // when no such line is found or the image would exceed `maxPixels`.
  bool get_pck(std::FILE *f, std::vector<short> &image, long maxPixels = 1L << 28);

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
};
