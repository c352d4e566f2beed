// The "Bonds" page of the Properties dialog. The style's bond values are
// also given to every bond specification of every phase, through the
// scene's update operations (copies first).
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/render/DisplayLists.h"
#include "gui/style/DlgAllPropBonds.h"
#include "gui/common/Events.h"
#include "gui/style/PropPageBoxes.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"

namespace {
// These ids tie a control to its branch in ApplyChange. An edit changes a member of the page
// first, then its event brings the id to ApplyChange, which carries the member into the scene. The
// values must stay consecutive from ID_MATERIAL to ID_COLOUR_BUTTON, because ApplyChange drops
// whatever lies outside that range.
enum {
  ID_MATERIAL = 11300, ID_MATERIAL_BUTTON, ID_STACKS, ID_SLICES, ID_STYLE, ID_RADIUS, ID_UNUSED,
  ID_WIDTH, ID_COLOUR, ID_COLOUR_BUTTON
};
}  // namespace

wxBEGIN_EVENT_TABLE(DlgBondsPage, PropPage)
  EVT_RADIOBOX(ID_STYLE, DlgBondsPage::OnBondStyle)
  EVT_BUTTON(wxID_ANY, DlgBondsPage::OnButton)
  EVT_SPINCTRL(wxID_ANY, DlgBondsPage::OnSpin)
  EVT_COMMAND(wxID_ANY, ValueChangedEvent, DlgBondsPage::OnValueChanged)
wxEND_EVENT_TABLE()

void DlgBondsPage::LoadCopies() {
  // Fills the page's working copies from the style. The controls are given the addresses of these
  // members, so the constructor has to call this before it creates them.
  const XStyle &s = scene_->style_;
  stacks_ = s.cylinderStacks_;
  slices_ = s.cylinderSlices_;
  for (int k = 0; k < 4; k++) {
    specular_[k] = s.bondMaterial_.specular_[k];
    colour_[k] = s.bondColour_[k];
  }
  shininess_ = s.bondMaterial_.shininess_;
  bondStyle_ = s.bondStyle_;
  lineWidth_ = s.bondLineWidth_;
  radius_ = s.bondRadius_;
}

DlgBondsPage::DlgBondsPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id,
                           const wxPoint &pos, const wxSize &size, long style,
                           const wxString &name)
    : PropPage(parent, view, scene, id, pos, size, style, name) {
  // A size unit taken from the font height: at a character height of 16, q is 12 and the 5 * q
  // fields are 60 pixels wide.
  const int q = static_cast<int>(0.77 * GetCharHeight());
  LoadCopies();
  wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  page->Add(material_.Create(this, ID_MATERIAL, ID_MATERIAL_BUTTON, specular_, &shininess_), 0,
            wxALIGN_CENTRE | wxALL, 5);

  wxStaticBoxSizer *resolution = MakeResolutionBox(this, 6 * q, ID_STACKS, &stacks_, 1, ID_SLICES,
                                                   &slices_, stacksSpin_, slicesSpin_);
  column->Add(resolution, 0, wxEXPAND | wxALL, 5);
  row->Add(column, 0, wxRIGHT, 5);

  // The position in this list is the style number itself: OnBondStyle stores the selected index as
  // bondStyle_, so reordering the texts would change what each choice means.
  const wxString styles[6] = {_("Unicolor cylinder"), _("Bicolor cylinder"), _("Color line"),
                              _("Gradient line"),     _("Dotted line"),      _("Dashed line")};
  styleBox_ = new wxRadioBox(this, ID_STYLE, _("Bond style"), wxDefaultPosition, wxDefaultSize, 6,
                             styles, 1, wxRA_SPECIFY_COLS);
  // A style number outside 0 to 5 has no button. The box then keeps its initial selection and
  // bondStyle_ keeps its value until the user picks a style.
  if (bondStyle_ >= 0 && bondStyle_ < 6) styleBox_->SetSelection(bondStyle_);
  wxBoxSizer *styleColumn = new wxBoxSizer(wxVERTICAL);
  styleColumn->Add(styleBox_, 0, wxEXPAND | wxALL, 5);
  row->Add(styleColumn, 0, wxLEFT, 5);
  page->Add(row, 0, wxALL, 0);

  wxStaticBoxSizer *radiusBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Radius and color"));
  // Two columns with a vertical gap of 3, filled row by row, so each label must be added just
  // before its field.
  wxFlexGridSizer *fields = new wxFlexGridSizer(2, 3, 0);
  radiusField_ = new nxTextCtrl(this, ID_RADIUS, &radius_, -1, wxDefaultPosition,
                                wxSize(5 * q, -1), wxTE_PROCESS_ENTER);
  widthField_ = new nxTextCtrl(this, ID_WIDTH, &lineWidth_, 1, wxDefaultPosition,
                               wxSize(5 * q, -1), wxTE_PROCESS_ENTER);
  const int flags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT;
  fields->Add(new wxStaticText(this, wxID_ANY, _("Radius (cylinder): "), wxDefaultPosition,
                               wxDefaultSize, wxALIGN_RIGHT),
              0, flags, 5);
  fields->Add(radiusField_, 0, flags, 1);
  fields->Add(new wxStaticText(this, wxID_ANY, _("Width (line): "), wxDefaultPosition,
                               wxDefaultSize, wxALIGN_RIGHT),
              0, flags, 5);
  fields->Add(widthField_, 0, flags, 1);
  radiusBox->Add(fields, 0, wxALIGN_RIGHT | wxALL, 5);
  radiusBox->Add(CreateColourRow(colourRow_, this, ID_COLOUR, ID_COLOUR_BUTTON, _("Color: "),
                                 colour_, 3),
                 0, wxALIGN_CENTRE | wxALL, 5);
  page->Add(radiusBox, 0, wxALL, 5);
  SetSizer(page);
}

