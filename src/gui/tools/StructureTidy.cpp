/*
 * Exports one phase to a file, runs an external script on it and brings the result back, either as
 * a standardised structure read into the scene or as a printed Niggli transformation.
 * RunStructureTidy drives the whole run with the paths from StructureTidyPaths. The program's
 * output has a working name and is moved to a kept name once read. An old output must be out of
 * the way before the script starts, because the presence of the file afterwards is what shows that
 * there is something to read.
 */
#include "gui/tools/StructureTidy.h"

#include <cstring>
#include <vector>

#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/document/Document.h"
#include "core/commands/ExportData.h"
#include "core/document/ReadFile.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"
#include "gui/controls/DlgLayerSelect.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/PathText.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/common/stdwrap.h"

const char kStructureTidyScript[] = "STRUCTURE_TIDY.sh";

namespace {

// Lines of the program's output are read into a buffer of this size.
const int kLineBuffer = 120;
// Phases that can be standardised: with sites, in a periodic lattice.
const int kNeedsSitesAndLattice = 17;

bool Exists(const std::string &path) { return wxFileExists(FromNarrow(path)); }

// Moves `from` over `to`, replacing it.
void MoveOver(const std::string &from, const std::string &to) {
  wxRenameFile(FromNarrow(from), FromNarrow(to), true);
}

void Failure(bool standardise, const StructureTidyFiles &f) {
  const char *text = standardise
                         ? "Failed to standardize the crystal data.\nCheck the input and output "
                           "files of STRUCTURE TIDY:\n\n"
                         : "Failed to calculate the Niggli-reduced cell.\nCheck the input and "
                           "output files of STRUCTURE TIDY:\n\n";
  wxMessageBox(FromNarrow(text + f.input + "\n" + f.kept),
               standardise ? "Standardization has failed" : "Calculation has failed",
               wxOK | wxICON_ERROR, nullptr);
}

// The script reports with this status that it found no program to run.
const int kProgramNotFound = 127;

// The program (or the script that starts it) is not there: the kept output
// says nothing about this run, so the message tells how to point to the
// program instead.
void NotFound(bool standardise, const std::string &script, bool scriptMissing) {
  std::string text = "STRUCTURE TIDY was not found.\n\n";
  if (scriptMissing)
    text += "The script that starts it is missing:\n" + script + "\n";
  else
    text += "Set the environment variable NORIX_STRUCTURE_TIDY to the path of the program,\n"
            "or install it as \"structure_tidy\" in the program folder\n" +
            progvar + "\nor on the search path (PATH).\n";
  wxMessageBox(FromNarrow(text),
               standardise ? "Standardization has failed" : "Calculation has failed",
               wxOK | wxICON_ERROR, nullptr);
}

}  // namespace

StructureTidyFiles StructureTidyPaths() {
  const std::string folder = prefdir + "tmp/";
  // The struct is filled by position, so this order has to match its declaration: input, output,
  // kept.
  return {folder + "data.stin", folder + "data-tmp.sto", folder + "data.sto"};
}

// Returns 1 when the outcome has been reported, including the case that no reduced cell was found,
// and -1 when the file has no "Results:" line. The first pass reads to the end before anything is
// printed, since the line that signals no reduced cell may come after the results.
int PrintNiggliTransformation(FILE *file, const std::string &kept) {
  char line[kLineBuffer];
  int result = -1;
  while (more_lines(file)) {
    get_line(line, kLineBuffer, file);
    if (std::strstr(line, "Results:")) result = 0;
    if (std::strstr(line, "Go on with next structure")) {
      GuiPrintf("No Niggli-reduced cell has been determined.\n");
      GuiPrintf("The output file of STRUCTURE TIDY is\n");
      IO::Printf("%s\n", kept.c_str());
      return 1;
    }
  }
  if (result != 0) return result;
  std::rewind(file);
  while (more_lines(file)) {
    get_line(line, kLineBuffer, file);
    if (std::strstr(line, "Results:")) {
      // The line right after "Results:" is dropped and the heading below is printed in its place.
      // All later lines are echoed up to the end of the file.
      if (more_lines(file)) get_line(line, kLineBuffer, file);
      GuiPrintf("Transformation to a Niggli-reduced cell\n");
      GuiPrintf("%s\n", std::string(84, '=').c_str());
      result = 1;
    } else if (result == 1) {
      GuiPrintf("%s\n", line);
    }
  }
  GuiPrintf("\n");
  return result;
}

