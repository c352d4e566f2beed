// Default bond specifications of a newly read phase.
#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/ModelDefaults.h"

// The distinct element symbols of the sites (a large cell has few).
static std::vector<std::string> ElementsOf(const ObjVector<XSite> &sites) {
  std::vector<std::string> symbols;
  for (unsigned long i = 0; i < sites.size(); i++) {
    const char *s = sites[i]->symbol_;
    if (!symbols.empty() && symbols.back() == s) continue;  // runs of one element
    if (std::find(symbols.begin(), symbols.end(), s) == symbols.end()) symbols.push_back(s);
  }
  return symbols;
}

static bool HasElement(const std::vector<std::string> &symbols, const char *symbol) {
  return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
}

void Crystal::AddDefaultBonds() {
  // A phase that has specifications, or bonds given by its file, keeps them.
  if (!bondSpecs_.empty() || connections_.rows() > 0) return;

  const ObjVector<BondSpec> &defaults = ModelDefaults::BondSpecs();
  bool withHydrogen = false;
  const std::vector<std::string> symbols = ElementsOf(sites_);
  for (unsigned long i = 0; i < defaults.size(); i++) {
    BondSpec *d = defaults[i];
    if (!HasElement(symbols, d->a1_) || !HasElement(symbols, d->a2_)) continue;
    BondSpec *copy = typeid(*d) == typeid(BondSpec) ? new BondSpec(*d)
                                                    : static_cast<BondSpec *>(d->Clone(~0u));
    bondSpecs_.add(copy);
    if (std::strcmp(d->a2_, "H") == 0) withHydrogen = true;
  }
  // Without C-H bonds the carbon skeleton is an extended framework: let C-C
  // bonds reach beyond the boundary and show its polyhedra.
  if (withHydrogen) return;
  for (unsigned long i = 0; i < bondSpecs_.size(); i++) {
    BondSpec *s = bondSpecs_[i];
    if (std::strcmp(s->a1_, "C") == 0 && std::strcmp(s->a2_, "C") == 0) {
      s->boundaryMode_ = 1;
      s->flags_ |= BondSpec::SHOW_POLY;
    }
  }
}
