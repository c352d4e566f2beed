// The two simple grid files of the codec: all values as text, and one 16-bit
// word per value after a 148-byte text header.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "core/util/AtomicWrite.h"
#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"
#include "core/volume/EncodeXyz.h"
#include "core/volume/GridReaders.h"
#include "core/util/TextScanner.h"

namespace {

// The file open for reading, or a message and an empty handle.
FileHandle Open(const std::string &path) {
  int error = 0;
  FileHandle f = OpenSourceFile(path, error);
  if (!f) std::cerr << "cannt open " << path << "\n";
  return f;
}

// Fields of the word file's header: offset and length in bytes.
struct Field {
  int offset, length;
};
const Field kMarkField = {0, 10}, kLengthsField = {10, 40}, kAnglesField = {50, 40},
            kCountsField = {90, 31}, kRangeField = {121, 27};
const int kWordHeaderBytes = 148;

// Puts text into a field followed by a zero byte; the rest of the field stays
// blank. Text too long for the field is cut so that the layout holds.
void PutField(char *header, Field f, const char *text) {
  const size_t room = static_cast<size_t>(f.length - 1);
  const size_t len = std::min(std::strlen(text), room);
  std::memcpy(header + f.offset, text, len);
  header[f.offset + len] = '\0';
}

// A field's text, ended at its end in case the file has no zero byte there.
std::string FieldText(const char *header, Field f) {
  const char *start = header + f.offset;
  return std::string(start, strnlen(start, static_cast<size_t>(f.length)));
}

long FileSize(std::FILE *f) {
  const long here = std::ftell(f);
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return size;
}

// Reads the n words from byte 148 on and decodes them with the codec.
int ReadWords(const EncodeXyz &codec, std::FILE *f, long n, std::vector<float> &values) {
  if (FileSize(f) < kWordHeaderBytes + 2 * n) return -1;
  if (std::fseek(f, kWordHeaderBytes, SEEK_SET) != 0) return -1;
  std::vector<unsigned char> bytes(static_cast<size_t>(2 * n));
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return -1;
  values.resize(static_cast<size_t>(n));
  for (long i = 0; i < n; i++) {
    const uint16_t w = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    values[i] = codec.decodedxyz(w);
  }
  return 0;
}

// A whole grid file: the header (counts and cell) through `readHeader`, then
// the values through `readValues`. `counts` and `cell` change only when
// both succeed; else the first failing code.
template <class Header, class Values>
int ReadHeaderThenValues(int *counts, float *cell, Header readHeader, Values readValues) {
  int read[3];
  float lattice[6];
  int rc = readHeader(read, lattice);
  if (rc != 0) return rc;
  rc = readValues(read);
  if (rc != 0) return rc;
  for (int k = 0; k < 3; k++) counts[k] = read[k];
  for (int k = 0; k < 6; k++) cell[k] = lattice[k];
  return 0;
}

}  // namespace

int EncodeXyz::dxyzascout(const float *values, const int *counts, const float *cell,
                          const std::string &path) {
  const long n = EncodedGridSize(counts);
  if (n < 1) return -1;
  // An existing file is replaced only when all of the grid was written.
  AtomicWrite out(path);
  std::FILE *fp = out.file();
  if (!fp) return -1;
  std::fprintf(fp, "cell\n");
  std::fprintf(fp, "%12.5e %12.5e %12.5e\n", cell[0], cell[1], cell[2]);
  std::fprintf(fp, "%12.5e %12.5e %12.5e\n", cell[3], cell[4], cell[5]);
  std::fprintf(fp, "%d %d %d %10.5f %10.5f %10.5f\n", counts[0], counts[1], counts[2], cell[0],
               cell[1], cell[2]);
  for (long i = 0; i < n; i++) {
    if (i > 0 && i % 5 == 0) std::fputc('\n', fp);
    std::fprintf(fp, "%12.5e ", values[i]);
  }
  return out.Commit() ? 0 : -1;
}

int EncodeXyz::rddxyzhasc(int *counts, float *cell, const std::string &path) {
  FileHandle f = Open(path);
  if (!f) return -3;
  return rddxyzhasc(counts, cell, f.get());
}

int EncodeXyz::rddxyzhasc(int *counts, float *cell, std::FILE *f) {
  char lines[5][81];
  for (auto &line : lines) get_line(line, sizeof line, f);
  int read[3];
  // Whole words: "2.5" is no count, "5.4x" no length.
  float got[6];
  if (ReadLineNumbers(lines[1], got, 3) != 3 || ReadLineNumbers(lines[2], got + 3, 3) != 3 ||
      ReadLineIntegers(lines[3], read, 3) != 3 || EncodedGridSize(read) < 0)
    return -1;
  for (int k = 0; k < 6; k++) cell[k] = got[k];
  for (int k = 0; k < 3; k++) counts[k] = read[k];
  return 0;
}

int EncodeXyz::rddxyzasc(const int *counts, std::vector<float> &values, const std::string &path) {
  if (EncodedGridSize(counts) < 0) return -1;
  FileHandle f = Open(path);
  if (!f) return -3;
  return rddxyzasc(counts, values, f.get());
}

int EncodeXyz::rddxyzasc(const int *counts, std::vector<float> &values, std::FILE *f) {
  const long n = EncodedGridSize(counts);
  if (n < 0) return -1;
  skipLines(f, 4);
  TextScanner scan(f);
  // Every value takes at least one character and one separator: a file too
  // short for the counts is refused before anything is allocated.
  const long long left = scan.Remaining();
  if (left >= 0 && left < 2 * n - 1) return -1;
  std::vector<float> read(static_cast<size_t>(n));
  for (long i = 0; i < n; i++)
    if (!GridFileNumber(scan, read[i], "grid value")) return -1;
  float mn = 0, mx = 0;
  getdminmax(read.data(), n, mn, mx);
  std::cerr << "dmin " << mn << " dmax " << mx << "\n";
  setdminmax(mn, mx);
  values.swap(read);
  return 0;
}

