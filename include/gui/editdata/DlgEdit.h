// The Edit Data dialog: edits the structure of one document on a private
// working copy of its current scene, page by page ("Phase", "Unit cell",
// "Structure parameters", "Volumetric data", "Crystal shape"), under a
// phase selector.
//
// The pages never touch the document. Apply and OK replace the phases of
// the document's current scene by copies of the working phases, rebuild and
// redraw the scene, record one undo entry and tell the document's other
// windows; Cancel (also the window's close box and Escape) drops the copy.
//
// The dialog is opened modeless by the main window's dialog factory as the
// document's tool window of kind 0 (one per document), or modal by New
// Structure for a new document ("new data": no Apply button).
#pragma once

#include <functional>
#include <string>

#include <wx/panel.h>

#include "base/Object.h"
#include "core/model/Crystal.h"
#include "core/model/Form.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "gui/editdata/PhaseListOwner.h"
#include "gui/controls/nxDialog.h"

class Document;
class DlgEditPage;
class nxDataViewHKLEditor;
class nxGLCanvas;
class nxDataViewLayerEditor;
class nxDataViewStrucEditor;
class nxLayerCombo;
class _SpaceGroup;
class nxSpinCtrl;
class nxTextCtrl;
class nxVirtualListModel;
class wxCheckBox;
class wxChoice;
class wxDataViewCtrl;
class wxDataViewEvent;
class wxDataViewItem;
class wxDataViewItemAttr;
class wxListBox;
class wxNotebook;
class wxSpinEvent;
class wxVariant;
struct FrameParts;

class DlgEdit : public nxDialog {
 public:
  // The document's tool-window kind of this dialog.
  enum { kKind = 0 };
  // The notebook pages, in order.
  enum { PAGE_PHASE, PAGE_UNIT_CELL, PAGE_STRUCTURE, PAGE_VOLUMETRIC, PAGE_SHAPE, PAGE_COUNT };

  // A child of the main window's 3D view (parts->canvas), entered into the
  // document's open-dialog slot of kind 0. The dialog is at least `size`
  // large and placed at `pos`.
  DlgEdit(FrameParts *parts, Document *doc, wxWindowID id, const wxString &title,
          const wxPoint &pos, const wxSize &size, bool newData,
          long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
          const wxString &name = "dialogBox");
  // Empties the document's slot of kind 0 when it still names this dialog.
  ~DlgEdit() override;

  // Shows notebook page `index` (one of PAGE_*); other values do nothing.
  void SelectPage(int index);
  // The page shown now.
  int GetSelectedPage() const;

  // Other windows' changes are not loaded into the working copy: the next
  // Apply or OK replaces the document's phases by the working phases.
  void OnDocumentChange(unsigned flags) override { (void)flags; }

  DlgEditPage *GetPage() const { return page_; }
  bool IsNewData() const { return newData_; }

  void OnApply(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);

 private:
  // Apply, then bring the document on display in the main window. False
  // when the working copy could not be carried into the document.
  bool Transfer(int buildMode);

  FrameParts *parts_;
  DlgEditPage *page_ = nullptr;
  bool newData_;

  wxDECLARE_EVENT_TABLE();
};

// The page container of the Edit Data dialog: the phase selector over the
// notebook of pages, and the working copy that every page edits.
class DlgEditPage : public wxPanel, public PhaseListOwner {
 public:
  // The phase selector's window id.
  enum { ID_PHASE_SELECTOR = 11 };

  DlgEditPage(wxWindow *parent, Document *doc, wxWindowID id = wxID_ANY,
              const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
              long style = wxTAB_TRAVERSAL, const wxString &name = "Structure");

  // Takes the document's current scene as the loaded scene and a copy of it
  // (Scene::Clone(18), every phase copied with its own sites) as the working
  // scene; the edit site starts afresh.
  void LoadFromDocument();

  // Carries the working copy into the document's current scene: its phases
  // become copies of the working phases (titled as the phase selector names
  // them), the isosurface levels and data ranges follow the working scene, a
  // scene without a name is named after its first phase ("New structure"
  // without one), and the scene is rebuilt for `view` (buildMode 1 quiet,
  // 0 with the counts printed), recorded in the undo history and announced
  // with the working change flags (always with the phase-list bit 4: the
  // scene holds new phase objects), which then start again from 0.
  //
  // A transfer of a working copy unchanged since the last transfer, onto
  // the scene and undo entry that transfer left, records no undo step: OK
  // after Apply with nothing edited between them leaves one step to undo.
  //
  // When the rebuild fails (memory runs out), the scene gets its previous
  // phases and values back and is rebuilt as it was; nothing is recorded,
  // the failure is reported, and false is returned.
  bool ApplyChanges(int buildMode, nxGLCanvas *view);

