/*
 * Provides the window for a document's powder diffraction pattern, with import, calculation and
 * export. OpenPowderPattern is the way in: it either hands the structure to an external program or
 * raises or creates the window. The window reaches its document through the canvas and works on
 * the first data set of the current scene. New data goes into that set first; then the canvas
 * resets its view and repaints, and a calculation also refills the reflection list. Closing runs
 * through SaveLayoutAndDestroy, which keeps the geometry for the next opening.
 */
#include "gui/powder/DlgPowder.h"

#include <algorithm>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "core/commands/ExportData.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ObsData.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/scene/PowderBatch.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/common/PathText.h"
#include "gui/common/ToolkitSize.h"
#include "gui/common/WindowLayout.h"
#include "gui/controls/DlgLayerSelect.h"
#include "gui/controls/nxFileDropTarget.h"
#include "gui/powder/PowderExport.h"
#include "gui/view/nxGLCanvas.h"

// Null without a document, a current scene or a data set, and callers must test for it because the
// set can disappear while the window is open.
DataSet *PowderDataSet(Document *document) {
  if (!document) return nullptr;
  Scene *scene = document->GetCurrent();
  if (!scene || scene->dataSets_.empty()) return nullptr;
  return scene->dataSets_[0];
}

wxBEGIN_EVENT_TABLE(DlgPowder, nxFrame)
  EVT_CLOSE(DlgPowder::OnCloseWindow)
  EVT_MENU(DlgPowder::ID_CLOSE, DlgPowder::OnCloseMenu)
  EVT_MENU(DlgPowder::ID_IMPORT, DlgPowder::OnImportData)
  EVT_MENU(DlgPowder::ID_EXPORT_DATA, DlgPowder::OnExportData)
  EVT_MENU(DlgPowder::ID_EXPORT_REFLECTIONS, DlgPowder::OnExportReflectionTable)
  EVT_MENU(DlgPowder::ID_EXPORT_GRAPH, DlgPowder::OnExportGraph)
wxEND_EVENT_TABLE()

DlgPowder::DlgPowder(Document *document, const wxString &title, const wxPoint &pos,
                     const wxSize &size, long style)
    : nxFrame(nullptr, wxID_ANY, title, pos, size, style) {
  // Registers the window so that OpenPowderPattern finds it instead of opening a second one. The
  // document must not be null and must have a current scene.
  document->dialogs_[kKind] = this;
  Scene *scene = document->GetCurrent();
  if (scene->dataSets_.empty()) {
    // The pages and the canvas below look up the first data set, so a scene without one gets a set
    // with conditions and observed data before they are built.
    DataSet *set = new DataSet;
    scene->dataSets_.add(set);
    set->CreateExpCond(0);
    set->CreateObsData(0);
  }
  scene->NotifyChange(Scene::PHASES_CHANGED);

  wxMenu *file = new wxMenu;
  file->Append(ID_IMPORT, "&Import Data");
  file->Append(ID_EXPORT_DATA, "&Export Data");
  file->Append(ID_EXPORT_REFLECTIONS, "&Export Reflection Table");
  file->Append(ID_EXPORT_GRAPH, "&Export Graph\tCtrl+E");
  file->AppendSeparator();
  file->Append(ID_CLOSE, "&Close\tCtrl+W");
  wxMenuBar *bar = new wxMenuBar;
  bar->Append(file, "&File");
  SetMenuBar(bar);

  powderPanel_ = new PanelPowder(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxBORDER_STATIC | wxTAB_TRAVERSAL, "Panel");
  // Tabs may be moved and split off, never closed.
  notebook_ = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE |
                                    wxAUI_NB_SCROLL_BUTTONS);
  // Frozen until all pages are in, to avoid repainting at each step; the Thaw below must match it.
  notebook_->Freeze();
  parametersPanel_ = new PanelParameters(notebook_, document, wxID_ANY, wxDefaultPosition,
                                         wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
                                         wxEmptyString);
  notebook_->AddPage(parametersPanel_, "Conditions", false);
  reflectionPanel_ = new PanelReflection(notebook_, document, wxID_ANY, wxDefaultPosition,
                                         wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
                                         wxEmptyString);
  notebook_->AddPage(reflectionPanel_, "Reflections", false);
  wxPanel *plot = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
  // The vector has to outlive the constructor call below, which gets only a pointer into it.
  const std::vector<int> attributes = DisplayGLAttributes();
  canvas_ = new CairoCanvas(plot, this, document, attributes.data(), wxID_ANY,
                            wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, wxEmptyString);
  wxScrollBar *vertical = new wxScrollBar(plot, ID_VSCROLL, wxDefaultPosition, wxDefaultSize,
                                          wxSB_VERTICAL, wxDefaultValidator, "scrollBar");
  wxScrollBar *horizontal = new wxScrollBar(plot, ID_HSCROLL, wxDefaultPosition,
                                            wxDefaultSize, wxSB_HORIZONTAL, wxDefaultValidator,
                                            "scrollBar");
  // The bars are created after the canvas, so it can only be given them now.
  canvas_->SetScrollBars(vertical, horizontal);
  // Two columns put the canvas and the vertical bar in the first row and the horizontal bar
  // beneath the canvas. Only the first row and column grow, so the bars keep their thickness.
  wxFlexGridSizer *plotSizer = new wxFlexGridSizer(2, 0, 0);
  plotSizer->Add(canvas_, 1, wxEXPAND | wxALL, 0);
  plotSizer->Add(vertical, 1, wxEXPAND | wxALL, 0);
  plotSizer->Add(horizontal, 1, wxEXPAND | wxALL, 0);
  plotSizer->AddGrowableCol(0);
  plotSizer->AddGrowableRow(0);
  plot->SetSizer(plotSizer);
  notebook_->AddPage(plot, "Plot ", true);

  wxBoxSizer *sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(powderPanel_, 0, wxEXPAND | wxALL, 0);
  sizer->Add(notebook_, 1, wxEXPAND | wxALL, 0);
  // The canvas writes its readout under the mouse pointer to this status bar through wxLogStatus.
  CreateStatusBar(2, wxSTB_DEFAULT_STYLE, 0, "status_line");
  notebook_->Thaw();
  dropTarget_ = new nxFileDropTarget(this);
  // The canvas takes ownership of the drop target and deletes it.
  canvas_->SetDropTarget(dropTarget_);
  SetSizer(sizer);
  // A document without a saved layout can pass a tiny size, so each side below 100 gets its
  // default alone: 50 x 700 becomes 800 x 700.
  if (size.x < 100 || size.y < 100)
    SetSize(size.x < 100 ? 800 : size.x, size.y < 100 ? 600 : size.y);
  reflectionPanel_->Refill(PowderDataSet(document));
}

