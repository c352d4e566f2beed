// Reads the named reference matrices that the scripts in tools/fixtures/ and
// tools/checks/ write under tests/data/: one per line, "name rows cols
// values..." in column-major order, with '#' comment lines.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

struct RefMatrix {
  int rows = 0, cols = 0;
  std::vector<double> v;  // column-major, leading dimension rows

  double operator()(int i, int j) const { return v.at(i + j * rows); }
  double operator[](int k) const { return v.at(k); }
  // A copy to hand to code that writes into its argument.
  std::vector<double> copy() const { return v; }
  // Row-major copy, for interfaces that take C arrays.
  std::vector<double> rowMajor() const {
    std::vector<double> r(v.size());
    for (int i = 0; i < rows; i++)
      for (int j = 0; j < cols; j++) r[i * cols + j] = (*this)(i, j);
    return r;
  }
};

class Fixture {
 public:
  explicit Fixture(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open fixture " + path);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      std::string name;
      RefMatrix m;
      s >> name >> m.rows >> m.cols;
      m.v.resize(static_cast<size_t>(m.rows) * m.cols);
      for (double &x : m.v) s >> x;
      if (!s) throw std::runtime_error("bad fixture line for " + name);
      items_[name] = m;
    }
  }
  // Throws for a missing name, which fails the calling test.
  const RefMatrix &operator[](const std::string &name) const {
    auto it = items_.find(name);
    if (it == items_.end()) throw std::runtime_error("no fixture entry " + name);
    return it->second;
  }

 private:
  std::map<std::string, RefMatrix> items_;
};