  // Makes phase `index` current in the selector (an index outside the list
  // keeps the current one) and shows it on the pages.
  void SelectPhase(int index) override;
  // Refills the selector from the working phases with `index` current when
  // it lies in the list, and shows the current phase on the pages.
  void ReloadPhaseList(int index) override;
  // Shows the current phase on the pages that work on one phase; they are
  // enabled only while there is a current phase.
  void UpdatePages();

  void OnLayerChanged(wxCommandEvent &event);

  // Each page is built into its notebook panel by its own function, and
  // shows the current phase again through its own update function (called
  // by UpdatePages). Every page keeps its controls, state and handlers in
  // its own section below and its own source file (DlgEditPage<Name>.cpp).

  // ---- Phase page (DlgEditPagePhase.cpp) ----
  void BuildPhasePage(wxWindow *page);
  void UpdatePhasePage();
  nxDataViewLayerEditor *GetLayerEditor() const { return layerEditor_; }

  // ---- Unit cell page (DlgEditPageCell.cpp) ----
  // Lattice system, space group and setting of the current phase in three
  // lists, its six lattice parameters with their uncertainties, and the
  // symmetry tools. Every edit goes into the working phase at once.
  enum {
    ID_MAGNETIC = 12,
    ID_CELL_VALUE = 13,
    ID_KEEP_GEOMETRY = 14,
    ID_CUSTOMIZE = 20,
    ID_TRANSFORM = 21,
    ID_REMOVE_SYMMETRY = 22,
  };
  void BuildCellPage(wxWindow *page);
  // Shows the current phase's magnetic state and symmetry (never changes
  // its structure).
  void UpdateCellPage();
  // Selects the rows of lattice system v, space group g and setting s and
  // applies them without transforming the structure.
  void ShowSymmetry(int v, int g, int s);
  // Apply the selected row of the lattice-system, space-group and setting
  // lists to the current phase. Only a choice the user makes in the
  // space-group or setting list (with "keep 3D geometry" chosen) transforms
  // the structure; the page's own selections never do.
  void ApplySystemChoice();
  void ApplySpaceGroupChoice();
  void ApplySettingChoice();
  // Which lattice fields are free, tied or fixed, read off a model lattice of
  // the phase's system carried into the phase's cell.
  void UpdateLatticeFields();
  // Applies the ties to the phase's lattice (taking a, alpha and the free
  // parameters from the fields when takeFields) and shows the result. A
  // lattice that no cell can have (a length that is not positive, impossible
  // angles, a negative uncertainty) is not stored: the fields show the
  // phase's values again.
  void ApplyLatticeParameters(bool takeFields);
  // Puts the phase on the first setting of its kind (ordinary or magnetic)
  // without transforming it.
  void ResetMagneticSetting();

  void OnSystemSelected(wxDataViewEvent &event);
  void OnSpaceGroupSelected(wxDataViewEvent &event);
  void OnSettingSelected(wxDataViewEvent &event);
  void OnCellValueChanged(wxCommandEvent &event);
  void OnCustomizeSymmetry(wxCommandEvent &event);
  void OnTransformCell(wxCommandEvent &event);
  void OnRemoveSymmetry(wxCommandEvent &event);
  void OnMagneticStructure(wxCommandEvent &event);

  wxDataViewCtrl *GetSystemList() const { return systemList_; }
  wxDataViewCtrl *GetSpaceGroupList() const { return spaceGroupList_; }
  wxDataViewCtrl *GetSettingList() const { return settingList_; }
  wxChoice *GetKeepGeometryChoice() const { return keepGeometry_; }
  wxCheckBox *GetMagneticBox() const { return magneticBox_; }
  // Field k (0..5: a, b, c, alpha, beta, gamma) and its uncertainty field.
  nxTextCtrl *GetCellField(int k) const { return cellFields_[k]; }
  nxTextCtrl *GetCellSuField(int k) const { return cellSuFields_[k]; }
  // The setting records the setting list shows.
  const ObjVector<_SpaceGroup> &GetSettingRows() const { return settingRows_; }

