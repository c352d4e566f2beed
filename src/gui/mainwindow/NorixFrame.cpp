// Construction of the main window: panes, notebooks, text pages, menus, tool
// bar, status line, title and icon, and its command table.
#include "gui/mainwindow/NorixFrame.h"

#include <wx/font.h>
#include <wx/icon.h>
#include <wx/laywin.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "core/document/Document.h"
#include "core/render/GLContext.h"
#include "core/util/IO.h"
#include "gui/common/SettingsFont.h"
#include "gui/controls/nxFileDropTarget.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/start/StartupTrace.h"
#include "gui/common/stdwrap.h"
#include "gui/common/ToolkitSize.h"
#include "gui/common/WindowLayout.h"

// Entries are searched in this order: the first one that matches an event's
// type and identifier handles it (the help items 187 to 190 therefore go to
// OnHelpPage, not to the view-direction range around them).
wxBEGIN_EVENT_TABLE(NorixFrame, MainFrame)
  EVT_MENU(wxID_NEW, NorixFrame::OnNewStructure)
  EVT_MENU(NorixFrame::ID_NEW_WINDOW, NorixFrame::OnNewWindow)
  EVT_MENU(NorixFrame::ID_NEW_TAB, NorixFrame::OnNewTab)
  EVT_MENU(wxID_OPEN, NorixFrame::OnOpen)
  EVT_MENU(wxID_SAVE, NorixFrame::OnSave)
  EVT_MENU(wxID_SAVEAS, NorixFrame::OnSaveAs)
  EVT_MENU(NorixFrame::ID_EXPORT_DATA, NorixFrame::OnExportData)
  EVT_MENU(NorixFrame::ID_EXPORT_RASTER, NorixFrame::OnExportRasterImage)
  EVT_MENU(NorixFrame::ID_EXPORT_RASTER_SERIES, NorixFrame::OnExportImageSeries)
  EVT_MENU(NorixFrame::ID_EXPORT_VECTOR, NorixFrame::OnExportVectorImage)
  EVT_MENU(NorixFrame::ID_SAVE_OUTPUT_TEXT, NorixFrame::OnSaveOutputText)
  EVT_MENU(wxID_CLOSE, NorixFrame::OnCloseDocument)
  EVT_MENU(wxID_EXIT, NorixFrame::OnExit)
  EVT_MENU(wxID_ABOUT, NorixFrame::OnAbout)
  EVT_MENU(wxID_UNDO, NorixFrame::OnUndo)
  EVT_MENU(wxID_REDO, NorixFrame::OnRedo)
  EVT_MENU_RANGE(NorixFrame::ID_EDIT_PHASE, NorixFrame::ID_EDIT_SHAPE, NorixFrame::OnEditData)
  EVT_MENU(NorixFrame::ID_BONDS, NorixFrame::OnDialogCommand)
  EVT_MENU(NorixFrame::ID_VECTORS, NorixFrame::OnDialogCommand)
  EVT_MENU(NorixFrame::ID_LATTICE_PLANES, NorixFrame::OnDialogCommand)
  EVT_MENU(wxID_PREFERENCES, NorixFrame::OnPreferences)
  EVT_MENU(NorixFrame::ID_ANTIALIASING, NorixFrame::OnAntialiasing)
  EVT_MENU(NorixFrame::ID_PERSPECTIVE, NorixFrame::OnProjection)
  EVT_MENU(NorixFrame::ID_PARALLEL, NorixFrame::OnProjection)
  EVT_MENU(wxID_ZOOM_IN, NorixFrame::OnZoom)
  EVT_MENU(wxID_ZOOM_OUT, NorixFrame::OnZoom)
  EVT_MENU(NorixFrame::ID_FIT, NorixFrame::OnFitToScreen)
  EVT_MENU(NorixFrame::ID_APPEARANCE, NorixFrame::OnDialogCommand)
  EVT_MENU(NorixFrame::ID_CLEAR_TEXT, NorixFrame::OnClearTextArea)
  EVT_MENU(NorixFrame::ID_SHOW_MODELS, NorixFrame::OnShowObject)
  EVT_MENU(NorixFrame::ID_SHOW_DOT_SURFACE, NorixFrame::OnShowObject)
  EVT_MENU(NorixFrame::ID_SHOW_SECTIONS, NorixFrame::OnShowObject)
  EVT_MENU(NorixFrame::ID_SHOW_ISOSURFACES, NorixFrame::OnShowObject)
  EVT_MENU(NorixFrame::ID_SURFACE_COLOURING, NorixFrame::OnShowObject)
  EVT_MENU(NorixFrame::ID_SHOW_SHAPES, NorixFrame::OnShowObject)
  EVT_MENU_RANGE(NorixFrame::ID_MODEL_FIRST, NorixFrame::ID_MODEL_LAST, NorixFrame::OnStyleRadio)
  EVT_MENU_RANGE(NorixFrame::ID_SURFACE_FIRST, NorixFrame::ID_SURFACE_LAST,
                 NorixFrame::OnStyleRadio)
  EVT_MENU_RANGE(NorixFrame::ID_SHAPE_FIRST, NorixFrame::ID_SHAPE_LAST, NorixFrame::OnStyleRadio)
  EVT_MENU_RANGE(NorixFrame::ID_PROPERTIES_GENERAL, NorixFrame::ID_PROPERTIES_SECTIONS,
                 NorixFrame::OnProperties)
  EVT_MENU(NorixFrame::ID_BOUNDARY, NorixFrame::OnDialogCommand)
  EVT_MENU(NorixFrame::ID_ORIENTATION, NorixFrame::OnDialogCommand)
  EVT_MENU(NorixFrame::ID_EQUIVALENT_POSITIONS, NorixFrame::OnDialogCommand)
  EVT_MENU(NorixFrame::ID_GEOMETRY, NorixFrame::OnDialogCommand)
  EVT_MENU(NorixFrame::ID_STANDARDIZE, NorixFrame::OnStructureTidy)
  EVT_MENU(NorixFrame::ID_NIGGLI, NorixFrame::OnStructureTidy)
  EVT_MENU(NorixFrame::ID_SITE_POTENTIALS, NorixFrame::OnSitePotentials)
  EVT_MENU_RANGE(NorixFrame::ID_MODEL_DENSITY_FIRST, NorixFrame::ID_MODEL_DENSITY_LAST,
                 NorixFrame::OnModelDensity)
  EVT_MENU(NorixFrame::ID_PATTERSON_FROM_DATA, NorixFrame::OnModelDensity)
  EVT_MENU(NorixFrame::ID_POWDER, NorixFrame::OnPowderPattern)
  EVT_MENU(NorixFrame::ID_2D_DISPLAY, NorixFrame::On2DDataDisplay)
  EVT_MENU(NorixFrame::ID_LINE_PROFILE, NorixFrame::OnLineProfile)
  EVT_MENU(NorixFrame::ID_PEAK_SEARCH, NorixFrame::OnPeakSearch)
  EVT_MENU(NorixFrame::ID_VORONOI, NorixFrame::OnPeakSearch)
  EVT_MENU(NorixFrame::ID_DENSITY_CONVERSION, NorixFrame::OnConvertElectronDensities)
  EVT_MENU(NorixFrame::ID_STRUCTURE_FACTORS, NorixFrame::OnStructureFactors)
  EVT_MENU(NorixFrame::ID_FOURIER, NorixFrame::OnFourierSynthesis)
  EVT_MENU_RANGE(NorixFrame::ID_RESERVED_FIRST, NorixFrame::ID_RESERVED_LAST,
                 NorixFrame::OnReservedTool)
  EVT_MENU_RANGE(NorixFrame::ID_MANUAL, NorixFrame::ID_HELP_LAST, NorixFrame::OnHelpPage)
  EVT_MENU_OPEN(NorixFrame::OnMenuOpen)
  EVT_MENU_RANGE(NorixFrame::ID_RECENT_FIRST, NorixFrame::ID_RECENT_LAST,
                 NorixFrame::OnRecentFile)
  EVT_MENU_RANGE(NorixFrame::ID_VIEW_A, NorixFrame::ID_VIEW_STANDARD, NorixFrame::OnViewAlong)
  EVT_MENU_RANGE(NorixFrame::ID_ROTATE_FIRST, NorixFrame::ID_ROTATE_LAST, NorixFrame::OnRotate)
  EVT_MENU_RANGE(NorixFrame::ID_TRANSLATE_UP, NorixFrame::ID_TRANSLATE_RIGHT,
                 NorixFrame::OnTranslate)
  EVT_BUTTON(wxID_PROPERTIES, NorixFrame::OnProperties)
  EVT_BUTTON(NorixFrame::ID_SIDE_BOUNDARY, NorixFrame::OnDialogCommand)
  EVT_BUTTON(NorixFrame::ID_SIDE_ORIENTATION, NorixFrame::OnDialogCommand)
  EVT_BUTTON(wxID_ZOOM_IN, NorixFrame::OnZoom)
  EVT_BUTTON(wxID_ZOOM_OUT, NorixFrame::OnZoom)
  EVT_RADIOBOX(NorixFrame::ID_SIDE_MODEL_STYLE, NorixFrame::OnSideModelStyle)
  EVT_CHOICE(NorixFrame::ID_SIDE_MODEL_STYLE, NorixFrame::OnSideModelStyle)
  EVT_RADIOBOX(NorixFrame::ID_SIDE_VOLUMETRIC_STYLE, NorixFrame::OnSideVolumetricStyle)
  EVT_CHOICE(NorixFrame::ID_SIDE_VOLUMETRIC_STYLE, NorixFrame::OnSideVolumetricStyle)
  EVT_RADIOBOX(NorixFrame::ID_SIDE_SHAPE_STYLE, NorixFrame::OnSideShapeStyle)
  EVT_CHOICE(NorixFrame::ID_SIDE_SHAPE_STYLE, NorixFrame::OnSideShapeStyle)
  EVT_CHECKBOX(1, NorixFrame::OnShowObject)
  EVT_CHECKBOX(2, NorixFrame::OnShowObject)
  EVT_CHECKBOX(3, NorixFrame::OnShowObject)
  EVT_CHECKBOX(4, NorixFrame::OnShowObject)
  EVT_CHECKBOX(5, NorixFrame::OnShowObject)
  EVT_CHECKBOX(6, NorixFrame::OnShowObject)
  EVT_CLOSE(NorixFrame::OnCloseWindow)
  EVT_NOTEBOOK_PAGE_CHANGING(NorixFrame::ID_NOTEBOOK, NorixFrame::OnTabChanging)
  EVT_NOTEBOOK_PAGE_CHANGED(NorixFrame::ID_NOTEBOOK, NorixFrame::OnTabChanged)
  EVT_TEXT_MAXLEN(NorixFrame::ID_OUTPUT, NorixFrame::OnOutputFull)
  EVT_ACTIVATE(NorixFrame::OnActivate)
  EVT_SASH_DRAGGED_RANGE(NorixFrame::ID_LEFT_PANE, NorixFrame::ID_BOTTOM_PANE,
                         NorixFrame::OnSashDragged)
  EVT_SIZE(NorixFrame::OnSize)
