// Reading and writing a protein-sized PDB file: 50,000 atoms in chains of
// 500 closed by TER records, every atom bonded to the next by CONECT
// records (whose serials count the TER records), no CRYST1 record, so the
// file is a molecule with explicit connections.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/formats/PdbFile.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

const int kAtoms = 50000;
const int kChain = 500;

int Quiet(const char *, ...) { return 0; }

bool Setup() {
  IO::Printf = Quiet;
  IO::PrintError = Quiet;
  IO::PrintStatus = Quiet;
  progvar = NORIX_DATA_DIR;
  if (Element::dPar.empty()) Element::loadDefPar();
  return _SpaceGroup::LoadSpaceGroupStd();
}

std::string MakePdb() {
  static const char *const names[4] = {" N  ", " CA ", " C  ", " O  "};
  static const char *const elements[4] = {"N", "C", "C", "O"};
  std::string s = "TITLE     large protein-like molecule\n";
  char line[100];
  int serial = 0;
  std::string conect;
  for (int i = 0; i < kAtoms; i++) {
    serial++;
    const double x = (i % 37) * 1.5, y = ((i / 37) % 41) * 1.5, z = (i / (37 * 41)) * 1.5;
    std::snprintf(line, sizeof line, "ATOM  %5d %s ALA A%4d    %8.3f%8.3f%8.3f  1.00 20.00          %2s\n",
                  serial % 100000, names[i % 4], (i / 4) % 10000, x, y, z, elements[i % 4]);
    s += line;
    const bool chainEnd = (i + 1) % kChain == 0;
    if (!chainEnd && i + 1 < kAtoms) {
      // The next atom's serial is one more: no TER between them.
      std::snprintf(line, sizeof line, "CONECT%5d%5d\n", serial % 100000, (serial + 1) % 100000);
      conect += line;
    }
    if (chainEnd) {
      serial++;
      s += "TER\n";
    }
  }
  return s + conect + "END\n";
}

const std::string &PdbPath() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/norix-pdb-bench-XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd < 0) return std::string();
    const std::string text = MakePdb();
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::atexit([] { std::remove(PdbPath().c_str()); });
    return ok ? std::string(tmpl) : std::string();
  }();
  return path;
}

Scene *NewScene() {
  Scene *scene = new Scene(1);
  scene->AddRef();
  if (scene->phases_.empty()) scene->phases_.add(new Crystal(3));
  scene->formatCode_ = kFormatPdb;
  return scene;
}

void BM_ReadPdb(benchmark::State &state) {
  static const bool ready = Setup();
  if (!ready || PdbPath().empty()) {
    state.SkipWithError("set-up failed");
    return;
  }
  for (auto _ : state) {
    Scene *scene = NewScene();
    if (readPDBfile(PdbPath(), *scene) != 0 || scene->phases_[0]->sites_.size() != kAtoms)
      state.SkipWithError("read failed");
    Object::Release(scene);
  }
  state.SetItemsProcessed(state.iterations() * kAtoms);
}
BENCHMARK(BM_ReadPdb)->Unit(benchmark::kMillisecond);

void BM_WritePdb(benchmark::State &state) {
  static const bool ready = Setup();
  if (!ready || PdbPath().empty()) {
    state.SkipWithError("set-up failed");
    return;
  }
  Scene *scene = NewScene();
  if (readPDBfile(PdbPath(), *scene) != 0) {
    state.SkipWithError("read failed");
    Object::Release(scene);
    return;
  }
  scene->update_atom_type(false);
  scene->Build(nullptr, 0);
  const Crystal &phase = *scene->phases_[0];
  state.counters["atoms"] = static_cast<double>(phase.atoms_.size());
  state.counters["bonds"] = static_cast<double>(phase.bonds_.size());
  const std::string out = PdbPath() + ".out.pdb";
  for (auto _ : state) {
    if (exportPDBfile(out, *scene) != 0) state.SkipWithError("write failed");
  }
  std::remove(out.c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(phase.atoms_.size()));
  Object::Release(scene);
}
BENCHMARK(BM_WritePdb)->Unit(benchmark::kMillisecond);

}  // namespace