  // ---- Structure parameters page (DlgEditPageStructure.cpp) ----
  void BuildStructurePage(wxWindow *page);
  void UpdateStructurePage();
  // "Import..." of the site table: the sites of a structure file, then
  // every page shows the phase again (its cell may have changed).
  void OnImportSites(wxCommandEvent &event);
  nxDataViewStrucEditor *GetStructureEditor() const { return structureEditor_; }

  // ---- Volumetric data page (DlgEditPageVolumetric.cpp) ----
  // A phase holds two grids, each rebuilt from an ordered list of import
  // requests ("prefix path"): the density grid drawn as isosurfaces (kind 1)
  // and the texture grid that colours them (kind 2).
  enum {
    ID_IMPORT_DENSITY = 26,
    ID_DELETE_DENSITY = 27,
    ID_IMPORT_TEXTURE = 28,
    ID_DELETE_TEXTURE = 29,
    ID_INTERPOLATION = 30
  };
  // The import operations of the "Choose operations" dialog.
  enum { IMPORT_ADD, IMPORT_SUBTRACT, IMPORT_REPLACE, IMPORT_MULTIPLY, IMPORT_DIVIDE };
  // Asks for the volumetric file to import, starting in `folder` (empty:
  // the toolkit's choice); an empty answer means the user cancelled. The
  // file dialog unless replaced (tests answer through it).
  typedef std::function<std::string(const std::string &folder)> VolumetricFileAsker;
  static VolumetricFileAsker &VolumetricFileChooser();

  void BuildVolumetricPage(wxWindow *page);
  void UpdateVolumetricPage();
  // Import... for list `kind`: asks for the file, then ImportVolumetricPath.
  void ImportVolumetricFile(int kind);
  // Asks how the file at `path` combines with the list (ChooseImportOperation)
  // and imports it (ImportVolumetricRequest). Returns its result.
  int ImportVolumetricPath(int kind, const std::string &path);
  // Adds `request` to list `kind` of the current phase (after emptying the
  // list for IMPORT_REPLACE) and rebuilds that grid. Returns 0, or the
  // negative result of the read that failed; then the working copy is left
  // exactly as it was.
  int ImportVolumetricRequest(int kind, int operation, const std::string &request);
  // Removes entry `index` of list `kind` and rebuilds that grid; a rebuild
  // that fails leaves the working copy as it was. Returns 0, 1 when there is
  // no such entry, or the negative result of the read that failed.
  int DeleteVolumetricEntry(int kind, int index);
  // Rebuilds grid `kind` of the current phase from its list, reading every
  // request again into a private copy of the phase's grids, then refines it
  // to the phase's interpolation factor. Returns 0 or the negative result
  // of the step that failed, after which the working copy is as it was.
  int ReloadVolumetricData(int kind);
  // The modal "Choose operations" dialog for a file with `count` entries
  // already in the list: writes the request prefix (ending with its blank)
  // and returns the operation. The dialog cannot be cancelled: however it is
  // closed, the choices it shows are used.
  int ChooseImportOperation(std::string &prefix, int count, const std::string &path);
  // Refines the current phase's grids from its interpolation factor to
  // `factor` (1 to 16); the spin control follows what the phase holds.
  void SetInterpolation(int factor);

  wxListBox *GetDensityList() const { return densityList_; }
  wxListBox *GetTextureList() const { return textureList_; }
  nxSpinCtrl *GetInterpolationSpin() const { return interpolationSpin_; }

  void OnImportDensity(wxCommandEvent &event);
  void OnDeleteDensity(wxCommandEvent &event);
  void OnImportTexture(wxCommandEvent &event);
  void OnDeleteTexture(wxCommandEvent &event);
  void OnInterpolation(wxSpinEvent &event);
  void OnUnitChoice(wxCommandEvent &event);

  // ---- Crystal shape page (DlgEditPageShape.cpp) ----
  // The crystal forms of the current phase in a plane table (indices,
  // distance, colour and the symmetry flag); without a phase the table
  // shows the template phase's (empty) list.
  void BuildShapePage(wxWindow *page);
  void UpdateShapePage();
  nxDataViewHKLEditor *GetShapeEditor() const { return shapeEditor_; }

