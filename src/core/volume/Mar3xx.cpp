/*
 * Packs 16-bit images into a stream of variable-width bit chunks and reads such streams back,
 * either from plate data in memory or from an open file. Writing runs from put_pck through
 * diff_words, which turns pixels into prediction errors, and bits, which prices chunk widths, to
 * pack_chunk and pack_longs, which lay down the bits. Reading ends in Unpack, which adds each
 * error to the same Predict value, so any change to Predict or kWidthOfCode must suit both
 * directions. The image size set by setxy must be in place before unpack_word runs, and run_
 * carries an unfinished output byte from one pack_chunk call to the next.
 */
#include "core/volume/Mar3xx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "core/util/LineNumbers.h"
#include "core/util/TextSource.h"

namespace {

// The size a plate's header line states, "CCP4 packed image, X: 1200, Y: 1200"
// (at `line`), each a whole integer; false for any other text.
bool PackedImageSize(const char *line, int &x, int &y) {
  static const char kHead[] = "CCP4 packed image, X:";
  if (std::strncmp(line, kHead, sizeof kHead - 1) != 0) return false;
  const char *p = line + sizeof kHead - 1;
  const char *comma = std::strstr(p, ", Y:");
  if (!comma) return false;
  const std::string first(p, comma);
  const char *rest, *word;
  size_t n;
  // The X part is cut off at the comma, so the check for leftover words sees nothing of the Y
  // part.
  if (ReadLineIntegers(first.c_str(), &x, 1, nullptr, &rest) != 1 || (NextLineWord(rest, word, n), n != 0))
    return false;
  return ReadLineIntegers(comma + 4, &y, 1, nullptr, &rest) == 1 && (NextLineWord(rest, word, n), n == 0);
}

// Bits of a value for each 3-bit width code, and the code of each width.
const int kWidthOfCode[8] = {0, 4, 5, 6, 7, 8, 16, 32};

int CodeOfWidth(int w) {
  for (int c = 0; c < 8; c++)
    if (kWidthOfCode[c] == w) return c;
  // A width missing from the table gets code 7, the full 32 bits.
  return 7;
}

// Shifting a 64-bit value by 64 is undefined, hence the separate case.
uint64_t Mask(int w) { return w >= 64 ? ~0ull : (1ull << w) - 1; }

// The prediction of pixel i from the pixels before it (see the header).
int32_t Predict(const short *p, long i, int x) {
  if (i == 0) return 0;
  // Pixel x, the first of the second row, would need p[-1] for its upper left neighbour, so it
  // still uses the left pixel alone. With x = 1 the upper right index would be pixel i itself,
  // which is not decoded yet.
  if (i <= x || x < 2) return p[i - 1];
  // Mean of the left pixel and the three above it: 10, 11, 12 and 12 give 47 / 4 = 11. In the last
  // column, i - x + 1 is the first pixel of the current row, which is already known.
  return (static_cast<int32_t>(p[i - 1]) + p[i - x + 1] + p[i - x] + p[i - x - 1] + 2) / 4;
}

short Low16(uint32_t v) { return static_cast<short>(static_cast<uint16_t>(v & 0xFFFFu)); }

// Decodes chunks from a byte source into x * y pixels.
template <class NextByte>
void Unpack(NextByte next, int x, int y, short *image) {
  const long total = static_cast<long>(x) * y;
  if (total <= 0) return;
  std::fill(image, image + total, static_cast<short>(0));
  uint64_t window = 0;
  int valid = 0;
  auto take = [&](int n) -> uint32_t {
    // Bits come lowest first, so each new byte goes above those still waiting. At most 31 bits
    // wait when a byte is added, so the window never holds more than 39.
    while (valid < n) {
      window |= static_cast<uint64_t>(next() & 0xFF) << valid;
      valid += 8;
    }
    const uint32_t v = static_cast<uint32_t>(window & Mask(n));
    window >>= n;
    valid -= n;
    return v;
  };
  long pixel = 0;
  while (pixel < total) {
    const int k = static_cast<int>(take(3));
    const int w = kWidthOfCode[take(3)];
    // The count is a power of two and may reach past the image; the pixel test ends the last chunk
    // there.
    for (long m = 1L << k; m > 0 && pixel < total; --m, ++pixel) {
      uint32_t d = 0;
      if (w > 0) {
        d = take(w);
        // Extends the sign: with w = 5, the bits 11101 (29) have the top bit set and become -3.
        if (d & (1u << (w - 1))) d |= static_cast<uint32_t>(~Mask(w));
      }
      // The sum wraps modulo 65536, which the 16-bit width in bits() relies on.
      image[pixel] = Low16(static_cast<uint32_t>(Predict(image, pixel, x)) + d);
    }
  }
}

}  // namespace

