// Filling the side panel's objects tree with the sites of one large phase:
// the rows for every site grouped by atom type, the control told once, the
// groups expanded, and the control's own work until it is idle again. The
// phase is rock salt with n sites (alternating Na and Cl); no scene build
// is needed for the tree.
//
// Needs an X display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/ObjectTree_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/dataview.h>
#include <wx/frame.h>

#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/view/MainFrame.h"
#include "gui/tables/nxObjTreeModel.h"

#include "GuiBench.h"

namespace {

void Pump() { guibench::Pump(5); }

Document *RockSaltSites(long n) {
  Document *doc = new Document(1);
  Crystal &phase = *doc->GetCurrent()->phases_[0];
  char label[32];
  for (long k = 0; k < n; k++) {
    XSite *site = new XSite;
    const bool na = k % 2 == 0;
    site->SetSymbol(na ? "Na" : "Cl");
    std::snprintf(label, sizeof label, "%s%ld", na ? "Na" : "Cl", k % 100000);
    site->SetLabel(label);
    phase.sites_.add(site);
  }
  doc->GetCurrent()->update_atom_type(false);
  return doc;
}

void BM_ObjectTreeOfLargePhase(benchmark::State &state) {
  const long n = state.range(0);
  ObjContainer<Document> doc(RockSaltSites(n));
  wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(10, 10), wxSize(400, 700));
  wxDataViewCtrl *view = new wxDataViewCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxDV_ROW_LINES | wxDV_VERT_RULES);
  frame->Show(true);
  Pump();
  FrameParts parts;
  wxObjectDataPtr<nxObjTreeModel> model(new nxObjTreeModel(view, &parts));
  model->document_ = doc.get();
  for (auto _ : state) {
    model->BuildItems(3, 0);
    Pump();
  }
  state.counters["sites"] = static_cast<double>(n);
  model->document_ = nullptr;
  model->BuildItems(3, 0);
  frame->Destroy();
  Pump();
}
BENCHMARK(BM_ObjectTreeOfLargePhase)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  std::string scratch;
  return guibench::RunBenchmarks(argc, argv, scratch);
}
