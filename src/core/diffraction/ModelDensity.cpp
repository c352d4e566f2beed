// The density of a structure model on the phase's grid: structure factors of
// every reflection the grid holds, then their Fourier synthesis.
//
// At fine resolutions the reflection list of a whole grid is large (about
// n_x n_y n_z / 2 records in P 1, a few hundred bytes each), so the model
// density takes the reflections from the generation walk a block at a time,
// computes their structure factors and stores their coefficients before it
// takes the next block: memory stays that of the grid and its transform.
// The coefficients of different records never overlap, so the map is the
// same as that of the whole list.
#include <vector>

#include "FourierGrid.h"
#include "SiteSum.h"
#include "core/diffraction/PhaseDensity.h"
#include "core/diffraction/ReflectionWalk.h"
#include "core/util/IO.h"

using namespace fouriergrid;

namespace {

constexpr unsigned long kBlockRecords = 1ul << 16;

// The grid's index box: |h_i| <= n_i/2 - 1.
void GridBox(const VolData &vol, int *hmax) {
  for (int i = 0; i < 3; i++) hmax[i] = vol.n_[i] / 2 - 1;
}

}  // namespace

void CreateReflectionList(Crystal &phase, ObjVector<StructureFactor> &list, float resolution,
                          float dMin, float gMin) {
  VolData &vol = GridOf(phase);
  phase.cell_.CalcGridNo(vol.n_, resolution);
  int hmax[3];
  GridBox(vol, hmax);
  StructureFactor prototype;
  StructureFactor::CreateReflectionList(list, prototype, phase.GetSymOp(), phase.GetMatrixO2C(), hmax,
                                        (double)dMin, (double)gMin, true, 3);
}

void CalcModelDensity(Crystal &phase, const ObjVector<Element> &elements, int mode,
                      float resolution) {
  ArrVector<float> table(3);
  const float zeros[3] = {0.0f, 0.0f, 0.0f};
  for (unsigned long e = 0; e < elements.size(); e++) table.add(zeros);

  double f000 = (mode & kNeutronRadiation) ? CalcF000N(phase, elements) : CalcF000E(phase, elements);
  const int kind = mode / 2;
  if (kind == 1) f000 *= f000;
  IO::Printf("F000 = %g\n", f000);

  VolData &vol = GridOf(phase);
  phase.cell_.CalcGridNo(vol.n_, resolution);
  if (!UsableGrid(vol)) return;
  FftBuffer buf(vol.n_[0], vol.n_[1], vol.n_[2]);
  if (!buf.ok()) {
    IO::PrintError("Not enough memory for a %d x %d x %d grid.\n", vol.n_[0], vol.n_[1],
                   vol.n_[2]);
    return;
  }
  buf.complex()[0][0] = f000;
  double order = 0.0;
  const double D = AskOrder(kind, f000, order);

  int hmax[3];
  GridBox(vol, hmax);
  StructureFactor prototype;
  ReflectionWalk walk(prototype, phase.GetSymOp(), phase.GetMatrixO2C(), hmax, 0.0, 0.0, true, 3);
  double coef[6];
  sfsum::ToScatteringUnits(phase, coef);
  sfsum::SayUnknownDisplacement(phase);
  std::vector<StructureFactor *> block;
  bool more = true;
  while (more) {
    block.clear();
    more = walk.Next(block, kBlockRecords);
    sfsum::SumStructureFactors(phase, block.data(), (long)block.size(), elements, table, mode);
    for (StructureFactor *sf : block) {
      StoreCoefficients(buf, *sf, kind, order, D);
      delete sf;
    }
  }
  sfsum::FromScatteringUnits(phase, coef);

  if (!buf.Inverse()) return;
  WriteGrid(vol, buf, 1.0 / phase.cell_.c2o_.Determinant());
}
