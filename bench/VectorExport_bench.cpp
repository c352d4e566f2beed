// Vector image export of the 3D view through the main window's export:
// rock salt in its default view and a garnet (grossular) in the polyhedral
// model in SVG, PDF and EPS, and the garnet over 1 x 1 x 1 to 3 x 3 x 3
// cells in SVG. The size of the file written is given in MB; the SVG cases
// count the primitives written (points, lines, polygons and texts).
//
// Needs an X display with OpenGL:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/VectorExport_bench
#include <benchmark/benchmark.h>
#include <gl2ps.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "core/document/Document.h"
#include "core/document/LibraryHooks.h"
#include "core/model/Crystal.h"
#include "core/render/GLContext.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/export/RasterExport.h"
#include "gui/export/VectorExport.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

#include "GuiBench.h"

namespace {

int Quiet(const char *, ...) { return 0; }

// Grossular, Ca3Al2Si3O12, I a -3 d (as tests/data/gui/grossular.cif).
const char kGarnet[] =
    "data_grossular\n_cell_length_a 11.846\n_cell_length_b 11.846\n_cell_length_c 11.846\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'I a -3 d'\n_symmetry_Int_Tables_number 230\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\n"
    "Ca1 Ca 0.125 0.0 0.25\nAl1 Al 0.0 0.0 0.0\nSi1 Si 0.375 0.0 0.25\n"
    "O1 O 0.0381 0.0449 0.6514\n";

void Pump() {
  for (int i = 0; i < 20; i++) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxYield();
  }
}

// The elements of an SVG picture: one a line after the header.
long Primitives(const std::string &path) {
  std::ifstream in(path);
  long n = 0;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("<polygon", 0) == 0 || line.rfind("<line", 0) == 0 ||
        line.rfind("<circle", 0) == 0 || line.rfind("<text", 0) == 0 ||
        line.rfind("<path", 0) == 0 || line.rfind("<g", 0) == 0)
      n++;
  return n;
}

std::string scratch;