int EncodeXyz::dxyzascin(std::vector<float> &values, int *counts, float *cell,
                         const std::string &path) {
  FileHandle f = Open(path);
  if (!f) return -3;
  return dxyzascin(values, counts, cell, f.get());
}

int EncodeXyz::dxyzascin(std::vector<float> &values, int *counts, float *cell, std::FILE *f) {
  // The values pass reads the text again from where the header began.
  const long start = std::ftell(f);
  if (start < 0) return -1;
  return ReadHeaderThenValues(
      counts, cell, [&](int *c, float *l) { return rddxyzhasc(c, l, f); },
      [&](const int *c) {
        return std::fseek(f, start, SEEK_SET) != 0 ? -1 : rddxyzasc(c, values, f);
      });
}

int EncodeXyz::dxyzwinout(const float *values, const int *counts, const float *cell,
                          const std::string &path) {
  const long n = EncodedGridSize(counts);
  if (n < 1) return -1;
  std::cerr << "nt in dxyzwinout " << n << "\n";
  float mn = 0, mx = 0;
  getdminmax(values, n, mn, mx);
  setdminmax(mn, mx);
  std::cerr << "dmin dmax in dxyzwinout " << dmin << " " << dmax << "\n";
  std::cerr << "filename " << path << "\n";

  char header[kWordHeaderBytes];
  std::memset(header, ' ', sizeof header);
  char text[128];
  PutField(header, kMarkField, "1234");
  std::snprintf(text, sizeof text, "%12.5e %12.5e %12.5e", cell[0], cell[1], cell[2]);
  PutField(header, kLengthsField, text);
  std::snprintf(text, sizeof text, "%12.5e %12.5e %12.5e", cell[3], cell[4], cell[5]);
  PutField(header, kAnglesField, text);
  std::snprintf(text, sizeof text, "%9d %9d %9d", counts[0], counts[1], counts[2]);
  PutField(header, kCountsField, text);
  std::snprintf(text, sizeof text, "%12.5e %12.5e", dmin, dmax);
  PutField(header, kRangeField, text);

  AtomicWrite out(path);
  if (!out.file()) return -1;
  std::fwrite(header, 1, sizeof header, out.file());
  std::vector<unsigned char> words(static_cast<size_t>(2 * n));
  for (long i = 0; i < n; i++) {
    const uint16_t w = encodedxyz(values[i]);
    words[2 * i] = static_cast<unsigned char>(w & 0xFF);
    words[2 * i + 1] = static_cast<unsigned char>(w >> 8);
  }
  std::fwrite(words.data(), 1, words.size(), out.file());
  return out.Commit() ? 0 : -1;
}

int EncodeXyz::rddxyzhwin(int *counts, float *cell, const std::string &path) {
  FileHandle f = Open(path);
  if (!f) return -3;
  return rddxyzhwin(counts, cell, f.get());
}

int EncodeXyz::rddxyzhwin(int *counts, float *cell, std::FILE *f) {
  char header[kWordHeaderBytes];
  if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, f) != sizeof header)
    return -1;
  int read[3];
  float mn, mx;
  float got[6], range[2];
  if (ReadLineNumbers(FieldText(header, kLengthsField).c_str(), got, 3) != 3 ||
      ReadLineNumbers(FieldText(header, kAnglesField).c_str(), got + 3, 3) != 3 ||
      ReadLineIntegers(FieldText(header, kCountsField).c_str(), read, 3) != 3 ||
      ReadLineNumbers(FieldText(header, kRangeField).c_str(), range, 2) != 2 || EncodedGridSize(read) < 0)
    return -1;
  for (int k = 0; k < 6; k++) cell[k] = got[k];
  mn = range[0];
  mx = range[1];
  for (int k = 0; k < 3; k++) counts[k] = read[k];
  setdminmax(mn, mx);
  std::cerr << "dmin " << dmin << " dmax " << dmax << "\n";
  return 0;
}

int EncodeXyz::dxyzwinin(std::vector<float> &values, int *counts, float *cell,
                         const std::string &path) {
  FileHandle f = Open(path);
  if (!f) return -3;
  return dxyzwinin(values, counts, cell, f.get());
}

int EncodeXyz::dxyzwinin(std::vector<float> &values, int *counts, float *cell, std::FILE *f) {
  return ReadHeaderThenValues(
      counts, cell, [&](int *c, float *l) { return rddxyzhwin(c, l, f); },
      [&](const int *c) { return rddxyzwin(c, values, f); });
}

int EncodeXyz::rddxyzwin(const int *counts, std::vector<float> &values, const std::string &path) {
  if (EncodedGridSize(counts) < 0) return -1;
  FileHandle f = Open(path);
  if (!f) return -3;
  return rddxyzwin(counts, values, f.get());
}

int EncodeXyz::rddxyzwin(const int *counts, std::vector<float> &values, std::FILE *f) {
  const long n = EncodedGridSize(counts);
  if (n < 0) return -1;
  std::vector<float> read;
  if (ReadWords(*this, f, n, read) != 0) return -1;
  float mn = 0, mx = 0;
  getdminmax(read.data(), n, mn, mx);
  std::cerr << "dmin " << mn << " dmax " << mx << "\n";
  values.swap(read);
  return 0;
}