wxEND_EVENT_TABLE()

bool LoadPngBitmap(const wxString &path, wxBitmap &bitmap) {
  // A missing picture is not an error worth a message box.
  wxLogNull quiet;
  // The log is silent only until this function returns. Callers learn of a failure from the result
  // or from the bitmap: the constructor then sets no icon, and the tool bar puts in a placeholder.
  return bitmap.LoadFile(path, wxBITMAP_TYPE_PNG);
}

// The folder name is appended directly, so progvar has to end with a separator: "/opt/norix/"
// gives "/opt/norix/img/light/". The result ends with one as well, and a file name can follow at
// once.
wxString ToolPictureFolder(bool dark) {
  return wxString::FromUTF8(progvar) + (dark ? "img/dark/" : "img/light/");
}

// Builds the window in stages: the three sash panes with their contents, then menus, tool bar and
// status line. The child windows are created with new and belong to their parents, so the pointers
// kept in members are for access only and must not be deleted. Saved pane sizes are used only when
// they are above 0, which also covers a first run.
NorixFrame::NorixFrame(wxWindow *parent, const wxString &title, const wxPoint &pos,
                       const wxSize &size, long style)
    : MainFrame(parent, title, pos, size, style) {
  // Left pane with the side panel; its width is the saved one when there is
  // one, else the panel's own.
  leftPane_ = new wxSashLayoutWindow(this, ID_LEFT_PANE, wxDefaultPosition, wxDefaultSize,
                                     wxBORDER_NONE, "layoutWindow");
  // Vertical orientation with left alignment makes a strip along the left edge whose width is what
  // counts; its sash is therefore on the right, facing the centre.
  leftPane_->SetOrientation(wxLAYOUT_VERTICAL);
  leftPane_->SetAlignment(wxLAYOUT_LEFT);
  leftPane_->SetSashVisible(wxSASH_RIGHT, true);
  // The side panel, the document tabs and the canvas all receive the address of parts_, so they
  // work on one shared object of this window.
  sidePanelWindow_ = CreateSidePanel(leftPane_, &parts_);
  StartupMark("side panel");
  int sideWidth = sidePanelWindow_->GetBestSize().GetWidth();
  // A saved width wins over the panel's own: with a best width of 180 and a saved 240 the pane
  // gets 240, while a saved 0 leaves it at 180.
  if (defParam.mainWindowPanes_[0] > 0) sideWidth = defParam.mainWindowPanes_[0];
  // Only the width matters here. The layout algorithm gives a left-aligned pane the height that is
  // available, so 1000 is just a nominal figure.
  leftPane_->SetDefaultSize(wxSize(sideWidth, 1000));
  // A second pointer to the same window, as outputPane_ is for the bottom pane. Code that replaces
  // a pane has to update both.
  sidePane_ = leftPane_;

  // Shows no sash of its own; the ones that the user can drag belong to the left and the bottom
  // pane.
  centrePane_ = new wxSashLayoutWindow(this, ID_CENTRE_PANE, wxDefaultPosition, wxDefaultSize,
                                       wxBORDER_NONE, "layoutWindow");
  centrePane_->SetDefaultSize(wxSize(800, 500));
  centrePane_->SetAlignment(wxLAYOUT_TOP);
  centrePane_->SetOrientation(wxLAYOUT_HORIZONTAL);

  // A first run has no saved output height.
  const int outputHeight = defParam.mainWindowPanes_[1] > 0 ? defParam.mainWindowPanes_[1] : 160;
  // The height is given as the window's size and again as the default size in the next call,
  // because the layout algorithm takes its figure from the default size.
  bottomPane_ = new wxSashLayoutWindow(this, ID_BOTTOM_PANE, wxDefaultPosition,
                                       wxSize(-1, outputHeight), wxBORDER_NONE, "layoutWindow");
  bottomPane_->SetDefaultSize(wxSize(800, outputHeight));
  bottomPane_->SetAlignment(wxLAYOUT_BOTTOM);
  bottomPane_->SetOrientation(wxLAYOUT_HORIZONTAL);
  // Sash drags are bound by the identifier range ID_LEFT_PANE to ID_BOTTOM_PANE. A pane with a
  // number outside that range would not reach OnSashDragged.
  bottomPane_->SetSashVisible(wxSASH_TOP, true);
  outputPane_ = bottomPane_;

  // Document tabs above the 3D view; the tabs' pages stay empty.
  nxNotebook *tabs = new nxNotebook(centrePane_, &parts_, ID_NOTEBOOK, wxDefaultPosition,
                                    wxDefaultSize, 0);
  // Kept in a named variable because the canvas is given a pointer to its data, which must stay
  // valid while the canvas is being constructed.
  const std::vector<int> attributes = DisplayGLAttributes();
  nxGLCanvas *canvas =
      new nxGLCanvas(centrePane_, &parts_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE, "GLCanvas", attributes.data());
  // The tabs have proportion 0 and keep their own height; the canvas has proportion 1 and takes
  // the rest of the pane.
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  column->Add(tabs, 0, wxEXPAND | wxALL, 0);
  column->Add(canvas, 1, wxEXPAND | wxLEFT, 0);
  centrePane_->SetSizer(column);
  // The page is null because the tabs serve only as a row to click on: the one canvas below them
  // is a sibling in the sizer, not a page of the notebook.
  tabs->AddPage(nullptr, "NORIX", false);
  StartupMark("3D view");

  // The output pages.
  outputPages_ = new nxTabRowNotebook(bottomPane_, ID_OUTPUT_NOTEBOOK, wxDefaultPosition,
                                      wxDefaultSize, wxNB_BOTTOM, "notebook");
  // Shared by Output and Summary, which the user can read but not edit. The Comment page repeats
  // these flags without wxTE_READONLY, as its text is meant to be typed.
  const long readOnly = wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxVSCROLL;
  // This page has an identifier of its own because the event table ties ID_OUTPUT to OnOutputFull,
  // which is called when the control reaches its text limit.
  output_ = new wxTextCtrl(outputPages_, ID_OUTPUT, wxEmptyString, wxDefaultPosition,
                           wxSize(-1, -1), readOnly, wxDefaultValidator, "text");
  outputPages_->AddPage(output_, wxGetTranslation("Output"), false);
  summary_ = new wxTextCtrl(outputPages_, wxID_ANY, wxEmptyString, wxDefaultPosition,
                            wxSize(-1, -1), readOnly, wxDefaultValidator, "text");
  outputPages_->AddPage(summary_, wxGetTranslation("Summary"), false);
  comment_ = new wxTextCtrl(outputPages_, wxID_ANY, wxEmptyString, wxDefaultPosition,
                            wxSize(-1, -1), wxTE_MULTILINE | wxTE_RICH | wxVSCROLL,
                            wxDefaultValidator, "text");
  outputPages_->AddPage(comment_, wxGetTranslation("Comment"), false);
  wxBoxSizer *bottom = new wxBoxSizer(wxVERTICAL);
  bottom->Add(outputPages_, 1, wxEXPAND | wxLEFT, 0);
  bottomPane_->SetSizer(bottom);

  // The text-area font of the settings, on Output and Summary only.
  UseSettingsFont(output_);
  UseSettingsFont(summary_);

  MakeCurrent();
  // The window takes ownership of the drop target, so it is neither kept nor deleted here.
  SetDropTarget(new nxFileDropTarget(this));

  StartupMark("output pages");
  BuildMenus();
  StartupMark("menus");
  BuildToolBar();
  AddKeypadZoomKeys(this);
  StartupMark("tool bar");

  CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, "status_line");
  SetTitle("NORIX");
  const wxString logo = wxString::FromUTF8(progvar) + "img/logo.png";
  wxBitmap logoBitmap;
  // The picture is optional: if it cannot be loaded, the window opens without an icon of its own.
  if (LoadPngBitmap(logo, logoBitmap)) {
    wxIcon icon;
    icon.CopyFromBitmap(logoBitmap);
    SetIcon(icon);
  }
  // Comes last because the menu bar, tool bar and status line reduce the client area that the
  // panes have to share.
  LayoutPanes();
}