// Writes the edited copy to the style or through the scene's update operations, then rebuilds only
// the display lists that the change touches. The context is made current first because the list
// building below needs it.
void DlgBondsPage::ApplyChange(int id) {
  MakeCurrent();
  if (id < ID_MATERIAL || id > ID_COLOUR_BUTTON) return;
  Scene &sc = *scene_;
  XStyle &s = sc.style_;
  // Each branch sets these flags and the rebuilding waits until after the switch, so it sees the
  // updated scene. Style, radius and colour rebuild both atoms and bonds; width and material
  // rebuild bonds alone.
  bool atoms = false, bonds = false, repaint = false;
  switch (id) {
    case ID_MATERIAL: case ID_MATERIAL_BUTTON:
      for (int k = 0; k < 4; k++) s.bondMaterial_.specular_[k] = specular_[k];
      s.bondMaterial_.shininess_ = shininess_;
      // Without preview the values are still stored, but nothing is rebuilt or redrawn.
      bonds = repaint = preview_ != 0;
      break;
    case ID_STACKS: case ID_SLICES:
      // Both counts are compared because either id leads here. An event that changes neither ends
      // before the object lists are built again.
      if (s.cylinderStacks_ == stacks_ && s.cylinderSlices_ == slices_) return;
      s.cylinderStacks_ = stacks_;
      s.cylinderSlices_ = slices_;
      if (preview_) Create_Display_List_for_Object(sc, LineFactor());
      repaint = true;
      break;
    case ID_STYLE:
      // The comparison must come before the update, which brings the scene's own value in line
      // with the copy. Picking the current style again therefore leaves the phases' bond
      // specifications alone.
      if (bondStyle_ == s.bondStyle_) return;
      sc.UpdateBondsStyle(bondStyle_);
      atoms = bonds = repaint = preview_ != 0;
      break;
    case ID_RADIUS:
      if (radius_ == s.bondRadius_) return;
      sc.UpdateBondsRadius(radius_);
      atoms = bonds = repaint = preview_ != 0;
      break;
    case ID_WIDTH:
      if (lineWidth_ == s.bondLineWidth_) return;
      sc.UpdateBondsLWidth(lineWidth_);
      bonds = repaint = preview_ != 0;
      break;
    case ID_COLOUR: case ID_COLOUR_BUTTON:
      // Only the first three components decide whether the colour changed; a difference in the
      // fourth alone counts as no change.
      if (colour_[0] == s.bondColour_[0] && colour_[1] == s.bondColour_[1] &&
          colour_[2] == s.bondColour_[2])
        return;
      sc.UpdateBondsColor(colour_);
      atoms = bonds = preview_ != 0;
      repaint = true;
      break;
    default:
      return;
  }
  // Both lists are built for a particular canvas, so a page without a view skips them. They come
  // before Redraw so that the new picture uses them.
  if (atoms && view_) CreateAtomList(sc, *view_);
  if (bonds && view_) CreateBondList(sc, *view_);
  if (repaint) Redraw();
}

void DlgBondsPage::OnBondStyle(wxCommandEvent &) {
  // The radio box is not bound to a member as the text fields are, so its selection is fetched
  // here before ApplyChange compares it with the style.
  bondStyle_ = styleBox_->GetSelection();
  ApplyChange(ID_STYLE);
}

void DlgBondsPage::OnButton(wxCommandEvent &event) { ApplyChange(event.GetId()); }
void DlgBondsPage::OnSpin(wxSpinEvent &event) { ApplyChange(event.GetId()); }
void DlgBondsPage::OnValueChanged(wxCommandEvent &event) { ApplyChange(event.GetId()); }
