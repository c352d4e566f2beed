// Every control of the tool windows and dialogs reaches a handler when it
// is used: check boxes, radio buttons, choices, buttons, spin controls and
// the text fields that act on Enter. The window (or a window between it and
// the control) binds a handler for the control's event, and the test drives
// each control so that the handler runs. A control whose value the window
// only reads when it applies is named in kReadOnApply. The windows are those
// of the main window's tool commands, modeless and modal, over a garnet with
// a model density so that the volumetric pages are filled, and every window
// and dialog that driving their controls opens in turn: the slice properties
// of the 2D window, the dialogs of the powder window, the editors behind
// "New..." buttons, and so on.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dataview.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "CrystalToolTest.h"
#include "GuiTest.h"
#include "gui/common/Events.h"
#include "gui/common/OpenWildcard.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/mainwindow/NorixFrame.h"

namespace {

// The toolkit keeps the event tables of a class behind a protected member;
// this reads them through the base class, as a derived class may.
struct TableOf : wxEvtHandler {
  static const wxEventTable *Of(const wxEvtHandler *h) {
    return (h->*(&TableOf::GetEventTable))();
  }
};

// The toolkit's dialog base takes every button of a dialog (to close it on
// OK and Cancel); that entry is no handler of the button's own.
struct ToolkitDialogTable : wxDialog {
  static const wxEventTable *Get() { return &wxDialogBase::sm_eventTable; }
};

bool Matches(int type, int first, int last, wxEventType wanted, int id) {
  if (type != wanted) return false;
  if (first == wxID_ANY) return true;
  return last == wxID_ANY ? id == first : (first <= id && id <= last);
}

// Whether `h` binds a handler for events of `type` from window `id`, in its
// class's event tables (unless `bindsOnly`) or by Bind.
bool Binds(const wxEvtHandler *h, wxEventType type, int id, bool bindsOnly) {
  if (!bindsOnly)
    for (const wxEventTable *t = TableOf::Of(h); t; t = t->baseTable) {
      if (t == ToolkitDialogTable::Get()) continue;
      for (const wxEventTableEntry *e = t->entries; e->m_fn; e++)
        if (Matches(e->m_eventType, e->m_id, e->m_lastId, type, id)) return true;
    }
  size_t cookie = 0;
  for (wxDynamicEventTableEntry *e = h->GetFirstDynamicEntry(cookie); e;
       e = h->GetNextDynamicEntry(cookie))
    if (Matches(e->m_eventType, e->m_id, e->m_lastId, type, id)) return true;
  return false;
}

// The program's own fields and spin controls take their events in their
// class first only to pass them on (with the bound variable updated): what
// counts is a handler further on.
bool RelaysItsEvents(wxWindow *c) {
  return dynamic_cast<nxTextCtrl *>(c) || dynamic_cast<nxTextCtrlT *>(c) ||
         dynamic_cast<nxSpinCtrl *>(c);
}

// Whether a handler on the way of the control's event takes it: the control
// itself, then each parent up to its top-level window (command events
// travel up the window tree), each with its pushed handlers.
bool Handled(wxWindow *control, wxEventType type) {
  for (wxWindow *w = control; w; w = w->IsTopLevel() ? nullptr : w->GetParent())
    for (wxEvtHandler *h = w->GetEventHandler(); h; h = h->GetNextHandler())
      if (Binds(h, type, control->GetId(), w == control && RelaysItsEvents(control)))
        return true;
  return false;
}

// A single-line field that does something when Enter is pressed in it.
bool ActsOnEnter(wxWindow *c) {
  if (dynamic_cast<nxTextCtrlT *>(c)) return true;
  auto *text = dynamic_cast<wxTextCtrl *>(c);
  if (!text) return false;
  const long style = text->GetWindowStyleFlag();
  return (style & wxTE_PROCESS_ENTER) && !(style & wxTE_READONLY) && !(style & wxTE_MULTILINE);
}

bool IsButton(wxWindow *c) { return dynamic_cast<wxButton *>(c) != nullptr; }

bool IsSpin(wxWindow *c) {
  return dynamic_cast<wxSpinCtrl *>(c) || dynamic_cast<wxSpinCtrlDouble *>(c);
}

bool IsControl(wxWindow *c) {
  return dynamic_cast<wxCheckBox *>(c) || dynamic_cast<wxRadioButton *>(c) ||
         dynamic_cast<wxRadioBox *>(c) ||
         dynamic_cast<wxChoice *>(c) || IsButton(c) || IsSpin(c) || ActsOnEnter(c);
}

// The controls of a window, on every page of its notebooks; a control the
// window keeps hidden (a table's "Export..." where the table exports
// nothing) is none a user can reach.
void Controls(wxWindow *w, std::vector<wxWindow *> &out) {
  for (wxWindow *c : w->GetChildren()) {
    if (c->IsTopLevel()) continue;
    if (IsControl(c) && c->IsShown()) out.push_back(c);
    // A spin control's entry is part of it.
    if (!IsSpin(c)) Controls(c, out);
  }
}

std::string Utf8(const wxString &s) { return std::string(s.utf8_str()); }

// The text that names a control without a label of its own: the nearest
// static text before it in the order of the window's tree.
bool LastTextBefore(wxWindow *w, wxWindow *c, std::string &caption) {
  for (wxWindow *s : w->GetChildren()) {
    if (s == c) return true;
    if (s->IsTopLevel()) continue;
    if (auto *text = dynamic_cast<wxStaticText *>(s)) caption = Utf8(text->GetLabel());
    if (LastTextBefore(s, c, caption)) return true;
  }
  return false;
}

std::string Caption(wxWindow *c) {
  std::string caption;
  LastTextBefore(wxGetTopLevelParent(c), c, caption);
  return caption;
}

// What names a control in kReadOnApply: its label; for a choice, which has
// none, and a radio box without a label its first item in brackets; for a
// field or a spin control the text before it in braces.
std::string Label(wxWindow *c) {
  if (ActsOnEnter(c) || IsSpin(c)) return "{" + Caption(c) + "}";
  std::string label = Utf8(c->GetLabel());
  if (label.empty()) {
    if (auto *choice = dynamic_cast<wxChoice *>(c))
      if (choice->GetCount() > 0) label = "[" + Utf8(choice->GetString(0)) + "]";
    if (auto *box = dynamic_cast<wxRadioBox *>(c))
      if (box->GetCount() > 0) label = "[" + Utf8(box->GetString(0)) + "]";
  }
  if (label.empty() && IsButton(c)) label = "<" + Utf8(c->GetName()) + " " + std::to_string(c->GetId()) + ">";
  return label;
}

std::string Name(wxWindow *w) {
  return Utf8(wxString(w->GetClassInfo()->GetClassName())) + " \"" + Label(w) + "\" (id " +
         std::to_string(w->GetId()) + ", in " +
         Utf8(wxString(w->GetParent()->GetClassInfo()->GetClassName())) + " " +
         Utf8(w->GetParent()->GetName()) + ")";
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
    // Numbers bound to variables that OK reads.
    "preferences|{Step (deg./frame): }",
    "preferences|{Interval (ms): }",
    "preferences|{Parameter (n): }",
    "preferences|{Increasing factor for stacks/slices: }",
    "preferences|{Max. number of history: }",
    // The vectors that Apply turns the view by.
    "orientation|{ u : }",
    "orientation|{ v : }",
    "orientation|{ w : }",
    "orientation|{ h : }",
    "orientation|{ k : }",
    "orientation|{ l : }",
    "orientation|{Phase: }",  // the first number, [u] or (h)
    // The matrix and the origin shift of a cell transformation, read by OK.
    "unit cell transformation|{Origin shift p}",
    // The numbers of a calculation, read by its "Calculate" button.
    "structure_factors|{Phase: }",
    "fourier|{Phase: }",
    // The threshold that the edit page's question reads at its OK.
    "threshold (Å)|{}",
    // Settings of the computations that their buttons or OK start.
    "line_profile|{Point 1: }",
    "line_profile|{Point 2: }",
    "line_profile|{Number of data points: }",
    "peak_search|{Max. number of peaks (0 for all): }",
    "voronoi|{Max. number of peaks (0 for all): }",
    // The choices that the command reads once its dialog ends: the data of
    // imported reflections, the operation, data set and factor of an
    // imported grid, the unit of the density conversion, where Preferences
    // open a new file.
    "choose data to import|[Fo - Fc]",
    "choose operations|Operation",
    "choose operations|[Read all Data]",
    "choose operations|{Factor = }",
    "density_conversion|The unit of length",
    "preferences|Open a new file in",
    // The editor of a new vector, read at its OK.
    "create a new vector|[Axial vector]",
    "create a new vector|Penetrate atoms",
    "create a new vector|Add atom radius to vector modulus",
    // The tool-bar step fields of the 2D window, read by the buttons that
    // turn, move and zoom the map.
    "2d|{ Step (deg.): }",
    "2d|{ Step (px): }",
    "2d|{ Step (%): }",
    // The same steps of the main window's tool bar, read by the arrow keys
    // and the buttons that turn, move and zoom the view.
    "main|{ Step (°): }",
    "main|{ Step (px): }",
    "main|{ Step (%): }",
};

// The events by which a handler learns that the control was used; one of
// them must have a handler on its way.
std::vector<wxEventType> TypesOf(wxWindow *c) {
  if (dynamic_cast<wxCheckBox *>(c)) return {wxEVT_CHECKBOX};
  if (dynamic_cast<wxRadioButton *>(c)) return {wxEVT_RADIOBUTTON};
  if (dynamic_cast<wxRadioBox *>(c)) return {wxEVT_RADIOBOX};
  if (IsButton(c)) return {wxEVT_BUTTON};
  if (dynamic_cast<wxSpinCtrlDouble *>(c)) return {wxEVT_SPINCTRLDOUBLE, wxEVT_TEXT_ENTER};
  if (IsSpin(c)) return {wxEVT_SPINCTRL, wxEVT_TEXT_ENTER};
  // A numeric field commits when Enter moves the focus on: its dialog hears
  // of it by the field's ValueChangedEvent or by the focus loss the field
  // passes to its parent.
  if (dynamic_cast<nxTextCtrl *>(c)) return {ValueChangedEvent, wxEVT_KILL_FOCUS};
  if (dynamic_cast<nxTextCtrlT *>(c)) return {wxEVT_KILL_FOCUS, ValueChangedEvent, wxEVT_TEXT_ENTER};
  if (ActsOnEnter(c)) return {wxEVT_TEXT_ENTER};
  // The toolkit's combo box is a choice that sends its own event.
  if (dynamic_cast<wxComboBox *>(c)) return {wxEVT_COMBOBOX};
  return {wxEVT_CHOICE};
}

bool AnyHandled(wxWindow *c) {
  for (wxEventType t : TypesOf(c))
    if (Handled(c, t)) return true;
  return false;
}

// Buttons that end their dialog: driven, they would close it before the
// other controls were used; the test closes the windows itself.
bool Closes(wxWindow *c) {
  if (!IsButton(c)) return false;
  const int id = c->GetId();
  if (id == wxID_OK || id == wxID_CANCEL || id == wxID_CLOSE) return true;
  if (auto *dialog = dynamic_cast<wxDialog *>(wxGetTopLevelParent(c)))
    return id == dialog->GetAffirmativeId() || id == dialog->GetEscapeId();
  return false;
}

// A button that removes every row of a list.
bool Empties(wxWindow *c) { return IsButton(c) && c->GetLabel() == "Clear"; }

// Uses the control as a user would, with the event the toolkit sends: a
// check box turned over, a radio button chosen, a radio box or a choice
// moved to its next item (of a radio box, the next one enabled), a button
// pressed, a spin control stepped, a field committed with
// Enter (the focus moving on from it, for the program's own fields).
void Drive(wxWindow *c) {
  wxEvtHandler *h = c->GetEventHandler();
  if (IsButton(c)) {
    wxCommandEvent e(wxEVT_BUTTON, c->GetId());
    e.SetEventObject(c);
    h->ProcessEvent(e);
    return;
  }
  if (auto *spin = dynamic_cast<wxSpinCtrl *>(c)) {
    const int v = spin->GetValue() < spin->GetMax() ? spin->GetValue() + 1 : spin->GetMin();
    spin->wxSpinCtrl::SetValue(v);
    wxSpinEvent e(wxEVT_SPINCTRL, c->GetId());
    e.SetEventObject(c);
    e.SetPosition(v);
    h->ProcessEvent(e);
    return;
  }
  if (auto *spin = dynamic_cast<wxSpinCtrlDouble *>(c)) {
    const double v = spin->GetValue() + spin->GetIncrement() <= spin->GetMax()
                         ? spin->GetValue() + spin->GetIncrement()
                         : spin->GetMin();
    spin->SetValue(v);
    wxSpinDoubleEvent e(wxEVT_SPINCTRLDOUBLE, c->GetId(), v);
    e.SetEventObject(c);
    h->ProcessEvent(e);
    return;
  }
  if (dynamic_cast<nxTextCtrlT *>(c) && (c->GetWindowStyleFlag() & wxTE_PROCESS_ENTER)) {
    // Enter reaches the window as the toolkit's Enter event, then the focus
    // moves on.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, c->GetId());
    enter.SetEventObject(c);
    enter.SetString(static_cast<wxTextCtrl *>(c)->GetValue());
    wxWeakRef<wxWindow> alive(c);
    h->ProcessEvent(enter);
    if (!alive) return;
  }
  if (dynamic_cast<nxTextCtrl *>(c) || dynamic_cast<nxTextCtrlT *>(c)) {
    wxFocusEvent e(wxEVT_KILL_FOCUS, c->GetId());
    e.SetEventObject(c);
    h->ProcessEvent(e);
    return;
  }
  if (auto *text = dynamic_cast<wxTextCtrl *>(c)) {
    wxCommandEvent e(wxEVT_TEXT_ENTER, c->GetId());
    e.SetEventObject(c);
    e.SetString(text->GetValue());
    h->ProcessEvent(e);
    return;
  }
  wxCommandEvent e(TypesOf(c)[0], c->GetId());
  e.SetEventObject(c);
  if (auto *box = dynamic_cast<wxCheckBox *>(c)) {
    box->SetValue(!box->GetValue());
    e.SetInt(box->GetValue() ? 1 : 0);
  } else if (auto *radio = dynamic_cast<wxRadioButton *>(c)) {
    radio->SetValue(true);
    e.SetInt(1);
  } else if (auto *box = dynamic_cast<wxRadioBox *>(c)) {
    const int n = static_cast<int>(box->GetCount());
    int next = box->GetSelection();
    for (int k = 1; k <= n; k++) {
      const int item = (box->GetSelection() + k) % n;
      if (box->IsItemEnabled(static_cast<unsigned>(item)) &&
          box->IsItemShown(static_cast<unsigned>(item))) {
        next = item;
        break;
      }
    }
    if (next < 0) return;
    box->SetSelection(next);
    e.SetInt(next);
    e.SetString(box->GetString(static_cast<unsigned>(next)));
  } else if (auto *choice = dynamic_cast<wxChoice *>(c)) {
    if (choice->GetCount() == 0) return;
    const int next = (choice->GetSelection() + 1) % static_cast<int>(choice->GetCount());
    choice->SetSelection(next);
    e.SetInt(next);
    e.SetString(choice->GetString(next));
  }
  h->ProcessEvent(e);
}

// Selects the first row of each list under `w` (on every page of its
// notebooks, as Controls finds them) that has rows and no selection, with
// the event a click on it sends: the buttons that work on a chosen row
// (Edit, Delete, the moves up and down) are then enabled.
void SelectFirstRows(wxWindow *w) {
  for (wxWindow *c : w->GetChildren()) {
    if (c->IsTopLevel()) continue;
    if (!c->IsShown()) {
      SelectFirstRows(c);
      continue;
    }
    if (auto *view = dynamic_cast<wxDataViewCtrl *>(c)) {
      wxDataViewItemArray rows;
      if (view->GetModel() && !view->HasSelection())
        view->GetModel()->GetChildren(wxDataViewItem(nullptr), rows);
      if (!rows.empty()) {
        view->Select(rows[0]);
        wxDataViewEvent e(wxEVT_DATAVIEW_SELECTION_CHANGED, view, rows[0]);
        view->ProcessWindowEvent(e);
      }
      continue;
    }
    if (auto *list = dynamic_cast<wxListCtrl *>(c)) {
      if (list->GetItemCount() > 0 && list->GetSelectedItemCount() == 0) {
        list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        wxListEvent e(wxEVT_LIST_ITEM_SELECTED, list->GetId());
        e.SetEventObject(list);
        e.m_itemIndex = 0;
        list->ProcessWindowEvent(e);
      }
      continue;
    }
    if (auto *box = dynamic_cast<wxListBox *>(c)) {
      if (box->GetCount() > 0 && box->GetSelection() == wxNOT_FOUND) {
        box->SetSelection(0);
        wxCommandEvent e(wxEVT_LISTBOX, box->GetId());
        e.SetEventObject(box);
        e.SetInt(0);
        box->ProcessWindowEvent(e);
      }
      continue;
    }
    SelectFirstRows(c);
  }
}

bool Alive(wxWindow *top) {
  return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), top) !=
         wxTopLevelWindows.end();
}