NorixFrame::~NorixFrame() {}

// Translates a pane's identifier into its window. Any other number gives null, so callers with an
// unchecked identifier have to test the result.
wxSashLayoutWindow *NorixFrame::GetPane(int id) const {
  switch (id) {
    case ID_LEFT_PANE: return leftPane_;
    case ID_CENTRE_PANE: return centrePane_;
    case ID_BOTTOM_PANE: return bottomPane_;
    default: return nullptr;
  }
}

// Each test guards the next one: canvas, its document, then the document's own state. A missing
// canvas or document simply gives false, so callers need no checks before asking.
bool NorixFrame::HasValidDocument() const {
  const nxGLCanvas *canvas = GetCanvas();
  return canvas && canvas->GetDocument() && canvas->GetDocument()->IsOK();
}

namespace {

// One menu item of the tables below: a separator has id 0; a submenu has
// a non-null `sub` filled in by the caller.
struct ItemSpec {
  // An & marks the access key and the text after a tab is the shortcut, as in "Undo\tCtrl+Z". The
  // whole string, shortcut included, is the key for the translation, so changing a shortcut also
  // changes what the catalogue must contain.
  const char *label;
  int id;
  wxItemKind kind;
  const char *help;
  bool translate;
};

// With translate false the text is used as written. With true, a text that the catalogue does not
// contain also comes back unchanged, so a missing translation shows the English label.
wxString Text(const char *text, bool translate) {
  return translate ? wxGetTranslation(text) : wxString(text);
}

// Appends in table order after whatever the menu already holds. A menu can therefore be built in
// several calls with a submenu attached between them, as the Edit and Utilities menus are.
void AddItems(wxMenu *menu, const ItemSpec *items, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const ItemSpec &s = items[i];
    // Tested before anything else is read, so the label, kind and help text of such an entry have
    // no effect.
    if (s.id == 0) {
      menu->AppendSeparator();
      continue;
    }
    menu->Append(s.id, Text(s.label, s.translate), Text(s.help, s.translate), s.kind);
  }
}

