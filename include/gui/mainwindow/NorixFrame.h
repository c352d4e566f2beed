// The program's main window: the side panel on the left, the document tabs
// above the 3D view in the middle, the pages "Output", "Summary" and
// "Comment" at the bottom; the menu bar, the tool bar with its view,
// rotation, translation and zoom tools, and the status line.
//
// Every road that opens a file (File > Open, the recent files, the command
// line, a second instance, dropped files, the "open" script command) ends in
// OpenFile. The window's static command table binds menu items, tools and
// the side panel's controls to the handlers below; a command that works on
// the document on display does nothing unless a valid document is on display.
//
// The member functions are defined in several files:
//   mainwindow/NorixFrame.cpp         construction, menus, tool bar, command
//                                     table
//   mainwindow/NorixFrameClose.cpp    closing tabs and windows, the save
//                                     question
//   commands/NorixFrameView.cpp       view, tool, help and menu-refresh
//                                     commands, tabs, panes, activation
//   commands/NorixFrameCommands.cpp   the other menu commands (view settings,
//                                     objects, undo, save, and the dialog
//                                     commands)
//   commands/NorixFrameOpen.cpp       opening files and scripts, new
//                                     structure and tab, recent files, the
//                                     script commands
//   commands/NorixFrameRaster.cpp     File > Export Raster Image and the
//                                     image series
//   export/ExportDataCommand.cpp      File > Export Data
//   export/VectorExport.cpp           File > Export Vector Image
//   tools/DensityConversion.cpp       Utilities > Conversion of Electron
//                                     Densities
//   tools/VolumeUtilities.cpp         Utilities > Line Profile and Peak Search
//   tools/StructureTidy.cpp           Utilities > Standardization of Crystal
//                                     Data, Niggli-Reduced Cell
// (folders under src/gui/).
#pragma once

#include <functional>
#include <string>

#include <wx/bitmap.h>
#include <wx/bookctrl.h>
#include <wx/string.h>

#include "gui/view/MainFrame.h"

class Scene;
class wxActivateEvent;
class wxCloseEvent;
class wxFileDialog;
class wxMenu;
class wxMenuEvent;
class wxNotebook;
class wxSashEvent;
class wxSashLayoutWindow;
class wxSizeEvent;
class wxToolBar;

// Builds the side panel inside `parent` (the window's left pane): a window
// that also implements SidePanelLink and enters itself into
// `parts->sidePanel`. Returns the panel's window.
wxWindow *CreateSidePanel(wxWindow *parent, FrameParts *parts);

// Loads a PNG picture into `bitmap` (LoadFile with the PNG type) and returns
// the toolkit's result. A missing picture leaves the bitmap empty.
bool LoadPngBitmap(const wxString &path, wxBitmap &bitmap);

// The folder of the tool-bar pictures under the program folder: "img/dark/"
// on a dark desktop theme, else "img/light/".
wxString ToolPictureFolder(bool dark);

// What Help > Manual opens: the manual "NORIX_Manual.pdf" of the program
// folder when it can be read, else the address of the online manual.
wxString ManualLocation();

// Keeps the Output page of the current main window short: deletes its first
// ten lines and its last line, then appends the message that the output
// hook is printing.
void TrimCurrentTextArea();

