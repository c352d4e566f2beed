// Little-endian 4-byte integers and floats in binary grid files. Values are
// assembled from their bytes and floats take their bit pattern as it stands
// (never a numeric conversion of the integer), so files move between hosts
// unchanged. The reader knows the file size and refuses to read or skip
// past its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

class BinaryIn {
 public:
  // Reads fp from its start; the caller keeps and closes it.
  explicit BinaryIn(FILE *fp) : fp_(fp) {
    if (fp_ && std::fseek(fp_, 0, SEEK_END) == 0) size_ = std::ftell(fp_);
    if (fp_) std::rewind(fp_);
  }
  long long Remaining() const { return size_ < 0 ? -1 : size_ - pos_; }
  bool Bytes(void *out, size_t count) {
    if (!fp_ || (long long)count > Remaining()) return false;
    if (std::fread(out, 1, count, fp_) != count) return false;
    pos_ += (long long)count;
    return true;
  }
  bool Int32(int32_t &v) {
    uint32_t u;
    if (!U32(u)) return false;
    std::memcpy(&v, &u, 4);
    return true;
  }
  bool Float(float &v) {
    uint32_t u;
    if (!U32(u)) return false;
    std::memcpy(&v, &u, 4);
    return true;
  }
  bool Skip(long long count) {
    if (!fp_ || count < 0 || count > Remaining()) return false;
    if (std::fseek(fp_, (long)count, SEEK_CUR) != 0) return false;
    pos_ += count;
    return true;
  }
  bool Seek(long long at) {
    if (!fp_ || at < 0 || at > size_ || std::fseek(fp_, (long)at, SEEK_SET) != 0) return false;
    pos_ = at;
    return true;
  }
  long long Position() const { return pos_; }

 private:
  bool U32(uint32_t &u) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    u = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    return true;
  }

  FILE *fp_;
  long long size_ = -1;
  long long pos_ = 0;
};

// Writes the same encoding.
class BinaryOut {
 public:
  explicit BinaryOut(FILE *fp) : fp_(fp) {}
  void Int32(int32_t v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void Float(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  // A text field of `width` bytes: at most width - 1 characters, the rest
  // zero.
  void Text(const std::string &text, size_t width) {
    std::string field(width, '\0');
    std::memcpy(&field[0], text.data(), text.size() < width ? text.size() : width - 1);
    std::fwrite(field.data(), 1, width, fp_);
  }
  bool Ok() const { return !std::ferror(fp_); }

 private:
  void U32(uint32_t u) {
    const unsigned char b[4] = {(unsigned char)u, (unsigned char)(u >> 8), (unsigned char)(u >> 16),
                                (unsigned char)(u >> 24)};
    std::fwrite(b, 1, 4, fp_);
  }
  FILE *fp_;
};
