#include "core/util/Utf8.h"

#include <iconv.h>

namespace {

// The byte length of the UTF-8 character at text[i], 0 when none starts
// there.
std::size_t CharLength(std::string_view text, std::size_t i) {
  const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned long cp;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07u;
  } else {
    return 0;  // a continuation byte, an overlong lead byte or no lead byte
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; k++) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    cp = cp << 6 | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past the last one.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    return 0;
  return n;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = CharLength(text, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = CharLength(text, i);
    const std::size_t step = n ? n : 1;  // a stray byte counts as one
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

std::string Utf8Prefix(std::string_view text, std::size_t maxBytes) {
  return std::string(text.substr(0, Utf8CutLength(text, maxBytes)));
}

std::string Utf8FromLegacyText(std::string_view text) {
  if (IsUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = CharLength(text, i);
    if (n) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    // One byte of the older encoding; the five bytes Windows-1252 leaves
    // unassigned (and any byte when the converter is missing) become the
    // replacement character U+FFFD.
    char in[1] = {text[i]};
    char converted[8];
    char *from = in, *to = converted;
    std::size_t left = 1, room = sizeof converted;
    if (cd != reinterpret_cast<iconv_t>(-1) &&
        iconv(cd, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0)
      out.append(converted, static_cast<std::size_t>(to - converted));
    else
      out += "\xEF\xBF\xBD";
    i++;
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}
