// The "Sections" page of the Properties dialog. Unlike the other pages it
// rebuilds the sections of the edited scene at once, previewing or not.
#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/model/Crystal.h"
#include "core/model/SliceProp.h"
#include "core/scene/VolumeBuild.h"
#include "gui/style/DlgAllPropSection.h"
#include "gui/style/PropPageBoxes.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"

namespace {
// The four level ids must stay next to each other, with ID_MAX_VALUE first and ID_MAX_PERCENT
// last, because SyncLevels tests them as a range.
enum {
  ID_SCHEME = 11609, ID_ABSOLUTE, ID_RECURSIVE, ID_MAX_VALUE, ID_MIN_VALUE, ID_MIN_PERCENT,
  ID_MAX_PERCENT, ID_CUTOFF, ID_OPACITY
};
// Mask of the bits that select the colour family. OnScheme clears them all before it sets the new
// family.
const short kFamilyBits = SliceProp::SCHEME_BITS;

}  // namespace

// Returns a new Slice that the caller hands on to ObjVector::replace. The outline, section and
// triangle arrays are assigned one by one, so the result has them whatever the copy constructor
// carries over.
Slice *CopyWithGeometry(const Slice &s) {
  Slice *copy = new Slice(s);
  copy->outline_ = s.outline_;
  copy->sectionVertices_ = s.sectionVertices_;
  copy->sectionValues_ = s.sectionValues_;
  copy->texCoords_ = s.texCoords_;
  copy->triangles_ = s.triangles_;
  return copy;
}

// Puts a copy in the place of every boundary and expanded cutoff plane, then builds. Create_Slices
// thus writes into the new objects and not into the Slice objects that were there before.
void RebuildSections(Scene &scene) {
  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    Crystal &phase = *scene.phases_[i];
    // The sections are built into the planes themselves; the boundary
    // planes keep their outlines, which the build does not make again.
    for (ObjVector<Slice> *planes : {&phase.boundarySections_, &phase.cutPlanesExpanded_})
      for (unsigned long k = 0; k < planes->size(); k++)
        planes->replace(k, CopyWithGeometry(*(*planes)[k]));
  }
  Create_Slices(scene, -1, -1);
}

wxBEGIN_EVENT_TABLE(DlgSectionPage, PropPage)
  EVT_CHOICE(ID_SCHEME, DlgSectionPage::OnScheme)
  EVT_CHECKBOX(ID_ABSOLUTE, DlgSectionPage::OnAbsolute)
  EVT_CHECKBOX(ID_RECURSIVE, DlgSectionPage::OnRecursive)
  EVT_KILL_FOCUS(DlgSectionPage::OnKillFocus)
  EVT_SPINCTRL(wxID_ANY, DlgSectionPage::OnSpin)
wxEND_EVENT_TABLE()

float DlgSectionPage::PercentOf(float value) const {
  // With data from -2 to 6, the value 2 is 50 % in the ordinary case, (2 + 2) / 8. With absolute
  // values the scale runs from 0 to the largest magnitude, 6, and the same value is 33.3 %.
  const float lo = scene_->dataRange_[0], hi = scene_->dataRange_[1];
  float p;
  if (flags_ & SliceProp::ABSOLUTE_VALUES) {
    const float m = std::max(std::fabs(lo), std::fabs(hi));
    p = value / m * 100.0f;
  } else {
    p = (value - lo) / (hi - lo) * 100.0f;
  }
  // Constant data make the divisor zero, and so do data that are all zero in the absolute case.
  // The quotient is then infinite or NaN, and 0 is shown instead.
  return std::isfinite(p) ? p : 0.0f;
}

float DlgSectionPage::ValueOf(float percent) const {
  // The inverse of PercentOf: for data from -2 to 6, 50 % is 2 in the ordinary case and 3 with
  // absolute values. Both read flags_, so the flag must be up to date before either is called.
  const float lo = scene_->dataRange_[0], hi = scene_->dataRange_[1];
  float v;
  if (flags_ & SliceProp::ABSOLUTE_VALUES) v = std::max(std::fabs(lo), std::fabs(hi)) * percent / 100.0f;
  else v = lo + (hi - lo) * percent / 100.0f;
  return std::isfinite(v) ? v : lo;
}