// Expands to two arguments, the array and its number of entries: ITEMS(editTop) passes editTop and
// 3. It needs the array itself in scope, because with a pointer the division would give a wrong
// count.
#define ITEMS(a) a, sizeof(a) / sizeof(a[0])

// The item kinds of the tables.
const wxItemKind N = wxITEM_NORMAL, C = wxITEM_CHECK, R = wxITEM_RADIO;

}  // namespace

// Each function called here creates its menu and leaves it in a member, so they have to run before
// the menus are appended. From then on the bar owns the menus, and the members remain as a way to
// reach their items.
void NorixFrame::BuildMenus() {
  BuildFileMenu();
  BuildEditMenu();
  BuildViewMenu();
  BuildObjectsMenu();
  BuildUtilitiesMenu();
  BuildHelpMenu();

  wxMenuBar *bar = new wxMenuBar;
  bar->Append(fileMenu_, wxGetTranslation("&File"));
  bar->Append(editMenu_, wxGetTranslation("&Edit"));
  bar->Append(viewMenu_, wxGetTranslation("&View"));
  bar->Append(objectsMenu_, wxGetTranslation("&Objects"));
  bar->Append(utilitiesMenu_, "&Utilities");
  bar->Append(helpMenu_, "&Help");
  SetMenuBar(bar);
}