class NorixFrame : public MainFrame {
 public:
  // Identifiers of the panes, pages, menu items and tools.
  enum {
    ID_NEW_WINDOW = 101,
    ID_NEW_TAB = 102,
    ID_EXPORT_DATA = 103,
    ID_EXPORT_RASTER = 104,
    ID_EXPORT_RASTER_SERIES = 105,
    ID_EXPORT_VECTOR = 106,
    ID_SAVE_OUTPUT_TEXT = 107,
    ID_NOTEBOOK = 108,
    ID_OUTPUT_NOTEBOOK = 109,
    ID_OUTPUT = 110,
    ID_LEFT_PANE = 111,
    ID_CENTRE_PANE = 112,
    ID_BOTTOM_PANE = 113,
    ID_EDIT_DATA_MENU = 114,
    ID_EDIT_PHASE = 115,
    ID_EDIT_UNIT_CELL = 116,
    ID_EDIT_STRUCTURE = 117,
    ID_EDIT_VOLUMETRIC = 118,
    ID_EDIT_SHAPE = 119,
    ID_BONDS = 120,
    ID_VECTORS = 121,
    ID_LATTICE_PLANES = 122,
    ID_PROPERTIES_MENU = 123,
    ID_APPEARANCE = 124,
    ID_PROPERTIES_GENERAL = 125,  // 125 to 130: the six Properties pages
    ID_PROPERTIES_SECTIONS = 130,
    ID_CLEAR_TEXT = 131,
    ID_ANTIALIASING = 132,
    ID_PERSPECTIVE = 133,
    ID_PARALLEL = 134,
    ID_MODELS_MENU = 135,
    ID_SHOW_MODELS = 136,
    ID_SHOW_DOT_SURFACE = 137,
    ID_MODEL_FIRST = 138,  // 138 to 142: ball-and-stick .. stick
    ID_MODEL_LAST = 142,
    ID_SHOW_SECTIONS = 143,
    ID_SHOW_ISOSURFACES = 144,
    ID_SURFACE_COLOURING = 145,
    ID_SURFACE_FIRST = 146,  // 146 to 148: smooth, wireframe, dots
    ID_SURFACE_LAST = 148,
    ID_VOLUMETRIC_MENU = 149,
    ID_SHOW_SHAPES = 150,
    ID_SHAPE_FIRST = 151,  // 151 to 153: unicolor, custom colour, wireframe
    ID_SHAPE_LAST = 153,
    ID_SHAPES_MENU = 154,
    ID_BOUNDARY = 155,
    ID_ORIENTATION = 156,
    ID_EQUIVALENT_POSITIONS = 157,
    ID_GEOMETRY = 158,
    ID_NIGGLI = 159,
    ID_STANDARDIZE = 160,
    ID_STRUCTURE_FACTORS = 161,
    ID_POWDER = 162,
    ID_SITE_POTENTIALS = 163,
    ID_PATTERSON_MENU = 164,
    ID_MODEL_DENSITY_FIRST = 165,  // 165 to 172
    ID_MODEL_DENSITY_LAST = 172,
    ID_PATTERSON_FROM_DATA = 173,
    ID_2D_DISPLAY = 175,
    ID_LINE_PROFILE = 176,
    ID_PEAK_SEARCH = 177,
    ID_VORONOI = 178,
    ID_DENSITY_CONVERSION = 179,
    ID_FOURIER = 180,
    ID_RESERVED_FIRST = 181,  // 181 to 185; 184 is the voxel integration item
    ID_VOXEL_INTEGRATION = 184,
    ID_RESERVED_LAST = 185,
    ID_VIEW_A = 186,
    ID_MANUAL = 187,
    ID_CHECK_UPDATES = 188,
    ID_HELP_LAST = 190,
    ID_VIEW_B = 191,
    ID_VIEW_C = 192,
    ID_VIEW_A_STAR = 193,
    ID_VIEW_B_STAR = 194,
    ID_VIEW_C_STAR = 195,
    ID_VIEW_STANDARD = 196,
    ID_ROTATE_X_MINUS = 197,  // the rotate tools, in this order
    ID_ROTATE_X_PLUS = 198,
    ID_ROTATE_Y_MINUS = 199,
    ID_ROTATE_Y_PLUS = 200,
    ID_ROTATE_Z_MINUS = 201,
    ID_ROTATE_Z_PLUS = 202,
    ID_ROTATE_FIRST = ID_ROTATE_X_MINUS,
    ID_ROTATE_LAST = ID_ROTATE_Z_PLUS,
    ID_TRANSLATE_UP = 203,
    ID_TRANSLATE_DOWN = 204,
    ID_TRANSLATE_LEFT = 205,
    ID_TRANSLATE_RIGHT = 206,
    ID_FIT = 207,
    ID_RECENT_FIRST = 208,  // entry i of the recent files is 208 + i
    ID_RECENT_LAST = 308,
    // The side panel's controls.
    ID_SIDE_SHOW_FIRST = 1,  // 1 to 6: the show-object check boxes
    ID_SIDE_SHOW_LAST = 6,
    ID_SIDE_MODEL_STYLE = 7,
    ID_SIDE_VOLUMETRIC_STYLE = 8,
    ID_SIDE_SHAPE_STYLE = 9,
    ID_SIDE_BOUNDARY = 10,
    ID_SIDE_ORIENTATION = 11,
  };

  // Builds the whole window (not shown: the creator shows it) and makes it
  // the current window.
  NorixFrame(wxWindow *parent, const wxString &title, const wxPoint &pos, const wxSize &size,
             long style);
  ~NorixFrame() override;

