// Fourier synthesis of a P 1 reflection list on a 64^3 grid: with Friedel's
// law (the list a reflection file gives), and with F(h) and F(-h) each (a
// list computed with anomalous scattering). The second pass over the grid
// that merges the two sides should cost little beside the transform.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/diffraction/PhaseDensity.h"
#include "core/diffraction/StructureFactor.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"

namespace {

constexpr int kGrid = 64;

struct Synthesis {
  std::unique_ptr<Crystal> phase{new Crystal(3)};
  ObjVector<StructureFactor> list;
  explicit Synthesis(unsigned flags) {
    Crystal &c = *phase;
    for (int i = 0; i < 3; i++) c.cell_.cellParam_[i] = 10.0f;
    for (int i = 3; i < 6; i++) c.cell_.cellParam_[i] = 90.0f;
    c.cell_.SetC2Ortho(c.cell_.cellParam_);
    c.cell_.o2c_ = c.cell_.c2o_;
    c.cell_.o2c_.Inverse();
    Matrix4D *identity = new Matrix4D;
    UnitCell::convertXYZ2Matrix_Q4("x,y,z", *identity);
    c.cell_.ops_.add(identity);
    if (!c.volData_.get()) c.volData_ = new VolData;
    for (int i = 0; i < 3; i++) c.volData_->n_[i] = kGrid;
    const int hmax[3] = {kGrid / 2 - 1, kGrid / 2 - 1, kGrid / 2 - 1};
    StructureFactor prototype;
    StructureFactor::CreateReflectionList(list, prototype, c.GetSymOp(), c.GetMatrixO2C(), hmax,
                                          0.0, 0.0, false, 3);
    std::mt19937 random(7);
    std::normal_distribution<double> value(0.0, 10.0);
    for (unsigned long i = 0; i < list.size(); i++) {
      list[i]->F_[0] = value(random);
      list[i]->F_[1] = value(random);
      list[i]->flags_ = flags;
    }
  }
};

void Run(benchmark::State &state, unsigned flags) {
  Synthesis s(flags);
  for (auto _ : state) {
    FourierSynthesis(*s.phase, 100.0, s.list, 0);
    benchmark::DoNotOptimize(s.phase->volData_->data_.data());
  }
  state.counters["reflections"] = static_cast<double>(s.list.size());
}

void BM_FourierSynthesisFriedel(benchmark::State &state) { Run(state, 0); }
void BM_FourierSynthesisBothSides(benchmark::State &state) {
  Run(state, StructureFactor::ANOMALOUS);
}

}  // namespace

BENCHMARK(BM_FourierSynthesisFriedel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourierSynthesisBothSides)->Unit(benchmark::kMillisecond);
