#include "core/volume/M3dFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <utility>

#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"
#include "core/volume/EncodeXyz.h"
#include "core/volume/Mar3xx.h"

namespace {

const long kHeaderBytes = 1024;   // binary header words and their text copy
const long kHeaderWords = 15;
const long kTextCopyBytes = 964;  // bytes 60 .. 1023
const long kSpillEntryBytes = 8;

void PutWord(unsigned char *p, uint32_t v) {
  for (int b = 0; b < 4; b++) p[b] = static_cast<unsigned char>(v >> (8 * b));
}

void PutFloat(unsigned char *p, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  PutWord(p, v);
}

uint32_t GetWord(const unsigned char *p) {
  return byte2value(0).getInt(reinterpret_cast<const char *>(p), 0);
}

int32_t GetInt(const unsigned char *p) {
  const uint32_t u = GetWord(p);
  int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

// The stored bits of a float, not a numeric conversion of the integer.
float GetFloat(const unsigned char *p) {
  const uint32_t u = GetWord(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Writes one text field at its offset in the text area, followed by a zero
// byte; a field longer than its room runs on into the next one.
template <class... Args>
void PutField(char *area, long offset, const char *format, Args... args) {
  std::snprintf(area + offset, static_cast<size_t>(kHeaderBytes - offset), format, args...);
}

// Fewest bytes a packed stream of n pixels can take: every chunk holds at
// most 128 pixels and costs at least 6 bits.
long ShortestStream(long n) { return (6 * ((n + 127) / 128) + 7) / 8; }

// The file open for reading, or a message and an empty handle.
FileHandle OpenForReading(const std::string &path) {
  int error = 0;
  FileHandle f = OpenSourceFile(path, error);
  if (!f) std::cerr << "cannt open " << path << "\n";
  return f;
}

// Whether direct conversion (one code per unit of value from the minimum)
// keeps the resolution of the values: when the range spans at least 65535
// units, a unit is no coarser than one level of the file's 16-bit image;
// below that, only values that all lie a whole number of units from the
// minimum come back as they were.
bool DirectCodesKeepValues(const float *values, long n, float mn, float mx) {
  const float range = mx - mn;
  if (!(range >= 1.0f)) return range == 0.0f;
  if (range >= 65535.0f) return true;
  for (long i = 0; i < n; i++) {
    const float units = values[i] - mn;
    // The float's own precision at this magnitude is the tolerance.
    const float tolerance = 4.0f * std::numeric_limits<float>::epsilon() *
                            std::max(std::fabs(values[i]), std::fabs(mn));
    if (std::fabs(units - std::trunc(units)) > tolerance) return false;
  }
  return true;
}

}  // namespace

int EncodeXyz::dxyzm3dout(const float *values, const int *counts, const float *cell,
                          const std::string &path) {
  const long n = EncodedGridSize(counts);
  if (n < 1 || n > INT_MAX) return -1;
  std::cerr << "nt in dxyzm3dout " << n << "\n";
  std::cerr << "ltconst:" << cell[0] << " " << cell[1] << " " << cell[2] << " " << cell[3] << " "
            << cell[4] << " " << cell[5] << "\n";
  float mn = 0, mx = 0;
  getdminmax(values, n, mn, mx);
  std::cerr << "dmin dmaxin Maxint dxyzm3dout " << mn << " " << mx << " " << maxint << "\n";
  if (isscl == 0 && !DirectCodesKeepValues(values, n, mn, mx)) {
    // Direct conversion has one code per unit of value: data that vary by
    // less than a unit (a density of 0.003 to 2.8) would come back as two
    // or three values. The file keeps its layout, rescaled into 31 bits.
    IO::Printf("Direct 32-bit codes have one code per unit, which would lose the resolution "
               "of these values (%g to %g): they are stored rescaled to 31-bit codes "
               "instead.\n",
               mn, mx);
    isscl = 1;
    setNbits(31);
  }
  setdminmax(mn, mx);

  char text[kHeaderBytes];
  std::memset(text, ' ', sizeof text);
  PutField(text, 0, "%s", "1234");
  PutField(text, 10, "%d", nbits);
  PutField(text, 20, "%d", isscl);
  PutField(text, 30, "%12.5e %12.5e %12.5e", cell[0], cell[1], cell[2]);
  PutField(text, 70, "%12.5e %12.5e %12.5e", cell[3], cell[4], cell[5]);
  PutField(text, 110, "%9d %9d %9d", counts[0], counts[1], counts[2]);
  PutField(text, 140, "%12.5e %12.5e", dmin, dmax);

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::cerr << "filename " << path << "\n";
  if (!out) return -1;

  // Codes below 65536 go into the 16-bit image, larger ones into the spill
  // list with a 0 in the image.
  std::vector<short> image(static_cast<size_t>(n));
  std::vector<std::pair<int32_t, uint32_t>> spill;
  uint32_t largest = 0;
  for (long i = 0; i < n; i++) {
    const uint32_t c = code(values[i]);
    if (c > largest) largest = c;
    if (c < 65536u) {
      image[i] = static_cast<short>(static_cast<uint16_t>(c));
    } else {
      image[i] = 0;
      spill.emplace_back(static_cast<int32_t>(i), c);
    }
  }
  nhigh = static_cast<int>(spill.size());
  PutField(text, 170, "%d", nhigh);
  std::cerr << "jdmin " << 0 << " jdmax " << largest << "\n";
  std::cerr << "0xffff " << 65535 << "\n";

  unsigned char head[kHeaderWords * 4];
  PutWord(head, 1234);
  PutWord(head + 4, static_cast<uint32_t>(nbits));
  PutWord(head + 8, static_cast<uint32_t>(isscl));
  for (int k = 0; k < 6; k++) PutFloat(head + 12 + 4 * k, cell[k]);
  for (int k = 0; k < 3; k++) PutWord(head + 36 + 4 * k, static_cast<uint32_t>(counts[k]));
  PutFloat(head + 48, dmin);
  PutFloat(head + 52, dmax);
  PutWord(head + 56, static_cast<uint32_t>(nhigh));
  out.write(reinterpret_cast<const char *>(head), sizeof head);
  out.write(text, kTextCopyBytes);
  std::vector<unsigned char> entries(spill.size() * kSpillEntryBytes);
  for (size_t s = 0; s < spill.size(); s++) {
    PutWord(&entries[s * kSpillEntryBytes], static_cast<uint32_t>(spill[s].first));
    PutWord(&entries[s * kSpillEntryBytes + 4], spill[s].second);
  }
  out.write(reinterpret_cast<const char *>(entries.data()),
            static_cast<std::streamsize>(entries.size()));
  if (!out) return -1;

  Mar3xx packer;
  const int x = counts[0] * counts[1];
  if (!packer.put_pck(image.data(), x, counts[2], out)) return -1;
  out.close();
  return out ? 0 : -1;
}

int EncodeXyz::rddxyzhm3d(int *counts, float *cell, const std::string &path) {
  FileHandle f = OpenForReading(path);
  if (!f) return -3;
  std::cerr << "filename:" << path << "\n";
  return rddxyzhm3d(counts, cell, f.get());
}

int EncodeXyz::rddxyzhm3d(int *counts, float *cell, std::FILE *f) {
  unsigned char head[kHeaderWords * 4];
  if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(head, 1, sizeof head, f) != sizeof head) return -1;
  const int32_t mark = GetInt(head);
  const int32_t width = GetInt(head + 4);
  const int32_t scaled = GetInt(head + 8);
  for (int k = 0; k < 6; k++) cell[k] = GetFloat(head + 12 + 4 * k);
  for (int k = 0; k < 3; k++) counts[k] = GetInt(head + 36 + 4 * k);
  const float mn = GetFloat(head + 48), mx = GetFloat(head + 52);
  const int32_t high = GetInt(head + 56);
  std::cerr << "ltconst " << cell[0] << " " << cell[1] << " " << cell[2] << "\n";
  std::cerr << "ltconst " << cell[3] << " " << cell[4] << " " << cell[5] << "\n";
  std::cerr << "dmin dmax in header " << mn << " " << mx << "\n";
  const char *names[] = {"i1234 ", "nbits ", "isscl ", "a ", "b ", "c ", "alpha ", "beta ",
                         "gamma ", "nx ", "ny ", "nz ", "dmin ", "dmax ", "nhigh "};
  for (int w = 0; w < kHeaderWords; w++) {
    std::cerr << names[w];
    if ((w >= 3 && w <= 8) || w == 12 || w == 13)
      std::cerr << GetFloat(head + 4 * w);
    else
      std::cerr << GetInt(head + 4 * w);
    std::cerr << "\n";
  }
  (void)mark;  // marks the byte order; files of either mark are read alike
  if (!setNbits(width)) return -1;
  isscl = scaled;
  if (EncodedGridSize(counts) < 0 || high < 0) return -1;
  nhigh = high;
  setdminmax(mn, mx);
  return 0;
}

int EncodeXyz::dxyzm3din(std::vector<float> &values, const int *counts, const std::string &path) {
  if (EncodedGridSize(counts) < 0 || nhigh < 0) return -1;
  FileHandle f = OpenForReading(path);
  if (!f) return -3;
  std::cerr << "filename:" << path << "\n";
  return dxyzm3din(values, counts, f.get());
}

int EncodeXyz::dxyzm3din(std::vector<float> &values, const int *counts, std::FILE *f) {
  const long n = EncodedGridSize(counts);
  if (n < 0 || nhigh < 0) return -1;
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  std::cerr << "fdesc size in dxyzm3din:" << size << "\n";
  // Sizes are kept in 32 bits: larger files are not supported.
  if (size < 0 || size > INT_MAX) return -1;
  const long spillBytes = static_cast<long>(nhigh) * kSpillEntryBytes;
  if (nhigh > n || size < kHeaderBytes + spillBytes) return -1;
  const long length = size - kHeaderBytes - spillBytes;
  std::cerr << "leng " << length << "\n";
  if (length < ShortestStream(n)) return -1;

  if (std::fseek(f, kHeaderBytes, SEEK_SET) != 0) return -1;
  std::vector<unsigned char> entries(static_cast<size_t>(spillBytes));
  std::vector<char> stream(static_cast<size_t>(length));
  if (std::fread(entries.data(), 1, entries.size(), f) != entries.size() ||
      std::fread(stream.data(), 1, stream.size(), f) != stream.size())
    return -1;
  // Every spill index is checked before any value is stored.
  for (long s = 0; s < nhigh; s++) {
    const int32_t index = GetInt(&entries[s * kSpillEntryBytes]);
    if (index < 0 || index >= n) return -1;
  }

  values.assign(static_cast<size_t>(n), 0.0f);
  Mar3xx unpacker;
  unpacker.X = counts[0] * counts[1];
  unpacker.Y = counts[2];
  std::vector<short> image(static_cast<size_t>(n));
  unpacker.unpack_word(stream.data(), static_cast<int>(length), 0, image.data());
  for (long i = 0; i < n; i++) values[i] = descale(static_cast<float>(static_cast<uint16_t>(image[i])));
  for (long s = 0; s < nhigh; s++) {
    const int32_t index = GetInt(&entries[s * kSpillEntryBytes]);
    values[index] = descale(static_cast<float>(GetWord(&entries[s * kSpillEntryBytes + 4])));
  }
  return 0;
}

int exportM3Dfile(const std::string &path, Crystal &phase, int mode) {
  const VolData *vol = phase.volData_.get();
  if (!vol || !vol->HasData()) {
    IO::PrintError("There is no volumetric data to write to %s.\n", path.c_str());
    return -1;
  }
  const int counts[3] = {vol->n_[0] + 1, vol->n_[1] + 1, vol->n_[2] + 1};
  const long n = EncodedGridSize(counts);
  if (n < 1 || static_cast<unsigned long>(n) != vol->data_.size()) {
    IO::PrintError("The volumetric data of this phase do not match its grid size.\n");
    return -1;
  }
  int width = 32, scaled = 0;
  switch (mode) {
    case 1: width = 31, scaled = 1; break;
    case 2: width = 28, scaled = 1; break;
    case 3: width = 24, scaled = 1; break;
    case 4: width = 20, scaled = 1; break;
    default: break;
  }
  EncodeXyz codec(width, scaled);
  return codec.dxyzm3dout(vol->data_.data(), counts, phase.cell_.cellParam_, path);
}

int readM3Dstream(FILE *file, std::vector<float> &values, int *n, UnitCell &cell, const std::string &name) {
  // The header pass, then the data pass over the same bytes.
  EncodeXyz codec;
  int counts[3];
  float lattice[6];
  if (!name.empty()) std::cerr << "filename:" << name << "\n";
  int rc = codec.rddxyzhm3d(counts, lattice, file);
  if (rc != 0) return rc;
  std::vector<float> read;
  if (!name.empty()) std::cerr << "filename:" << name << "\n";
  rc = codec.dxyzm3din(read, counts, file);
  if (rc != 0) return rc;
  values.swap(read);
  for (int k = 0; k < 3; k++) n[k] = counts[k] - 1;
  for (int k = 0; k < 6; k++) cell.cellParam_[k] = lattice[k];
  return 0;
}

int readM3Dfile(const std::string &path, std::vector<float> &values, int *n, UnitCell &cell) {
  FileHandle f = OpenForReading(path);
  if (!f) return -3;
  return readM3Dstream(f.get(), values, n, cell, path);
}