  Document *GetDocument() const { return document_; }
  Scene *GetLoadedScene() const { return loaded_.get(); }
  Scene *GetWorkingScene() const { return working_.get(); }
  Crystal *GetTemplatePhase() const { return templatePhase_.get(); }
  XSite *GetEditSite() const { return editSite_.get(); }
  Form *GetTemplateForm() const { return templateForm_.get(); }
  nxLayerCombo *GetPhaseSelector() const override { return selector_; }
  wxNotebook *GetNotebook() const { return notebook_; }
  wxWindow *GetPageWindow(int index) const;
  int GetCurrentPhase() const { return phaseIndex_; }

 private:
  Document *document_;
  // Keeps the scene the copy was made from alive while the dialog is open.
  ObjContainer<Scene> loaded_;
  ObjContainer<Scene> working_;
  // What the last transfer carried (the working copy as the native file
  // writes it, empty when it could not be written) and the document's
  // scene and undo entry it left.
  std::string transferredText_;
  ObjContainer<Scene> transferredScene_;
  ObjContainer<Scene> transferredEntry_;
  // The phase shown on the pages; -1 when the working scene has none.
  int phaseIndex_ = 0;
  // What a new phase, a new site and a new crystal form start from.
  ObjContainer<Crystal> templatePhase_;
  ObjContainer<XSite> editSite_;
  ObjContainer<Form> templateForm_;

  nxLayerCombo *selector_ = nullptr;
  wxNotebook *notebook_ = nullptr;
  wxWindow *pages_[DlgEdit::PAGE_COUNT] = {};

  // ---- Phase page state ----
  nxDataViewLayerEditor *layerEditor_ = nullptr;

  // ---- Unit cell page state ----
  // The current phase, or null.
  Crystal *CellPhase() const;
  // After a change of symmetry: the phase's symbol, lattice system and
  // operators follow its number and setting again.
  void SyncCellSymmetry(Crystal &phase);
  // The label of setting row r of group g, as the setting list shows it.
  wxString SettingLabel(int g, unsigned r) const;
  // The rows of the three lists (nxVirtualListModel callbacks; `page` is
  // this page).
  static void SystemRowValue(Object *row, void *page, wxVariant &value, unsigned r, unsigned col);
  static void SpaceGroupRowValue(Object *row, void *page, wxVariant &value, unsigned r,
                                 unsigned col);
  static void SettingRowValue(Object *row, void *page, wxVariant &value, unsigned r, unsigned col);
  static bool SpaceGroupRowAttr(void *page, unsigned r, const wxDataViewItem &item, unsigned col,
                                wxDataViewItemAttr &attr);

  wxWindow *cellPanel_ = nullptr;
  wxCheckBox *magneticBox_ = nullptr;
  wxDataViewCtrl *systemList_ = nullptr;
  wxDataViewCtrl *spaceGroupList_ = nullptr;
  wxDataViewCtrl *settingList_ = nullptr;
  nxVirtualListModel *systemModel_ = nullptr;
  nxVirtualListModel *spaceGroupModel_ = nullptr;
  nxVirtualListModel *settingModel_ = nullptr;
  wxChoice *keepGeometry_ = nullptr;
  nxTextCtrl *cellFields_[6] = {};
  nxTextCtrl *cellSuFields_[6] = {};
  // The values the twelve fields are bound to.
  float cellValues_[6] = {};
  float cellSus_[6] = {};
  // The model lattice of the last UpdateLatticeFields, in the phase's cell:
  // parameters equal here are tied, angles of 90 or 120 fixed.
  float referenceLattice_[6] = {1, 1, 1, 90, 90, 90};
  // The magnetic state shown (it selects which settings are listed).
  bool magnetic_ = false;
  // Set while the page selects rows itself.
  bool updatingCell_ = false;
  // The group whose settings the setting list holds.
  int settingGroup_ = 0;
  ObjVector<_SpaceGroup> settingRows_;

  // ---- Structure parameters page state ----
  nxDataViewStrucEditor *structureEditor_ = nullptr;

  // ---- Volumetric data page state ----
  wxListBox *densityList_ = nullptr;
  wxListBox *textureList_ = nullptr;
  nxSpinCtrl *interpolationSpin_ = nullptr;
  int interpolation_ = 1;
  // The factor field of the "Choose operations" dialog while it is open.
  nxTextCtrl *importFactorField_ = nullptr;

  // ---- Crystal shape page state ----
  nxDataViewHKLEditor *shapeEditor_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// Names a scene that has none after its first phase's title, or "New
// structure" when there is no phase or its title is empty.
void NameUnnamedScene(Scene &scene);
