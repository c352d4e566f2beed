// Every check box, radio button and choice of the tool windows and dialogs
// reaches a handler when it is used: the window (or a window between it and
// the control) binds one for the control's event, and the test drives each
// control so that the handler runs. A control whose value the window only
// reads when it applies is named in kReadOnApply. The windows are those of
// the main window's tool commands, modeless and modal, over a garnet with a
// model density so that the volumetric pages are filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include "CrystalToolTest.h"
#include "GuiTest.h"
#include "gui/mainwindow/NorixFrame.h"

namespace {

// The toolkit keeps the event tables of a class behind a protected member;
// this reads them through the base class, as a derived class may.
struct TableOf : wxEvtHandler {
  static const wxEventTable *Of(const wxEvtHandler *h) {
    return (h->*(&TableOf::GetEventTable))();
  }
};

bool Matches(int type, int first, int last, wxEventType wanted, int id) {
  if (type != wanted) return false;
  if (first == wxID_ANY) return true;
  return last == wxID_ANY ? id == first : (first <= id && id <= last);
}

// Whether `h` binds a handler for events of `type` from window `id`, in its
// class's event tables or by Bind.
bool Binds(const wxEvtHandler *h, wxEventType type, int id) {
  for (const wxEventTable *t = TableOf::Of(h); t; t = t->baseTable)
    for (const wxEventTableEntry *e = t->entries; e->m_fn; e++)
      if (Matches(e->m_eventType, e->m_id, e->m_lastId, type, id)) return true;
  size_t cookie = 0;
  for (wxDynamicEventTableEntry *e = h->GetFirstDynamicEntry(cookie); e;
       e = h->GetNextDynamicEntry(cookie))
    if (Matches(e->m_eventType, e->m_id, e->m_lastId, type, id)) return true;
  return false;
}

// Whether a handler on the way of the control's command event takes it:
// the control itself, then each parent up to its top-level window (command
// events travel up the window tree), each with its pushed handlers.
bool Handled(wxWindow *control, wxEventType type) {
  for (wxWindow *w = control; w; w = w->IsTopLevel() ? nullptr : w->GetParent())
    for (wxEvtHandler *h = w->GetEventHandler(); h; h = h->GetNextHandler())
      if (Binds(h, type, control->GetId())) return true;
  return false;
}

std::string Name(wxWindow *w) {
  std::string label = std::string(w->GetLabel().utf8_str());
  if (label.empty()) label = std::string(w->GetName().utf8_str());
  return std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) + " \"" + label + "\"";
}

void Controls(wxWindow *w, std::vector<wxWindow *> &out) {
  for (wxWindow *c : w->GetChildren()) {
    if (c->IsTopLevel()) continue;
    if (dynamic_cast<wxCheckBox *>(c) || dynamic_cast<wxRadioButton *>(c) ||
        dynamic_cast<wxChoice *>(c))
      out.push_back(c);
    Controls(c, out);
  }
}

// Controls whose value the dialog reads only when it applies (OK, Apply or
// a computation started by a button): "window|control label".
const std::set<std::string> kReadOnApply = {
    "edit_data|[Update structure parameters to keep 3D geometry]",
    "structure_factors|Ignore the effect of X-ray (anomalous) dispersion",
    "peak_search|Search negative peaks",
    "voronoi|Search negative peaks",
    "density_conversion|Laplacian of the electron density (*.led)",
    "density_conversion|Electronic kinetic-energy density (*.ked)",
    "density_conversion|Electronic potential-energy density (*.ped)",
    "density_conversion|Electronic energy density (*.ted)",
    "density_conversion|Natural logarithm (*.lned)",
    "preferences|Enable hardware anti aliasing",
};

// What names a control in kReadOnApply: its label, or for a choice, which
// has none, its first item in brackets.
std::string Label(wxWindow *c) {
  std::string label = std::string(c->GetLabel().utf8_str());
  if (label.empty())
    if (auto *choice = dynamic_cast<wxChoice *>(c))
      if (choice->GetCount() > 0) label = "[" + std::string(choice->GetString(0).utf8_str()) + "]";
  return label;
}

wxEventType TypeOf(wxWindow *c) {
  if (dynamic_cast<wxCheckBox *>(c)) return wxEVT_CHECKBOX;
  if (dynamic_cast<wxRadioButton *>(c)) return wxEVT_RADIOBUTTON;
  // The toolkit's combo box is a choice that sends its own event.
  if (dynamic_cast<wxComboBox *>(c)) return wxEVT_COMBOBOX;
  return wxEVT_CHOICE;
}