// New, Open (with its recent files), Save, the exports, Close and Exit; New
// Tab only where the preference asks for tabs.
void NorixFrame::BuildFileMenu() {
  fileMenu_ = new wxMenu;
  fileMenu_->Append(wxID_NEW, wxGetTranslation("&New Structure...\tCtrl+N"),
                    wxGetTranslation("Create new structure."), N);
  fileMenu_->Append(ID_NEW_WINDOW, wxGetTranslation("New &Window"), wxEmptyString, N);
  // Records whether this menu was built with a New Tab item. The preference can change later in
  // the preferences dialog, so this member, not the preference, tells what the menu contains.
  tabCommand_ = (defParam.windowFlags_ & DefaultParam::OPEN_IN_CURRENT_TAB) != 0;
  if (tabCommand_)
    fileMenu_->Append(ID_NEW_TAB, wxGetTranslation("New Tab\tCtrl+T"), wxEmptyString, N);
  fileMenu_->AppendSeparator();
  fileMenu_->Append(wxID_OPEN, wxGetTranslation("&Open...\tCtrl+O"), wxEmptyString, N);
  // Starts empty and is kept in a member so that it can be filled later. Entries reach
  // OnRecentFile only with identifiers from ID_RECENT_FIRST to ID_RECENT_LAST.
  recentMenu_ = new wxMenu;
  fileMenu_->AppendSubMenu(recentMenu_, wxGetTranslation("Open Recent"));
  // Begins with a separator to close off the group around Open. The table is static and constant,
  // so a second window uses the same copy.
  static const ItemSpec fileRest[] = {
      {"", 0, N, "", true},
      {"&Save\tCtrl+S", wxID_SAVE, N, "", true},
      {"Save &As...\tCtrl+Shift+S", wxID_SAVEAS, N, "", true},
      {"&Export Data...", ID_EXPORT_DATA, N, "", true},
      {"", 0, N, "", true},
      {"Export &Raster Image...", ID_EXPORT_RASTER, N, "", true},
      {"Export &Vector Image...", ID_EXPORT_VECTOR, N, "", true},
      {"Save Output &Text...", ID_SAVE_OUTPUT_TEXT, N, "", true},
      {"", 0, N, "", true},
      {"&Close\tCtrl+W", wxID_CLOSE, N, "", true},
      {"E&Xit\tCtrl+Q", wxID_EXIT, N, "", true},
  };
  AddItems(fileMenu_, ITEMS(fileRest));
}

// Undo and Redo, the Edit Data submenu, the bond, vector and lattice-plane
// dialogs and the preferences.
void NorixFrame::BuildEditMenu() {
  editMenu_ = new wxMenu;
  // The menu is assembled in three steps because AddItems appends plain items only, and the Edit
  // Data submenu has to stand between Redo and the dialogs.
  static const ItemSpec editTop[] = {
      {"Undo\tCtrl+Z", wxID_UNDO, N, "", true},
      {"Redo\tCtrl+Shift+Z", wxID_REDO, N, "", true},
      {"", 0, N, "", true},
  };
  AddItems(editMenu_, ITEMS(editTop));
  wxMenu *editData = new wxMenu;
  // The table of events sends the range ID_EDIT_PHASE to ID_EDIT_SHAPE to OnEditData. An item
  // added here needs a number inside that range or an event entry of its own.
  static const ItemSpec editDataItems[] = {
      {"&Phase...\tCtrl+E", ID_EDIT_PHASE, N, "", true},
      {"&Unit Cell...", ID_EDIT_UNIT_CELL, N, "", true},
      {"&Structure Parameters...", ID_EDIT_STRUCTURE, N, "", true},
      {"&Volumetric Data...", ID_EDIT_VOLUMETRIC, N, "", true},
      {"&Crystal Shape...", ID_EDIT_SHAPE, N, "", true},
  };
  AddItems(editData, ITEMS(editDataItems));
  editMenu_->Append(ID_EDIT_DATA_MENU, wxGetTranslation("&Edit Data"), editData);
  static const ItemSpec editRest[] = {
      {"&Bonds...\tCtrl+B", ID_BONDS, N, "", true},
      {"&Vectors...", ID_VECTORS, N, "", true},
      {"&Lattice Planes...", ID_LATTICE_PLANES, N, "", true},
      {"", 0, N, "", true},
      {"Preferences...", wxID_PREFERENCES, N, "", true},
  };
  AddItems(editMenu_, ITEMS(editRest));
}