DlgSectionPage::DlgSectionPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id,
                               const wxPoint &pos, const wxSize &size, long style,
                               const wxString &name)
    : PropPage(parent, view, scene, id, pos, size, style, name) {
  const int q = static_cast<int>(0.77 * GetCharHeight());
  const Scene &sc = *scene_;
  const XStyle &s = sc.style_;
  // Reduced to -1 or 1, the two values that the scheme choice can express; anything but -1 counts
  // as not inverted.
  inversion_ = s.sectionMode_ == -1 ? -1 : 1;
  flags_ = s.sectionFlags_;
  // The order in sectionLevels_ is cutoff, minimum, maximum. The percentages below are derived
  // from these values and need flags_, which is why they come last.
  maxValue_ = s.sectionLevels_[2];
  minValue_ = s.sectionLevels_[1];
  cutoff_ = s.sectionLevels_[0];
  maxPercent_ = PercentOf(maxValue_);
  minPercent_ = PercentOf(minValue_);
  opacity_ = 0;
  // One spin control serves all boundary planes, so it starts from the first plane of the first
  // phase. An alpha of 102 is shown as 40 %; without such a plane it shows 0.
  if (!sc.phases_.empty() && !sc.phases_[0]->boundarySections_.empty())
    opacity_ = static_cast<int>(sc.phases_[0]->boundarySections_[0]->colour_[3] / 2.55 + 0.5);

  wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer *box = new wxStaticBoxSizer(wxVERTICAL, this, _("Sections and slices"));
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  const wxString schemes[6] = {"B-G-R", "R-G-B", "C-M-Y", "Y-M-C", _("Gray scale"),
                               _("Inversed gray scale")};
  schemeChoice_ = new wxChoice(this, ID_SCHEME, wxDefaultPosition, wxDefaultSize, 6, schemes);
  // Each family takes two neighbouring entries of the list, the second one inverted: C-M-Y
  // inverted is 2 + 1 = 3, "Y-M-C". Grey is tested first and wins if both bits are set. OnScheme
  // does the reverse, so the order of schemes must not change alone.
  const int family = (flags_ & SliceProp::SCHEME_GREY) ? 4 : (flags_ & SliceProp::SCHEME_CMY) ? 2 : 0;
  schemeChoice_->SetSelection(family + (inversion_ == -1 ? 1 : 0));
  absoluteBox_ = new wxCheckBox(this, ID_ABSOLUTE, _("Absolute values"));
  absoluteBox_->SetValue((flags_ & SliceProp::ABSOLUTE_VALUES) != 0);
  recursiveBox_ = new wxCheckBox(this, ID_RECURSIVE, _("Assign colors recursively"));
  recursiveBox_->SetValue((flags_ & SliceProp::REPEAT_COLOURS) != 0);
  column->Add(schemeChoice_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  column->Add(absoluteBox_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  column->Add(recursiveBox_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  column->Add(0, 10);
  row->Add(column, 0, wxALL, 0);

  const wxSize fieldSize(5 * q, -1);
  // Ties each field to the member it edits. The percentages have members of their own, and
  // SyncLevels keeps them in step with the values.
  const SaturationField fields[4] = {{ID_MAX_VALUE, &maxValue_, &maxValueField_},
                                     {ID_MIN_VALUE, &minValue_, &minValueField_},
                                     {ID_MAX_PERCENT, &maxPercent_, &maxPercentField_},
                                     {ID_MIN_PERCENT, &minPercent_, &minPercentField_}};
  wxStaticBoxSizer *levels = MakeSaturationBox(this, _("Saturation levels"), fieldSize, fields);
  row->Add(levels, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  box->Add(row, 0, wxALIGN_CENTRE | wxALL, 0);

  const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT;
  wxFlexGridSizer *lower = new wxFlexGridSizer(2, 3, 0);
  opacitySpin_ = new nxSpinCtrl(this, ID_OPACITY, &opacity_, wxDefaultPosition, fieldSize,
                                wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 100);
  cutoffField_ = new nxTextCtrl(this, ID_CUTOFF, &cutoff_, -1, wxDefaultPosition, fieldSize,
                                wxTE_PROCESS_ENTER);
  lower->Add(new wxStaticText(this, wxID_ANY, _("Opacity of drawn sections (%): ")), 0,
             labelFlags, 0);
  lower->Add(opacitySpin_, 0, labelFlags | wxLEFT, 1);
  lower->Add(new wxStaticText(this, wxID_ANY, _("Cutoff level of lattice plane: ")), 0,
             labelFlags, 0);
  lower->Add(cutoffField_, 0, labelFlags | wxLEFT, 1);
  box->Add(lower, 0, wxALL, 5);
  page->Add(box, 0, wxALIGN_CENTRE | wxALL, 5);
  SetSizer(page);
  // Without grid data there is nothing to cut sections from, and the page is disabled.
  if (!(sc.dataFlags_ & Crystal::HAS_GRID)) Disable();
}

// Leaves the field alone when the number is practically the same. SyncLevels reads the members
// again right after calling this, so it counts on SetNumber storing the number in the bound member
// as well.
void DlgSectionPage::SetField(nxTextCtrl *field, float *value, float v) {
  if (std::fabs(*value - v) >= 1e-6f) field->SetNumber(v);
}

void DlgSectionPage::SyncLevels(int id) {
  if (id == ID_ABSOLUTE && scene_->isoSignMode_ == 2) {
    // The old minimum is saved because minValue_ is overwritten first. The limits are mirrored
    // about zero: 1 and 4 become -4 and -1.
    const float lower = minValue_;
    SetField(minValueField_, &minValue_, -maxValue_);
    SetField(maxValueField_, &maxValue_, -lower);
    SetField(minPercentField_, &minPercent_, 100.0f - minPercent_);
    SetField(maxPercentField_, &maxPercent_, 100.0f - maxPercent_);
    return;
  }
  // Here the percentages lead and the values follow. For data from -2 to 6 and levels of 25 and 75
  // %, switching to absolute values turns 0 and 4 into 1.5 and 4.5, while the percentages stay and
  // the function returns.
  if (id == ID_ABSOLUTE || id == ID_MIN_PERCENT || id == ID_MAX_PERCENT) {
    SetField(minValueField_, &minValue_, ValueOf(minPercent_));
    SetField(maxValueField_, &maxValue_, ValueOf(maxPercent_));
    if (id == ID_ABSOLUTE) return;
  }
  if (id >= ID_MAX_VALUE && id <= ID_MAX_PERCENT) {
    // A negative minimum has no meaning on the absolute scale and is raised to 0. The percentages
    // are recomputed afterwards, so an entered -10 % comes back as 0 %.
    if ((flags_ & SliceProp::ABSOLUTE_VALUES) && minValue_ < 0) SetField(minValueField_, &minValue_, 0.0f);
    SetField(minPercentField_, &minPercent_, PercentOf(minValue_));
    SetField(maxPercentField_, &maxPercent_, PercentOf(maxValue_));
  }
}

void DlgSectionPage::ApplyChange(int id) {
  MakeCurrent();
  Scene &sc = *scene_;
  XStyle &s = sc.style_;
  switch (id) {
    case ID_ABSOLUTE: case ID_RECURSIVE: case ID_MAX_VALUE: case ID_MIN_VALUE:
    case ID_MIN_PERCENT: case ID_MAX_PERCENT: {
      // Compared before the style is overwritten. A field that loses focus without an edit then
      // returns early and does not rebuild the sections.
      const bool changed = s.sectionLevels_[2] != maxValue_ || s.sectionLevels_[1] != minValue_ ||
                           s.sectionFlags_ != flags_;
      s.sectionLevels_[2] = maxValue_;
      s.sectionLevels_[1] = minValue_;
      s.sectionFlags_ = flags_;
      if (!changed) return;
      RebuildSections(sc);
      Redraw();
      break;
    }
    case ID_CUTOFF: case ID_SCHEME: {
      bool changed = false;
      // Only the cutoff needs new sections; a change of scheme or inversion is stored and shown by
      // a redraw alone.
      if (id == ID_CUTOFF && s.sectionLevels_[0] != cutoff_) {
        s.sectionLevels_[0] = cutoff_;
        RebuildSections(sc);
        changed = true;
      }
      if (s.sectionFlags_ != flags_ || s.sectionMode_ != inversion_) changed = true;
      s.sectionFlags_ = flags_;
      s.sectionMode_ = inversion_;
      if (changed) Redraw();
      break;
    }
    case ID_OPACITY: {
      if (sc.phases_.empty()) return;
      // The spin control's limit of 100 gives 255, so the result fits a byte; 40 % gives 102,
      // which the constructor turns back into 40.
      const unsigned char alpha = static_cast<unsigned char>(static_cast<int>(opacity_ * 2.55f + 0.5f));
      bool changed = false;
      for (unsigned long i = 0; i < sc.phases_.size(); i++) {
        ObjVector<Slice> &faces = sc.phases_[i]->boundarySections_;
        for (unsigned long k = 0; k < faces.size(); k++) {
          if (faces[k]->colour_[3] == alpha) continue;
          // The plane is exchanged for a copy with the new alpha instead of being changed in
          // place. The geometry goes along with it, so no rebuild is needed.
          Slice *copy = CopyWithGeometry(*faces[k]);
          copy->colour_[3] = alpha;
          faces.replace(k, copy);
          changed = true;
        }
      }
      if (changed) Redraw();
      break;
    }
    default:
      break;
  }
}

void DlgSectionPage::OnScheme(wxCommandEvent &) {
  const int item = schemeChoice_->GetSelection();
  // Nothing is selected in the choice; flags_ and inversion_ stay as they are.
  if (item < 0) return;
  const int family = item / 2;  // B-G-R, C-M-Y or grey, each also inverted
  // Flags outside the family mask are kept. Entry 3 gives family 1 and an odd remainder, hence
  // SCHEME_CMY with inversion_ = -1.
  flags_ = static_cast<short>((flags_ & ~kFamilyBits) |
                              (family == 1 ? SliceProp::SCHEME_CMY
                               : family == 2 ? SliceProp::SCHEME_GREY : 0));
  inversion_ = (item % 2) ? -1 : 1;
  ApplyChange(ID_SCHEME);
}

void DlgSectionPage::OnAbsolute(wxCommandEvent &) {
  if (absoluteBox_->GetValue()) flags_ |= SliceProp::ABSOLUTE_VALUES;
  else flags_ &= ~SliceProp::ABSOLUTE_VALUES;
  // Must follow the change of flags_, since the levels are recomputed on the scale the flag
  // selects, and must precede ApplyChange, which stores those levels.
  SyncLevels(ID_ABSOLUTE);
  ApplyChange(ID_ABSOLUTE);
}

void DlgSectionPage::OnRecursive(wxCommandEvent &) {
  if (recursiveBox_->GetValue()) flags_ |= SliceProp::REPEAT_COLOURS;
  else flags_ &= ~SliceProp::REPEAT_COLOURS;
  // No SyncLevels here: repeating the colours does not enter the conversion between values and
  // percentages.
  ApplyChange(ID_RECURSIVE);
}

void DlgSectionPage::OnKillFocus(wxFocusEvent &event) {
  // The field just left gives way when the limits cross: a maximum of 3 entered with a minimum of
  // 5 becomes 5. This is done before SyncLevels, so that the partner fields are derived from the
  // corrected number, and ApplyChange comes last.
  event.Skip();
  const int id = event.GetId();
  switch (id) {
    case ID_MAX_VALUE:
      if (minValue_ > maxValue_) maxValueField_->SetNumber(minValue_);
      SyncLevels(id);
      break;
    case ID_MIN_VALUE:
      if (minValue_ > maxValue_) minValueField_->SetNumber(maxValue_);
      SyncLevels(id);
      break;
    case ID_MIN_PERCENT:
      if (minPercent_ > maxPercent_) minPercentField_->SetNumber(maxPercent_);
      SyncLevels(id);
      break;
    case ID_MAX_PERCENT:
      if (minPercent_ > maxPercent_) maxPercentField_->SetNumber(minPercent_);
      SyncLevels(id);
      break;
    case ID_CUTOFF: {
      // Keeps the cutoff between 0 and the largest magnitude in the data, which is 6 for data from
      // -2 to 6.
      const float m = std::max(std::fabs(scene_->dataRange_[0]), std::fabs(scene_->dataRange_[1]));
      if (cutoff_ > m) cutoffField_->SetNumber(m);
      if (cutoff_ < 0) cutoffField_->SetNumber(0);
      break;
    }
    default:
      break;
  }
  ApplyChange(id);
}

void DlgSectionPage::OnSpin(wxSpinEvent &event) { ApplyChange(event.GetId()); }
