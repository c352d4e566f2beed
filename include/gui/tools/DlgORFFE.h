// The "Geometrical Parameters" dialog: the interatomic distances and bond
// angles with their standard uncertainties that an ORFFE output file (".ffe")
// lists for one phase, in two tables that sort by a click on a column
// header. Selecting a row writes the value and the positions of its atoms
// into the text box and selects every drawn copy of those atoms (with the
// bonds between them) in the 3D view. Each phase remembers the path of its
// file, so the dialog reads it again when it opens or the phase changes.
//
// The document's tool window of kind 11, opened modeless by the main
// window's dialog factory. A distance or angle measured with the view's
// tools selects its row here.
#pragma once

#include <string>

#include "base/MatrixD.h"
#include "base/Vector.h"
#include "core/formats/FfeFile.h"
#include "core/scene/Scene.h"
#include "gui/view/ViewFollowers.h"
#include "gui/controls/nxToolDialog.h"

class Crystal;
class nxGLCanvas;
class nxLayerCombo;
class nxListCtrl;
class wxListEvent;
class wxNotebook;
class wxTextCtrl;

// The text box's heading for a value and its uncertainty: "%*.*f(%i)" with
// the decimals the uncertainty needs (at most four).
std::string FormatFfeValue(float value, float su);

class DlgORFFE : public nxToolDialog, public MeasurementFollower {
 public:
  enum { kKind = 11 };
  enum { ID_DISTANCES = 0, ID_ANGLES = 1, ID_NOTEBOOK = 2, ID_READ = 3, ID_PHASE = 4 };

  // A child of `view` (the main window's 3D view) for the document it shows,
  // entered into that document's open-dialog slot of kind 11; reads the file
  // phase 0 remembers (and forgets it when it does not fit).
  DlgORFFE(nxGLCanvas *view, wxWindowID id, const wxString &title, const wxPoint &pos,
           const wxSize &size,
           long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL,
           const wxString &name = "ORFFE");
  ~DlgORFFE() override;

  void OnDocumentChange(unsigned) override {}

  // Reads the file at `path` for `phase`; true when it was read and its atom
  // and operator counts fit the phase. The tables show what was read (empty
  // when it did not fit).
  bool ReadFfeFile(const std::string &path, Crystal *phase);
  // Both tables again from the records.
  void FillLists();
  // Sorts the distance (table 0) or angle (table 1) records ascending by a
  // column and shows them again; nothing for an empty list or a column the
  // table does not have.
  void SortBy(int table, int column);
  // Selecting row r of a table: the text box and the 3D view follow.
  void DistanceSelected(long r);
  void AngleSelected(long r);
  // "Read *.ffe" with a chosen path (the file dialog's answer).
  void ReadChosenFile(const std::string &path);
  // Close: the view's selections are cleared, the dialog goes.
  void Close();

  // The view measured two (three) picked atoms: select the matching row.
  void SelectPickedDistance(Scene &scene) override;
  void SelectPickedAngle(Scene &scene) override;

  Scene *GetScene() const { return scene_.get(); }
  Crystal *ShownPhase() const;
  int GetPhaseIndex() const { return static_cast<int>(phaseIndex_); }
  const ObjVector<AtomsList> &GetDistances() const { return distances_; }
  const ObjVector<AtomsList> &GetAngles() const { return angles_; }
  const ObjVector<MatrixD> &GetOperators() const { return operators_; }
  nxLayerCombo *GetPhaseSelector() const { return phaseCombo_; }
  wxTextCtrl *GetOutput() const { return output_; }
  wxNotebook *GetNotebook() const { return notebook_; }
  nxListCtrl *GetDistanceTable() const { return distanceTable_; }
  nxListCtrl *GetAngleTable() const { return angleTable_; }

  void OnPhaseChanged(wxCommandEvent &event);
  void OnDistanceSelected(wxListEvent &event);
  void OnAngleSelected(wxListEvent &event);
  void OnDistanceColumnClick(wxListEvent &event);
  void OnAngleColumnClick(wxListEvent &event);
  void OnReadFile(wxCommandEvent &event);
  void OnClose(wxCommandEvent &event);

 private:
  // The label of the site an atom code names.
  const char *Label(const AtomCode &atom) const;
  // One line of the text box for an atom code.
  std::string AtomLine(const AtomCode &atom) const;
  // Selects in the shown phase every drawn copy of the record's atoms with
  // the same relative cell offsets; `n` atoms (2 or 3).
  void SelectDrawn(const AtomsList &record, int n);
  // True when the scene's picks are exactly the record's atoms.
  bool PicksMatch(const AtomsList &record, int n) const;
  // The display lists again and the view redrawn, when the view shows this
  // dialog's scene.
  void Redraw();

  ObjContainer<Scene> scene_;
  nxLayerCombo *phaseCombo_ = nullptr;
  wxTextCtrl *output_ = nullptr;
  wxNotebook *notebook_ = nullptr;
  nxListCtrl *distanceTable_ = nullptr;
  nxListCtrl *angleTable_ = nullptr;
  ObjVector<AtomsList> distances_;
  ObjVector<AtomsList> angles_;
  ObjVector<MatrixD> operators_;
  long long phaseIndex_ = 0;

  wxDECLARE_EVENT_TABLE();
};