// The dialogs of the toolkit itself (messages, files, colours, fonts),
// which the program only shows.
bool ToolkitDialog(wxDialog *d) {
  return dynamic_cast<wxMessageDialogBase *>(d) || dynamic_cast<wxFileDialogBase *>(d) ||
         dynamic_cast<wxColourDialog *>(d) || dynamic_cast<wxFontDialogBase *>(d) ||
         dynamic_cast<wxDirDialogBase *>(d);
}

// The real file that answers an open dialog of the walk, chosen by the
// kinds of file the dialog offers, so that the dialogs which only a chosen
// file brings up are walked as well: the data choice of imported
// reflections (a CIF), the phases to keep of a file of several, the
// operations of an imported grid (one of two data sets, so that the choice
// of the set is enabled). Other file dialogs are cancelled.
std::string FileAnswer(const wxFileDialog &d) {
  if (!(d.GetWindowStyle() & wxFD_OPEN)) return std::string();
  const wxString offered = d.GetWildcard();
  if (offered == "*.*|*.*") return NORIX_SOURCE_DIR "/tests/data/diffraction/pyrite.cif";
  if (offered == StructureFileWildcard())
    return NORIX_SOURCE_DIR "/tests/data/gui/LaCl3_ReS2_two_phases.cif";
  if (offered == VolumetricFileWildcard())
    return NORIX_SOURCE_DIR "/tests/data/volume/grids/spin_CHGCAR";
  return std::string();
}

