// Default bond specifications of a newly read phase.
#include <cstring>
#include <typeinfo>

#include "core/model/Crystal.h"
#include "core/model/ModelDefaults.h"

static bool HasElement(const ObjVector<XSite> &sites, const char *symbol) {
  for (unsigned long i = 0; i < sites.size(); i++)
    if (std::strcmp(sites[i]->symbol_, symbol) == 0) return true;
  return false;
}

void Crystal::AddDefaultBonds() {
  // A phase that has specifications, or bonds given by its file, keeps them.
  if (!bondSpecs_.empty() || connections_.rows() > 0) return;

  const ObjVector<BondSpec> &defaults = ModelDefaults::BondSpecs();
  bool withHydrogen = false;
  for (unsigned long i = 0; i < defaults.size(); i++) {
    BondSpec *d = defaults[i];
    if (!HasElement(sites_, d->a1_) || !HasElement(sites_, d->a2_)) continue;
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
