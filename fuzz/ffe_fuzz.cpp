// The ORFFE output reader on untrusted bytes: no crash, no hang, and every
// index of a kept record names a site, an operator and a translation that
// exist.
#include <cstdint>
#include <cstdlib>

#include "core/formats/FfeFile.h"
#include "core/util/TextSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The phase's counts come from the input's length, so the matching
  // branch is reached too.
  const unsigned long sites = size % 5, ops = 1 + size % 3;
  FfeContents f;
  if (ReadFromMemory(data, size, [&](FILE *file) { return ReadFfeStream(file, sites, ops, f); }) != 1) return 0;
  for (const ObjVector<AtomsList> *list : {&f.distances, &f.angles}) {
    const int n = list == &f.distances ? 2 : 3;
    for (unsigned long i = 0; i < list->size(); i++)
      for (int k = 0; k < n; k++) {
        const AtomCode &a = (*list)[i]->atoms_[k];
        if (a.site < 0 || static_cast<unsigned long>(a.site) >= sites) std::abort();
        if (a.symop < 0 || static_cast<unsigned long>(a.symop) >= f.operators.size()) std::abort();
        if (a.translation < 0 || a.translation > 124) std::abort();
      }
  }
  return 0;
}