// The name a window opened by a driven control goes by: its title up to
// " - " (the scene's name follows there).
std::string TitleOf(wxWindow *w) {
  std::string title = Utf8(w->GetLabel());
  const size_t dash = title.find(" - ");
  if (dash != std::string::npos) title.resize(dash);
  return title;
}

// Walks windows: checks every control of a window, drives the handled
// ones, and then does the same with each window that this opened. While it
// lives, every modal dialog that a driven control opens is walked as well
// (the program's own) and then answered with Cancel, without being shown;
// an open dialog that FileAnswer knows a file for is answered with it.
class Walker : public wxModalDialogHook {
 public:
  explicit Walker(wxWindow *main) : main_(main) {
    for (wxWindow *w : wxTopLevelWindows) seen_.insert(w);
    Register();
  }
  ~Walker() override { Unregister(); }
  // Puts this hook before those registered after it (a test's expected
  // modal dialog), for the dialogs opened from within that one.
  void ComeFirst() {
    Unregister();
    Register();
  }

  // Walks `top` under `name` and then the top-level windows that appeared
  // meanwhile (under "name>their title").
  void Visit(wxWindow *top, const std::string &name) {
    seen_.insert(top);
    CheckAndDrive(top, name);
    for (int round = 0; round < 4; round++) {
      std::vector<wxWindow *> opened;
      for (wxWindow *w : wxTopLevelWindows)
        if (w != main_ && w->IsShown() && !seen_.count(w)) opened.push_back(w);
      if (opened.empty()) break;
      for (wxWindow *w : opened) {
        seen_.insert(w);
        if (!Alive(w)) continue;
        const std::string sub = name + ">" + TitleOf(w);
        windows.push_back(sub);
        CheckAndDrive(w, sub);
      }
    }
  }

