/*
 * Formats printf-style text into a string, the variadic form handing its arguments to the va_list
 * one, which retries with a larger buffer until the text fits.
 */
#include <cstdio>
#include <vector>

#include "core/util/IO.h"

namespace IO {

int SprintfV(std::string &out, const char *format, va_list args) {
  std::vector<char> buf(1024);
  for (;;) {
    va_list copy;
    // vsnprintf uses up the list it is given, so a second pass needs a fresh copy.
    va_copy(copy, args);
    int n = std::vsnprintf(buf.data(), buf.size(), format, copy);
    va_end(copy);
    if (n < 0) {  // an encoding error: nothing sensible to keep
      out.clear();
      return -1;
    }
    // n leaves out the closing NUL: 1024 characters do not fit in 1024 bytes.
    if (static_cast<size_t>(n) < buf.size()) {
      out.assign(buf.data(), n);
      return n;
    }
    // Either size holds n + 1 bytes: 2048 for n = 1500, 5001 for n = 5000.
    buf.resize(buf.size() * 2 > static_cast<size_t>(n) ? buf.size() * 2
                                                        : static_cast<size_t>(n) + 1);
  }
}

int Sprintf(std::string &out, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = SprintfV(out, format, args);
  va_end(args);
  return n;
}

}  // namespace IO
