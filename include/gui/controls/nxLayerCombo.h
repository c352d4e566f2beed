// The phase chooser at the top of a dialog page: the label "Phase: ", a spin
// field with the phase's number (counted from 1) and a combo box with the
// phase titles, kept in step. A choice made by the user is announced to the
// dialog with a LayerChangedEvent (id and event object are this widget's),
// processed at once and travelling up the parent chain; changes made by the
// program send nothing.
#pragma once

#include <string>

#include <wx/panel.h>

#include "base/Vector.h"

class Crystal;
class wxComboBox;
class wxSpinCtrl;
class wxSpinEvent;

class nxLayerCombo : public wxPanel {
 public:
  // One entry per phase of `phases`, in list order, named by the phase's
  // title; entry 0 current. `comboStyle` is the combo box's style:
  // wxCB_READONLY for a plain chooser, 0 for one whose texts may be typed
  // (typing renames the current entry).
  // An empty list gives an empty chooser (index -1).
  nxLayerCombo(wxWindow *parent, wxWindowID id, const ObjVector<Crystal> &phases,
               long comboStyle);

  // Makes entry i current when it exists; otherwise nothing changes. The
  // spin field shows the current index + 1 in either case. Returns the
  // current index.
  int SetLayer(int i);
  // Replaces every entry by the titles of `phases`, makes entry i current
  // when 0 <= i < count, and returns the current index (-1 for an empty
  // list, else i, or 0 when i lies outside the list).
  int SetLayerList(const ObjVector<Crystal> &phases, int i);
  // The text of entry i as narrow text (the C library's encoding, UTF-8
  // where it cannot be written so); empty for an index outside the list.
  void GetLayerName(int i, std::string &out) const;
  // The text of entry i as the toolkit shows it.
  wxString GetLayerText(int i) const;
  // Sets the text of entry i without changing the current entry.
  void SetLayerName(int i, const wxString &text);
  // The number of entries.
  int GetLayerCount() const;
  // The combo box's selected entry, -1 when none.
  int GetSelection() const;

  wxSpinCtrl *GetSpin() const { return spin_; }
  wxComboBox *GetCombo() const { return combo_; }

  // The chosen phase counted from 0; -1 while being built or when empty.
  int index_ = -1;

 private:
  // Gives the combo box the width of its longest title (at least 200 px).
  void FitComboToTitles();
  void OnCombo(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);
  void OnText(wxCommandEvent &event);
  void SendLayerChanged();

  wxSpinCtrl *spin_ = nullptr;
  wxComboBox *combo_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// The phase of `phases` that `combo` names: its selection, or its stored
// index when nothing is selected, at least 0. Null when that lies outside
// the list; `index` (may be null) gets the position.
Crystal *ChosenPhaseOf(const nxLayerCombo &combo, const ObjVector<Crystal> &phases,
                       int *index = nullptr);
