// Structure factors of a phase from its sites, for X-rays (with anomalous
// dispersion) and neutrons, and the cell's F(000).
//
// Displacement parameters enter as B (isotropic) and beta (anisotropic):
// values stored as U are converted on the sites before the loop and back
// after it, so they come back with single-precision rounding.
#include <cmath>
#include <string>
#include <vector>

#include "SiteSum.h"
#include "base/Vec3.h"
#include "core/diffraction/PhaseDensity.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/util/IO.h"

namespace {

constexpr double kZeroU = 1e-6;  // below this every U_ij counts as absent

// The stand-in value `b` (a B) as the phase keeps its values: U and B for a
// phase that stores U.
std::string StandIn(const Crystal &phase, float b) {
  std::string text;
  if (phase.isoIsB_)
    IO::Sprintf(text, "B = %g Å^2", static_cast<double>(b));
  else
    IO::Sprintf(text, "U = %g Å^2 (B = %g Å^2)", static_cast<double>(b) / kEightPiSquared,
                static_cast<double>(b));
  return text;
}

}  // namespace

double CalcF000E(const Crystal &phase, const ObjVector<Element> &elements) {
  double sum = 0.0;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    if (s.atomType_ < 0 || (unsigned long)s.atomType_ >= elements.size()) continue;
    const int mz = (int)s.multiplicity_ * elements[s.atomType_]->number_;
    sum += (float)mz * s.occupancy_;
  }
  return sum;
}

double CalcF000N(const Crystal &phase, const ObjVector<Element> &elements) {
  double sum = 0.0;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    if (s.atomType_ < 0 || (unsigned long)s.atomType_ >= elements.size()) continue;
    sum += (double)s.multiplicity_ * elements[s.atomType_]->bc_ * (double)s.occupancy_;
  }
  return sum;
}

// Called between the conversions, while the isotropic values are B and the
// anisotropic-in-use bits are set.
void sfsum::SayUnknownDisplacement(const Crystal &phase) {
  std::vector<const XSite *> unknown;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    if ((s.flags_ & kSiteIsoNotGiven) && !(s.flags_ & ScatteringObj::ANISO_IN_USE))
      unknown.push_back(&s);
  }
  if (unknown.empty()) return;
  const float first = unknown[0]->isoDisp_;
  bool same = true;
  for (const XSite *s : unknown) same = same && s->isoDisp_ == first;
  std::string sites;
  for (const XSite *s : unknown) {
    if (!sites.empty()) sites += ", ";
    sites += s->label_[0] ? s->label_ : s->symbol_;
    if (!same) sites += " (" + StandIn(phase, s->isoDisp_) + ")";
  }
  const std::string value = same ? StandIn(phase, first) : std::string();
  const bool one = unknown.size() == 1;
  std::string of;
  if (!phase.title_.empty()) IO::Sprintf(of, " of \"%s\"", phase.title_.c_str());
  IO::Printf("No displacement parameter is known for %s %s%s: %s the structure factors with "
             "%s.\n",
             one ? "site" : "sites", sites.c_str(), of.c_str(), one ? "it enters" : "they enter",
             same ? value.c_str() : "the values given");
}

void sfsum::ToScatteringUnits(Crystal &phase, double *coef) {
  phase.cell_.get_U_Beta_trans_coefficients(coef);
  const unsigned long nSites = phase.sites_.size();
  // U to beta on the sites, deciding which sites are anisotropic.
  if (phase.anisoKind_ == 0) {
    for (unsigned long i = 0; i < nSites; i++) {
      XSite &s = *phase.sites_[i];
      bool any = false;
      for (int k = 0; k < 6; k++) any = any || std::fabs(s.aniso_[k]) >= kZeroU;
      if (!phase.anisoPresent_ || !any) {
        s.flags_ &= ~ScatteringObj::ANISO_IN_USE;
        continue;
      }
      s.flags_ |= ScatteringObj::ANISO_IN_USE;
      for (int k = 0; k < 6; k++) s.aniso_[k] = (float)(s.aniso_[k] * coef[k]);
    }
  }
  if (!phase.isoIsB_)
    for (unsigned long i = 0; i < nSites; i++)
      phase.sites_[i]->isoDisp_ = (float)(phase.sites_[i]->isoDisp_ * kEightPiSquared);
}

