/*
 * Builds and copies phase records and numbers them: SetId computes the record's own id, then
 * passes it to its parameter objects, last to first.
 */
#include "core/diffraction/PhaseData.h"

PhaseData::PhaseData(unsigned phaseId, double scale) : scale_(scale), phaseId_(phaseId), id_(0) {}

PhaseData *PhaseData::Clone(unsigned) { return new PhaseData(*this); }

void PhaseData::SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) {
  id_ = (int)(unsigned)(a * b + d);
  unsigned long m = params_.size();
  for (unsigned long j = m; j-- > 0;) params_[j]->SetId(j, b * c, c * m, (unsigned long)(unsigned)id_);
}