// Antialiasing, the projection, zoom and fit, the overall appearance and the
// clearing of the text area.
void NorixFrame::BuildViewMenu() {
  viewMenu_ = new wxMenu;
  // Neighbouring radio items form one group in wxWidgets, so Parallel and Perspective exclude each
  // other, and the separator after them ends the group. An item of another kind placed between
  // them would split it into two. The first item of a group starts out checked, here Parallel.
  static const ItemSpec viewItems[] = {
      {"Antialiasing", ID_ANTIALIASING, C, "Enable or disable line smoothing.", true},
      {"Para&llel", ID_PARALLEL, R, "", true},
      {"&Perspective", ID_PERSPECTIVE, R, "", true},
      {"", 0, N, "", true},
      {"Zoom In\tCtrl++", wxID_ZOOM_IN, N, "", true},
      {"Zoom Out\tCtrl+-", wxID_ZOOM_OUT, N, "", true},
      {"&Fit to Screen", ID_FIT, N, "", true},
      {"", 0, N, "", true},
      {"Overall &Appearance...\tCtrl+Shift+A", ID_APPEARANCE, N,
       "Light, Depth-Cueing, Background, and Projection type", true},
      {"", 0, N, "", true},
      {"&Clear Text Area", ID_CLEAR_TEXT, N, "", true},
  };
  AddItems(viewMenu_, ITEMS(viewItems));
  // The item has to exist before it can be checked, so this follows AddItems. It reflects the
  // line-smoothing bit of viewOptions_, which is separate from the multisampling request in the
  // OpenGL attribute list.
  viewMenu_->Check(ID_ANTIALIASING, (defParam.viewOptions_ & DefaultParam::LINE_SMOOTHING) != 0);
}

// What is shown and in which style (models, volumetric data, crystal
// shapes), the six Properties pages, Boundary and Orientation.
void NorixFrame::BuildObjectsMenu() {
  objectsMenu_ = new wxMenu;
  modelsMenu_ = new wxMenu;
  // The check items above the separator switch independently of one another, whereas the radio
  // items below it select one style. The styles are handled as the range ID_MODEL_FIRST to
  // ID_MODEL_LAST, so their numbers cannot be chosen freely.
  static const ItemSpec modelItems[] = {
      {"Show Models", ID_SHOW_MODELS, C, "", true},
      {"Show Dot Surface", ID_SHOW_DOT_SURFACE, C, "", true},
      {"", 0, N, "", true},
      {"Ball-and-Stick", 138, R, "", true},
      {"Space-Filling", 139, R, "", true},
      {"Polyhedral", 140, R, "", true},
      {"Wireframe", 141, R, "", true},
      {"Stick", 142, R, "", true},
  };
  AddItems(modelsMenu_, ITEMS(modelItems));
  // Hands the submenu over to objectsMenu_, which owns it from here on; modelsMenu_ stays valid as
  // a shortcut to its items for as long as the menu bar exists.
  objectsMenu_->Append(ID_MODELS_MENU, wxGetTranslation("Structural &Models"), modelsMenu_);
  volumetricMenu_ = new wxMenu;
  // Three independent check items, then one group of three styles. The separator matters only to
  // the eye here, since the change from check to radio items already starts a new group.
  static const ItemSpec volumetricItems[] = {
      {"Show Sections", ID_SHOW_SECTIONS, C, "", true},
      {"Show Isosurfaces", ID_SHOW_ISOSURFACES, C, "", true},
      {"Surface Coloring", ID_SURFACE_COLOURING, C, "", true},
      {"", 0, N, "", true},
      {"Smooth Shading", 146, R, "", true},
      {"Wireframe", 147, R, "", true},
      {"Dot Surface", 148, R, "", true},
  };
  AddItems(volumetricMenu_, ITEMS(volumetricItems));
  objectsMenu_->Append(ID_VOLUMETRIC_MENU, wxGetTranslation("&Volumetric Data"),
                       volumetricMenu_);
  shapesMenu_ = new wxMenu;
  // "Wireframe" stands in three of these submenus, as 141, 147 and 153. The styles share the
  // handler OnStyleRadio, which therefore has to go by the identifier and not by the label.
  static const ItemSpec shapeItems[] = {
      {"Show Shapes", ID_SHOW_SHAPES, C, "", true},
      {"", 0, N, "", true},
      {"Unicolor", 151, R, "", true},
      {"Custom Color", 152, R, "", true},
      {"Wireframe", 153, R, "", true},
  };
  AddItems(shapesMenu_, ITEMS(shapeItems));
  objectsMenu_->Append(ID_SHAPES_MENU, wxGetTranslation("&Crystal Shapes"), shapesMenu_);
  objectsMenu_->AppendSeparator();
  propertiesMenu_ = new wxMenu;
  // These numbers have to agree with the range ID_PROPERTIES_GENERAL to ID_PROPERTIES_SECTIONS,
  // which the event table sends to OnProperties; General comes first and Sections last.
  static const ItemSpec propertyItems[] = {
      {"&General...\tCtrl+Shift+P", 125, N, "Axis, Unit cell", true},
      {"&Atoms...", 126, N, "", true},
      {"&Bonds...", 127, N, "", true},
      {"&Polyhedra...", 128, N, "", true},
      {"&Isosurfaces...", 129, N, "", true},
      {"&Sections...", 130, N, "", true},
  };
  AddItems(propertiesMenu_, ITEMS(propertyItems));
  objectsMenu_->Append(ID_PROPERTIES_MENU, wxGetTranslation("&Properties"), propertiesMenu_);
  // Both commands lead to OnDialogCommand, and so do the buttons ID_SIDE_BOUNDARY and
  // ID_SIDE_ORIENTATION, so a change in that handler affects the menu and the buttons alike.
  static const ItemSpec objectRest[] = {
      {"&Boundary...\tCtrl+Shift+B", ID_BOUNDARY, N, "", true},
      {"&Orientation...\tCtrl+Shift+O", ID_ORIENTATION, N, "", true},
  };
  AddItems(objectsMenu_, ITEMS(objectRest));
}