  int checked = 0, driven = 0;
  std::vector<std::string> windows;  // every window and dialog walked
  std::vector<std::string> files;    // "window: file" of each file dialog answered
  // The controls of each window walked that were not used, with why.
  std::map<std::string, std::vector<std::string>> undriven;
  int secondChances = 0;  // buttons driven once they were enabled
  // Controls found and driven in each window walked (those of the dialogs
  // it opened included in its driven count).
  std::map<std::string, std::pair<int, int>> counts;

  // "; also" and each further window walked, with its counts.
  std::string Also() const {
    std::string text;
    for (const std::string &w : windows) {
      const auto it = counts.find(w);
      const std::pair<int, int> n = it == counts.end() ? std::make_pair(0, 0) : it->second;
      text += "; also " + w + " (" + std::to_string(n.first) + " controls, " +
              std::to_string(n.second) + " driven)";
    }
    for (const std::string &f : files) text += "; file chosen in " + f;
    if (secondChances > 0)
      text += "; " + std::to_string(secondChances) + " driven once enabled";
    return text;
  }

  // One line for each window walked with controls left unused, and why.
  std::string UnusedText() const {
    std::string text;
    for (const auto &w : undriven) {
      text += "    unused in " + w.first + ":";
      for (const std::string &c : w.second) text += "\n      " + c;
      text += "\n";
    }
    return text;
  }