// Uses the control as a user would: a check box turned over, a radio button
// chosen, a choice moved to its next item, each with the event the toolkit
// sends.
void Drive(wxWindow *c) {
  wxCommandEvent e(TypeOf(c), c->GetId());
  e.SetEventObject(c);
  if (auto *box = dynamic_cast<wxCheckBox *>(c)) {
    box->SetValue(!box->GetValue());
    e.SetInt(box->GetValue() ? 1 : 0);
  } else if (auto *radio = dynamic_cast<wxRadioButton *>(c)) {
    radio->SetValue(true);
    e.SetInt(1);
  } else if (auto *choice = dynamic_cast<wxChoice *>(c)) {
    if (choice->GetCount() == 0) return;
    const int next = (choice->GetSelection() + 1) % static_cast<int>(choice->GetCount());
    choice->SetSelection(next);
    e.SetInt(next);
    e.SetString(choice->GetString(next));
  }
  c->GetEventHandler()->ProcessEvent(e);
}

bool Alive(wxWindow *top) {
  return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), top) !=
         wxTopLevelWindows.end();
}

// Every control of `top` has a handler on its way or is read on apply, and
// each handled one is driven once. A handler may rebuild a page, so the
// controls are looked up afresh before each one is used. Returns the number
// of controls driven.
int CheckAndDrive(wxWindow *top, const std::string &window) {
  int driven = 0;
  for (size_t i = 0;; i++) {
    if (!Alive(top)) break;
    std::vector<wxWindow *> controls;
    Controls(top, controls);
    if (i >= controls.size()) break;
    wxWindow *control = controls[i];
    const std::string key = window + "|" + Label(control);
    if (!Handled(control, TypeOf(control))) {
      EXPECT_TRUE(kReadOnApply.count(key)) << Name(control) << " has no handler (" << key << ")";
      continue;
    }
    Drive(control);
    driven++;
    for (int k = 0; k < 5 && Alive(top); k++) wxYield();
  }
  return driven;
}

// A modal dialog of a tool command: its controls are checked and driven
// while it is up, then it is cancelled.
class DriveModal : public wxExpectModalBase<wxDialog, DriveModal> {
 public:
  DriveModal(std::string window, int *driven) : window_(std::move(window)), driven_(driven) {}

 protected:
  int OnInvoked(wxDialog *dialog) const override {
    *driven_ += CheckAndDrive(dialog, window_);
    return wxID_CANCEL;
  }

 private:
  std::string window_;
  int *driven_;
};

class DialogHandlers : public GarnetWithDensityTest {};

TEST_F(DialogHandlers, EveryControlOfAToolWindowReachesItsHandler) {
  const struct {
    int command;
    const char *name;
  } commands[] = {
      {NorixFrame::ID_EDIT_STRUCTURE, "edit_data"},
      {NorixFrame::ID_BONDS, "bonds"},
      {NorixFrame::ID_VECTORS, "vectors"},
      {NorixFrame::ID_LATTICE_PLANES, "lattice_planes"},
      {NorixFrame::ID_APPEARANCE, "appearance"},
      {NorixFrame::ID_PROPERTIES_GENERAL, "properties"},
      {NorixFrame::ID_BOUNDARY, "boundary"},
      {NorixFrame::ID_ORIENTATION, "orientation"},
      {NorixFrame::ID_EQUIVALENT_POSITIONS, "symmetry"},
      {NorixFrame::ID_GEOMETRY, "geometry"},
      {NorixFrame::ID_STRUCTURE_FACTORS, "structure_factors"},
      {NorixFrame::ID_FOURIER, "fourier"},
      {NorixFrame::ID_POWDER, "powder"},
      {NorixFrame::ID_2D_DISPLAY, "2d"},
  };
  RecordedMessages messages;
  int driven = 0;
  for (const auto &c : commands) {
    SCOPED_TRACE(c.name);
    Command(c.command);
    Pump(50);
    const std::vector<wxWindow *> tools = Tools();
    EXPECT_FALSE(tools.empty());
    for (wxWindow *top : tools) driven += CheckAndDrive(top, c.name);
    CloseTools();
  }
  EXPECT_GT(driven, 0);
}

TEST_F(DialogHandlers, EveryControlOfAModalToolDialogReachesItsHandler) {
  const struct {
    int command;
    const char *name;
  } commands[] = {
      {NorixFrame::ID_STANDARDIZE, "standardize"},
      {NorixFrame::ID_NIGGLI, "niggli"},
      {NorixFrame::ID_SITE_POTENTIALS, "site_potentials"},
      {NorixFrame::ID_LINE_PROFILE, "line_profile"},
      {NorixFrame::ID_PEAK_SEARCH, "peak_search"},
      {NorixFrame::ID_VORONOI, "voronoi"},
      {NorixFrame::ID_DENSITY_CONVERSION, "density_conversion"},
      {wxID_PREFERENCES, "preferences"},
  };
  RecordedMessages messages;
  int driven = 0;
  for (const auto &c : commands) {
    SCOPED_TRACE(c.name);
    wxTEST_DIALOG(Command(c.command), DriveModal(c.name, &driven));
    Pump(20);
    CloseTools();
  }
  EXPECT_GT(driven, 0);
}

}  // namespace