// The calculations on the structure and its volumetric data, with the
// Patterson submenu.
void NorixFrame::BuildUtilitiesMenu() {
  utilitiesMenu_ = new wxMenu;
  // Standardization and Niggli reduction share the handler OnStructureTidy and differ only by
  // identifier. The model densities, 165 and 166, are continued by 167 and 168 in the Patterson
  // submenu; such commands are bound as one range to OnModelDensity, so renumbering an item here
  // can detach it from its handler.
  static const ItemSpec utilityTop[] = {
      {"&Equivalent Positions...", ID_EQUIVALENT_POSITIONS, N, "", true},
      {"&Geometrical Parameters...", ID_GEOMETRY, N, "", true},
      {"", 0, N, "", true},
      {"&Standardization of Crystal Data", ID_STANDARDIZE, N, "", true},
      {"&Niggli-Reduced Cell", ID_NIGGLI, N, "", true},
      {"Site Potentials and &Madelung Energy...", ID_SITE_POTENTIALS, N, "", true},
      {"", 0, N, "", true},
      {"&Powder Diffraction Pattern...", ID_POWDER, N, "", true},
      {"Structure Factors...", ID_STRUCTURE_FACTORS, N, "", true},
      {"Fourier Synthesis...", ID_FOURIER, N, "", true},
      {"", 0, N, "", true},
      {"Model Electron Densities...", 165, N, "", true},
      {"Model Nuclear Densities...", 166, N, "", true},
  };
  AddItems(utilitiesMenu_, ITEMS(utilityTop));
  pattersonMenu_ = new wxMenu;
  // The last item has its own event entry but ends in OnModelDensity like the range of model
  // densities, so that handler has to distinguish the sources by identifier.
  static const ItemSpec pattersonItems[] = {
      {"From Model Electron Densities...", 167, N, "", true},
      {"From Model Nuclear Densities...", 168, N, "", true},
      {"From Volumetric Data", ID_PATTERSON_FROM_DATA, N, "", true},
  };
  AddItems(pattersonMenu_, ITEMS(pattersonItems));
  utilitiesMenu_->Append(ID_PATTERSON_MENU, wxGetTranslation("Patterson Densities"),
                         pattersonMenu_);
  // Opens with a separator to set these items off from the Patterson submenu just appended. Peak
  // Search and Voronoi Integration both arrive in OnPeakSearch, again told apart by identifier.
  static const ItemSpec utilityRest[] = {
      {"", 0, N, "", true},
      {"&2D Data Display...", ID_2D_DISPLAY, N, "", true},
      {"&Line Profile...", ID_LINE_PROFILE, N, "", true},
      {"Peak Search...", ID_PEAK_SEARCH, N, "", true},
      {"Voronoi Integration of Densities...", ID_VORONOI, N, "", true},
      {"Integrate Voxel Data in Each Polyhedron", ID_VOXEL_INTEGRATION, N, "", false},
      {"&Conversion of Electron Densities...", ID_DENSITY_CONVERSION, N, "", true},
  };
  AddItems(utilitiesMenu_, ITEMS(utilityRest));
}

// Labels are used untranslated, in line with the menu's title in BuildMenus. The standard
// identifier wxID_ABOUT, like wxID_EXIT and wxID_PREFERENCES in the other menus, lets wxWidgets
// move the item to the application menu on macOS, so it should not be replaced by a private
// number.
void NorixFrame::BuildHelpMenu() {
  helpMenu_ = new wxMenu;
  static const ItemSpec helpItems[] = {
      {"&Manual\tF1", ID_MANUAL, N, "", false},
      {"&Check for Updates...", ID_CHECK_UPDATES, N, "", false},
      {"", 0, N, "", false},
      {"&About NORIX...", wxID_ABOUT, N, "", false},
  };
  AddItems(helpMenu_, ITEMS(helpItems));
}

