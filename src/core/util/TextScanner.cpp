#include "core/util/TextScanner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"

namespace {
const size_t kChunk = 1 << 20;
// The longest number text that is parsed as one piece; longer runs of digits
// are not numbers any file here writes.
const size_t kMaxNumber = 128;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

TextScanner::TextScanner(FILE *fp) : fp_(fp) {
  struct stat st;
  start_ = fp ? std::ftell(fp) : 0;
  if (start_ < 0) start_ = 0;
  if (fp && fileno(fp) >= 0) {
    if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode)) fileSize_ = st.st_size;
  } else if (fp && std::fseek(fp, 0, SEEK_END) == 0) {
    // A stream over memory has no descriptor: its size is where its end is.
    fileSize_ = std::ftell(fp);
    if (std::fseek(fp, start_, SEEK_SET) != 0) fileSize_ = -1;
  }
  // A small file gets a buffer of its own size (structure files are read
  // many at a time); a large one, or one of unknown size, reads in chunks.
  size_t chunk = kChunk;
  if (fileSize_ >= 0 && fileSize_ - start_ < (long long)kChunk)
    chunk = std::max<size_t>(4096, (size_t)std::max<long long>(0, fileSize_ - start_));
  buf_.resize(chunk + kMaxNumber + 1);
  // A UTF-8 byte-order mark before the first line is no part of the text.
  if (start_ == 0 && Fill(3) && end_ >= 3 && (unsigned char)buf_[0] == 0xEF &&
      (unsigned char)buf_[1] == 0xBB && (unsigned char)buf_[2] == 0xBF)
    pos_ = 3;
}

bool TextScanner::Fill(size_t want) {
  if (end_ - pos_ >= want) return true;
  if (eof_ || fp_ == nullptr) return end_ > pos_;
  std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
  consumed_ += (long long)pos_;
  end_ -= pos_;
  pos_ = 0;
  while (end_ < want && !eof_) {
    const size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - 1 - end_, fp_);
    if (n == 0) eof_ = true;
    end_ += n;
  }
  return end_ > pos_;
}

void TextScanner::SkipSpace() {
  for (;;) {
    if (pos_ >= end_ && !Fill(1)) return;
    if (!IsSpace(buf_[pos_])) return;
    pos_++;
  }
}

bool TextScanner::Line(std::string &out, size_t maxLen) {
  out.clear();
  if (pos_ >= end_ && !Fill(1)) return false;
  for (;;) {
    if (pos_ >= end_ && !Fill(1)) return true;
    const char c = buf_[pos_++];
    if (c == '\n') return true;
    if (c == '\r') {
      if ((pos_ < end_ || Fill(1)) && buf_[pos_] == '\n') pos_++;
      return true;
    }
    if (out.size() + 1 < maxLen) out.push_back(c);
  }
}

bool TextScanner::AtLineEnd() {
  for (;;) {
    if (pos_ >= end_ && !Fill(1)) return true;
    const char c = buf_[pos_];
    if (c == '\n' || c == '\r') return true;
    if (c != ' ' && c != '\t') return false;
    pos_++;
  }
}

bool TextScanner::Word(std::string &out, size_t maxLen) {
  out.clear();
  SkipSpace();
  if (pos_ >= end_ && !Fill(1)) return false;
  while ((pos_ < end_ || Fill(1)) && !IsSpace(buf_[pos_])) {
    if (out.size() + 1 < maxLen) out.push_back(buf_[pos_]);
    pos_++;
  }
  return true;
}

bool TextScanner::SkipLine() {
  std::string dummy;
  return Line(dummy, 1);
}

bool TextScanner::Number(double &v) {
  SkipSpace();
  if (!Fill(kMaxNumber)) return false;
  const char *p = buf_.data() + pos_;
  const char *e = buf_.data() + end_;
  // Checked and converted in one pass; a value beyond the range of double
  // reads as an infinity (as strtod gives it), one below it as 0.
  double x;
  const size_t n = ReadDecimalNumber(p, x, e);
  if (n == 0) return false;
  // A number cut inside ("1.25e", "1.25e-") or run into a word is no
  // number, nor is one glued to a comma ("0,5" of a decimal comma); a sign
  // may start the next one (packed columns). Only decimal
  // numbers count ("0x1p2" is none).
  const char *t = p + n;
  if (t < e && (std::isalpha((unsigned char)*t) || *t == '.' || *t == ',')) return false;
  pos_ += n;
  v = x;
  return true;
}

bool TextScanner::Number(float &v) {
  // With the number's bytes in the buffer, the read position can be put
  // back when the value is refused.
  SkipSpace();
  Fill(kMaxNumber);
  const size_t start = pos_;
  double d;
  if (!Number(d)) return false;
  // A value that is no finite number in single precision ("nan", 1e308)
  // is no value of a grid or a coordinate.
  const float f = (float)d;
  if (!std::isfinite(f)) {
    pos_ = start;
    return false;
  }
  v = f;
  return true;
}

bool TextScanner::Integer(long &v) {
  SkipSpace();
  if (!Fill(kMaxNumber)) return false;
  const char *p = buf_.data() + pos_;
  const char *e = buf_.data() + end_;
  const char *q = p;
  if (q < e && *q == '+') q++;
  if (q < e && *q == '-' && q != p) return false;
  long x;
  auto r = std::from_chars(q, e, x, 10);
  if (r.ec != std::errc()) return false;
  // As for a number: one that runs into a letter, a point or an exponent
  // ("2.5", "4x", "2,5") is no integer, never its leading digits.
  if (r.ptr < e && (std::isalpha((unsigned char)*r.ptr) || *r.ptr == '.' || *r.ptr == ',')) return false;
  pos_ += (size_t)(r.ptr - p);
  v = x;
  return true;
}

bool TextScanner::Integer(int &v) {
  long x;
  if (!Integer(x)) return false;
  if (x > std::numeric_limits<int>::max() || x < std::numeric_limits<int>::min()) return false;
  v = (int)x;
  return true;
}

long long TextScanner::Remaining() const {
  if (fileSize_ < 0) return -1;
  const long long at = start_ + consumed_ + (long long)pos_;
  return fileSize_ > at ? fileSize_ - at : 0;
}

long long TextScanner::Offset() const { return start_ + consumed_ + (long long)pos_; }

long TextScanner::LineNumberAt(long long offset) const {
  return fp_ ? ::LineNumberAt(fp_, offset) : 0;
}

long TextScanner::LastLineNumber() const { return LineNumberAt(Offset()); }

bool TextScanner::AtEnd() {
  return pos_ >= end_ && !Fill(1);
}
