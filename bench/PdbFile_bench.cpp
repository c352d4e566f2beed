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

// Times the PDB reader and writer on text generated here, so no sample file is needed. Setup loads
// the element and space group tables, PdbPath writes the generated molecule to a temporary file on
// first use, and NewScene supplies a scene for the reader to fill. Reading makes a new scene in
// each iteration, while writing reads and builds one scene beforehand and times the export alone.
// The matrix benchmark writes a file of its own.
const int kAtoms = 50000;
const int kChain = 500;

int Quiet(const char *, ...) { return 0; }

// Each benchmark keeps the result in its own static, so this can run several times in one process;
// the check on dPar avoids loading the elements again. progvar has to be set before the tables are
// loaded.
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
    // Atoms fill a grid of 1.5 A spacing, 37 along x and 41 along y, so no two coincide: atom 1517
    // (37 * 41) starts the second layer at (0, 0, 1.5).
    const double x = (i % 37) * 1.5, y = ((i / 37) % 41) * 1.5, z = (i / (37 * 41)) * 1.5;
    // Four atoms share a residue number, which wraps to stay within four columns: atom 40000 gets
    // 0, not 10000. Serials end at 50100, counting the 100 TER records.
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
      // TER uses up a serial: atom 499 has serial 500, TER takes 501, and atom 500 has 502.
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

// The scene comes back with a reference taken, which the caller must give up through
// Object::Release, also when reading fails. It has at least one phase because the callers look at
// phases_[0].
Scene *NewScene() {
  Scene *scene = new Scene(1);
  scene->AddRef();
  if (scene->phases_.empty()) scene->phases_.add(new Crystal(3));
  scene->formatCode_ = kFormatPdb;
  return scene;
}

void BM_ReadPdb(benchmark::State &state) {
  static const bool ready = Setup();
  // Asking for the path here also generates the file, which keeps that work out of the timing.
  if (!ready || PdbPath().empty()) {
    state.SkipWithError("set-up failed");
    return;
  }
  for (auto _ : state) {
    Scene *scene = NewScene();
    // A return code of 0 is not enough: the site count must match too, or a partial read would
    // pass as a fast one.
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
  // This refers into the scene, so the scene is released only after the last use of phase.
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

// Tens of thousands of MTRIX records, each of a serial of its own (the three
// columns of the serial hold any characters): finding the set a record
// belongs to costs the same however many sets came before it.
void BM_ReadPdbManyMatrixSerials(benchmark::State &state) {
  static const bool ready = Setup();
  const int sets = static_cast<int>(state.range(0));
  static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string text = "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1           1\n";
  char line[100];
  for (int i = 0; i < sets; i++) {
    // The serial is i written in base 62, which stays unique up to 238,328 sets. For i = 20000 the
    // digits are 5, 12 and 36, giving "5Ca".
    const char serial[4] = {kChars[i / (62 * 62) % 62], kChars[i / 62 % 62], kChars[i % 62], 0};
    std::snprintf(line, sizeof line, "MTRIX1 %s  1.000000  0.000000  0.000000        0.00000    1\n", serial);
    text += line;
  }
  text += "ATOM      1  O   HOH A   1       1.000   2.000   3.000  1.00 20.00           O\nEND\n";
  char path[] = "/tmp/norix-pdb-matrix-bench-XXXXXX";
  const int fd = mkstemp(path);
  const bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) close(fd);
  // After SkipWithError the loop below runs no iterations, so no early return is needed and the
  // temporary file is still removed.
  if (!ready || !written) state.SkipWithError("set-up failed");
  for (auto _ : state) {
    Scene *scene = NewScene();
    if (readPDBfile(path, *scene) != 0 || scene->phases_[0]->sites_.size() != 1) state.SkipWithError("read failed");
    Object::Release(scene);
  }
  std::remove(path);
  state.SetComplexityN(sets);
}
BENCHMARK(BM_ReadPdbManyMatrixSerials)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
