// The abstract phase that the powder model works with.
#pragma once

#include "base/MatrixD.h"
#include "base/Object.h"
#include "base/Vector.h"
#include "core/model/Refinable.h"

class Element;
class StructureFactor;

// The radiation bit of a structure-factor `source` and of a model density's
// mode: set for neutrons (scattering lengths), clear for X-rays (form
// factors).
constexpr int kNeutronRadiation = 0x1;

class CrystalBase : public CloneableObj, public Refinable {
 public:
  CrystalBase() : phaseIndex_(-1) {}
  CrystalBase(const CrystalBase &src) = default;
  ~CrystalBase() override {}

  // Structure factors of the reflections of `list` for this phase, with the
  // element list and the per-element dispersion table.
  virtual void CalcStructureFactors(ObjVector<StructureFactor> &list,
                                    const ObjVector<Element> &elements,
                                    const ArrVector<float> &dispersion, int source) = 0;
  // a, b, c (angstrom), alpha, beta, gamma (degrees).
  virtual float *GetCellParam() = 0;
  virtual MatrixD &GetMatrixC2O() = 0;    // fractional to Cartesian
  virtual MatrixD &GetMatrixO2C() = 0;    // Cartesian to fractional
  virtual MatrixD &GetMatrixC2XYZ() = 0;  // fractional to the drawing frame
  virtual MatrixD &GetMatrixXYZ2C() = 0;  // drawing frame to fractional
  virtual ObjVector<MatrixD> &GetSymOp() = 0;

  // Index of the phase in its scene's phase list; -1 until the scene
  // numbers its phases.
  int phaseIndex_;
};
