// Opening a large structure in a main window, from the open request until
// the 3D view has drawn its first (quick) picture: reading the file,
// building the scene with its drawing lists, placing the tab, and one paint
// finished by the OpenGL driver. The structure is rock salt written out in
// P 1 with 47 x 47 x 47 sites (103 823 atoms).
//
// Needs an X display with OpenGL:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/OpenStructure_bench
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

#include "GuiBench.h"

namespace {

// Rock salt on an n x n x n grid of 2.82 A, in P 1, alternating Na and Cl.
std::string WriteLargeRockSalt(int n, const std::string &dir) {
  const std::string path = dir + "/rocksalt_p1.cif";
  FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return "";
  const double a = 2.82 * n;
  std::fprintf(f,
               "data_large\n_cell_length_a %.4f\n_cell_length_b %.4f\n_cell_length_c %.4f\n"
               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
               "_symmetry_space_group_name_H-M 'P 1'\n"
               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
               "_atom_site_fract_y\n_atom_site_fract_z\n",
               a, a, a);
  long k = 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (int l = 0; l < n; l++, k++) {
        const bool na = (i + j + l) % 2 == 0;
        std::fprintf(f, "%s%ld %s %.6f %.6f %.6f\n", na ? "Na" : "Cl", k, na ? "Na" : "Cl",
                     (i + 0.25) / n, (j + 0.25) / n, (l + 0.25) / n);
      }
  std::fclose(f);
  return path;
}

void Pump() { guibench::Pump(20); }

std::string scratch;

void BM_OpenLargeStructure(benchmark::State &state) {
  const std::string path = WriteLargeRockSalt(47, scratch);
  NorixFrame *frame =
      new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(1000, 800), wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  Pump();
  nxGLCanvas *canvas = frame->GetCanvas();
  unsigned long atoms = 0;
  double openSeconds = 0, paintSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame->OpenFile(path, 0);
    const auto opened = std::chrono::steady_clock::now();
    canvas->MakeContextCurrent();
    canvas->Render(false);
    glFinish();
    const auto painted = std::chrono::steady_clock::now();
    state.PauseTiming();
    openSeconds += std::chrono::duration<double>(opened - start).count();
    paintSeconds += std::chrono::duration<double>(painted - opened).count();
    if (Scene *scene = canvas->GetCurrentScene()) atoms = scene->atomCount_;
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    frame->OnCloseDocument(close);
    Pump();
    state.ResumeTiming();
  }
  state.counters["atoms"] = static_cast<double>(atoms);
  // Of the time: opening (read, build, drawing lists, tab) and the paint.
  state.counters["open_s"] = openSeconds / state.iterations();
  state.counters["paint_s"] = paintSeconds / state.iterations();
  frame->Destroy();
  Pump();
  std::remove(path.c_str());
}
BENCHMARK(BM_OpenLargeStructure)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char **argv) { return guibench::RunBenchmarks(argc, argv, scratch); }