 protected:
  int Enter(wxDialog *dialog) override {
    if (auto *chooser = dynamic_cast<wxFileDialog *>(dialog)) {
      const std::string answer = FileAnswer(*chooser);
      if (answer.empty()) return wxID_CANCEL;
      chooser->SetPath(wxString::FromUTF8(answer));
      // The toolkit selects the file once it has read its folder.
      const bool chosen = PumpUntil([chooser] { return !chooser->GetPath().empty(); }, 3000);
      LetFileChooserSettle(*chooser);
      EXPECT_TRUE(chosen) << current_ << ": " << answer << " not chosen";
      files.push_back(current_ + ": " + answer.substr(answer.rfind('/') + 1));
      return chosen ? wxID_OK : wxID_CANCEL;
    }
    if (!ToolkitDialog(dialog) && depth_ < 3) {
      const std::string sub = (current_.empty() ? std::string() : current_ + ">") + TitleOf(dialog);
      windows.push_back(sub);
      depth_++;
      const std::string outer = current_;
      CheckAndDrive(dialog, sub);
      current_ = outer;
      depth_--;
    }
    return wxID_CANCEL;
  }

 private:
  // Every control of `top` has a handler on its way or is read on apply;
  // then each handled one is driven once (a button that closes the window
  // excepted). A handler may rebuild a page, so the controls are looked up
  // afresh before each one is used. A button that cannot be pressed at its
  // turn (Delete with no row selected) gets a second chance once the other
  // controls were used (a row added and selected, a list filled), before
  // the buttons that empty a list; what stays undriven is noted with why.
  void CheckAndDrive(wxWindow *top, const std::string &window) {
    current_ = window;
    std::vector<wxWindow *> controls;
    Controls(top, controls);
    const int before = driven;
    checked += static_cast<int>(controls.size());
    counts[window].first += static_cast<int>(controls.size());
    for (wxWindow *control : controls) ExpectHandled(window, control);
    // Buttons that empty a list go last: used before the others, they
    // would leave the window nothing to work on (Edit Data without a
    // phase disables every page). A button that deletes one row leaves
    // the others.
    std::vector<std::pair<wxWeakRef<wxWindow>, std::string>> waiting;
    auto pass = [&](bool emptying) {
      for (size_t i = 0;; i++) {
        if (!Alive(top)) return;
        controls.clear();
        Controls(top, controls);
        controls.erase(std::remove_if(controls.begin(), controls.end(),
                                      [&](wxWindow *c) { return Empties(c) != emptying; }),
                       controls.end());
        if (i >= controls.size()) return;
        wxWindow *control = controls[i];
        if (!Drivable(window, control)) continue;
        if (IsButton(control) && !control->IsEnabled()) {
          if (emptying) Undriven(window, control, "disabled");
          else waiting.emplace_back(control, Name(control));
          continue;
        }
        DriveOnce(top, window, control);
      }
    };
    pass(false);
    // Rows chosen where the window's lists have none chosen.
    if (!waiting.empty() && Alive(top)) {
      SelectFirstRows(top);
      for (int k = 0; k < 5 && Alive(top); k++) wxYield();
    }
    for (auto &w : waiting) {
      if (!Alive(top)) break;
      wxWindow *again = w.first.get();
      if (!again) again = Find(top, w.second);
      if (!again) {
        undriven[window].push_back(w.second + " (disabled at its turn, then gone)");
        continue;
      }
      ExpectHandled(window, again);
      if (!Drivable(window, again)) continue;
      if (!again->IsEnabled()) {
        Undriven(window, again, "disabled throughout");
        continue;
      }
      DriveOnce(top, window, again);
      secondChances++;
    }
    pass(true);
    // The dialogs opened meanwhile counted their own.
    counts[window].second += driven - before;
  }