// Output state kept between pack_chunk calls. The cursor points into the object's own buffer, so a
// copy would still point into the original.
struct Mar3xx::PackRun {
  unsigned char buffer[kPackBufferSize];
  unsigned char *cursor = buffer;  // the byte being filled
  int bitmark = 0;                 // its next free bit
};

Mar3xx::Mar3xx() : header_("\nCCP4 packed image, X: %04d, Y: %04d\n") {}

Mar3xx::~Mar3xx() = default;

// Total bits for n errors at the narrowest width that fits the largest magnitude. Up to 8 bits the
// limits are those of signed values, such as 7 for 4 bits.
int Mar3xx::bits(const long *d, int n) {
  long m = 0;
  for (int i = 0; i < n; i++) m = std::max(m, std::labs(d[i]));
  if (m == 0) return 0;
  if (m < 8) return 4 * n;
  if (m < 16) return 5 * n;
  if (m < 32) return 6 * n;
  if (m < 64) return 7 * n;
  if (m < 128) return 8 * n;
  // Errors beyond 32767 also fit here: 40000 is read back as -25536, which differs by 65536 and so
  // gives the same 16-bit pixel.
  if (m < 65536) return 16 * n;
  return 32 * n;
}

// Fills at most one buffer of errors from pixel done onwards and returns their number; the caller
// must advance done by it.
int Mar3xx::diff_words(const short *image, int x, int y, long *out, long done) {
  const long total = static_cast<long>(x) * y;
  int count = 0;
  for (; done < total && count < kDiffBufferSize; ++done, ++count)
    out[count] = static_cast<long>(image[done]) - Predict(image, done, x);
  return count;
}

void Mar3xx::pack_longs(const long *values, int n, unsigned char **cursor, int *bitmark, int w) {
  if (w <= 0) return;
  unsigned char *t = *cursor;
  int bit = *bitmark;
  for (int i = 0; i < n; i++) {
    // Example with w = 5, bit = 6 and value -3 (11101): the low bits 01 fill this byte, the
    // remaining 111 start the next one, and bit becomes 3.
    uint64_t window = static_cast<uint64_t>(values[i]) & Mask(w);
    // The first bits of a byte are assigned, not ORed, because the buffer is not cleared
    // beforehand.
    if (bit == 0)
      *t = static_cast<unsigned char>(window);
    else
      *t |= static_cast<unsigned char>(window << bit);
    window >>= 8 - bit;
    int valids = w - (8 - bit);
    if (valids < 0) {
      bit += w;
    } else {
      while (valids > 0) {
        *++t = static_cast<unsigned char>(window);
        window >>= 8;
        valids -= 8;
      }
      bit = 8 + valids;
    }
    // The last byte came out exactly full, so the cursor moves to a byte that is not yet started.
    if (valids == 0) {
      bit = 0;
      ++t;
    }
  }
  *cursor = t;
  *bitmark = bit;
}

int Mar3xx::pack_chunk(const long *values, int n, int w, std::ostream &out) {
  // A run starts with the first chunk and ends at the closing call with null values or at a failed
  // write.
  if (!run_) run_.reset(new PackRun);
  PackRun &r = *run_;
  if (values == nullptr) {
    // The partly filled byte goes out too; on a byte boundary that is one
    // zero byte.
    if (r.bitmark == 0) *r.cursor = 0;
    out.write(reinterpret_cast<const char *>(r.buffer), (r.cursor - r.buffer) + 1);
    run_.reset();
    return out ? 1 : 0;
  }
  // A chunk needs at most 3 + 3 + 128 * 32 bits (514 bytes), so the buffer
  // never overflows below this mark.
  if (r.cursor - r.buffer > kPackBufferSize - 130 * 4) {
    out.write(reinterpret_cast<const char *>(r.buffer), r.cursor - r.buffer);
    // Only complete bytes were written; the partly filled one moves to the front and bitmark stays
    // valid for it.
    r.buffer[0] = *r.cursor;
    r.cursor = r.buffer;
    if (!out) {
      run_.reset();
      return 0;
    }
  }
  int k = 0;
  for (int i = n; i > 1; i /= 2) ++k;
  // Eight values of 5 bits give {3, 2}, and 128 values give the largest count code, 7.
  const long descriptor[2] = {k, CodeOfWidth(w)};
  pack_longs(descriptor, 2, &r.cursor, &r.bitmark, 3);
  pack_longs(values, n, &r.cursor, &r.bitmark, w);
  return 1;
}