  // ---- parts of the window
  wxTextCtrl *GetSummaryText() const { return summary_; }
  wxTextCtrl *GetCommentText() const { return comment_; }
  wxWindow *GetSidePanelWindow() const { return sidePanelWindow_; }
  wxSashLayoutWindow *GetPane(int id) const;
  wxMenu *GetRecentMenu() const { return recentMenu_; }
  // The scene the commands of a script run by this window act on.
  Scene *&ScriptScene() { return scriptScene_; }
  // True while the File menu holds the New Tab item.
  bool HasNewTabItem() const { return tabCommand_; }
  // A valid document is on display: the 3D view's document is set and holds
  // a current scene with a phase.
  bool HasValidDocument() const;

  // Menu checks, the side panel's style controls and the Summary page follow
  // the style of the scene on display.
  void SyncStyleControls() override;
  // Shows the summary of the scene on display on the Summary page (empty
  // without a valid document).
  void UpdateSummary();

  // ==== opening, closing, recent files ===================================
  // (NorixFrameOpen.cpp, NorixFrameClose.cpp)

  // Runs a command script (a name containing "nrxt") line by line, or reads
  // the file into a new document placed in a tab. `index` is the path's
  // place in the request that delivered it; only 0 may replace the current
  // tab. False only when a script cannot be opened.
  bool OpenFile(const wxString &path, int index) override;
  // Showing the window the first time registers it and sets up its 3D view;
  // a window off every display is moved back on; the recent-file menu is
  // rebuilt.
  bool Show(bool show = true) override;
  // Asks whether to save the document of tab `tab` before it is dropped:
  // wxID_OK (go on), wxID_CANCEL (stop), or the save routine's result.
  int ConfirmSaveTab(int tab);
  // Saves `scene` in the native format, asking for a name first when `ask`
  // is set (a chosen name gets ".norix" unless it ends so, and the tab and
  // the title take it at once): wxID_OK saved (the scene counts as native
  // and unmodified, and its path is the newest recent file), wxID_CANCEL no
  // name chosen, wxID_NO not written (the scene keeps the chosen name).
  int SaveScene(Scene *scene, bool ask);
  // Shows the Save As dialog, set up with its folder, name and filter, and
  // returns the chosen path, empty when the user cancels. Tests answer in
  // its place.
  static std::function<wxString(wxFileDialog &)> &SaveAsAnswer();
  // Refills the Open Recent submenu from the library's recent files, newest
  // first; UpdateAllRecentFilesMenus does it for every main window.
  void UpdateRecentFilesMenu();
  static void UpdateAllRecentFilesMenus();

  void OnNewStructure(wxCommandEvent &event);
  void OnNewTab(wxCommandEvent &event);
  void OnOpen(wxCommandEvent &event);
  void OnCloseDocument(wxCommandEvent &event);
  void OnExit(wxCommandEvent &event);
  void OnCloseWindow(wxCloseEvent &event);
  // ==== end of opening, closing, recent files ============================

  // ---- window commands
  // Opens another main window, shifted by (50, 50), and shows it.
  void OnNewWindow(wxCommandEvent &event);

  // ---- view, tool and help commands (NorixFrameView.cpp)
  void OnViewAlong(wxCommandEvent &event);
  void OnRotate(wxCommandEvent &event);
  void OnTranslate(wxCommandEvent &event);
  // The side panel's style controls (7, 8, 9).
  void OnSideModelStyle(wxCommandEvent &event);
  void OnSideVolumetricStyle(wxCommandEvent &event);
  void OnSideShapeStyle(wxCommandEvent &event);
  void OnMenuOpen(wxMenuEvent &event);
  // Opens entry id - 208 of the recent files; an entry beyond the list does
  // nothing.
  void OnRecentFile(wxCommandEvent &event);
  void OnStructureFactors(wxCommandEvent &event);
  void OnFourierSynthesis(wxCommandEvent &event);
  void OnReservedTool(wxCommandEvent &event);
  void OnHelpPage(wxCommandEvent &event);
  void OnTabChanging(wxBookCtrlEvent &event);
  void OnTabChanged(wxBookCtrlEvent &event);
  void OnOutputFull(wxCommandEvent &event);
  void OnActivate(wxActivateEvent &event);
  void OnSashDragged(wxSashEvent &event);
  void OnSize(wxSizeEvent &event);
  // Enables the menu items by the state of the document on display, checks
  // the projection item and puts the New Tab item in or out by the
  // preference; run before any menu opens.
  void RefreshMenus();
  // Lays the three panes out in the window.
  void LayoutPanes();