// Fills the bar from left to right with view directions, rotation, translation and zoom, the last
// three groups each ending in a step field. wxWidgets reports a click on a tool as a menu command,
// so the buttons are served by the EVT_MENU entries and need none of their own.
void NorixFrame::BuildToolBar() {
  wxToolBar *bar = CreateToolBar(wxTB_HORIZONTAL, wxID_ANY, "toolbar");
  bar->SetToolBitmapSize(wxSize(24, 24));
  // Light or dark pictures are chosen once, from the system's appearance at the time the bar is
  // built.
  const wxString folder = ToolPictureFolder(wxSystemSettings::GetAppearance().IsDark());
  auto tool = [&](int id, const char *file, const char *label, const char *help) {
    wxBitmap bitmap;
    LoadPngBitmap(folder + file, bitmap);
    // A picture that cannot be loaded is replaced by a bitmap of the bar's tool size, so the
    // button is still added with its label, its tip and a working command.
    if (!bitmap.IsOk()) bitmap = wxBitmap(24, 24);
    bar->AddTool(id, label, bitmap, help, wxITEM_NORMAL);
  };
  nxGLCanvas *canvas = GetCanvas();
  // Adds a caption and a field bound to a float inside the canvas. The field works on the canvas's
  // own number, so the canvas has to exist before the bar is built and must not go away while the
  // fields are in use.
  auto step = [&](const char *text, float *value, int digits) {
    bar->AddControl(new wxStaticText(bar, wxID_ANY, wxString::FromUTF8(text), wxDefaultPosition,
                                     wxDefaultSize, 0, "staticText"),
                    wxEmptyString);
    nxTextCtrl *field = new nxTextCtrl(bar, wxID_ANY, value, digits, wxDefaultPosition,
                                       wxDefaultSize, wxTE_PROCESS_ENTER, wxDefaultValidator,
                                       "text");
    // The sample text stands for the widest number the field should have room for: four digits, a
    // point and one decimal.
    FitFieldToText(field, "0000.0");
    bar->AddControl(field, wxEmptyString);
  };
  // The starred names are the axes of the reciprocal lattice, as is usual in crystallography.
  // These tools are handled as the range ID_VIEW_A to ID_VIEW_STANDARD, so their identifiers have
  // to stay inside it.
  tool(ID_VIEW_A, "a.png", "a", "View along the a axis");
  tool(ID_VIEW_B, "b.png", "b", "View along the b axis");
  tool(ID_VIEW_C, "c.png", "c", "View along the c axis");
  tool(ID_VIEW_A_STAR, "as.png", "a*", "View along the a* axis");
  tool(ID_VIEW_B_STAR, "bs.png", "b*", "View along the b* axis");
  tool(ID_VIEW_C_STAR, "cs.png", "c*", "View along the c* axis");
  tool(ID_VIEW_STANDARD, "btn_sh.png", "Standard orientation",
       "Standard orientation of crystal shape");
  // Both buttons of an axis have the same tip; the sign in the label and the identifier carry the
  // sense of rotation.
  tool(ID_ROTATE_X_MINUS, "up.png", "-x", "Rotate around the x axis");
  tool(ID_ROTATE_X_PLUS, "down.png", "+x", "Rotate around the x axis");
  tool(ID_ROTATE_Y_MINUS, "left.png", "-y", "Rotate around the y axis");
  tool(ID_ROTATE_Y_PLUS, "right.png", "+y", "Rotate around the y axis");
  tool(ID_ROTATE_Z_MINUS, "btn_rc.png", "-z", "Rotate around the z axis");
  tool(ID_ROTATE_Z_PLUS, "btn_cc.png", "+z", "Rotate around the z axis");
  // The bytes C2 B0 are the degree sign in UTF-8. The helper decodes its caption as UTF-8, so the
  // sign does not depend on the locale.
  step(" Step (\xC2\xB0): ", &canvas->rotationStep_, 1);
  // Labels such as "+y" and "-x" occur both here and among the rotation tools, so a tool has to be
  // looked up by its identifier.
  tool(ID_TRANSLATE_UP, "arrow_u.png", "+y", "Translate upward");
  tool(ID_TRANSLATE_DOWN, "arrow_d.png", "-y", "Translate downward");
  tool(ID_TRANSLATE_LEFT, "arrow_l.png", "-x", "Translate leftward");
  tool(ID_TRANSLATE_RIGHT, "arrow_r.png", "+x", "Translate rightward");
  step(" Step (px): ", &canvas->translationStep_, -1);
  // The zoom and fit tools use the identifiers of the View menu items, so button and menu item run
  // the same handlers, OnZoom and OnFitToScreen.
  tool(wxID_ZOOM_IN, "zoom_in.png", "Zoom in", "Zoom in");
  tool(wxID_ZOOM_OUT, "zoom_out.png", "Zoom out", "Zoom out");
  tool(ID_FIT, "btn_fit.png", "Fit", "Fit to the screen");
  step(" Step (%): ", &canvas->magnificationStep_, -1);
  // Twenty tools and three fields: with the theme's padding the last field
  // would lie past the edge of a window 1024 pixels wide.
  CompactToolBar(bar);
  // Lays out the tools added so far, so it has to follow the last tool and the change of spacing;
  // a tool added later would need another call.
  bar->Realize();
}

// Hands the window out as a MainFrame, so the caller does not depend on NorixFrame. It has no
// parent and is still hidden, as a new wxFrame is, so the caller has to show it. Like other
// top-level windows it should be ended with Destroy rather than delete, so that pending events are
// dealt with first.
MainFrame *CreateMainFrame(const wxPoint &pos, const wxSize &size) {
  return new NorixFrame(nullptr, "NORIX", pos, size, wxDEFAULT_FRAME_STYLE);
}