void sfsum::FromScatteringUnits(Crystal &phase, const double *coef) {
  const unsigned long nSites = phase.sites_.size();
  if (!phase.isoIsB_)
    for (unsigned long i = 0; i < nSites; i++)
      phase.sites_[i]->isoDisp_ = (float)(phase.sites_[i]->isoDisp_ / kEightPiSquared);
  if (phase.anisoKind_ == 0)
    for (unsigned long i = 0; i < nSites; i++) {
      XSite &s = *phase.sites_[i];
      if (!(s.flags_ & ScatteringObj::ANISO_IN_USE)) continue;
      for (int k = 0; k < 6; k++) s.aniso_[k] = (float)(s.aniso_[k] / coef[k]);
    }
}

void sfsum::SumStructureFactors(Crystal &phase, StructureFactor *const *list, long nRec,
                                const ObjVector<Element> &elements,
                                const ArrVector<float> &dispersion, int source) {
  for (long i = 0; i < nRec; i++) list[i]->F_[0] = list[i]->F_[1] = 0.0;

  const int nOps = (int)phase.GetSymOp().size();
  const unsigned long nElem = elements.size();
  std::vector<XSite *> sites(phase.sites_.size());
  for (unsigned long i = 0; i < sites.size(); i++) sites[i] = phase.sites_[i];

  if (source & kNeutronRadiation) {
#pragma omp parallel for schedule(static)
    for (long i = 0; i < nRec; i++) {
      StructureFactor &sf = *list[i];
      const double s2 = S2(sf);
      for (XSite *s : sites) {
        if (s->atomType_ < 0 || (unsigned long)s->atomType_ >= nElem) continue;
        const double P =
            s->occupancy_ * sf.nStab_ * elements[s->atomType_]->bc_ * MultiplicityShare(*s, nOps);
        AddSite(sf, *s, P, 0.0, std::exp(-(double)s->isoDisp_ * s2));
      }
      sf.flags_ &= ~StructureFactor::ANOMALOUS;
    }
    return;
  }
  // The list holds one block of records per wavelength, the table one block
  // of element rows per wavelength. A table without rows means no
  // dispersion at all.
  const unsigned long tableRows = dispersion.rows();
  const unsigned long K = tableRows ? (unsigned long)nRec * nElem / tableRows : 0;
#pragma omp parallel
  {
    std::vector<double> f0(nElem);
#pragma omp for schedule(static)
    for (long i = 0; i < nRec; i++) {
      StructureFactor &sf = *list[i];
      const double s2 = S2(sf);
      for (unsigned long e = 0; e < nElem; e++) f0[e] = FormFactor(*elements[e], s2);
      const long rowOffset = K ? (long)(nElem * ((unsigned long)i / K)) : 0;
      bool anomalous = false;
      for (XSite *s : sites) {
        if (s->atomType_ < 0 || (unsigned long)s->atomType_ >= nElem) continue;
        double fp, fpp;
        Dispersion(dispersion, rowOffset + s->atomType_, fp, fpp);
        anomalous = anomalous || fpp != 0.0;
        const double share = MultiplicityShare(*s, nOps);
        const double P = s->occupancy_ * share * (f0[s->atomType_] + fp) * sf.nStab_;
        const double Q = share * s->occupancy_ * fpp * sf.nStab_;
        AddSite(sf, *s, P, Q, std::exp(-(double)s->isoDisp_ * s2));
      }
      // Only f'' makes F(-h) differ from conj F(h); f' is real.
      if (anomalous)
        sf.flags_ |= StructureFactor::ANOMALOUS;
      else
        sf.flags_ &= ~StructureFactor::ANOMALOUS;
    }
  }
}

void Crystal::CalcStructureFactors(ObjVector<StructureFactor> &list,
                                   const ObjVector<Element> &elements,
                                   const ArrVector<float> &dispersion, int source) {
  double coef[6];
  sfsum::ToScatteringUnits(*this, coef);
  sfsum::SayUnknownDisplacement(*this);
  std::vector<StructureFactor *> records(list.size());
  for (unsigned long i = 0; i < list.size(); i++) records[i] = list[i];
  sfsum::SumStructureFactors(*this, records.data(), (long)records.size(), elements, dispersion,
                             source);
  sfsum::FromScatteringUnits(*this, coef);
}