// Returns false when nothing was started: no document, a cancelled choice, no such phase or a
// phase with volumetric data. True means only that the run was attempted; its failures are
// reported to the user here.
bool RunStructureTidy(NorixFrame &frame, int commandId) {
  if (!frame.HasValidDocument()) return false;
  nxGLCanvas *canvas = frame.GetCanvas();
  Scene *scene = canvas->GetCurrentScene();
  const bool standardise = commandId == NorixFrame::ID_STANDARDIZE;

  int phase = 0;
  if (scene->phases_.size() >= 2) {
    DlgLayerSelect ask(&frame, wxID_ANY, scene->phases_, kNeedsSitesAndLattice, "Select Layer",
                       wxDefaultPosition, wxDefaultSize,
                       wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxCLIP_CHILDREN, "dialogBox");
    if (ask.ShowModal() != wxID_OK) return false;
    phase = ask.GetSelection();
  }
  // This also covers a scene without phases, where the choice is skipped and phase is still 0: 0
  // >= 0 holds, so the function ends.
  if (phase < 0 || static_cast<unsigned long>(phase) >= scene->phases_.size()) return false;
  Crystal *chosen = scene->phases_[phase];
  if (chosen->volData_ && chosen->volData_->HasData()) {
    wxMessageBox(
        "Volumetric data cannot be standardized.\nDelete the volumetric data from \"Edit Data\" "
        "dialog \nbefore standardization of crystal data.\n\n",
        "This data cannot be standardized", wxOK | wxICON_ERROR, nullptr);
    return false;
  }

  const StructureTidyFiles f = StructureTidyPaths();
  export_data(EXPORT_STIN, standardise ? 0 : 1, f.input, *scene, phase);
  // An output left by an earlier run is put aside, so that only this run's
  // output is read.
  if (Exists(f.output)) MoveOver(f.output, f.kept);

  // The script and the input path are handed over as they are, as separate
  // arguments, without a shell.
  const std::string scriptPath = progvar + kStructureTidyScript;
  const bool scriptMissing = !Exists(scriptPath);
  const wxString script = FromNarrow(scriptPath);
  const wxString input = FromNarrow(f.input);
  // The array holds bare pointers into script and input, so both strings have to outlive the
  // wxExecute call. The null marks the end of the arguments.
  std::vector<const wchar_t *> argv = {script.wc_str(), input.wc_str(), nullptr};
  const long status =
      scriptMissing ? -1 : wxExecute(const_cast<wchar_t **>(argv.data()), wxEXEC_SYNC);

  // The file decides, not the exit status: an output that exists is read whatever the script
  // returned. The status only selects the message when there is none.
  if (!Exists(f.output)) {
    if (scriptMissing || status == kProgramNotFound)
      NotFound(standardise, scriptPath, scriptMissing);
    else
      Failure(standardise, f);
    frame.UpdateSummary();
    return true;
  }
  int result = -1;
  if (standardise) {
    result = readdata(33, f.output, phase + 1, *scene);
  } else if (FILE *file = std::fopen(f.output.c_str(), "r")) {
    result = PrintNiggliTransformation(file, f.kept);
    std::fclose(file);
  }
  // Moved only after reading and closing, and before any failure message, which names the kept
  // path.
  MoveOver(f.output, f.kept);
  // The two tasks count success differently: 0 from readdata, 1 from PrintNiggliTransformation. An
  // output that cannot be opened leaves -1, a failure for both.
  if (standardise && result == 0) {
    GuiPrintf("\nStandardization of crystal data\n");
    // Build is handed the canvas, so its OpenGL context is made current first.
    canvas->MakeContextCurrent();
    scene->Build(canvas, 0);
    canvas->Refresh(true);
  } else if (standardise || result != 1) {
    Failure(standardise, f);
  }
  frame.UpdateSummary();
  return true;
}

void NorixFrame::OnStructureTidy(wxCommandEvent &event) { RunStructureTidy(*this, event.GetId()); }
