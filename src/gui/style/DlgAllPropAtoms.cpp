// The "Atoms" page of the Properties dialog.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "core/model/ElementData.h"
#include "core/render/DisplayLists.h"
#include "gui/style/DlgAllPropAtoms.h"
#include "gui/style/PropPageBoxes.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"

namespace {
// ApplyChange accepts the range from ID_MATERIAL to ID_ENANTIOMORPH, here 11200 to 11218, so these
// two must stay first and last. A new control's ID belongs between them, or its changes would end
// in a bare redraw.
enum {
  ID_MATERIAL = 11200, ID_MATERIAL_BUTTON, ID_BALLS, ID_ELLIPSOIDS, ID_STACKS, ID_SLICES,
  ID_PROBABILITY, ID_PRINCIPAL, ID_HIDE_NONBONDING, ID_OUTLINE, ID_RADIUS, ID_TYPE_COLOUR,
  ID_TYPE_COLOUR_BUTTON, ID_RADII_TYPE, ID_ISOTROPIC, ID_ATOM_TYPE, ID_LABEL_TYPE, ID_LABEL_OFFSET,
  ID_ENANTIOMORPH
};
}  // namespace

// Choices, check boxes and radio buttons have handlers of their own, which store the new state
// before calling ApplyChange. Buttons and spin controls are caught with wxID_ANY and handed on by
// ID alone.
wxBEGIN_EVENT_TABLE(DlgAtomsPage, PropPage)
  EVT_CHECKBOX(ID_PRINCIPAL, DlgAtomsPage::OnPrincipalEllipses)
  EVT_CHECKBOX(ID_HIDE_NONBONDING, DlgAtomsPage::OnHideNonBonding)
  EVT_CHECKBOX(ID_ENANTIOMORPH, DlgAtomsPage::OnEnantiomorph)
  EVT_RADIOBUTTON(ID_BALLS, DlgAtomsPage::OnAtomStyle)
  EVT_RADIOBUTTON(ID_ELLIPSOIDS, DlgAtomsPage::OnAtomStyle)
  EVT_CHOICE(ID_RADII_TYPE, DlgAtomsPage::OnRadiiType)
  EVT_CHOICE(ID_ISOTROPIC, DlgAtomsPage::OnIsotropicRadii)
  EVT_CHOICE(ID_ATOM_TYPE, DlgAtomsPage::OnAtomType)
  EVT_CHOICE(ID_LABEL_TYPE, DlgAtomsPage::OnLabelType)
  EVT_BUTTON(wxID_ANY, DlgAtomsPage::OnButton)
  EVT_SPINCTRL(wxID_ANY, DlgAtomsPage::OnSpin)
  EVT_KILL_FOCUS(DlgAtomsPage::OnKillFocus)
wxEND_EVENT_TABLE()

void DlgAtomsPage::LoadCopies() {
  // Fills the page's own copies of the style values. Several controls are built on the addresses
  // of these members, and ApplyChange later compares some of them with the scene to see whether
  // anything changed.
  const Scene &sc = *scene_;
  const XStyle &s = sc.style_;
  radiiType_ = s.radiiType_;
  stacks_ = s.sphereStacks_;
  slices_ = s.sphereSlices_;
  probability_ = s.ellipsoidProbability_;
  ellipsoids_ = (s.flags_ & XStyle::ShowEllipsoids) ? 1 : 0;
  principal_ = s.principalEllipses_;
  outlineWidth_ = s.outlineWidth_;
  labelOffset_ = s.labelOffsetZ_;
  for (int k = 0; k < 4; k++) specular_[k] = s.atomMaterial_.specular_[k];
  shininess_ = s.atomMaterial_.shininess_;
  // The colour and radius shown first are those of element 0, which is also the entry the
  // constructor selects in the element list. With no elements both members are left as they were.
  if (!sc.atomTypes_.empty()) {
    const Element &e = *sc.atomTypes_[0];
    for (int k = 0; k < 3; k++) typeColour_[k] = e.colour_[k];
    typeRadius_ = e.radius_;
  }
  // One phase with anisotropic data is enough to offer ellipsoids for the whole scene.
  anisotropic_ = false;
  for (unsigned long i = 0; i < sc.phases_.size(); i++)
    if (sc.phases_[i]->anisoPresent_) anisotropic_ = true;
}

