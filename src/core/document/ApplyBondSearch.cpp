#include "core/document/ApplyBondSearch.h"

#include <algorithm>

#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"

bool ApplyBondSearch(Document &doc, const Scene &rules, GLContext *context) {
  Scene *scene = doc.GetCurrent();
  if (!scene) return false;
  const unsigned long n = std::min(scene->phases_.size(), rules.phases_.size());
  for (unsigned long i = 0; i < n; i++) {
    Crystal &target = *scene->phases_[i];
    const Crystal &source = *rules.phases_[i];
    if (&target != &source) target.bondSpecs_ = source.bondSpecs_;
    // The phase keeps its own sites, as they are now: other windows may have
    // changed them since the rules were copied.
    ObjVector<XSite> sites;
    for (unsigned long k = 0; k < target.sites_.size(); k++)
      sites.add(target.sites_[k]->Clone(~0u));
    target.sites_ = sites;
  }
  scene->Build(context, 1);
  doc.PushHistory(2);
  return true;
}