// With NORIX_BENCH_KEEP set to a folder, each case leaves its file there
// with the screen's picture at the same size beside it (a PPM), for
// tools/checks/vector_export_fidelity.py to render back and compare.
void KeepWithScreen(nxGLCanvas *canvas, Scene *scene, const std::string &file,
                    const std::string &name) {
  const char *keep = std::getenv("NORIX_BENCH_KEEP");
  if (!keep || !*keep) return;
  const std::string ext = file.substr(file.rfind('.'));
  std::ifstream in(file, std::ios::binary);
  std::ofstream(std::string(keep) + "/" + name + ext, std::ios::binary) << in.rdbuf();
  int w = canvas->width_, h = canvas->height_;
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  // As the view's full picture shows it (anti-aliased when the view
  // smooths), and drawn once without anti-aliasing.
  const unsigned char smoothing = canvas->smoothing_;
  for (int plain = 0; plain < 2; plain++) {
    if (plain) canvas->smoothing_ = static_cast<unsigned char>(smoothing & ~1u);
    canvas->MakeContextCurrent();
    const bool drawn = Render3DOffscreen(canvas, scene, rgb.data(), 1);
    canvas->smoothing_ = smoothing;
    if (!drawn) return;
    std::ofstream ppm(std::string(keep) + "/" + name + (plain ? ".plain.ppm" : ".screen.ppm"),
                      std::ios::binary);
    ppm << "P6\n" << w << " " << h << "\n255\n";
    ppm.write(reinterpret_cast<const char *>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  }
}

enum Case { NACL, GARNET_POLYHEDRA, GARNET_CELLS };
const char *const kTypeName[] = {"eps", "pdf", "ps", "svg"};

// One export of the real window's view, through the same call as the menu
// command after its dialog. NaCl in its default view; one garnet cell in
// the polyhedral model; garnet over `cells` cells in each direction in the
// model it opens in.
void RunExport(benchmark::State &state, Case what, int cells, int type) {
  std::string path;
  if (what == NACL) {
    path = NORIX_DATA_DIR "examples/NaCl.cif";
  } else {
    path = scratch + "/grossular.cif";
    std::ofstream(path) << kGarnet;
  }
  NorixFrame *frame =
      new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(1000, 800), wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  Pump();
  nxGLCanvas *canvas = frame->GetCanvas();
  if (!frame->OpenFile(path, 0) || !canvas->GetCurrentScene()) {
    state.SkipWithError("the structure did not open");
    frame->Destroy();
    return;
  }
  Pump();
  Scene *scene = canvas->GetCurrentScene();
  if (what != NACL) {
    Crystal &phase = *scene->phases_[0];
    for (int k = 0; k < 3; k++) {
      phase.range_[2 * k] = 0.0f;
      phase.range_[2 * k + 1] = static_cast<float>(cells);
    }
    if (what == GARNET_POLYHEDRA) scene->style_.modelKind_ = 2;
    canvas->MakeContextCurrent();
    scene->Build(canvas, 2);
    canvas->SetupView();
    canvas->FitToView();
  }
  canvas->Refresh();
  canvas->Update();
  Pump();
  const std::string file = scratch + "/picture." + kTypeName[type];
  int result = 0;
  for (auto _ : state) result = ExportVectorImage(*canvas, *scene, wxString(file), type);
  if (result != 0) state.SkipWithError("the export failed");
  if (type == 3) {
    const long primitives = Primitives(file);
    state.SetComplexityN(primitives);
    state.counters["primitives"] = static_cast<double>(primitives);
  }
  state.counters["atoms"] = static_cast<double>(scene->atomCount_);
  std::ifstream written(file, std::ios::binary | std::ios::ate);
  state.counters["MB"] = static_cast<double>(written.tellg()) / 1e6;
  static const char *const kCaseName[] = {"nacl", "garnet_polyhedra", "garnet"};
  KeepWithScreen(canvas, scene, file,
                 std::string(kCaseName[what]) + "_" + std::to_string(cells));
  std::remove(file.c_str());
  canvas->SetDocument(nullptr);
  frame->GetNotebook()->documents_.clear();
  frame->Destroy();
  Pump();
}

// NaCl's default view (goal: under 1 MB).
void BM_VectorExportNaCl(benchmark::State &state) {
  RunExport(state, NACL, 1, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_VectorExportNaCl)
    ->ArgName("type")
    ->Arg(3)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// One garnet cell in the polyhedral model (goal: under 4 MB).
void BM_VectorExportGarnetPolyhedra(benchmark::State &state) {
  RunExport(state, GARNET_POLYHEDRA, 1, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_VectorExportGarnetPolyhedra)
    ->ArgName("type")
    ->Arg(3)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Garnet over 1 x 1 x 1 to 3 x 3 x 3 cells as SVG (goal for 2 x 2 x 2,
// 1,899 atoms: under 20 MB and 10 s on two cores). The cost per primitive
// written should stay the same as the picture grows.
void BM_VectorExportGarnet(benchmark::State &state) {
  RunExport(state, GARNET_CELLS, static_cast<int>(state.range(0)), 3);
}
BENCHMARK(BM_VectorExportGarnet)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

// The 2 x 2 x 2 garnet as PDF and EPS (the same goals as its SVG).
void BM_VectorExportGarnetFormats(benchmark::State &state) {
  RunExport(state, GARNET_CELLS, 2, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_VectorExportGarnetFormats)
    ->ArgName("type")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Status lines are quiet too, and texts reach the file through gl2ps, as in
// the program.
void QuietStatusAndGl2psText() {
  IO::PrintStatus = &Quiet;
  GLContext::gl2pstext = gl2psTextOpt;
}

}  // namespace

int main(int argc, char **argv) {
  return guibench::RunBenchmarks(argc, argv, scratch, &QuietStatusAndGl2psText);
}
