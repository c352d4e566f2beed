// The whole of a file as text, or as its lines (empty when it cannot be
// read); damaged copies of a text for the tests of readers.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> ReadLines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The text with the first `what` after the first `after` replaced by `by`;
// empty when there is no such `what`.
inline std::string ReplacedAfter(std::string text, const std::string &after,
                                 const std::string &what, const std::string &by) {
  const size_t at = text.find(what, text.find(after));
  return at == std::string::npos ? std::string() : text.replace(at, what.size(), by);
}

// The text up to the first `what` after the first `after`, with `keep`
// characters of it; empty when there is no such `what`.
inline std::string CutAt(const std::string &text, const std::string &after,
                         const std::string &what, size_t keep = 0) {
  const size_t at = text.find(what, text.find(after));
  return at == std::string::npos ? std::string() : text.substr(0, at + keep);
}
