// The "Structure parameters" page of the Edit Data dialog: the sites of one
// phase in a table with in-place editing and sorting by column, detail
// fields for the selected site, the phase's kinds of displacement
// parameters (U or B for the isotropic value; none, U or beta for the
// tensor) with conversion of every site, the element picker, the removal of
// duplicate atoms, and the import of all sites from a structure file, which
// links the phase to that file (while linked its sites are read-only here).
//
// Every change goes into the phase in place; the phase belongs to the
// dialog's working copy, so the page never rebuilds the scene, records
// history or tells the document: the dialog's Apply does.
//
// The detail fields edit the edit site (the prototype that "New" copies);
// each committed field is copied at once, with the whole edit site, into the
// selected site.
#pragma once

#include <functional>

#include "base/Object.h"
#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "gui/tables/nxDataViewEditList.h"

class nxTextCtrl;
class nxTextCtrlT;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxGridBagSizer;
class wxStaticText;
class wxTextCtrl;

class nxDataViewStrucEditor : public nxDataViewEditList {
 public:
  // Window ids of the page's controls.
  enum {
    ID_SYMBOL = 6,
    ID_LABEL = 7,
    ID_ANISO_KIND = 8,
    ID_ISO_KIND = 9,
    ID_SYMBOL_BUTTON = 15,
    ID_DETAIL = 19,  // every numeric detail field
    ID_REMOVE_DUPLICATES = 23,
    ID_IMPORT = 24,
    ID_LINK = 25,
  };
  enum { COLUMN_COUNT = 8, COLUMN_ISO = 7 };

  // `sites` is the phase's site list; the list, the phase and the edit site
  // belong to the caller. The editor keeps a reference to `scene` (whose
  // atom types and file path the import uses).
  nxDataViewStrucEditor(wxWindow *parent, wxWindowID id, const nxListCallbacks *callbacks,
                        XSite *editSite, VectorBase *sites, Crystal *phase, Scene *scene);

  void EnableDetails(bool enable) override;
  // REFRESH_SELECTION: new data or a new selection; REFRESH_CELL_EDIT: a
  // cell edit ended or a row was redrawn; REFRESH_ROWS: the list changed
  // (the symbol field then takes the focus).
  void RefreshDetails(int mode) override;
  // `owner` is the Crystal the sites belong to.
  void SetData(VectorBase *sites, void *owner) override;

  // Shows the phase's displacement kinds in the two choices, the field
  // labels and the title of the isotropic column.
  void UpdateAdpControls();
  // Asks for a structure file and copies its sites (and cell, kinds, bond
  // specifications and vectors) into the phase, which is then linked to the
  // file. True when the phase took them.
  bool ImportSites();
  // Merges the sites that the phase's symmetry brings closer than
  // `threshold` angstrom (at least 1e-6; a value that is not a number
  // counts as 1e-6) and shows the new list.
  void RemoveDuplicates(float threshold);

  // The three table functions, for the page's callback record.
  static void GetSiteValue(Object *site, void *phase, wxVariant &value, unsigned row,
                           unsigned column);
  static bool SetSiteValue(VectorBase *sites, void *phase, const wxVariant &value, unsigned row,
                           unsigned column);
  // `descending`: false on the first click on a column, then alternating.
  static void SortSites(VectorBase *sites, int column, bool descending);
  static const nxListCallbacks kCallbacks;

  // Keeps only the phases of a freshly read multi-phase file that the user
  // picks (the first one is imported). While unset, the "Select data to
  // read" dialog asks.
  static std::function<void(Scene &)> &PhaseChooser();
  // Asks for the structure file to import, starting in `folder`; an empty
  // answer cancels. While unset, the toolkit's file dialog does.
  static std::function<wxString(const wxString &folder)> &FileAsker();
  // Asks for the duplicate threshold in angstrom; while unset, a small
  // modal dialog does.
  static std::function<float(wxWindow *)> &ThresholdAsker();

  Crystal *GetPhase() const { return static_cast<Crystal *>(owner_); }
  XSite *GetEditSite() const { return editSite_; }
  wxTextCtrl *GetPathField() const { return pathField_; }
  wxCheckBox *GetLinkBox() const { return linkBox_; }
  wxChoice *GetAnisoChoice() const { return anisoChoice_; }
  wxChoice *GetIsoChoice() const { return isoChoice_; }
  wxTextCtrl *GetSymbolField() const;
  wxTextCtrl *GetLabelField() const;
  wxTextCtrl *GetNumberField() const { return numberField_; }
  nxTextCtrl *GetTensorField(int k) const { return tensorFields_[k]; }
  nxTextCtrl *GetCoordinateField(int i) const { return xyzFields_[i]; }
  nxTextCtrl *GetIsoField() const { return isoField_; }
  wxStaticText *GetTensorLabel(int k) const { return tensorLabels_[k]; }
  wxStaticText *GetIsoLabel() const { return isoLabel_; }

  void OnSymbolButton(wxCommandEvent &event);
  void OnAdpKind(wxCommandEvent &event);
  void OnValueChanged(wxCommandEvent &event);
  void OnLink(wxCommandEvent &event);
  void OnRemoveDuplicates(wxCommandEvent &event);
  void OnDetailChar(wxKeyEvent &event);
  void OnSymbolLabelKillFocus(wxFocusEvent &event);

 private:
  // "?" or "." typed into the isotropic field marks the edit site's value
  // unknown before the field reads it as a number.
  void TakeUnknownIsoMark();
  VectorBase *Sites() const { return objects_; }
  XSite *SiteAt(int row) const;
  // The selected row when it names a site, else -1.
  int SelectedSite() const;
  // The selected site takes the edit site's values and its row is redrawn.
  void StoreEditSite(int row);
  // Selects `row`, scrolls to it and shows it in the details.
  void SelectRow(int row);
  void SetTensorLabels();
  void SetIsoTitles();
  void CommitSymbolField();
  void CommitLabelField();

  ObjContainer<Scene> scene_;
  XSite *editSite_;
  // Set by TakeUnknownIsoMark until the edit site is next stored.
  bool isoMarkedUnknown_ = false;

  wxGridBagSizer *grid_ = nullptr;
  wxStaticText *heading_ = nullptr;
  wxStaticText *anisoText_ = nullptr;
  wxStaticText *isoText_ = nullptr;
  wxChoice *anisoChoice_ = nullptr;
  wxChoice *isoChoice_ = nullptr;
  wxStaticText *numberLabel_ = nullptr;
  wxTextCtrl *numberField_ = nullptr;
  wxButton *symbolButton_ = nullptr;
  nxTextCtrlT *symbolField_ = nullptr;
  wxStaticText *labelLabel_ = nullptr;
  nxTextCtrlT *labelField_ = nullptr;
  wxStaticText *chargeLabel_ = nullptr;
  nxTextCtrl *chargeField_ = nullptr;
  wxStaticText *xyzLabels_[3] = {};
  nxTextCtrl *xyzFields_[3] = {};
  wxStaticText *suLabels_[3] = {};
  nxTextCtrl *suFields_[3] = {};
  wxStaticText *occLabel_ = nullptr;
  nxTextCtrl *occField_ = nullptr;
  wxStaticText *isoLabel_ = nullptr;
  nxTextCtrl *isoField_ = nullptr;
  wxStaticText *tensorLabels_[6] = {};
  nxTextCtrl *tensorFields_[6] = {};
  wxTextCtrl *pathField_ = nullptr;
  wxButton *importButton_ = nullptr;
  wxCheckBox *linkBox_ = nullptr;
  wxButton *removeButton_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
