// The "Polyhedra" page of the Properties dialog and its strip of style
// pictures.
#include <cstring>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/filefn.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/render/DisplayLists.h"
#include "core/util/IO.h"
#include "gui/style/DlgAllPropPoly.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"

namespace {
// ApplyChange switches on these ids, and the handlers pass event.GetId() straight to it, so a new
// control needs both an id here and a case there.
enum {
  ID_STRIP = 11400, ID_MATERIAL, ID_MATERIAL_BUTTON, ID_OPACITY, ID_EDGES, ID_EDGE_WIDTH,
  ID_EDGE_COLOUR, ID_PLANE_COLOUR, ID_EDGE_COLOUR_BUTTON, ID_PLANE_COLOUR_BUTTON, ID_CENTRAL
};
// kCell is the side of one picture cell in the strip's own units. kModes has to agree with the
// length of PolyStyleBitmaps, which OnPaint indexes up to kModes - 1.
const int kCell = 64;
const int kModes = 6;
}  // namespace

// One set of pictures shared by every strip. The index is the mode number, so picture 2 is drawn
// at x = 128 and stands for mode 2.
wxBitmap PolyStyleBitmaps[6];

// progvar is joined to "img/" without a separator, so it must already end in one. A file that does
// not exist is skipped and its bitmap stays not Ok, which OnPaint tests before drawing.
void LoadPolyStyleBitmaps() {
  for (int n = 0; n < 6; n++) {
    const wxString path = wxString::Format("%simg/poly_style_%d.png", progvar.c_str(), n);
    if (wxFileExists(path)) PolyStyleBitmaps[n].LoadFile(path, wxBITMAP_TYPE_PNG);
  }
}

// ---------------------------------------------------------------- the strip

wxBEGIN_EVENT_TABLE(PolyModePanel, wxWindow)
  EVT_PAINT(PolyModePanel::OnPaint)
  EVT_LEFT_UP(PolyModePanel::OnLeftUp)
wxEND_EVENT_TABLE()

PolyModePanel::PolyModePanel(wxWindow *parent, int *mode, wxWindowID id, const wxPoint &pos,
                             const wxSize &size, long style, const wxString &name)
    : wxWindow(parent, id, pos, size, style, name), mode_(mode) {
  // wxAutoBufferedPaintDC requires this background style. The system then does not erase the
  // window, so OnPaint has to cover the whole area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetMinSize(wxSize(kCell * kModes, kCell));
  // A program that did not load the pictures at start-up (a test) loads
  // them now; a missing picture leaves its cell empty.
  if (!PolyStyleBitmaps[0].IsOk()) LoadPolyStyleBitmaps();
  // Going through ModeAt keeps the mark inside the strip for a mode out of range: mode 7 gives x =
  // 448, which is clamped to cell 5 and so to 320. The caller's value is left as it was.
  markX_ = kCell * ModeAt(kCell * *mode_);
}

// Maps an x position to a cell number from 0 to 5: 130 / 64 gives 2, and 384, the first position
// past the strip, gives 6 and is cut to 5.
int PolyModePanel::ModeAt(int x) {
  // A release dragged outside the strip still picks one of its six cells.
  if (x < 0) return 0;
  const int m = x / kCell;
  return m >= kModes ? kModes - 1 : m;
}

void PolyModePanel::OnPaint(wxPaintEvent &) {
  wxAutoBufferedPaintDC dc(this);
  const double scale = GetContentScaleFactor();
  if (scale > 0) dc.SetUserScale(1.0 / scale, 1.0 / scale);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.DrawRectangle(0, 0, kCell * kModes, kCell);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(255, 255, 128)));
  // The mark is filled before the pictures are drawn. They are drawn with transparency on, so the
  // yellow shows through wherever a picture is transparent.
  dc.DrawRectangle(markX_, markY_, kCell, kCell);
  for (int k = 0; k < kModes; k++)
    if (PolyStyleBitmaps[k].IsOk()) dc.DrawBitmap(PolyStyleBitmaps[k], k * kCell, 0, true);
}