  // Fails the test for a control with no handler on its way that is not
  // read on apply either (once for each control).
  void ExpectHandled(const std::string &window, wxWindow *control) {
    const std::string key = KeyOf(window, control);
    if (!reported_.insert(window + "|" + Name(control)).second) return;
    // The toolkit's dialog base ends a dialog on its OK and Cancel.
    if (!AnyHandled(control) && !Closes(control)) {
      EXPECT_TRUE(kReadOnApply.count(key))
          << window << ": " << Name(control) << " has no handler (" << key << ")";
    }
  }

  // Whether the walk uses `control`: it has a handler on its way or is
  // read on apply (its value then goes with the window's OK or
  // computation), and it does not close the window.
  bool Drivable(const std::string &window, wxWindow *control) {
    if (Closes(control)) {
      Undriven(window, control, "closes the window");
      return false;
    }
    if (!AnyHandled(control) && !kReadOnApply.count(KeyOf(window, control))) {
      Undriven(window, control, "no handler");
      return false;
    }
    return true;
  }

  void DriveOnce(wxWindow *top, const std::string &window, wxWindow *control) {
    current_ = window;
    Drive(control);
    driven++;
    for (int k = 0; k < 5 && Alive(top); k++) wxYield();
  }

  void Undriven(const std::string &window, wxWindow *control, const std::string &why) {
    const std::string entry = Name(control) + " (" + why + ")";
    std::vector<std::string> &list = undriven[window];
    if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
  }