int Mar3xx::put_pck(const short *image, int x, int y, std::ostream &out) {
  setxy(x, y);
  const long total = static_cast<long>(x) * y;
  std::vector<long> errors(kDiffBufferSize);
  for (long done = 0; done < total;) {
    const int count = diff_words(image, x, y, errors.data(), done);
    done += count;
    const int last = count - 1;
    // Greedy chunking: a chunk doubles while packing the next run of errors
    // together with it costs less than the 6 header bits of a new chunk.
    for (int s = 0; s <= last;) {
      int c = 1, cost = bits(&errors[s], 1), size = 0;
      while (size == 0) {
        // Stops doubling near the end of the buffer, so the next c errors compared below always
        // exist. Chunks never span two error buffers.
        if (last <= s + 2 * c) {
          size = c;
        } else {
          const int next = bits(&errors[s + c], c);
          // Joined halves both take the wider width. Four errors at 4 bits and four at 5 cost 40
          // against 16 + 20 + 6 = 42, so they join; at 4 and 7 bits it is 56 against 50, so they
          // stay apart.
          const int both = 2 * std::max(cost, next);
          if (both >= cost + next + 6) {
            size = c;
          } else {
            cost = both;
            if (c == 64)
              size = 128;
            else
              c *= 2;
          }
        }
      }
      // The cost is always size times one width, so the division is exact.
      if (!pack_chunk(&errors[s], size, cost / size, out)) return 0;
      s += size;
    }
  }
  return pack_chunk(nullptr, 0, 0, out);
}

bool Mar3xx::unpack_word(const char *data, long length, long offset, short *image) const {
  std::cerr << "x in unpack_word:" << X << "\n";
  std::cerr << "y in unpack_word:" << Y << "\n";
  std::cerr << "total in unpack_word:" << static_cast<long>(X) * Y << "\n";
  std::cerr << "leng in unpack_word:" << length << "\n";
  std::cerr << "offs in unpack_word:" << offset << "\n";
  long pos = std::max(offset, 0L);
  bool shortOfData = false;
  auto next = [&]() -> int {
    const int c = getSpill(data, length, pos);
    if (c < 0) shortOfData = true;
    // Past the end of the data, filler bytes let Unpack run to the last pixel; the flag then makes
    // the result false.
    return c < 0 ? 0xFF : c;
  };
  Unpack(next, X, Y, image);
  return !shortOfData;
}

// Returns the byte as 0 to 255, so -1 is unambiguous, and moves pos only when a byte was read.
int Mar3xx::getSpill(const char *data, long length, long &pos) {
  if (!data || pos < 0 || pos >= length) return -1;
  return static_cast<unsigned char>(data[pos++]);
}

namespace {

// Word k (4 bytes) of data in the given byte order.
int32_t Word(const char *data, long k, bool bigEndian) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(data) + 4 * k;
  const uint32_t u = bigEndian ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                               : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
  return static_cast<int32_t>(u);
}

}  // namespace

bool Mar3xx::setHeaderValue(const char *data, long length) {
  plate_ = PlateHeader();
  if (!data || length < 64) return false;
  // The first word must read 1234 in one of the two byte orders, and that order then serves for
  // all other words.
  if (Word(data, 0, false) == 1234)
    plate_.bigEndian = false;
  else if (Word(data, 0, true) == 1234)
    plate_.bigEndian = true;
  else
    return false;
  const bool be = plate_.bigEndian;
  plate_.side = Word(data, 1, be);
  plate_.nhigh = Word(data, 2, be);
  plate_.format = Word(data, 3, be);
  plate_.mode = Word(data, 4, be);
  plate_.pixels = Word(data, 5, be);
  // The scaled fields are stored as integers: 150 becomes 0.15 here.
  plate_.pixelLength = Word(data, 6, be) / 1e3;
  plate_.pixelHeight = Word(data, 7, be) / 1e3;
  plate_.wavelength = Word(data, 8, be) / 1e6;
  plate_.distance = Word(data, 9, be) / 1e3;
  return true;
}