// The canvas is a child window, deleted later by the base class, so canvas_ can still be used
// here.
DlgPowder::~DlgPowder() {
  // A window destroyed without going through SaveLayoutAndDestroy must not
  // stay registered with its document.
  if (Document *doc = canvas_ ? canvas_->GetDocument() : nullptr)
    if (doc->dialogs_[kKind] == this) doc->dialogs_[kKind] = nullptr;
}

bool DlgPowder::Show(bool show) {
  // Done before the window appears, so that it is realized when the base class shows it.
  if (show) RealizeAtOwnSize(this);
  const bool changed = nxFrame::Show(show);
  // Only a real change from hidden to shown moves the window and sets up OpenGL; showing a visible
  // window again does neither.
  if (changed && show) {
    // The toolkit names the nearest display for any window, so a window
    // whose corner is off every display counts as lying on none.
    if (wxDisplay::GetFromWindow(this) == wxNOT_FOUND ||
        wxDisplay::GetFromPoint(GetPosition()) == wxNOT_FOUND)
      Move(10, 20);
    Raise();
    // Must follow the base class's Show, because InitGL returns without doing anything while the
    // canvas is off screen.
    canvas_->InitGL();
  }
  return changed;
}

// Imports into the existing data set and returns false if there is none, the path cannot be
// converted or the import reports a nonzero code. The view is reset because its range still
// belongs to the previous data.
bool DlgPowder::OpenFile(const wxString &path, int) {
  DataSet *set = PowderDataSet(canvas_->GetDocument());
  std::string narrow;
  if (!set || !ToNarrow(path, narrow) || set->ImportObsData(narrow) != 0) return false;
  canvas_->ResetView();
  canvas_->Refresh(false);
  return true;
}

bool DlgPowder::Calculate() {
  Document *doc = canvas_->GetDocument();
  if (!doc || !doc->IsOK()) return false;
  // The batch simulation makes a data set when an undo took it away and
  // binds it to the phases before computing.
  DataSet *set = SimulatePowderPattern(*doc->GetCurrent());
  if (!set) return false;
  canvas_->ResetView();
  canvas_->Refresh(false);
  // The reflection list is refilled here but not in OpenFile, which changes only the observed
  // data.
  reflectionPanel_->Refill(set);
  return true;
}