// Stores the chosen cell through the pointer given to the constructor, then notifies the parent.
// The store has to come first, because ProcessEvent runs the parent's handler before it returns
// and that handler reads the new mode.
void PolyModePanel::OnLeftUp(wxMouseEvent &event) {
  const int mode = ModeAt(event.GetX());
  markX_ = kCell * mode;
  markY_ = 0;
  *mode_ = mode;
  Refresh(false);
  // The page already applies changes when a control loses focus, so a click is reported as such an
  // event with this strip's id. Focus events do not propagate to parents by themselves, hence the
  // direct call to the parent's handler.
  wxFocusEvent lost(wxEVT_KILL_FOCUS, GetId());
  lost.SetEventObject(this);
  if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(lost);
  event.Skip();
}

// ---------------------------------------------------------------- the page

wxBEGIN_EVENT_TABLE(DlgPolyPage, PropPage)
  EVT_CHECKBOX(ID_EDGES, DlgPolyPage::OnEdges)
  EVT_BUTTON(wxID_ANY, DlgPolyPage::OnButton)
  EVT_SPINCTRL(wxID_ANY, DlgPolyPage::OnSpin)
  EVT_CHOICE(ID_CENTRAL, DlgPolyPage::OnCentralAtom)
  EVT_KILL_FOCUS(DlgPolyPage::OnKillFocus)
wxEND_EVENT_TABLE()

void DlgPolyPage::LoadCopies() {
  // Fills the members that the controls edit. The constructor hands out their addresses, so this
  // must run before any control is created; ApplyChange later writes the members back to the
  // scene.
  const Scene &sc = *scene_;
  const XStyle &s = sc.style_;
  mode_ = s.polyhedronStyle_;
  edgeMode_ = s.polyEdgeMode_;
  // polyColour_ of the style serves two purposes: elements 0 to 2 are the edge colour and element
  // 3 is the opacity. They are edited by separate controls and written back by separate cases of
  // ApplyChange.
  opacity_ = s.polyColour_[3];
  for (int k = 0; k < 4; k++) {
    edgeColour_[k] = s.polyColour_[k];
    specular_[k] = s.polyMaterial_.specular_[k];
  }
  edgeWidth_ = s.polyEdgeWidth_;
  shininess_ = s.polyMaterial_.shininess_;
  // The atom types whose symbol is that of a polyhedron's central site, in
  // any phase.
  centralTypes_.clear();
  // For each atom type, walks from polyhedron to centre atom to site and compares symbols. Both
  // inner loops stop at the first match, so a type is listed once however many polyhedra it
  // centres.
  for (unsigned long t = 0; t < sc.atomTypes_.size(); t++) {
    const char *symbol = sc.atomTypes_[t]->symbol_;
    bool central = false;
    for (unsigned long p = 0; p < sc.phases_.size() && !central; p++) {
      const Crystal &phase = *sc.phases_[p];
      for (unsigned long k = 0; k < phase.polyhedra_.size() && !central; k++) {
        const int centre = phase.polyhedra_[k]->centre_;
        // A polyhedron whose centre is not a valid atom index is passed over, and likewise an atom
        // without a valid site below. The sign is tested first because the cast would turn a
        // negative index into a huge one.
        if (centre < 0 || static_cast<unsigned long>(centre) >= phase.atoms_.size()) continue;
        const int site = phase.atoms_[centre]->site_;
        if (site < 0 || static_cast<unsigned long>(site) >= phase.sites_.size()) continue;
        central = std::strcmp(phase.sites_[site]->symbol_, symbol) == 0;
      }
    }
    if (central) centralTypes_.push_back(static_cast<int>(t));
  }
  // Starts with the colour of the first central type, which is the entry the constructor selects
  // in the choice.
  if (!centralTypes_.empty()) {
    const unsigned char *c = sc.atomTypes_[centralTypes_[0]]->polyColour_;
    for (int k = 0; k < 4; k++) planeColour_[k] = c[k];
  }
}

