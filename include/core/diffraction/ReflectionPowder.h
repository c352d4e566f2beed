// A reflection of a simulated powder pattern: a Reflection with its profile
// values over the pattern points it covers.
#pragma once

#include <string>
#include <vector>

#include "core/diffraction/Reflection.h"

class ReflectionPowder : public Reflection {
 public:
  ReflectionPowder();
  ReflectionPowder(const ReflectionPowder &src) = default;
  ~ReflectionPowder() override {}

  // A new ReflectionPowder with every field and the profile copied.
  CloneableObj *Clone(unsigned flags) override;

  // Used by the tests only: the length of the profile, to check what a reflection covers.
  long GetNumPoints() const { return (long)profile_.size(); }

  // Writes the reflection table: a header line, then per record h, k, l, d,
  // Re F, Im F, |F|, 2theta, I = M scale |F|^2 correction weight and the
  // number of equivalents M; with withIds = 1 also the wavelength and phase
  // numbers (from 1). Returns 0, or -5 after a message when the file cannot
  // be created.
  static int ExportData(const std::string &path, ObjVector<ReflectionPowder> &list,
                        double scale, int withIds);

  int firstPoint_;               // first pattern point the profile covers
  std::vector<double> profile_;  // profile values from firstPoint_ on
  double extra8_;                // kept and copied with the record
  double cosAniso_;              // mean |cos| to the anisotropic-broadening direction
  double cosPO_[3];              // mean |cos| to the preferred-orientation directions
};
