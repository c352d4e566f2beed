/*
 * Prints a phase's lattice vectors as text, one per line.
 */
#include "core/formats/CellAtoms.h"

#include "core/model/Crystal.h"
#include "core/util/KeptDigits.h"

namespace structtext {

void WriteLatticeVectors(FILE *out, const Crystal &phase) {
  const auto &m = phase.cell_.c2o_;
  // Vector j is column j of c2o_, so the row index varies along a line.
  for (int j = 0; j < 3; j++)
    std::fprintf(out, "%20.10f %20.10f %20.10f\n", StoredValue(m(0, j), 10), StoredValue(m(1, j), 10),
                 StoredValue(m(2, j), 10));
}

}  // namespace structtext
