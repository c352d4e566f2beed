// Vector image export of the 3D view: a garnet (grossular) in the
// ball-and-stick model over 1 x 1 x 1 to 3 x 3 x 3 cells, written as SVG
// through the main window's export. The cost per primitive written (points,
// lines, polygons and texts of the file) should stay the same as the
// picture grows: the complexity line fits time against the count. The size
// of the file written is given in MB.
//
// Needs an X display with OpenGL:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/VectorExport_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

#include "core/document/Document.h"
#include "core/document/LibraryHooks.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/export/VectorExport.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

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

void BM_VectorExportGarnet(benchmark::State &state) {
  const int cells = static_cast<int>(state.range(0));
  const std::string cif = scratch + "/grossular.cif";
  std::ofstream(cif) << kGarnet;
  NorixFrame *frame =
      new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(1000, 800), wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  Pump();
  nxGLCanvas *canvas = frame->GetCanvas();
  if (!frame->OpenFile(cif, 0) || !canvas->GetCurrentScene()) {
    state.SkipWithError("the garnet did not open");
    frame->Destroy();
    return;
  }
  Pump();
  Scene *scene = canvas->GetCurrentScene();
  Crystal &phase = *scene->phases_[0];
  for (int k = 0; k < 3; k++) {
    phase.range_[2 * k] = 0.0f;
    phase.range_[2 * k + 1] = static_cast<float>(cells);
  }
  canvas->MakeContextCurrent();
  scene->Build(canvas, 2);
  canvas->SetupView();
  Pump();
  const std::string svg = scratch + "/garnet.svg";
  int result = 0;
  for (auto _ : state) result = ExportVectorImage(*canvas, *scene, wxString(svg), 3);
  if (result != 0) state.SkipWithError("the export failed");
  const long primitives = Primitives(svg);
  state.SetComplexityN(primitives);
  state.counters["atoms"] = static_cast<double>(scene->atomCount_);
  state.counters["primitives"] = static_cast<double>(primitives);
  std::ifstream written(svg, std::ios::binary | std::ios::ate);
  state.counters["MB"] = static_cast<double>(written.tellg()) / 1e6;
  std::remove(svg.c_str());
  canvas->SetDocument(nullptr);
  frame->GetNotebook()->documents_.clear();
  frame->Destroy();
  Pump();
}
BENCHMARK(BM_VectorExportGarnet)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char **argv) {
  char tmpl[] = "/tmp/norix-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  scratch = tmpl;
  // A private settings folder: the benchmark leaves no settings behind.
  setenv("NORIX_PREF", (scratch + "/").c_str(), 1);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  IO::Init(NORIX_BIN_DIR "/NORIX-gui");
  IO::Printf = &Quiet;
  IO::PrintStatus = &Quiet;
  InstallLibraryHooks();
  if (!Document::InitializeLibrary()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxEntryCleanup();
  std::string rm = "rm -rf '" + scratch + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
