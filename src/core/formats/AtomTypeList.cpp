/*
 * Maps each site of a phase to an index in a symbol list that starts as the scene's atom types.
 */
#include "core/formats/AtomTypeList.h"

#include "core/model/Crystal.h"
#include "core/scene/Scene.h"

std::vector<int> SiteAtomTypes(Scene &scene, const Crystal &phase,
                               std::vector<std::string> &symbols) {
  symbols.clear();
  for (unsigned long i = 0; i < scene.atomTypes_.size(); i++)
    symbols.push_back(scene.atomTypes_[i]->symbol_);
  std::vector<int> types;
  types.reserve(phase.sites_.size());
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    int t = s.atomType_;
    // A stored index holds only if its entry has the site's symbol; otherwise the first match is
    // used.
    if (t < 0 || static_cast<size_t>(t) >= symbols.size() || symbols[t] != s.symbol_) {
      t = -1;
      for (size_t k = 0; k < symbols.size() && t < 0; k++)
        if (symbols[k] == s.symbol_) t = static_cast<int>(k);
      if (t < 0) {
        // New symbols extend the caller's list, not the scene's.
        symbols.push_back(s.symbol_);
        t = static_cast<int>(symbols.size()) - 1;
      }
    }
    types.push_back(t);
  }
  return types;
}