// Builds the page from top to bottom: material, then resolution beside atom style, then radius and
// colour per element, then labels. Initial states come partly from the copies and partly straight
// from the style flags; no handler is needed to bring the controls in line.
DlgAtomsPage::DlgAtomsPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id,
                           const wxPoint &pos, const wxSize &size, long style,
                           const wxString &name)
    : PropPage(parent, view, scene, id, pos, size, style, name) {
  // The unit for control widths, tied to the font: a character height of 20 gives 15, so a field
  // of 5 * q is 75 pixels wide.
  const int q = static_cast<int>(0.77 * GetCharHeight());
  // Must run before any control is made, since the controls below receive pointers to the members
  // it fills and the enabling logic reads anisotropic_ and principal_.
  LoadCopies();
  const unsigned flags = scene_->style_.flags_;

  wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  page->Add(material_.Create(this, ID_MATERIAL, ID_MATERIAL_BUTTON, specular_, &shininess_), 0,
            wxALIGN_CENTRE | wxALL, 5);

  wxStaticBoxSizer *resolution = MakeResolutionBox(this, 6 * q, ID_STACKS, &stacks_, 2, ID_SLICES,
                                                   &slices_, stacksSpin_, slicesSpin_);
  column->Add(resolution, 0, wxEXPAND | wxALL, 5);
  row->Add(column, 0, wxALL, 0);

  wxStaticBoxSizer *atomStyle = new wxStaticBoxSizer(wxVERTICAL, this, _("Atom style"));
  // wxRB_GROUP opens a new radio group, and the ellipsoids button created next joins it, so
  // exactly one of the two can be on.
  ballsButton_ = new wxRadioButton(this, ID_BALLS, _("Show as balls"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
  ellipsoidsButton_ = new wxRadioButton(this, ID_ELLIPSOIDS, _("Show as displacement ellipsoids"));
  radiiTypeLabel_ = new wxStaticText(this, wxID_ANY, _("Radii type: "));
  const wxString radii[3] = {_("Atomic"), _("Ionic"), _("van der Waals")};
  radiiTypeChoice_ = new wxChoice(this, ID_RADII_TYPE, wxDefaultPosition, wxDefaultSize, 3, radii);
  // A stored type outside 0 to 2 is shown as the first entry; the stored number itself is not
  // altered here.
  radiiTypeChoice_->SetSelection(radiiType_ >= 0 && radiiType_ < 3 ? radiiType_ : 0);
  probabilityLabel_ = new wxStaticText(this, wxID_ANY, _("Probability (%): "));
  // The limits keep the probability between 1 and 99 percent; an ellipsoid holding 100 percent
  // would have no finite size.
  probabilitySpin_ = new nxSpinCtrl(this, ID_PROBABILITY, &probability_, wxDefaultPosition,
                                    wxSize(5 * q, -1), wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 1, 99);
  principalBox_ = new wxCheckBox(this, ID_PRINCIPAL, _("Show principal ellipses"));
  outlineLabel_ = new wxStaticText(this, wxID_ANY, _("Outline width: "));
  outlineField_ = new nxTextCtrl(this, ID_OUTLINE, &outlineWidth_, 1, wxDefaultPosition,
                                 wxSize(5 * q, -1), wxTE_PROCESS_ENTER);
  const wxString iso[2] = {_("Set radii of isotropic atoms as specified below"),
                           _("Scale isotropic atoms by Uiso")};
  isotropicChoice_ = new wxChoice(this, ID_ISOTROPIC, wxDefaultPosition, wxDefaultSize, 2, iso);
  isotropicChoice_->SetSelection((flags & XStyle::ScaleIsotropicByUiso) ? 1 : 0);

  // Without anisotropic data only balls can be chosen. The page's copy is cleared, but the scene's
  // ShowEllipsoids flag is not touched by opening the dialog.
  if (!anisotropic_) {
    ellipsoidsButton_->Disable();
    ellipsoids_ = 0;
  }
  // New controls start enabled, so each branch only disables what does not apply: the radii type
  // for ellipsoids, the ellipsoid settings for balls. EnableStyleControls keeps the same split
  // when the user switches later.
  if (anisotropic_ && (flags & XStyle::ShowEllipsoids)) {
    ellipsoidsButton_->SetValue(true);
    radiiTypeChoice_->Disable();
    radiiTypeLabel_->Disable();
    if (principal_ == 0) {
      outlineField_->Disable();
      outlineLabel_->Disable();
    } else {
      principalBox_->SetValue(true);
    }
  } else {
    ballsButton_->SetValue(true);
    probabilitySpin_->Disable();
    principalBox_->Disable();
    outlineField_->Disable();
    probabilityLabel_->Disable();
    outlineLabel_->Disable();
    isotropicChoice_->Disable();
  }
  hideNonBondingBox_ = new wxCheckBox(this, ID_HIDE_NONBONDING, _("Hide nonbonding atoms"));
  hideNonBondingBox_->SetValue((flags & XStyle::HideNonBonding) != 0);

  // Puts a label and its control side by side in a new sizer, which then belongs to the sizer it
  // is added to.
  auto labelled = [&](wxStaticText *label, wxWindow *control) {
    wxBoxSizer *r = new wxBoxSizer(wxHORIZONTAL);
    r->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    r->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
    return r;
  };
  atomStyle->Add(ballsButton_, 0, wxALL, 3);
  atomStyle->Add(labelled(radiiTypeLabel_, radiiTypeChoice_), 0, wxALIGN_RIGHT | wxALL, 3);
  atomStyle->Add(ellipsoidsButton_, 0, wxALL, 3);
  atomStyle->Add(labelled(probabilityLabel_, probabilitySpin_), 0, wxALIGN_RIGHT | wxALL, 3);
  atomStyle->Add(principalBox_, 0, wxALIGN_RIGHT | wxALL, 3);
  atomStyle->Add(labelled(outlineLabel_, outlineField_), 0, wxALIGN_RIGHT | wxALL, 3);
  atomStyle->Add(isotropicChoice_, 0, wxALIGN_RIGHT | wxALL, 3);
  atomStyle->Add(new wxStaticLine(this, wxID_ANY), 1, wxEXPAND | wxALL, 5);
  atomStyle->Add(hideNonBondingBox_, 0, wxALL, 3);
  row->Add(atomStyle, 1, wxALL, 5);
  page->Add(row, 0, wxEXPAND | wxALL, 0);

  wxStaticBoxSizer *typeBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Radius and color"));
  wxArrayString symbols;
  // Entries follow the order of atomTypes_, so a selection index serves directly as an index into
  // that array. Sorting this list would make OnAtomType and ApplyChange edit the wrong element.
  for (unsigned long i = 0; i < scene_->atomTypes_.size(); i++)
    symbols.Add(wxString::FromUTF8(scene_->atomTypes_[i]->symbol_));
  atomTypeChoice_ = new wxChoice(this, ID_ATOM_TYPE, wxDefaultPosition, wxSize(6 * q, -1), symbols);
  if (!symbols.empty()) atomTypeChoice_->SetSelection(0);
  radiusField_ = new nxTextCtrl(this, ID_RADIUS, &typeRadius_, -1, wxDefaultPosition,
                                wxSize(5 * q, -1), wxTE_PROCESS_ENTER);
  radiusField_->SetToolTip(
      _("Except for the \"Space-filling\" mode,\n acutual radius will be scaled\n by a factor of "
        "0.4 X input value"));
  wxBoxSizer *typeRow = new wxBoxSizer(wxHORIZONTAL);
  typeRow->Add(atomTypeChoice_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  typeRow->Add(new wxStaticText(this, wxID_ANY, _("Radius: ")), 0,
               wxALIGN_CENTER_VERTICAL | wxLEFT, 25);
  typeRow->Add(radiusField_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  typeBox->Add(typeRow, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  typeBox->Add(CreateColourRow(typeColourRow_, this, ID_TYPE_COLOUR, ID_TYPE_COLOUR_BUTTON,
                               _("Color: "), typeColour_, 3),
               0, wxALIGN_CENTRE | wxALL, 0);
  page->Add(typeBox, 0, wxALIGN_CENTRE | wxALL, 5);

  wxStaticBoxSizer *labelBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Label"));
  enantiomorphBox_ = new wxCheckBox(this, ID_ENANTIOMORPH, _("Mark enantiomorphic sites"));
  enantiomorphBox_->SetValue((flags & XStyle::MarkEnantiomorphs) != 0);
  labelBox->Add(enantiomorphBox_, 0, wxALL, 8);
  const wxString labelTypes[2] = {_("Names of elements"), _("Names of sites")};
  labelTypeChoice_ =
      new wxChoice(this, ID_LABEL_TYPE, wxDefaultPosition, wxDefaultSize, 2, labelTypes);
  labelOffsetField_ = new nxTextCtrl(this, ID_LABEL_OFFSET, &labelOffset_, -1, wxDefaultPosition,
                                     wxSize(5 * q, -1), wxTE_PROCESS_ENTER);
  const int rowFlags = wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM;
  wxBoxSizer *typeLine = new wxBoxSizer(wxHORIZONTAL);
  typeLine->Add(new wxStaticText(this, wxID_ANY, _("Type: ")), 0, rowFlags, 5);
  typeLine->Add(labelTypeChoice_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  wxBoxSizer *offsetLine = new wxBoxSizer(wxHORIZONTAL);
  offsetLine->Add(new wxStaticText(this, wxID_ANY,
                                   wxString::FromUTF8("Offset along z direction (\xC3\x85): ")),
                  0, rowFlags, 5);
  offsetLine->Add(labelOffsetField_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  labelBox->Add(typeLine, 0, wxALIGN_RIGHT | wxALL, 3);
  labelBox->Add(offsetLine, 0, wxALIGN_RIGHT | wxALL, 3);
  page->Add(labelBox, 0, wxALIGN_CENTRE | wxALL, 5);
  labelTypeChoice_->SetSelection((flags & XStyle::LabelSiteNames) ? 1 : 0);

  // A scene without elements has nothing to edit here, so the whole page with its controls is
  // switched off.
  if (scene_->atomTypes_.empty()) Disable();
  SetSizer(page);
}

// Reads ellipsoids_, so the caller has to update that first. The outline width needs two
// conditions, ellipsoids chosen and principal ellipses ticked, because it stays disabled when
// either is missing.
void DlgAtomsPage::EnableStyleControls() {
  const bool ellipsoids = ellipsoids_ != 0;
  radiiTypeChoice_->Enable(!ellipsoids);
  radiiTypeLabel_->Enable(!ellipsoids);
  probabilitySpin_->Enable(ellipsoids);
  probabilityLabel_->Enable(ellipsoids);
  principalBox_->Enable(ellipsoids);
  isotropicChoice_->Enable(ellipsoids);
  const bool outline = ellipsoids && principalBox_->GetValue();
  outlineField_->Enable(outline);
  outlineLabel_->Enable(outline);
}

// The common end of the page's edits. It stores the copy that belongs to the control ID into the
// scene's style, notes which display lists that makes stale, and rebuilds just those if the
// preview is on. With the preview off the scene still takes the edit, but nothing is drawn.
void DlgAtomsPage::ApplyChange(int id) {
  MakeCurrent();
  // An ID from outside this page's range carries no value to store; at most the view is redrawn.
  if (id < ID_MATERIAL || id > ID_ENANTIOMORPH) {
    if (preview_) Redraw();
    return;
  }
  Scene &sc = *scene_;
  XStyle &s = sc.style_;
  // Each case raises only the flags it needs, and the rebuilding is done once, after the switch.
  bool atoms = false, labels = false, bonds = false;
  switch (id) {
    case ID_MATERIAL: case ID_MATERIAL_BUTTON:
      // No comparison is made here, so each material event rebuilds the atoms.
      for (int k = 0; k < 4; k++) s.atomMaterial_.specular_[k] = specular_[k];
      s.atomMaterial_.shininess_ = shininess_;
      atoms = true;
      break;
    case ID_BALLS: case ID_ELLIPSOIDS:
      if (ellipsoids_) s.flags_ |= XStyle::ShowEllipsoids;
      else s.flags_ &= ~XStyle::ShowEllipsoids;
      atoms = true;
      break;
    case ID_STACKS: case ID_SLICES: case ID_OUTLINE: {
      // The comparison has to precede the assignments, or it would never find a difference. All
      // three values are checked together, whichever control sent the event; for instance, a spin
      // event that leaves 20 stacks at 20 rebuilds nothing.
      const bool changed = s.sphereStacks_ != stacks_ || s.sphereSlices_ != slices_ ||
                           s.outlineWidth_ != outlineWidth_;
      s.sphereStacks_ = stacks_;
      s.sphereSlices_ = slices_;
      s.outlineWidth_ = outlineWidth_;
      // Runs before the atom list is rebuilt after the switch, and only for a real change under
      // preview.
      if (changed && preview_) Create_Display_List_for_Object(sc, LineFactor());
      atoms = changed;
      break;
    }
    case ID_PROBABILITY: case ID_PRINCIPAL: {
      // Compared before storing, as for the resolution, so that an event without a new value does
      // not rebuild the atoms.
      const bool changed =
          s.ellipsoidProbability_ != probability_ || s.principalEllipses_ != principal_;
      s.ellipsoidProbability_ = probability_;
      s.principalEllipses_ = principal_;
      atoms = changed;
      break;
    }
    // The handlers have already written these flags into the scene's style; only the rebuild is
    // left to do.
    case ID_HIDE_NONBONDING: case ID_ISOTROPIC:
      atoms = true;
      break;
    case ID_RADIUS:
      // The index is tested before it is used, since a choice without a selection reports -1. The
      // last test skips the update when the field was left with the radius the element already
      // has.
      if (selected_ >= 0 && static_cast<unsigned long>(selected_) < sc.atomTypes_.size() &&
          sc.atomTypes_[selected_]->radius_ != typeRadius_) {
        sc.UpdateElementRadius(selected_, typeRadius_, -1);
        // Bonds in the atoms' colours (by their own style or the model's)
        // meet halfway between the balls.
        atoms = bonds = true;
      }
      break;
    case ID_TYPE_COLOUR: case ID_TYPE_COLOUR_BUTTON:
      if (selected_ >= 0 && static_cast<unsigned long>(selected_) < sc.atomTypes_.size()) {
        const unsigned char *c = sc.atomTypes_[selected_]->colour_;
        // Only the three colour components are compared; accepting the same colour again changes
        // nothing and rebuilds nothing.
        if (c[0] != typeColour_[0] || c[1] != typeColour_[1] || c[2] != typeColour_[2]) {
          sc.UpdateElementColor(selected_, typeColour_, -1);
          atoms = bonds = true;
        }
      }
      break;
    // OnRadiiType has set the elements' radii before this point, so only the type is stored here.
    case ID_RADII_TYPE:
      s.radiiType_ = radiiType_;
      atoms = true;
      break;
    // The flag was written by OnLabelType, and it affects the label text alone, so atoms and bonds
    // keep their lists.
    case ID_LABEL_TYPE:
      labels = true;
      break;
    case ID_LABEL_OFFSET:
      s.labelOffsetZ_ = labelOffset_;
      labels = true;
      break;
    // The mark concerns both the atoms and their labels, so both lists are rebuilt.
    case ID_ENANTIOMORPH:
      atoms = labels = true;
      break;
    // ID_ATOM_TYPE ends here: picking an element to edit alters nothing in the scene.
    default:
      break;
  }
  // While the preview is off the lists stay as they are; the dialog's RefreshView sets up the
  // display again when the preview is switched back on.
  if (preview_ && view_) {
    if (atoms) CreateAtomList(sc, *view_);
    if (bonds) CreateBondList(sc, *view_);
    if (labels) CreateLabelList(sc, *view_);
    Redraw();
  }
}

void DlgAtomsPage::OnPrincipalEllipses(wxCommandEvent &) {
  // Only the copy is set, not the style, because ApplyChange finds the change by comparing the
  // two. The box can be clicked only in ellipsoid mode, so the outline controls depend on its tick
  // alone.
  principal_ = principalBox_->GetValue() ? 1 : 0;
  outlineField_->Enable(principal_ != 0);
  outlineLabel_->Enable(principal_ != 0);
  ApplyChange(ID_PRINCIPAL);
}

void DlgAtomsPage::OnHideNonBonding(wxCommandEvent &) {
  // Unlike the numeric settings, flags have no copy to compare and go straight into the scene's
  // style; ApplyChange then rebuilds without a test.
  XStyle &s = scene_->style_;
  if (hideNonBondingBox_->GetValue()) s.flags_ |= XStyle::HideNonBonding;
  else s.flags_ &= ~XStyle::HideNonBonding;
  ApplyChange(ID_HIDE_NONBONDING);
}

void DlgAtomsPage::OnEnantiomorph(wxCommandEvent &) {
  XStyle &s = scene_->style_;
  if (enantiomorphBox_->GetValue()) s.flags_ |= XStyle::MarkEnantiomorphs;
  else s.flags_ &= ~XStyle::MarkEnantiomorphs;
  ApplyChange(ID_ENANTIOMORPH);
}

void DlgAtomsPage::OnAtomStyle(wxCommandEvent &event) {
  // Both radio buttons report here, and the event's ID tells them apart. The copy must be set
  // first, as the two calls below read it.
  ellipsoids_ = event.GetId() == ID_ELLIPSOIDS ? 1 : 0;
  EnableStyleControls();
  ApplyChange(event.GetId());
}

void DlgAtomsPage::OnRadiiType(wxCommandEvent &) {
  // Changing the type replaces the radius of each element that has tabulated data, so radii typed
  // in by hand are lost.
  radiiType_ = radiiTypeChoice_->GetSelection();
  Scene &sc = *scene_;
  for (unsigned long i = 0; i < sc.atomTypes_.size(); i++) {
    const ElementData *d = Element::GetData(sc.atomTypes_[i]->number_);
    // An element without tabulated data keeps its present radius.
    if (!d) continue;
    // The numbers follow the order of the list: 1 is ionic, 2 is van der Waals, and anything else,
    // including no selection, falls back to atomic.
    const float r = radiiType_ == 1 ? d->rIonic_ : radiiType_ == 2 ? d->rVdw_ : d->rAtomic_;
    sc.UpdateElementRadius(i, r, -1);
  }
  // The radius field still shows the old number for the chosen element, so it is refreshed.
  if (selected_ >= 0 && static_cast<unsigned long>(selected_) < sc.atomTypes_.size())
    radiusField_->SetNumber(sc.atomTypes_[selected_]->radius_);
  ApplyChange(ID_RADII_TYPE);
}

void DlgAtomsPage::OnIsotropicRadii(wxCommandEvent &) {
  XStyle &s = scene_->style_;
  if (isotropicChoice_->GetSelection() != 0) s.flags_ |= XStyle::ScaleIsotropicByUiso;
  else s.flags_ &= ~XStyle::ScaleIsotropicByUiso;
  ApplyChange(ID_ISOTROPIC);
}

void DlgAtomsPage::OnAtomType(wxCommandEvent &) {
  // From here on radius and colour edits go to this element. The controls are loaded with its
  // values and ApplyChange is not called, since the scene has not changed.
  selected_ = atomTypeChoice_->GetSelection();
  const Scene &sc = *scene_;
  if (selected_ < 0 || static_cast<unsigned long>(selected_) >= sc.atomTypes_.size()) return;
  const Element &e = *sc.atomTypes_[selected_];
  typeColourRow_.SetColour(e.colour_[0], e.colour_[1], e.colour_[2], 255);
  radiusField_->SetNumber(e.radius_);
}

void DlgAtomsPage::OnLabelType(wxCommandEvent &) {
  XStyle &s = scene_->style_;
  if (labelTypeChoice_->GetSelection() != 0) s.flags_ |= XStyle::LabelSiteNames;
  else s.flags_ &= ~XStyle::LabelSiteNames;
  ApplyChange(ID_LABEL_TYPE);
}

// The ID alone is passed on; ApplyChange takes the new colours and material from the page's
// members.
void DlgAtomsPage::OnButton(wxCommandEvent &event) { ApplyChange(event.GetId()); }
void DlgAtomsPage::OnSpin(wxSpinEvent &event) { ApplyChange(event.GetId()); }

void DlgAtomsPage::OnKillFocus(wxFocusEvent &event) {
  // wxWidgets needs to see the focus event too, so it is passed on before the value is applied.
  // Leaving an unedited radius or outline width does not rebuild any list.
  event.Skip();
  ApplyChange(event.GetId());
}
