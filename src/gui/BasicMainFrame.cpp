/*
 * Builds the main window from a side pane, an output pane and a centre panel that stacks the
 * document tabs over one GL canvas. The tabs carry no windows of their own: a tab's index picks a
 * Document from documents_, and ShowPage puts that document on the shared canvas. OpenFile reads a
 * file into a new document, gives it a tab and ends in ShowPage, the same path a tab change takes.
 * The tab order and the order of documents_ must therefore stay the same.
 */
#include "gui/BasicMainFrame.h"

#include <algorithm>

#include <wx/laywin.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/render/GLContext.h"
#include "core/util/IO.h"
#include "gui/nxGLCanvas.h"
#include "gui/SidePanel.h"
#include "gui/nxNotebook.h"

wxBEGIN_EVENT_TABLE(BasicMainFrame, MainFrame)
  EVT_SIZE(BasicMainFrame::OnSize)
  EVT_SASH_DRAGGED_RANGE(BasicMainFrame::ID_SIDE_PANE, BasicMainFrame::ID_OUTPUT_PANE,
                         BasicMainFrame::OnSashDrag)
  EVT_NOTEBOOK_PAGE_CHANGED(BasicMainFrame::ID_NOTEBOOK, BasicMainFrame::OnPageChanged)
wxEND_EVENT_TABLE()

namespace {

// Pane sizes of a first run (the settings hold 0 then).
int OrDefault(int v, int fallback) { return v > 16 ? v : fallback; }

}  // namespace

// The layout algorithm serves the sash windows in the order they were created, so the side pane
// takes the full height first and the output pane gets the width that is left.
BasicMainFrame::BasicMainFrame(wxWindow *parent, const wxString &title, const wxPoint &pos,
                               const wxSize &size, long style)
    : MainFrame(parent, title, pos, size, style) {
  wxSashLayoutWindow *side = new wxSashLayoutWindow(this, ID_SIDE_PANE);
  side->SetOrientation(wxLAYOUT_VERTICAL);
  side->SetAlignment(wxLAYOUT_LEFT);
  side->SetSashVisible(wxSASH_RIGHT, true);
  wxWindow *panel = CreateSidePanel(side, &parts_);
  // A first run makes the pane wide enough for the panel's widest row.
  const int width = defParam.mainWindowPanes_[0] > 16
                        ? defParam.mainWindowPanes_[0]
                        : std::max(220, panel->GetBestSize().GetWidth());
  // For a vertical pane only the width counts; the layout sets the length, so 1000 is a mere
  // filler. The output pane below does the same with its height.
  side->SetDefaultSize(wxSize(width, 1000));
  sidePane_ = side;

  wxSashLayoutWindow *bottom = new wxSashLayoutWindow(this, ID_OUTPUT_PANE);
  bottom->SetDefaultSize(wxSize(1000, OrDefault(defParam.mainWindowPanes_[1], 160)));
  bottom->SetOrientation(wxLAYOUT_HORIZONTAL);
  bottom->SetAlignment(wxLAYOUT_BOTTOM);
  bottom->SetSashVisible(wxSASH_TOP, true);
  wxNotebook *pages = new wxNotebook(bottom, ID_OUTPUT_NOTEBOOK);
  output_ = new wxTextCtrl(pages, ID_OUTPUT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_RICH | wxTE_READONLY);
  pages->AddPage(output_, "Output");
  pages->AddPage(new wxTextCtrl(pages, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY),
                 "Summary");
  pages->AddPage(new wxTextCtrl(pages, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, wxTE_MULTILINE),
                 "Comment");
  outputPane_ = bottom;

  centre_ = new wxPanel(this, ID_CENTRE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                        "layoutWindow");
  nxNotebook *tabs = new nxNotebook(centre_, &parts_, ID_NOTEBOOK);
  nxGLCanvas *canvas = new nxGLCanvas(centre_, &parts_, wxID_ANY, wxDefaultPosition,
                                      wxDefaultSize, 0x50000, "GLCanvas", GLContext::gl_attrib);
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  // Proportion 0 keeps the tab row at its own height, and the canvas with proportion 1 takes all
  // the rest.
  column->Add(tabs, 0, wxEXPAND);
  column->Add(canvas, 1, wxEXPAND);
  centre_->SetSizer(column);

  // One empty tab to start with.
  Document *empty = new Document(0);
  // The document goes in before its page, so that index 0 is already valid when the page is
  // selected.
  tabs->documents_.add(empty);
  tabs->AddPage(nullptr, "New", true);
  MakeCurrent();
}

