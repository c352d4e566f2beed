// Helpers for the tests of the readers of database and program formats:
// fixture paths and the reference that the tool that wrote a fixture gave.
#pragma once

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/formats/SimTestUtil.h"
#include "support/ReferenceBlocks.h"

namespace recordtest {

inline std::string FixturePath(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/records/" + name;
}

struct Reference : simtest::RefStructure {
  std::vector<std::pair<int, int>> bonds;  // atoms numbered from 1
};

// The blocks of reference.txt (tools/fixtures/make_record_format_fixtures.py).
inline std::map<std::string, Reference> LoadReference() {
  return ReadReferenceBlocks<Reference>(
      FixturePath("reference.txt"), [](Reference &r, const std::string &key, std::istream &ls) {
        if (simtest::ReadStructureLine(r, key, ls) || key != "bond") return;
        int a, b;
        ls >> a >> b;
        r.bonds.emplace_back(a, b);
      });
}

// The connection rows of a phase, each pair ordered, sorted.
inline std::vector<std::pair<int, int>> Connections(const Crystal &phase) {
  std::vector<std::pair<int, int>> out;
  for (unsigned long r = 0; r < phase.connections_.rows(); r++) {
    const int *row = phase.connections_.row(r);
    out.emplace_back(std::min(row[0], row[1]), std::max(row[0], row[1]));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace recordtest
