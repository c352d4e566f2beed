// Compares two lines of written text word by word, numbers by value.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>

// The same words in the same order, where two words that are both numbers
// count as the same when `close(x, y)` says their values are.
template <class Close>
bool WordsAgree(const std::string &a, const std::string &b, Close close) {
  std::istringstream sa(a), sb(b);
  std::string wa, wb;
  while (true) {
    const bool more = static_cast<bool>(sa >> wa);
    if (more != static_cast<bool>(sb >> wb)) return false;
    if (!more) return true;
    if (wa == wb) continue;
    char *ea = nullptr, *eb = nullptr;
    const double x = std::strtod(wa.c_str(), &ea), y = std::strtod(wb.c_str(), &eb);
    if (*ea || *eb || ea == wa.c_str() || eb == wb.c_str()) return false;
    if (!close(x, y)) return false;
  }
}