DlgPolyPage::DlgPolyPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id,
                         const wxPoint &pos, const wxSize &size, long style, const wxString &name)
    : PropPage(parent, view, scene, id, pos, size, style, name) {
  // Field widths scale with the font: a character height of 20 gives 15, so a field of 5 * q is 75
  // wide.
  const int q = static_cast<int>(0.77 * GetCharHeight());
  LoadCopies();
  wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  wxStaticBoxSizer *material =
      material_.Create(this, ID_MATERIAL, ID_MATERIAL_BUTTON, specular_, &shininess_);
  wxBoxSizer *opacityRow = new wxBoxSizer(wxHORIZONTAL);
  opacitySpin_ = new nxSpinCtrl(this, ID_OPACITY, &opacity_, wxDefaultPosition, wxSize(5 * q, -1),
                                wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 255);
  opacityRow->Add(new wxStaticText(this, wxID_ANY, _("Opacity (0 ~ 255): ")), 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  opacityRow->Add(opacitySpin_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  material->Add(opacityRow, 0, wxALIGN_RIGHT | wxTOP | wxRIGHT, 5);
  page->Add(material, 0, wxALIGN_CENTRE | wxALL, 5);

  wxStaticBoxSizer *styleBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Polyhedral style"));
  // The strip writes directly into mode_, and ID_STRIP is the id that its focus event brings back
  // to OnKillFocus.
  modePanel_ = new PolyModePanel(this, &mode_, ID_STRIP, wxDefaultPosition,
                                 wxSize(kCell * kModes, kCell), wxCLIP_CHILDREN,
                                 "Polyhedral style");
  styleBox->Add(modePanel_, 0, wxALIGN_CENTRE | wxALL, 5);
  row->Add(styleBox, 0, wxALIGN_CENTRE | wxALL, 5);
  page->Add(row, 0, wxALIGN_CENTRE | wxALL, 0);

  wxStaticBoxSizer *planes = new wxStaticBoxSizer(wxVERTICAL, this, _("Planes"));
  wxArrayString symbols;
  // The entries are added in the order of centralTypes_, so a position in the choice is also an
  // index into that vector. SelectedType depends on this; sorting the choice would break it.
  for (int t : centralTypes_) symbols.Add(wxString::FromUTF8(scene_->atomTypes_[t]->symbol_));
  centralChoice_ = new wxChoice(this, ID_CENTRAL, wxDefaultPosition, wxSize(6 * q, -1), symbols);
  if (!symbols.empty()) centralChoice_->SetSelection(0);
  wxBoxSizer *centralRow = new wxBoxSizer(wxHORIZONTAL);
  centralRow->Add(new wxStaticText(this, wxID_ANY, _("Central atom: ")), 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT, 7);
  centralRow->Add(centralChoice_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  planes->Add(centralRow, 0, wxALL, 3);
  planes->Add(CreateColourRow(planeColourRow_, this, ID_PLANE_COLOUR, ID_PLANE_COLOUR_BUTTON,
                              _("Color (RGBA): "), planeColour_, 4),
              0, wxALL, 5);
  page->Add(planes, 0, wxALIGN_CENTRE | wxALL, 5);

  wxStaticBoxSizer *edges = new wxStaticBoxSizer(wxVERTICAL, this, _("Edges"));
  wxBoxSizer *edgeRow = new wxBoxSizer(wxHORIZONTAL);
  edgesBox_ = new wxCheckBox(this, ID_EDGES, _("Show polyhedral edges"));
  edgeWidthField_ = new nxTextCtrl(this, ID_EDGE_WIDTH, &edgeWidth_, 1, wxDefaultPosition,
                                   wxSize(5 * q, -1), wxTE_PROCESS_ENTER);
  edgeRow->Add(edgesBox_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
  edgeRow->Add(15, 0, 1);
  edgeRow->Add(new wxStaticText(this, wxID_ANY, _("Line width: ")), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 1);
  edgeRow->Add(edgeWidthField_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  edges->Add(edgeRow, 0, wxEXPAND | wxALL, 5);
  edges->Add(CreateColourRow(edgeColourRow_, this, ID_EDGE_COLOUR, ID_EDGE_COLOUR_BUTTON,
                             _("Color (RGB): "), edgeColour_, 3),
             0, wxALIGN_CENTRE | wxALL, 5);
  // Any mode other than 0 counts as edges shown. The stored value is kept until the box is
  // clicked, after which OnEdges writes 0 or 1.
  if (edgeMode_ == 0) {
    edgeWidthField_->Disable();
    edgeColourRow_.Enable(false);
  } else {
    edgesBox_->SetValue(true);
  }
  page->Add(edges, 0, wxALIGN_CENTRE | wxALL, 5);
  // With no central type there is no atom type whose plane colour could be edited, and the whole
  // page is disabled.
  if (centralTypes_.empty()) Disable();
  SetSizer(page);
}

// Turns the position in the choice into an index into the scene's atom types, or -1 when nothing
// is selected or the index no longer fits the scene.
int DlgPolyPage::SelectedType() const {
  if (selected_ < 0 || static_cast<size_t>(selected_) >= centralTypes_.size()) return -1;
  const int t = centralTypes_[selected_];
  return static_cast<unsigned long>(t) < scene_->atomTypes_.size() ? t : -1;
}

// Writes the copies that belong to one control into the scene's style and redraws. The style is
// stored whether or not preview_ is set; preview_ only decides if the display lists are renewed.
// The context is made current first, as building lists needs it.
void DlgPolyPage::ApplyChange(int id) {
  MakeCurrent();
  Scene &sc = *scene_;
  XStyle &s = sc.style_;
  bool poly = false;
  switch (id) {
    case ID_STRIP:
      s.polyhedronStyle_ = mode_;
      if (preview_ && view_) SetDisplayList(sc, *view_);
      break;
    case ID_MATERIAL: case ID_MATERIAL_BUTTON:
      for (int k = 0; k < 4; k++) s.polyMaterial_.specular_[k] = specular_[k];
      s.polyMaterial_.shininess_ = shininess_;
      poly = true;
      break;
    case ID_OPACITY:
      // The scene is updated before the colour row, because the row is given the alpha read back
      // from polyColour_[3]. The spin control's range of 0 to 255 makes the cast lossless.
      sc.UpdatePolyOpacity(static_cast<unsigned char>(opacity_));
      planeColourRow_.SetColour(planeColour_[0], planeColour_[1], planeColour_[2],
                                s.polyColour_[3]);
      poly = true;
      break;
    case ID_EDGES: case ID_EDGE_WIDTH:
      s.polyEdgeMode_ = edgeMode_;
      s.polyEdgeWidth_ = edgeWidth_;
      poly = true;
      break;
    case ID_EDGE_COLOUR: case ID_EDGE_COLOUR_BUTTON:
      // Only three elements are copied; the fourth is the opacity and would be overwritten with an
      // old value.
      for (int k = 0; k < 3; k++) s.polyColour_[k] = edgeColour_[k];
      poly = true;
      break;
    case ID_PLANE_COLOUR: case ID_PLANE_COLOUR_BUTTON: {
      const int t = SelectedType();
      if (t < 0) break;
      // Leaving the field without changing the colour ends here, which spares the update and the
      // rebuilding of the polyhedra.
      if (std::memcmp(sc.atomTypes_[t]->polyColour_, planeColour_, 4) == 0) break;
      sc.UpdateElementPColor(t, planeColour_, -1);
      poly = true;
      break;
    }
    default:
      break;
  }
  if (poly && preview_) CreatePolyList(sc, LineFactor());
  Redraw();
}

void DlgPolyPage::OnEdges(wxCommandEvent &) {
  edgeMode_ = edgesBox_->GetValue() ? 1 : 0;
  edgeWidthField_->Enable(edgeMode_ != 0);
  edgeColourRow_.Enable(edgeMode_ != 0);
  ApplyChange(ID_EDGES);
}

// Choosing another atom only shows its colour. ApplyChange is not called, so the scene stays as it
// is until the colour itself is edited.
void DlgPolyPage::OnCentralAtom(wxCommandEvent &) {
  selected_ = centralChoice_->GetSelection();
  const int t = SelectedType();
  if (t < 0) return;
  const unsigned char *c = scene_->atomTypes_[t]->polyColour_;
  planeColourRow_.SetColour(c[0], c[1], c[2], c[3]);
}

// Bound to wxID_ANY, so it receives the clicks of all buttons on the page; an id without a case in
// ApplyChange merely causes a redraw.
void DlgPolyPage::OnButton(wxCommandEvent &event) { ApplyChange(event.GetId()); }
void DlgPolyPage::OnSpin(wxSpinEvent &event) { ApplyChange(event.GetId()); }

void DlgPolyPage::OnKillFocus(wxFocusEvent &event) {
  event.Skip();
  ApplyChange(event.GetId());
}
