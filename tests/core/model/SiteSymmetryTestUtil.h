// Helpers of the site-symmetry tests: the reference files that
// tools/fixtures/make_site_symmetry_fixtures.py writes, and the site-symmetry
// operator list of a site as the scene build fills it.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/MatrixD.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"

namespace sstest {

// The lines of a fixture file split into words; comment lines dropped.
inline std::vector<std::vector<std::string>> ReadWords(const std::string &name) {
  const std::string path = std::string(NORIX_TEST_DATA_DIR) + "model/" + name;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open fixture " + path);
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<std::string> words;
    std::string w;
    while (s >> w) words.push_back(w);
    lines.push_back(words);
  }
  return lines;
}

inline double Frac(double v) {
  double f = v - std::floor(v);
  return f >= 1.0 ? 0.0 : f;
}

// The indices of the operators other than operator 0 that map the point x
// onto the copy operator 0 makes (within 1e-4, across cell faces).
inline std::vector<int> SiteOps(const ObjVector<MatrixD> &ops, const float *x) {
  std::vector<int> list;
  if (ops.empty()) return list;
  auto apply = [&](const MatrixD &m, double *p) {
    for (int i = 0; i < 3; i++)
      p[i] = m(i, 0) * x[0] + m(i, 1) * x[1] + m(i, 2) * x[2] + m(i, 3);
  };
  double p0[3];
  apply(*ops[0], p0);
  for (unsigned long k = 1; k < ops.size(); k++) {
    double p[3];
    apply(*ops[k], p);
    bool same = true;
    for (int i = 0; i < 3; i++) {
      double d = Frac(p[i]) - Frac(p0[i]);
      d -= std::nearbyint(d);
      if (std::fabs(d) >= 1e-4) same = false;
    }
    if (same) list.push_back(static_cast<int>(k));
  }
  return list;
}

// The table setting of a magnetic space group N.M (its index in the list of
// N), or 0 when the table does not hold it.
inline int MagneticSetting(int number, int bnsIndex) {
  const ObjVector<_SpaceGroup> &list = spaceGroup[number - 1];
  for (unsigned long k = nSpgSetting[number - 1]; k < list.size(); k++)
    if (list[k]->bnsIndex_ == bnsIndex) return static_cast<int>(k) + 1;
  return 0;
}

}  // namespace sstest
