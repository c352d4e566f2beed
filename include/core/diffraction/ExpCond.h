// The experimental conditions of a powder data set (abstract): wavelengths
// with their relative intensities, the anomalous-dispersion table of the
// scene's elements and up to three correction terms. The kind of experiment
// (ExpCondPowder) adds the angular range, the profile function and the steps
// of the simulation.
#pragma once

#include <string>
#include <vector>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/diffraction/DataParam.h"
#include "core/model/Refinable.h"

class CrystalBase;
class Element;
class ObsData;
class PhaseData;
class Reflection;
struct CanvasRect;

class ExpCond : public CloneableObj, public Refinable {
 public:
  // A Lorentz-polarisation term in the second correction slot, the copper
  // K-alpha1/K-alpha2 doublet with intensities 1 : 0.5, an empty dispersion
  // table.
  ExpCond();
  ExpCond(const ExpCond &src) = default;
  ~ExpCond() override {}

  // New conditions of the only kind the system has (ExpCondPowder), whatever
  // `kind` is; the caller takes the reference.
  static ExpCond *Create(int kind);

  // Profiles of every reflection of one phase record, added nowhere yet: each
  // reflection keeps its own profile values.
  virtual void Calculate(ObsData &obs, PhaseData &record) = 0;
  // A new per-phase record with default parameters for `phase`, the phase
  // at position `index` of the scene's phase list; its phase id is `index`.
  // The caller takes the reference.
  virtual PhaseData *GenPhaseData(CrystalBase &phase, unsigned long index) = 0;
  // Lays out the pattern points, rebuilds the reflection lists of the
  // records and computes the correction factors.
  virtual void PrepareCalculation(ObsData &obs, ObjVector<PhaseData> &records,
                                  ObjVector<CrystalBase> &phases) = 0;
  // The 2theta position of every reflection of the list.
  virtual void CalcX(ObjVector<Reflection> &list) = 0;
  // The status text for a pointer at window pixel (x, y), y counted down
  // from the top: 2theta, intensity and d there. Returns `text`.
  virtual std::string &OnMouseMove(std::string &text, ObjVector<PhaseData> &records, int x,
                                   int y, CanvasRect &rect, int flag) = 0;
  // Positions, correction factors, |F|^2, intensity weights (relative
  // intensity of the wavelength times `scale`) of the reflections; returns
  // the largest finite intensity m |F|^2 correction weight, 0 when none.
  virtual double CalcIc(ObjVector<Reflection> &list, double scale);
  // Radiation type for the corrections; no effect here.
  virtual void SetSourceType(int type) { (void)type; }

  // Fills the dispersion table: one row (f', f'', mu/rho) per wavelength and
  // element, wavelength-major, printing a table per non-zero wavelength.
  void CalcXrayDispersionCoefficient(ObjVector<Element> &elements);

  ObjContainer<DataParam> corr_[3];   // correction terms; slot 1 holds Lorentz-polarisation
  std::vector<double> wavelengths_;   // angstrom
  std::vector<double> intensities_;   // relative intensity of each wavelength
  ArrVector<float> dispersion_;       // rows of 3: f', f'', mu/rho
};