void BasicMainFrame::OnSize(wxSizeEvent &) {
  wxLayoutAlgorithm().LayoutFrame(this, centre_);
}

void BasicMainFrame::OnSashDrag(wxSashEvent &event) {
  if (event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE) return;
  const wxRect r = event.GetDragRect();
  wxSashLayoutWindow *pane = wxDynamicCast(event.GetEventObject(), wxSashLayoutWindow);
  if (!pane) return;
  // Only the dragged dimension is stored, as in the constructor; the new default size takes effect
  // with the LayoutFrame call below.
  if (event.GetId() == ID_SIDE_PANE) pane->SetDefaultSize(wxSize(r.width, 1000));
  else pane->SetDefaultSize(wxSize(1000, r.height));
  wxLayoutAlgorithm().LayoutFrame(this, centre_);
  centre_->Refresh();
}

void BasicMainFrame::ShowPage(int page) {
  nxNotebook *tabs = GetNotebook();
  nxGLCanvas *canvas = GetCanvas();
  if (!tabs || !canvas) return;
  // A page without a document, such as -1 for no selection, gives null. The test for page >= 0
  // must come before the cast, which would turn -1 into a huge index.
  Document *doc = (page >= 0 && static_cast<unsigned long>(page) < tabs->documents_.size())
                      ? tabs->documents_[page]
                      : nullptr;
  canvas->SetDocument(doc);
  canvas->SetupView();
  canvas->Refresh(false);
  Scene *scene = canvas->GetCurrentScene();
  SetTitle(scene ? wxString::FromUTF8(scene->fileName_) + " - NORIX" : wxString("NORIX"));
}

void BasicMainFrame::OnPageChanged(wxBookCtrlEvent &event) {
  ShowPage(event.GetSelection());
  event.Skip();
}

bool BasicMainFrame::OpenFile(const wxString &path, int) {
  nxNotebook *tabs = GetNotebook();
  nxGLCanvas *canvas = GetCanvas();
  if (!tabs || !canvas) return false;
  const std::string file(path.utf8_str());
  ObjContainer<Document> doc(new Document(1));
  Scene *scene = doc->GetCurrent();
  scene->filePath_ = file;
  const size_t slash = file.find_last_of('/');
  scene->fileName_ = slash == std::string::npos ? file : file.substr(slash + 1);
  // A failed read returns before the tabs, the canvas or the recent files are touched, so the
  // document on display stays.
  const int code = ReadFile(*scene);
  if (code != 0) {
    PrintReadError(file, code);
    return false;
  }
  // Build is handed the canvas, so the canvas's context has to be current first for any GL call to
  // reach it.
  canvas->MakeContextCurrent();
  scene->Build(canvas, 2);
  doc->PushHistory(0);
  Document::AppendRecentFiles(file);

  // The first tab is reused while it holds no structure.
  int page;
  if (tabs->documents_.size() == 1 && !tabs->documents_[0]->IsOK()) {
    tabs->documents_.replace(0, doc.get());
    tabs->SetPageText(0, wxString::FromUTF8(scene->fileName_));
    page = 0;
  } else {
    // Both lists grow by one together, which keeps the page number usable as an index into
    // documents_.
    tabs->documents_.add(doc.get());
    tabs->AddPage(nullptr, wxString::FromUTF8(scene->fileName_), false);
    page = static_cast<int>(tabs->GetPageCount()) - 1;
  }
  // ChangeSelection sends no page-changed event, unlike SetSelection, so ShowPage is called
  // directly. That also covers the reused first tab, whose selection does not change.
  if (tabs->GetSelection() != page) tabs->ChangeSelection(page);
  ShowPage(page);
  return true;
}
