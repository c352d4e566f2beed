#include "core/formats/CoordinateList.h"

#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/util/KeptDigits.h"

bool WriteCoordinateList(FILE *f, const Crystal &phase, bool withCore) {
  const float *c = phase.cell_.cellParam_;
  // The cell with the digits it holds (60.000004 is 60).
  std::fprintf(f, "%9.6f %9.6f %9.6f %9.6f %9.6f %9.6f\n", StoredValue(c[0], 6), StoredValue(c[1], 6),
               StoredValue(c[2], 6), StoredValue(c[3], 6), StoredValue(c[4], 6), StoredValue(c[5], 6));
  const char *shell = withCore ? "core " : "";
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    // A coordinate that rounds to zero is written as 0 (no "-0.000000").
    std::fprintf(f, "%s %s%9.6f %9.6f %9.6f\n", s.symbol_, shell, StoredValue(s.xyz_[0], 6),
                 StoredValue(s.xyz_[1], 6), StoredValue(s.xyz_[2], 6));
  }
  std::fprintf(f, "end\n");
  return !std::ferror(f);
}