void DlgPowder::OnImportData(wxCommandEvent &) {
  Document *doc = canvas_->GetDocument();
  wxString folder;
  if (doc && doc->GetCurrent() && !doc->GetCurrent()->filePath_.empty())
    folder = wxFileName(FromNarrow(doc->GetCurrent()->filePath_)).GetPath(wxPATH_GET_VOLUME);
  wxFileDialog dialog(this, "Open", folder, wxEmptyString, DataSet::strExt,
                      wxFD_OPEN | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  wxArrayString paths;
  dialog.GetPaths(paths);
  // The files go one after another into the same data set, and one that fails does not stop the
  // rest.
  for (size_t i = 0; i < paths.size(); i++) OpenFile(paths[i], (int)i);
}

namespace {

// A path the exports may write to: it names a file, not nothing (a file
// dialog can answer OK with an empty path, which an extension would turn
// into a hidden file in the working folder) and not a folder.
bool NamesAFile(const std::string &path) {
  if (path.empty() || path.back() == '/') return false;
  return !wxFileName::DirExists(FromNarrow(path));
}

// The folder of the scene's file (volume included), or empty.
wxString SceneFolder(Scene *scene) {
  if (!scene || scene->filePath_.empty()) return wxString();
  return wxFileName(FromNarrow(scene->filePath_)).GetPath(wxPATH_GET_VOLUME);
}

}  // namespace

void DlgPowder::OnExportData(wxCommandEvent &) {
  DataSet *set = PowderDataSet(canvas_->GetDocument());
  // HasData also ensures that obsData_ is not null, which the lines below rely on.
  if (!canvas_->HasData() || !set) return;
  ObsData *obs = set->obsData_.get();
  std::string source = obs->path_;
  Scene *scene = canvas_->GetDocument()->GetCurrent();
  // The name offered comes from the data's own file and falls back on the scene's file when the
  // data has no path.
  if (source.empty() && scene) source = scene->filePath_;
  const wxFileName offered(FromNarrow(source));
  const std::string wildcard = obs->GetExportableExt();
  // Titled as its menu item: the graph has a command of its own.
  wxFileDialog dialog(this, "Export Data", offered.GetPath(wxPATH_GET_VOLUME),
                      offered.GetName(), FromNarrow(wildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  // The dialog can report -1 for no filter; that is taken as the first format.
  ExportDataTo(dialog.GetPath(), std::max(0, dialog.GetFilterIndex()));
}

// Separate from the menu handler, so it can run without a dialog and repeats the checks. The index
// k selects both the export format and the extension, so it must count entries in the order of
// GetExportableExt.
bool DlgPowder::ExportDataTo(const wxString &chosen, int k) {
  DataSet *set = PowderDataSet(canvas_->GetDocument());
  std::string path;
  if (!canvas_->HasData() || !set || !ToNarrow(chosen, path) || !NamesAFile(path)) return false;
  ObsData *obs = set->obsData_.get();
  const std::string wildcard = obs->GetExportableExt();
  return obs->ExportData(k, WithExtension(path, FilterExtension(wildcard, k))) == 0;
}

void DlgPowder::OnExportReflectionTable(wxCommandEvent &) {
  Scene *scene = canvas_->GetDocument() ? canvas_->GetDocument()->GetCurrent() : nullptr;
  wxFileDialog dialog(reflectionPanel_, "Export Reflection Table", SceneFolder(scene),
                      FromNarrow(OfferedName(scene ? scene->fileName_ : std::string())), "*.txt",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  ExportReflectionTableTo(dialog.GetPath());
}

bool DlgPowder::ExportReflectionTableTo(const wxString &chosen) {
  std::string path;
  ObjVector<ReflectionPowder> &list = reflectionPanel_->Reflections();
  // An empty list is refused before anything is written.
  if (list.empty() || !ToNarrow(chosen, path) || !NamesAFile(path)) return false;
  return ReflectionPowder::ExportData(path, list, reflectionPanel_->IntensityScale(), 1) == 0;
}

void DlgPowder::OnExportGraph(wxCommandEvent &) {
  Scene *scene = canvas_->GetDocument() ? canvas_->GetDocument()->GetCurrent() : nullptr;
  wxFileDialog dialog(this, "Export Graph", SceneFolder(scene),
                      FromNarrow(OfferedName(scene ? scene->fileName_ : std::string())),
                      "(*.pdf)|*.pdf", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition,
                      wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  ExportGraphTo(dialog.GetPath());
}

// Passes on the canvas's current plot rectangle, so the graph shows the range the user has zoomed
// to, together with the full maximum of y.
bool DlgPowder::ExportGraphTo(const wxString &chosen) {
  std::string path;
  DataSet *set = PowderDataSet(canvas_->GetDocument());
  if (!set || !ToNarrow(chosen, path) || !NamesAFile(path)) return false;
  return ExportPowderGraph(WithExtension(path, "pdf"), *set, canvas_->PlotRect(),
                           canvas_->yMaxAll_);
}

// Both ways of closing end here. Nothing happens when the canvas has no document or the kind is
// out of range, as the kind indexes the document's arrays.
void DlgPowder::SaveLayoutAndDestroy(int kind, int) {
  Document *doc = canvas_ ? canvas_->GetDocument() : nullptr;
  if (!doc || kind < 0 || kind >= Document::kDialogKinds) return;
  // Read while the window is still visible and holds its final geometry; the order x, y, width,
  // height is what OpenPowderPattern expects.
  const wxPoint p = GetPosition();
  const wxSize s = GetSize();
  int *layout = doc->dialogLayouts_[kind];
  layout[0] = p.x;
  layout[1] = p.y;
  layout[2] = s.x;
  layout[3] = s.y;
  if (doc->dialogs_[kind] == this) doc->dialogs_[kind] = nullptr;
  // Has to come before Hide, since ReleaseGL frees nothing once the canvas is off screen.
  canvas_->ReleaseGL();
  // Destroy deletes a top-level window only later, when pending events are done, so the canvas
  // must let go of the document first.
  canvas_->ForgetDocument();
  Hide();
  Destroy();
}

void DlgPowder::OnCloseMenu(wxCommandEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }
void DlgPowder::OnCloseWindow(wxCloseEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }

// ------------------------------------------------------------------ command

std::string KelmorInputName(const std::string &sceneFileName) {
  // The fallback keeps an unnamed scene from producing a file called just ".ins".
  const std::string name = OfferedName(sceneFileName);
  return name.empty() ? "powder" : name;
}

namespace {

void HandToKelmor(Document *document, Scene *scene, wxWindow *reference) {
  int phase = 0;
  // With a single phase, or none, there is nothing to choose and index 0 is used. Cancelling the
  // choice ends the command before a file is written.
  if (scene->phases_.size() > 1) {
    DlgLayerSelect dialog(reference, wxID_ANY, scene->phases_, 17, "Select Layer",
                          wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxCLIP_CHILDREN,
                          "dialogBox");
    if (dialog.ShowModal() != wxID_OK) return;
    phase = dialog.GetSelection();
  }
  (void)document;
  // The path depends only on the scene's name, so repeated runs for one scene use the same file.
  const std::string path = prefdir + "tmp/" + KelmorInputName(scene->fileName_) + ".ins";
  export_data(EXPORT_KELMOR, 1, path, *scene, phase);
  // Three separate arguments, no shell: blanks and quotes reach the script
  // as they are.
  const wxString script = FromNarrow(progvar + "KELMOR.sh");
  // The strings are kept in named variables because argv holds only pointers into them, which must
  // stay valid until wxExecute has run. The null at the end of argv marks where the arguments
  // stop.
  const wxString input = FromNarrow(path);
  const wxString kelmor = FromNarrow(defParam.kelmorPath_);
  const wxString viewer = FromNarrow(defParam.viewerPath_);
  std::vector<const wchar_t *> argv = {script.wc_str(), input.wc_str(), kelmor.wc_str(),
                                       viewer.wc_str(), nullptr};
  wxLogNull quiet;  // a script that cannot be started is not reported here
  // Returns without waiting for the script, so the input file has to stay in place after this
  // function ends.
  wxExecute(const_cast<wchar_t **>(argv.data()), wxEXEC_ASYNC);
}

}  // namespace

// A configured kelmorPath_ takes precedence: the built-in window is then neither opened nor
// raised.
void OpenPowderPattern(Document *document, wxWindow *reference) {
  if (!document || !document->IsOK()) return;
  Scene *scene = document->GetCurrent();
  if (!defParam.kelmorPath_.empty()) {
    HandToKelmor(document, scene, reference);
    return;
  }
  // Each document has at most one such window; a second request only brings it to the front.
  if (DialogBase *open = document->dialogs_[DlgPowder::kKind]) {
    if (wxWindow *window = dynamic_cast<wxWindow *>(open)) window->Raise();
    return;
  }
  const wxString title =
      wxString::Format("Powder Diffraction Pattern - (%s)", FromNarrow(scene->fileName_));
  const int *layout = document->dialogLayouts_[DlgPowder::kKind];
  wxPoint pos(layout[0], layout[1]);
  // The saved position may stem from another display arrangement, so it is adjusted before use.
  FitPositionToDisplay(pos, reference);
  // The pointer is not kept: the window registers itself in the document and is deleted through
  // Destroy when closed.
  DlgPowder *window =
      new DlgPowder(document, title, pos, wxSize(layout[2], layout[3]), wxDEFAULT_FRAME_STYLE);
  window->Show(true);
}