  // ---- the other menu commands (NorixFrameCommands.cpp)
  void OnSave(wxCommandEvent &event);
  void OnSaveAs(wxCommandEvent &event);
  void OnExportData(wxCommandEvent &event);
  void OnExportRasterImage(wxCommandEvent &event);
  void OnExportImageSeries(wxCommandEvent &event);
  void OnExportVectorImage(wxCommandEvent &event);
  void OnSaveOutputText(wxCommandEvent &event);
  void OnAbout(wxCommandEvent &event);
  void OnUndo(wxCommandEvent &event);
  void OnRedo(wxCommandEvent &event);
  // Edit Data (115 to 119): opens or raises the document's Edit Data dialog;
  // 116 to 119 then show its pages 1 to 4.
  void OnEditData(wxCommandEvent &event);
  void OnDialogCommand(wxCommandEvent &event);
  void OnPreferences(wxCommandEvent &event);
  void OnProperties(wxCommandEvent &event);
  void OnAntialiasing(wxCommandEvent &event);
  void OnProjection(wxCommandEvent &event);
  void OnZoom(wxCommandEvent &event);
  void OnFitToScreen(wxCommandEvent &event);
  void OnClearTextArea(wxCommandEvent &event);
  void OnShowObject(wxCommandEvent &event);
  void OnStyleRadio(wxCommandEvent &event);
  void OnStructureTidy(wxCommandEvent &event);
  void OnSitePotentials(wxCommandEvent &event);
  void OnModelDensity(wxCommandEvent &event);
  void OnPowderPattern(wxCommandEvent &event);
  void On2DDataDisplay(wxCommandEvent &event);
  // Utilities > Line Profile (176) and Peak Search (177) or Voronoi
  // Integration (178), on the grid of the first phase (VolumeUtilities.cpp).
  void OnLineProfile(wxCommandEvent &event);
  void OnPeakSearch(wxCommandEvent &event);
  void OnConvertElectronDensities(wxCommandEvent &event);

 private:
  // The menu bar, one step a menu.
  void BuildMenus();
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildViewMenu();
  void BuildObjectsMenu();
  void BuildUtilitiesMenu();
  void BuildHelpMenu();
  void BuildToolBar();

  wxSashLayoutWindow *leftPane_ = nullptr;
  wxSashLayoutWindow *centrePane_ = nullptr;
  wxSashLayoutWindow *bottomPane_ = nullptr;
  wxWindow *sidePanelWindow_ = nullptr;
  wxNotebook *outputPages_ = nullptr;
  wxTextCtrl *summary_ = nullptr;
  wxTextCtrl *comment_ = nullptr;
  bool tabCommand_ = false;
  Scene *scriptScene_ = nullptr;

  wxMenu *fileMenu_ = nullptr;
  wxMenu *recentMenu_ = nullptr;
  wxMenu *editMenu_ = nullptr;
  wxMenu *viewMenu_ = nullptr;
  wxMenu *objectsMenu_ = nullptr;
  wxMenu *modelsMenu_ = nullptr;
  wxMenu *volumetricMenu_ = nullptr;
  wxMenu *shapesMenu_ = nullptr;
  wxMenu *propertiesMenu_ = nullptr;
  wxMenu *utilitiesMenu_ = nullptr;
  wxMenu *pattersonMenu_ = nullptr;
  wxMenu *helpMenu_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// The main window that a script's "open" and a path from another start go
// to, made current: the first main window of OpenFrames that the user can
// see on the current workspace (see Workspace.h); without one, `made` when
// it is a main window still shown; else a new window (the New Window
// command of the current main window, or the first main window when none
// is current). Null only when no window can be made.
NorixFrame *ChooseWindowForOpening(wxWindow *made = nullptr);

// ---- the main window's own script commands (NorixFrameOpen.cpp)
// Each takes the words of one script line and the running window's script
// scene slot; see CommandDispatch.h.
int GUI_cmd_Open(char **argv, int argc, Scene *&scene);
int GUI_cmd_Close(char **argv, int argc, Scene *&scene);
int GUI_cmd_Remove(char **argv, int argc, Scene *&scene);
int GUI_cmd_Reopen(char **argv, int argc, Scene *&scene);