  // The control of `top` that goes by `name` now (a page rebuilt since).
  static wxWindow *Find(wxWindow *top, const std::string &name) {
    std::vector<wxWindow *> controls;
    Controls(top, controls);
    for (wxWindow *c : controls)
      if (Name(c) == name) return c;
    return nullptr;
  }

  // The key of a control in kReadOnApply: the window's part in small
  // letters ("Orientation", opened from the main window's tool bar, is
  // "orientation" of the menu), then the control's label.
  static std::string KeyOf(const std::string &window, wxWindow *control) {
    std::string name = window.substr(window.rfind('>') + 1);
    for (char &ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name + "|" + Label(control);
  }

  wxWindow *main_;
  std::set<wxWindow *> seen_;
  std::set<std::string> reported_;
  std::string current_;
  int depth_ = 0;
};

// A modal dialog of a tool command: it is walked while it is up, then
// cancelled.
class DriveModal : public wxExpectModalBase<wxDialog, DriveModal> {
 public:
  DriveModal(std::string window, Walker *walker) : window_(std::move(window)), walker_(walker) {}

 protected:
  int OnInvoked(wxDialog *dialog) const override {
    walker_->ComeFirst();
    walker_->Visit(dialog, window_);
    return wxID_CANCEL;
  }

 private:
  std::string window_;
  Walker *walker_;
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
  std::set<std::string> walked;
  for (const auto &c : commands) {
    SCOPED_TRACE(c.name);
    Walker walker(frame);
    Command(c.command);
    Pump(50);
    const std::vector<wxWindow *> tools = Tools();
    EXPECT_FALSE(tools.empty());
    for (wxWindow *top : tools) walker.Visit(top, c.name);
    EXPECT_GT(walker.driven, 0);
    std::printf("  %-18s %3d controls, %3d driven%s\n", c.name, walker.checked, walker.driven,
                walker.Also().c_str());
    std::printf("%s", walker.UnusedText().c_str());
    walked.insert(walker.windows.begin(), walker.windows.end());
    CloseTools();
  }
  // The dialogs that only a button of a tool window opens were reached:
  // the new slice of the 2D window (whose best-plane button is one of its
  // controls) and the editor of a new vector.
  EXPECT_TRUE(walked.count("2d>Create New Slice") || walked.count("2d>Slice Properties"));
  EXPECT_TRUE(walked.count("vectors>Create a New Vector"));
  // And the dialogs that a button of a page of Edit Data opens: the cell
  // transformation with the general positions it shows, the positions of
  // a customised group, and the threshold of the duplicate search.
  for (const char *w : {"edit_data>Unit Cell Transformation",
                        "edit_data>Unit Cell Transformation>Equivalent Positions",
                        "edit_data>Equivalent Positions", "edit_data>Threshold (Å)"})
    EXPECT_TRUE(walked.count(w)) << w;
  // And the dialogs that come only after a file was chosen: the data to
  // take from imported reflections, the phases to keep of a file of
  // several, and the operations of an imported grid.
  for (const char *w : {"fourier>Choose data to import", "edit_data>Select data to read",
                        "edit_data>Choose operations"})
    EXPECT_TRUE(walked.count(w)) << w;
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
    Walker walker(frame);
    wxTEST_DIALOG(Command(c.command), DriveModal(c.name, &walker));
    std::printf("  %-18s %3d controls, %3d driven%s\n", c.name, walker.checked, walker.driven,
                walker.Also().c_str());
    std::printf("%s", walker.UnusedText().c_str());
    driven += walker.driven;
    // Every control is used, the fields and boxes read at OK included.
    if (walker.checked > 0) {
      EXPECT_GT(walker.driven, 0) << c.name;
    }
    Pump(20);
    CloseTools();
  }
  EXPECT_GT(driven, 0);
}