bool Mar3xx::get_pck(const char *data, long length, std::vector<short> &image, long maxPixels) {
  image.clear();
  high_.clear();
  if (!data || length < kPlateHeaderBytes || !setHeaderValue(data, length)) return false;
  const long side = plate_.side, nhigh = plate_.nhigh;
  if (side < 1 || nhigh < 0 || side > maxPixels) return false;
  // The records of the pixels above 16 bits, eight to a 64-byte block.
  long pos = kPlateHeaderBytes;
  const long blocks = getHintr();
  if (blocks > (length - pos) / 64) return false;
  std::vector<std::pair<long, int32_t>> high;
  high.reserve(static_cast<size_t>(nhigh));
  // Each record holds a pixel number counted from 1, then its value. A number of 0 becomes -1 and
  // is refused once the image size is known.
  for (long i = 0; i < nhigh; i++)
    high.emplace_back(static_cast<long>(Word(data + pos, 2 * i, plate_.bigEndian)) - 1,
                      Word(data + pos, 2 * i + 1, plate_.bigEndian));
  pos += 64 * blocks;
  // The header line of the stream; the stream starts after its end.
  char line[96];
  int n = 0, c;
  while ((c = getSpill(data, length, pos)) == '\n' || c == '\r') {
  }
  // A line too long for the buffer leaves c at something other than a newline and is refused
  // below. Otherwise pos now stands on the first stream byte.
  while (c >= 0 && c != '\n' && n < static_cast<int>(sizeof line) - 1) {
    line[n++] = static_cast<char>(c);
    c = getSpill(data, length, pos);
  }
  line[n] = 0;
  int x = 0, y = 0;
  if (c != '\n' || !PackedImageSize(line, x, y)) return false;
  // The plate is square; a file that states another row count in its line
  // (flat panels) is read with it.
  if (x != side || y < 1 || static_cast<long>(x) * y > maxPixels) return false;
  const long total = static_cast<long>(x) * y;
  for (const auto &h : high)
    if (h.first < 0 || h.first >= total) return false;
  setxy(x, y);
  image.assign(static_cast<size_t>(total), 0);
  if (!unpack_word(data, length, pos, image.data())) {
    image.clear();
    return false;
  }
  // Stored only after decoding succeeded; the values above 16 bits are not written into image.
  high_ = std::move(high);
  return true;
}

bool Mar3xx::get_pck(const std::string &path, std::vector<short> &image, long maxPixels) {
  image.clear();
  high_.clear();
  int error = 0;
  FileHandle f = OpenSourceFile(path, error);
  return f && readPlate(f.get(), image, maxPixels);
}

bool Mar3xx::readPlate(std::FILE *f, std::vector<short> &image, long maxPixels) {
  image.clear();
  high_.clear();
  std::string bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  // Files above 2^30 bytes are refused before any memory is taken.
  ok = ok && size >= 0 && size <= (1L << 30) && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = std::fread(&bytes[0], 1, bytes.size(), f) == bytes.size();
  }
  return ok && get_pck(bytes.data(), static_cast<long>(bytes.size()), image, maxPixels);
}

void Mar3xx::unpack_word(std::FILE *f, short *image) const {
  auto next = [&]() -> int {
    const int c = std::fgetc(f);
    // Past the end of the file the pixels decode from filler, and the caller is not told.
    return c == EOF ? 0xFF : c;
  };
  Unpack(next, X, Y, image);
}

bool Mar3xx::get_pck(std::FILE *f, std::vector<short> &image, long maxPixels) {
  std::rewind(f);
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    int x = 0, y = 0;
    const char *at = std::strstr(line, "CCP4 packed image, X:");
    if (!at || !PackedImageSize(at, x, y)) continue;
    // A line stating a zero size does not end the search; a later one may still match.
    if (x == 0 || y == 0) continue;
    if (x < 0 || y < 0 || static_cast<long>(x) * y > maxPixels) return false;
    // The stream begins after the end of the header line.
    if (!std::strchr(line, '\n')) {
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    setxy(x, y);
    image.assign(static_cast<size_t>(x) * y, 0);
    unpack_word(f, image.data());
    return true;
  }
  return false;
}

void Mar3xx::printBinary(int v) {
  // Unsigned, so shifting a negative value brings in zeros.
  const uint32_t u = static_cast<uint32_t>(v);
  for (int b = 31; b >= 0; b--) std::cerr << (((u >> b) & 1u) ? '1' : '0');
  std::cerr << "\n";
}
