// The centres that the polyhedra leave out because their site has more
// ligands than a polyhedron may have, and the one message about them. Used
// by Polyhedra.cpp.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Vector.h"
#include "core/model/XSite.h"

namespace polyhedra {

// The atoms left without a polyhedron because their site has more ligands
// than a polyhedron may have, counted by site, and the one message about
// them.
class CrowdedCentres {
 public:
  explicit CrowdedCentres(size_t siteCount) : seen_(siteCount, 0) {}

  void Add(int site) {
    char &seen = seen_[static_cast<size_t>(site)];
    if (!seen) sites_.push_back(site);
    seen = 1;
    atoms_++;
  }

  // One line through the error hook, naming the first site met (the centre
  // of highest index) and its ligand count; nothing when no centre was left
  // out.
  void Report(unsigned long phaseIndex, ObjVector<XSite> &sites) const;

 private:
  std::vector<char> seen_;  // per site: met already
  std::vector<int> sites_;  // in the order first met
  size_t atoms_ = 0;
};

}  // namespace polyhedra