// The main window itself: its side panel and tool-bar fields, and the
// windows and dialogs that they open.
TEST_F(DialogHandlers, EveryControlOfTheMainWindowReachesItsHandler) {
  RecordedMessages messages;
  Walker walker(frame);
  walker.Visit(frame, "main");
  std::printf("  %-18s %3d controls, %3d driven%s\n", "main", walker.checked, walker.driven,
              walker.Also().c_str());
  std::printf("%s", walker.UnusedText().c_str());
  EXPECT_GT(walker.driven, 0);
  CloseTools();
}

// The walk itself: a button disabled at its turn gets its second chance
// once a row of the window's list is chosen, and is then driven (and must
// have a handler): a window whose Delete is enabled only with a row chosen.
TEST_F(DialogHandlers, AButtonEnabledOnlyLaterIsDrivenThenAndNeedsAHandler) {
  for (const bool bound : {true, false}) {
    SCOPED_TRACE(bound ? "with a handler" : "without a handler");
    wxDialog *dialog = new wxDialog(frame, wxID_ANY, "Rows");
    wxListBox *rows = new wxListBox(dialog, wxID_ANY);
    rows->Append("first");
    rows->Append("second");
    wxButton *remove = new wxButton(dialog, wxID_ANY, "Delete");
    remove->Disable();
    wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(rows);
    sizer->Add(remove);
    dialog->SetSizerAndFit(sizer);
    int deleted = 0;
    rows->Bind(wxEVT_LISTBOX, [remove](wxCommandEvent &) { remove->Enable(); });
    if (bound) remove->Bind(wxEVT_BUTTON, [&deleted](wxCommandEvent &) { deleted++; });
    dialog->Show();
    Pump(20);
    // No row chosen when the walk comes (the toolkit may have chosen one).
    rows->SetSelection(wxNOT_FOUND);
    remove->Disable();
    Walker walker(frame);
    testing::TestPartResultArray failures;
    {
      testing::ScopedFakeTestPartResultReporter record(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      walker.Visit(dialog, "rows");
    }
    std::printf("  %-18s %3d controls, %3d driven%s\n", "rows", walker.checked, walker.driven,
                walker.Also().c_str());
    std::printf("%s", walker.UnusedText().c_str());
    if (bound) {
      EXPECT_EQ(failures.size(), 0);
      EXPECT_EQ(deleted, 1);
      EXPECT_EQ(walker.secondChances, 1);
    } else {
      ASSERT_EQ(failures.size(), 1);
      EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("has no handler"),
                std::string::npos)
          << failures.GetTestPartResult(0).message();
    }
    dialog->Destroy();
    Pump(20);
  }
}

}  // namespace
