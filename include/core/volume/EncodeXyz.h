// The integer codec of the ".m3d" grid file and of the two simpler encoded
// grid files (a text file of all values and a file of one 16-bit word per
// value). A value v becomes the code (v - dmin) * scale, truncated to an
// unsigned 32-bit integer; scale = maxint / (dmax - dmin), where maxint is
// the largest code of the chosen bit width (rescaled mode, isscl 1) or the
// value range itself truncated to an integer (direct mode, isscl 0).
//
// Grids are passed as three point counts (intervals + 1) and the values with
// the first index running fastest; cells as a, b, c (angstrom), alpha, beta,
// gamma (degrees). Progress lines go to the standard error stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class EncodeXyz {
 public:
  EncodeXyz();                      // 32 bits, direct conversion
  explicit EncodeXyz(int isscl);    // 31 bits
  EncodeXyz(int nbits, int isscl);

  // Sets the bit width (20, 24, 28, 31 or 32) and its maxint; another width
  // is reported and leaves both unchanged. False then.
  bool setNbits(int nbits);
  bool setMaxint(int nbits);
  void setMaxint(unsigned m) { maxint = m; }
  unsigned getMaxint() const { return maxint; }
  // The largest code of a width, 0 for a width that is not one of the five.
  static unsigned getMaxint(int nbits);
  // Used by the tests only, with getDmax and getNbits: the scaling of the coder.
  float getDmin() const { return dmin; }
  float getDmax() const { return dmax; }
  int getNbits() const { return nbits; }
  int getIsscl() const { return isscl; }
  float getRange() const { return range; }
  float getScale() const { return scale; }

  // Stores the value range and derives range, scale and (direct mode)
  // maxint from it. A range of zero, or one too small for direct mode, gives
  // scale 0: every code is 0 and decodes to dmin.
  void setdminmax(float mn, float mx);
  // Smallest and largest of `count` values (NaN values are passed over).
  static void getdminmax(const float *values, long count, float &mn, float &mx);

  float scale_value(float v) const { return (v - dmin) * scale; }
  // The code of a value: (v - dmin) * scale in single precision, truncated
  // toward zero; codes below 0 (and NaN) become 0, codes beyond 32 bits the
  // largest 32-bit code.
  uint32_t code(float v) const;
  // Value of a code: c / scale + dmin (dmin when scale is 0).
  float descale(float c) const;
  // Value of a code by the range: c * range / maxint + dmin (dmin when
  // maxint is 0).
  float descale(uint32_t c) const;

  // The 16-bit word form of a code: codes below 32768 as they are, larger
  // ones as (c >> 5) XOR 0xFFFF (five low bits lost; codes of 2^20 and more
  // do not survive).
  static uint16_t encode(uint32_t c);
  static uint32_t decode(uint16_t w);
  uint16_t encodedxyz(float v) const { return encode(code(v)); }
  float decodedxyz(uint16_t w) const { return descale(decode(w)); }
  // Used by the tests only, with byteoinv4: byte swaps of the coder interface.
  static uint16_t byteoinv(uint16_t w);
  static uint32_t byteoinv4(uint32_t v);

  // The ".m3d" file (see M3dFile.h for the layout). The writer returns 0, or
  // -1 when the file could not be written whole; the readers 0, -3 when the
  // file cannot be opened and -1 for bad content.
  int dxyzm3dout(const float *values, const int *counts, const float *cell,
                 const std::string &path);
  // Reads the 15 header words: the codec's width, mode and range, and the
  // caller's point counts and cell.
  [[nodiscard]] int rddxyzhm3d(int *counts, float *cell, const std::string &path);
  // Reads the spill list and the packed image into `values`, sized to the
  // product of the counts once the file is known to be long enough for them.
  [[nodiscard]] int dxyzm3din(std::vector<float> &values, const int *counts, const std::string &path);
  // The two passes over an open stream, each read from its first byte (the
  // layout's offsets count from there) and without the "filename:" line;
  // the caller keeps and closes it. -1 for bad content.
  [[nodiscard]] int rddxyzhm3d(int *counts, float *cell, std::FILE *f);
  [[nodiscard]] int dxyzm3din(std::vector<float> &values, const int *counts, std::FILE *f);
  // Number of codes of 65536 or more of the last file written or read.
  int getNhigh() const { return nhigh; }

  // Text grid file: "cell", a b c, alpha beta gamma, the counts with a b c,
  // then the values five to a line.
  // Used by the tests only: the text form of the coder interface, which no export offers yet.
  int dxyzascout(const float *values, const int *counts, const float *cell,
                 const std::string &path);
  [[nodiscard]] int rddxyzhasc(int *counts, float *cell, const std::string &path);
  // Reads the values after the four header lines into `values` (sized to the
  // product of the counts) and sets the range from them.
  [[nodiscard]] int rddxyzasc(const int *counts, std::vector<float> &values, const std::string &path);
  [[nodiscard]] int dxyzascin(std::vector<float> &values, int *counts, float *cell, const std::string &path);
  // The same three over an open stream, read from where it stands on (the
  // whole file reads the text twice: the stream must be able to seek back);
  // the caller keeps and closes it. -1 for bad content.
  [[nodiscard]] int rddxyzhasc(int *counts, float *cell, std::FILE *f);
  [[nodiscard]] int rddxyzasc(const int *counts, std::vector<float> &values, std::FILE *f);
  [[nodiscard]] int dxyzascin(std::vector<float> &values, int *counts, float *cell, std::FILE *f);

  // 16-bit word file: 148 header bytes of text, then one little-endian word
  // per value.
  int dxyzwinout(const float *values, const int *counts, const float *cell,
                 const std::string &path);
  [[nodiscard]] int rddxyzhwin(int *counts, float *cell, const std::string &path);
  [[nodiscard]] int dxyzwinin(std::vector<float> &values, int *counts, float *cell, const std::string &path);
  // Reads the words with the counts given and the range as it stands.
  [[nodiscard]] int rddxyzwin(const int *counts, std::vector<float> &values, const std::string &path);
  // The same three over an open stream, read from its first byte (the
  // layout's offsets count from there); the caller keeps and closes it. -1
  // for bad content.
  [[nodiscard]] int rddxyzhwin(int *counts, float *cell, std::FILE *f);
  [[nodiscard]] int dxyzwinin(std::vector<float> &values, int *counts, float *cell, std::FILE *f);
  [[nodiscard]] int rddxyzwin(const int *counts, std::vector<float> &values, std::FILE *f);

 private:
  float dmin = 0, dmax = 0;
  float range = 4294967296.0f;
  float scale = 1;
  uint32_t maxint = 0xFFFFFFFFu;
  int nhigh = 0;
  int nbits = 32;
  int isscl = 0;
};

// Product of three point counts, or -1 when one is below 1 or the product
// exceeds the grid size limit of the readers (kMaxGridValues).
long EncodedGridSize(const int *counts);
