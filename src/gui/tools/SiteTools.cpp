#include "gui/tools/SiteTools.h"

#include <cstdio>

#include <unistd.h>

#include <wx/msgdlg.h>
#include <wx/process.h>
#include <wx/utils.h>

#include "core/commands/ExportData.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"
#include "gui/controls/DlgLayerSelect.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/PathText.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/common/stdwrap.h"

namespace {

// Sites in a periodic lattice; volumetric data.
const int kNeedsStructure = 0x11;
const int kNeedsGrid = 0x2;

// The phase to work on: the only one, or the one the user picks among
// those with the `required` content. -1 when the user cancels.
int ChoosePhase(NorixFrame &frame, Scene &scene, int required) {
  if (scene.phases_.size() < 2) return 0;
  DlgLayerSelect ask(&frame, wxID_ANY, scene.phases_, required, "Select Layer",
                     wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxCLIP_CHILDREN, "dialogBox");
  if (ask.ShowModal() != wxID_OK) return -1;
  const int phase = ask.GetSelection();
  return phase >= 0 && static_cast<unsigned long>(phase) < scene.phases_.size() ? phase : -1;
}

// The undo entries share the grid a phase holds; a new map goes into a
// grid of the phase's own (a copy when the computation starts from the
// values).
void DetachGrid(Crystal &phase, bool keepValues) {
  VolData *own = new VolData;
  if (keepValues && phase.volData_.get()) own->AssignGrids(*phase.volData_);
  phase.volData_ = own;
}

// The program is not where the command looks for it (or cannot be started):
// without this the command would ask its questions and then end without a
// word. The message says where the program belongs.
void TorveNotFound(const std::string &program) {
  wxMessageBox(FromNarrow("TORVE was not found.\n\nInstall the program, or a link to it, as\n" +
                          program +
                          "\n(the file \"torve\" in the program folder), and make it "
                          "executable.\n"),
               "Site potentials cannot be calculated", wxOK | wxICON_ERROR, nullptr);
}

// The program ran but gave nothing to show.
void TorveFailed(long status) {
  wxMessageBox(wxString::Format("TORVE ended with status %ld and gave no results.", status),
               "Site potentials were not calculated", wxOK | wxICON_ERROR, nullptr);
}

}  // namespace

std::string TorveBaseName(const Scene *scene) {
  std::string name = scene ? scene->fileName_ : std::string();
  if (name.find_first_of("%/?\"<>|\\\t\n") != std::string::npos) name.clear();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name.empty() ? "torve" : name;
}

bool RunSitePotentials(NorixFrame &frame) {
  if (!frame.HasValidDocument()) return false;
  Scene *scene = frame.GetCanvas()->GetCurrentScene();
  // Looked for first, so that the user is not asked anything for a run
  // that cannot happen.
  const std::string programPath = progvar + "torve";
  if (::access(programPath.c_str(), X_OK) != 0) {
    TorveNotFound(programPath);
    return false;
  }
  const int phase = ChoosePhase(frame, *scene, kNeedsStructure);
  if (phase < 0) return false;
  const std::string base = prefdir + "tmp/" + TorveBaseName(scene);
  const std::string input = base + ".pme", output = base + ".torve";
  if (!export_data(16, 1, input, *scene, phase)) return false;
  // An output left by an earlier run must not pass for this run's.
  std::remove(output.c_str());

  const wxString program = FromNarrow(programPath);
  const wxString in = FromNarrow(input), out = FromNarrow(output);
  const wchar_t *argv[] = {program.wc_str(), in.wc_str(), out.wc_str(), nullptr};
  // The program's own output is taken and dropped.
  wxProcess process;
  process.Redirect();
  long status;
  {
    wxLogNull quiet;  // the toolkit's own report is replaced by ours below
    status = wxExecute(const_cast<wchar_t **>(argv), wxEXEC_SYNC | wxEXEC_NODISABLE, &process);
  }
  if (status == -1) {
    TorveNotFound(programPath);
    return false;
  }
  // A run that failed is said so: its half-written output is not shown as
  // a result.
  FILE *file = status == 0 ? std::fopen(output.c_str(), "r") : nullptr;
  if (!file) {
    TorveFailed(status);
    return false;
  }
  char line[120];
  while (more_lines(file)) {
    get_line(line, sizeof line, file);
    GuiPrintf("%s\n", line);
  }
  std::fclose(file);
  GuiPrintf("\n");
  return true;
}

bool RunModelDensity(NorixFrame &frame, int commandId) {
  if (!frame.HasValidDocument()) return false;
  nxGLCanvas *canvas = frame.GetCanvas();
  Scene *scene = canvas->GetCurrentScene();
  const bool fromData = commandId == NorixFrame::ID_PATTERSON_FROM_DATA;
  const int phase = ChoosePhase(frame, *scene, fromData ? kNeedsGrid : kNeedsStructure);
  if (phase < 0) return false;
  Crystal &chosen = *scene->phases_[phase];
  if (fromData) {
    if (!chosen.volData_.get() || !chosen.volData_->HasData()) return false;
    DetachGrid(chosen, true);
    canvas->MakeContextCurrent();
    scene->CalcPattersonDensity(*canvas, phase);
  } else {
    float resolution = 0.05f;
    IO::scanf("Resolution (\xC3\x85): ", "%f", &resolution);
    if (!(resolution >= 0.005)) resolution = 0.05f;
    DetachGrid(chosen, false);
    canvas->MakeContextCurrent();
    scene->CalcModelDensity(*canvas, phase, commandId - NorixFrame::ID_MODEL_DENSITY_FIRST,
                            resolution);
  }
  frame.SyncStyleControls();
  canvas->Refresh(false);
  canvas->GetDocument()->PushHistory(2);
  return true;
}
