/*
 * Sets up and computes a powder pattern by handing the peak work to a profile function and the
 * intensity corrections to up to three correction slots. PrepareCalculation resets the pattern's
 * range and prepares each record's reflections, so it comes first. CalcX then gives the
 * reflections their angles, and Calculate samples their profiles. Observed data that is not a
 * powder pattern is left untouched by both PrepareCalculation and Calculate.
 */
#include "core/diffraction/ExpCondPowder.h"

#include <limits>

#include "core/diffraction/CanvasRect.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/PhaseData.h"
#include "core/diffraction/ProfileFuncTCH.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/model/CrystalBase.h"
#include "core/util/IO.h"

ExpCondPowder::ExpCondPowder()
    : xMin_(1.0), xMax_(120.0), xStep_(0.01), cutoff_(0.0001), id_(0) {
  profile_ = new ProfileFuncTCH;
}

ExpCondPowder *ExpCondPowder::Clone(unsigned) { return new ExpCondPowder(*this); }

// The caller takes over the new record; its profile parameters come from the current profile
// function.
PhaseData *ExpCondPowder::GenPhaseData(CrystalBase &, unsigned long index) {
  PhaseData *record = new PhaseData((unsigned)index, 1.0);
  if (profile_.get()) profile_->GenPhaseParam(record->params_);
  return record;
}

void ExpCondPowder::SetSourceType(int type) {
  if (corr_[1].get()) corr_[1]->SetSourceType(type);
}

void ExpCondPowder::SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) {
  id_ = (unsigned)(a * b + d);
  // The profile is child 0 and the corrections are children 1 to 3, so the count passed down is 4
  // * c. With b = 2 and c = 3, each child gets stride 6 and count 12. An empty slot keeps its
  // index, so the other children's numbers do not shift.
  if (profile_.get()) profile_->SetId(0, b * c, 4 * c, id_);
  for (int k = 0; k < 3; k++)
    if (corr_[k].get()) corr_[k]->SetId((unsigned long)(k + 1), b * c, 4 * c, id_);
}

void ExpCondPowder::CalcX(ObjVector<Reflection> &list) {
  for (unsigned long i = 0; i < list.size(); i++) {
    Reflection &r = *list[i];
    const double lambda = r.wavelengthIndex_ < wavelengths_.size()
                              ? wavelengths_[r.wavelengthIndex_]
                              : std::numeric_limits<double>::quiet_NaN();
    r.twoTheta_ = profile_->CalcX(r.g_, lambda);
  }
}

void ExpCondPowder::PrepareCalculation(ObsData &obs, ObjVector<PhaseData> &records,
                                       ObjVector<CrystalBase> &phases) {
  ObsDataPowder *pattern = dynamic_cast<ObsDataPowder *>(&obs);
  if (!pattern) return;
  pattern->ResetData(xMin_, xMax_, xStep_);
  for (unsigned long i = 0; i < records.size(); i++) {
    PhaseData &record = *records[i];
    // A record without its phase (the data set was not bound to this list)
    // has nothing to generate.
    if (record.phaseId_ >= phases.size()) {
      // Clearing drops reflections left from an earlier run, which would otherwise still enter the
      // intensities and profiles.
      record.reflections_.clear();
      continue;
    }
    profile_->PrepareCalc(*pattern, record, *phases[record.phaseId_], wavelengths_, cutoff_);
    if (corr_[1].get()) corr_[1]->CalcCorrectionFactors(record.reflections_);
  }
  const int order[3] = {0, 2, 1};
  for (int k : order)
    if (corr_[k].get()) corr_[k]->PrepareCalc(obs);
}

void ExpCondPowder::Calculate(ObsData &obs, PhaseData &record) {
  ObsDataPowder *pattern = dynamic_cast<ObsDataPowder *>(&obs);
  if (!pattern || !profile_.get()) return;
  ProfileFunc &profile = *profile_;
  const long n = (long)record.reflections_.size();
  const size_t points = pattern->x_.size();
  // This must already be the maximum over all records, which is why DataSet::Simulate finishes its
  // CalcIc loop before it calls this method.
  const double iMax = obs.iMaxRefl_;
  const double cutoff = cutoff_;
  const std::vector<double> &wavelengths = wavelengths_;
  // Each thread samples a contiguous block of reflections into its own work
  // buffer; each reflection's profile is written by one thread only, so the
  // result does not depend on the number of threads.
#pragma omp parallel
  {
    // Allocated inside the parallel region, so each thread has one buffer and reuses it for all
    // its reflections.
    std::vector<double> buf(points, 0.0);
#pragma omp for schedule(static)
    for (long i = 0; i < n; i++) {
      ReflectionPowder *r = dynamic_cast<ReflectionPowder *>(record.reflections_[i]);
      if (!r) continue;
      const double lambda =
          r->wavelengthIndex_ < wavelengths.size() ? wavelengths[r->wavelengthIndex_] : 0.0;
      profile.CalcProfile(*pattern, record.params_, *r, buf, iMax, cutoff, lambda, 1.0);
    }
  }
}

std::string &ExpCondPowder::OnMouseMove(std::string &text, ObjVector<PhaseData> &, int x, int y,
                                        CanvasRect &rect, int) {
  double sum = 0.0, weight = 0.0;
  for (size_t k = 0; k < wavelengths_.size() && k < intensities_.size(); k++) {
    sum += wavelengths_[k] * intensities_[k];
    weight += intensities_[k];
  }
  // The mean wavelength is weighted by intensity: 1.5405929 at 1.0 and 1.544324 at 0.5 give
  // 2.3127549 / 1.5 = 1.541837.
  const double lambda = sum / weight;
  // The margins are taken off before scaling. With width 800, left 60, right 40 and a range of 1
  // to 120, x = 410 lies 350 of 700 pixels in and gives 60.5.
  const double twoTheta =
      rect.xmin + (rect.xmax - rect.xmin) * (x - rect.left) / (rect.width - rect.right - rect.left);
  // Pixel rows grow downward, so y = rect.top maps to ymax, and larger y gives lower intensity.
  const double intensity =
      rect.ymax - (rect.ymax - rect.ymin) * (y - rect.top) /
                      (rect.height - rect.bottom - rect.band - rect.top);
  const double d = profile_.get() ? profile_->Calcd(twoTheta, lambda) : 0.0;
  IO::Sprintf(text, "x: %f,\t y: %f,\t d: %f", twoTheta, intensity, d);
  return text;
}
