// The slice-properties dialog of the 2D window.
#include "gui/slice/Dlg2DSliceProp.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/document/DefaultParam.h"
#include "core/math/LatticeVectors.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/scene/Scene.h"
#include "core/scene/SelectionPlane.h"
#include "core/volume/Slice2D.h"
#include "core/volume/SliceVectors.h"
#include "gui/controls/DlgLayerSelect.h"
#include "gui/controls/nxDialog.h"
#include "gui/common/Events.h"
#include "gui/common/PathText.h"
#include "gui/common/WindowLayout.h"
#include "gui/tables/nxDataViewHKLEditor.h"
#include "gui/slice/SliceControls.h"
#include "gui/controls/nxTextCtrl.h"

// Edits the plane, box, vectors and projection range of a 2D slice. The constructor fills member
// arrays from the slice or with defaults and hands their addresses to the number fields; the
// handlers then work on those arrays, and ApplyToSlice copies them to the slice. plane_ holds the
// indices in [0] to [2], the distance as a multiple of d in [3], the normal in [4] to [6] and the
// distance in ångströms in [7]. The style is not kept here but in two bits of the caller's mode
// byte, which SetStyle changes at once and ApplyToSlice reads back.
wxBEGIN_EVENT_TABLE(Dlg2DSliceProp, wxDialog)
  EVT_BUTTON(Dlg2DSliceProp::ID_PHASE, Dlg2DSliceProp::OnPhase)
  EVT_CHOICE(Dlg2DSliceProp::ID_STYLE, Dlg2DSliceProp::OnStyle)
  EVT_BUTTON(Dlg2DSliceProp::ID_BEST_PLANE, Dlg2DSliceProp::OnBestPlane)
  EVT_BUTTON(Dlg2DSliceProp::ID_ORIENTATION, Dlg2DSliceProp::OnOrientation)
  EVT_BUTTON(wxID_APPLY, Dlg2DSliceProp::OnApply)
  EVT_BUTTON(wxID_OK, Dlg2DSliceProp::OnOK)
  EVT_BUTTON(wxID_CANCEL, Dlg2DSliceProp::OnCancel)
  EVT_CLOSE(Dlg2DSliceProp::OnClose)
wxEND_EVENT_TABLE()

Dlg2DSliceProp::Dlg2DSliceProp(wxWindow *parent, wxWindowID id, Scene *scene, Slice *slice,
                               unsigned char *modeFlags, const wxString &title,
                               const wxPoint &pos, const wxSize &size, long style,
                               const wxString &name)
    : wxDialog(parent, id, title, pos, size, style, name),
      scene_(scene),
      slice_(slice),
      panel_(dynamic_cast<SliceControls *>(parent)),
      modeFlagsPtr_(modeFlags),
      createForm_(slice == nullptr) {
  // p is also null for a slice without properties, which then gets the same defaults as no slice
  // at all.
  const SliceProp *p = slice ? slice->props_.get() : nullptr;
  // Plane, centre and range numbers are copied, so edits to them reach the slice only through
  // ApplyToSlice.
  if (slice && p) {
    std::copy(slice->hkl_, slice->hkl_ + 3, plane_);
    plane_[3] = slice->w_;
    std::copy(slice->normal_, slice->normal_ + 3, plane_ + 4);
    plane_[7] = slice->dist_;
    std::copy(p->centre_, p->centre_ + 3, projectionCenter_);
    std::copy(p->boxOrVectors_, p->boxOrVectors_ + 6, rangeValues_);
    projectionEndD_ = p->D2_;
    projectionEndA_ = p->distance2_;
    phaseIndex_ = p->phase_;
  } else {
    // The default is the (001) plane half a spacing from the origin. These indices must be set
    // before Reciprocal is called below, because it reads them from plane_.
    plane_[0] = 0.0, plane_[1] = 0.0, plane_[2] = 1.0, plane_[3] = 0.5;
    projectionEndD_ = 1.0;
    const float box[6] = {0, 1, 0, 1, 0, 1};
    std::copy(box, box + 6, rangeValues_);
    double g[3];
    const double len = Reciprocal(g);
    std::copy(g, g + 3, plane_ + 4);
    // The spacing d is 1 / len, so a distance in ångströms is the multiple of d divided by len.
    // With len = 0.25 the plane lies at 0.5 / 0.25 = 2 and the projection ends at 1 / 0.25 = 4.
    // Without a usable phase len is 0 and both distances become 0 instead of infinite.
    plane_[7] = len > 0.0 ? 0.5 / len : 0.0;
    projectionEndA_ = len > 0.0 ? 1.0 / len : 0.0;
  }

  const unsigned char mode = modeFlagsPtr_ ? *modeFlagsPtr_ : 0;
  // In these two modes the six range values are read as two vectors. The default box 0, 1, 0, 1,
  // 0, 1 would be V1 = (0, 1, 0) and V2 = (1, 0, 1); for (001) the second gives hu + kv + lw = 1,
  // not 0, so it leaves the plane and a proposal is needed.
  if (mode & (SliceProp::SPANNED | SliceProp::PROJECTION)) ProposeVectors();

  // Estimates a character width from the height, rounded to the nearest pixel: a height of 16
  // gives 12.32, hence 12, and fields 72 pixels wide.
  const int w = static_cast<int>(std::floor(GetCharHeight() * 0.77 + 0.5));
  // Each field receives the address of a dialog member, so those members have to stay in place as
  // long as the fields exist. The auto pointer lets one helper serve members of different number
  // types.
  auto field = [&](wxWindow *parent, int fid, auto *value) {
    return new nxTextCtrl(parent, fid, value, -1, wxDefaultPosition, wxSize(6 * w, -1),
                          wxTE_PROCESS_ENTER);
  };
  auto label = [](wxWindow *parent, const wxString &text) {
    return new wxStaticText(parent, wxID_ANY, text);
  };
  const int centred = wxALIGN_CENTER_VERTICAL;
  top_ = new wxBoxSizer(wxVERTICAL);

  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxButton(this, ID_PHASE, "Phase"), 0, centred | wxRIGHT, 4);
  Crystal *phase = scene && phaseIndex_ >= 0 &&
                           static_cast<unsigned long>(phaseIndex_) < scene->phases_.size()
                       ? scene->phases_[phaseIndex_]
                       : nullptr;
  phaseTitle_ = new wxTextCtrl(this, wxID_ANY, phase ? FromNarrow(phase->title_) : wxString());
  row->Add(phaseTitle_, 1, centred);
  top_->Add(row, 0, wxEXPAND | wxALL, 4);

  row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(label(this, "Style: "), 0, centred);
  // The order of these entries defines the style numbers used throughout: 0 is the box, 1 the
  // spanned plane, 2 the projection. ApplyModeLayout and SetStyle depend on it.
  const wxString styles[] = {"(hkl) plane in the bounding box",
                             "(hkl) plane defined by two vectors", "Project along [hkl] axis"};
  styleChoice_ = new wxChoice(this, ID_STYLE, wxDefaultPosition, wxDefaultSize, 3, styles);
  row->Add(styleChoice_, 1, centred);
  top_->Add(row, 0, wxEXPAND | wxALL, 4);

  wxStaticBoxSizer *planeBox = new wxStaticBoxSizer(wxVERTICAL, this, "");
  wxWindow *pb = planeBox->GetStaticBox();
  planeSizer_ = new wxBoxSizer(wxVERTICAL);
  row = new wxBoxSizer(wxHORIZONTAL);
  const char *indexLabels[3] = {"h ", "k ", "l "};
  for (int k = 0; k < 3; k++) {
    row->Add(label(pb, indexLabels[k]), 0, centred);
    hklFields_[k] = field(pb, wxID_ANY, &plane_[k]);
    row->Add(hklFields_[k], 0, centred | wxRIGHT, 6);
  }
  planeSizer_->Add(row, 0, wxALL, 2);
  row = new wxBoxSizer(wxHORIZONTAL);
  distanceLabel_ = label(pb, "Distance from origin: ");
  row->Add(distanceLabel_, 0, centred);
  row->Add(field(pb, ID_ANGSTROM, &plane_[7]), 0, centred);
  row->Add(label(pb, wxString::FromUTF8(" \xC3\x85      (")), 0, centred);
  row->Add(field(pb, ID_D, &plane_[3]), 0, centred);
  wxStaticText *times = label(pb, "");
  // The italic d needs markup, which the constructor's plain label does not interpret, so the text
  // is set in a second step.
  times->SetLabelMarkup(" x <i>d</i>)");
  row->Add(times, 0, centred);
  planeSizer_->Add(row, 0, wxALL, 2);
  toRow_ = new wxBoxSizer(wxHORIZONTAL);
  toRow_->Add(label(pb, "To: "), 0, centred);
  toRow_->Add(field(pb, ID_END_ANGSTROM, &projectionEndA_), 0, centred);
  toRow_->Add(label(pb, wxString::FromUTF8(" \xC3\x85      (")), 0, centred);
  toRow_->Add(field(pb, ID_END_D, &projectionEndD_), 0, centred);
  wxStaticText *times2 = label(pb, "");
  times2->SetLabelMarkup(" x <i>d</i>)");
  toRow_->Add(times2, 0, centred);
  planeSizer_->Add(toRow_, 0, wxALL, 2);
  planeBox->Add(planeSizer_, 0, wxALL, 2);
  top_->Add(planeBox, 0, wxEXPAND | wxALL, 4);

  vectorsBox_ = new wxStaticBoxSizer(wxVERTICAL, this, "Vectors parallel to the (hkl) plane");
  wxWindow *vb = vectorsBox_->GetStaticBox();
  wxFlexGridSizer *vgrid = new wxFlexGridSizer(6, 2, 2);
  const char *vectorLabels[6] = {"V1:  u ", "v ", "w ", "V2:  u ", "v ", "w "};
  for (int k = 0; k < 6; k++) {
    vgrid->Add(label(vb, vectorLabels[k]), 0, centred | wxALIGN_RIGHT);
    // These fields and the range fields below point to the same six values. Element 3 is u of V2
    // here but y(max) there, which is why only one of the two boxes is shown at a time.
    vectorFields_[k] = field(vb, wxID_ANY, &rangeValues_[k]);
    vgrid->Add(vectorFields_[k], 0, centred);
  }
  const char *centreLabels[3] = {"Center of projection: x ", "y ", "z "};
  for (int k = 0; k < 3; k++) {
    vgrid->Add(label(vb, centreLabels[k]), 0, centred | wxALIGN_RIGHT);
    vgrid->Add(field(vb, wxID_ANY, &projectionCenter_[k]), 0, centred);
  }
  vectorsBox_->Add(vgrid, 0, wxALL, 2);
  top_->Add(vectorsBox_, 0, wxEXPAND | wxALL, 4);

  rangesBox_ = new wxStaticBoxSizer(wxVERTICAL, this, "Ranges of fractional coordinates");
  wxWindow *rb = rangesBox_->GetStaticBox();
  wxFlexGridSizer *rgrid = new wxFlexGridSizer(4, 2, 2);
  const char *rangeLabels[6] = {"x(min) = ", "x(max) = ", "y(min) = ",
                                "y(max) = ", "z(min) = ", "z(max) = "};
  for (int k = 0; k < 6; k++) {
    rgrid->Add(label(rb, rangeLabels[k]), 0, centred | wxALIGN_RIGHT);
    rangeFields_[k] = field(rb, wxID_ANY, &rangeValues_[k]);
    rgrid->Add(rangeFields_[k], 0, centred);
  }
  rangesBox_->Add(rgrid, 0, wxALL, 2);
  top_->Add(rangesBox_, 0, wxEXPAND | wxALL, 4);

  top_->Add(new wxButton(this, ID_BEST_PLANE, "Calculate the best plane for the selected atoms"),
            0, wxALIGN_CENTER | wxALL, 4);
  top_->Add(new wxButton(this, ID_ORIENTATION,
                         "Set current orientation matrix in the 3D Graphics Area"),
            0, wxALIGN_CENTER | wxALL, 4);
  // A dialog opened without a slice creates one and offers only OK and Cancel. createForm_ is
  // fixed at construction, so the buttons do not change once a slice exists.
  if (createForm_)
    top_->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL | wxNO_DEFAULT), 0,
              wxALIGN_RIGHT | wxALL, 6);
  else
    top_->Add(CreateButtonRow(this), 0, wxALIGN_RIGHT | wxALL, 6);

  // The projection bit is tested first and wins if both bits are set. The call has to follow the
  // creation of the boxes, since it shows and hides them.
  ApplyModeLayout((mode & SliceProp::PROJECTION) ? 2 : (mode & SliceProp::SPANNED) ? 1 : 0);
  // Bound only now because the handler uses hklFields_ and styleChoice_, which must exist before
  // the first event arrives.
  Bind(ValueChangedEvent, &Dlg2DSliceProp::OnValueChanged, this);
  SetSizerAndFit(top_);
}

Dlg2DSliceProp::~Dlg2DSliceProp() {}

// Computes the reciprocal vector of the current indices in the chosen phase's cell and returns its
// length. g is zeroed first, so it is defined even when there is no scene or the phase index is
// out of range; the result is then 0, which callers test before dividing.
double Dlg2DSliceProp::Reciprocal(double *g) const {
  g[0] = g[1] = g[2] = 0.0;
  Scene *scene = scene_.get();
  if (!scene || phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= scene->phases_.size())
    return 0.0;
  return ReciprocalVector(scene->phases_[phaseIndex_]->cell_.o2c_, plane_, g);
}

// Gives null when no child has this id or when the child is another kind of control; SetField then
// does nothing.
nxTextCtrl *Dlg2DSliceProp::Field(int id) const {
  return dynamic_cast<nxTextCtrl *>(FindWindow(id));
}

void Dlg2DSliceProp::SetField(int id, double value) {
  if (nxTextCtrl *f = Field(id)) f->SetNumber(value);
}

// Only switches labels and visibility. It does not resize the dialog, so the callers must lay it
// out and fit it afterwards.
void Dlg2DSliceProp::ApplyModeLayout(int s) {
  styleChoice_->SetSelection(s);
  distanceLabel_->SetLabel(s == 2   ? "Range of projection. From: "
                           : s == 1 ? "Distance from the center of projection: "
                                    : "Distance from origin: ");
  planeSizer_->Show(toRow_, s == 2, true);
  top_->Show(vectorsBox_, s != 0, true);
  top_->Show(rangesBox_, s == 0, true);
}

void Dlg2DSliceProp::SetStyle(int s) {
  // A choice without a selection reports -1, which is turned away here with any other number
  // outside 0 to 2.
  if (s < 0 || s > 2) return;
  // Both sets of fields share the six values: the visible set's texts win.
  nxTextCtrl **fields = s != 0 ? vectorFields_ : rangeFields_;
  for (int k = 0; k < 6; k++) fields[k]->ParseNumber();
  if (modeFlagsPtr_) {
    // Clears both style bits and sets at most one again, so the other bits of the caller's byte
    // survive and the two styles stay exclusive.
    unsigned char m =
        static_cast<unsigned char>(*modeFlagsPtr_ & ~(SliceProp::SPANNED | SliceProp::PROJECTION));
    if (s == 1) m |= SliceProp::SPANNED;
    if (s == 2) m |= SliceProp::PROJECTION;
    *modeFlagsPtr_ = m;
  }
  // Comes before the fields are refilled, so that they show the proposed vectors when the present
  // six values do not span the plane.
  if (s != 0) ProposeVectors();
  ApplyModeLayout(s);
  for (int k = 0; k < 6; k++) (s != 0 ? vectorFields_ : rangeFields_)[k]->SetNumber(rangeValues_[k]);
  Layout();
  Fit();
}

// Returns true only when the six values were replaced. False means either that the present vectors
// already fit the plane or that no proposal could be found; in both cases the values stay as they
// were and the fields need no refresh.
bool Dlg2DSliceProp::ProposeVectors() {
  const double v1[3] = {rangeValues_[0], rangeValues_[1], rangeValues_[2]};
  const double v2[3] = {rangeValues_[3], rangeValues_[4], rangeValues_[5]};
  if (CheckSpanningVectors(plane_, v1, v2) == SpanFault::kNone) return false;
  double p1[3], p2[3];
  if (!ProposeSpanningVectors(plane_, p1, p2)) return false;
  for (int k = 0; k < 3; k++) {
    rangeValues_[k] = static_cast<float>(p1[k]);
    rangeValues_[3 + k] = static_cast<float>(p2[k]);
  }
  return true;
}

void Dlg2DSliceProp::OnStyle(wxCommandEvent &) { SetStyle(styleChoice_->GetSelection()); }

void Dlg2DSliceProp::OnPhase(wxCommandEvent &) {
  Scene *scene = scene_.get();
  // With fewer than two phases there is nothing to choose, so no dialog appears.
  if (!scene || scene->phases_.size() < 2) return;
  DlgLayerSelect dialog(this, wxID_ANY, scene->phases_, 0, "Select Layer");
  if (dialog.ShowModal() != wxID_OK) return;
  // The index decides which cell Reciprocal, BestPlane and ApplyToSlice use from now on.
  phaseIndex_ = dialog.GetSelection();
  if (phaseIndex_ >= 0 && static_cast<unsigned long>(phaseIndex_) < scene->phases_.size())
    phaseTitle_->SetValue(FromNarrow(scene->phases_[phaseIndex_]->title_));
}

void Dlg2DSliceProp::OnValueChanged(wxCommandEvent &event) {
  // The handler reads the member values and not the texts, so it relies on the field having stored
  // the new number before its event is handled.
  double g[3];
  const double len = Reciprocal(g);
  const int id = event.GetId();
  // New indices with vectors that no longer lie in their plane: the
  // vectors become the proposal for the new plane.
  for (nxTextCtrl *f : hklFields_)
    if (id == f->GetId() && styleChoice_->GetSelection() != 0 && ProposeVectors())
      for (int k = 0; k < 6; k++) vectorFields_[k]->SetNumber(rangeValues_[k]);
  if (id == ID_D || id == ID_END_D) {
    // Converts multiples of d to ångströms, for both ends of the range whichever was edited. The
    // test keeps a missing phase from causing a division by zero.
    if (len > 0.0) {
      SetField(ID_ANGSTROM, plane_[3] / len);
      SetField(ID_END_ANGSTROM, projectionEndD_ / len);
    }
  } else if (id == ID_ANGSTROM || id == ID_END_ANGSTROM) {
    // The way back multiplies: with len = 0.25 a typed distance of 2 becomes 0.5 d.
    SetField(ID_D, len * plane_[7]);
    SetField(ID_END_D, len * projectionEndA_);
  }
}

// Returns 0 when there is no phase or the fit fails, otherwise the result of the fit, even if no
// indices could be derived from it. In that case plane_ and the fields keep their old values.
int Dlg2DSliceProp::BestPlane() {
  Scene *scene = scene_.get();
  if (!scene || phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= scene->phases_.size())
    return 0;
  // The fit works on a copy of the normal and distance, so a failure leaves plane_ untouched.
  double fit[4] = {plane_[4], plane_[5], plane_[6], plane_[7]};
  const int result = FitPlaneThroughSelection(*scene, fit);
  if (result == 0) return 0;
  Crystal &phase = *scene->phases_[phaseIndex_];
  double v[4];
  if (!nxDataViewHKLEditor::PlaneIndicesFromFit(&phase, fit, v)) return result;
  // The new indices must be in plane_ before Reciprocal runs, because the normal and the distance
  // in ångströms are derived from them.
  std::copy(v, v + 4, plane_);
  double g[3];
  const double len = Reciprocal(g);
  std::copy(g, g + 3, plane_ + 4);
  plane_[7] = len > 0.0 ? plane_[3] / len : 0.0;
  for (int k = 0; k < 3; k++) hklFields_[k]->SetNumber(plane_[k]);
  SetField(ID_D, plane_[3]);
  SetField(ID_ANGSTROM, plane_[7]);
  // In the box style the six values are limits, not vectors, so vectors are filled in only for the
  // other two styles.
  if (styleChoice_->GetSelection() != 0) {
    double v1[3], v2[3];
    PlaneInPlaneVectors(phase.cell_.c2o_, phase.cell_.o2c_, plane_, v1, v2);
    ShowVectors(v1, v2);
  }
  return result;
}

void Dlg2DSliceProp::OnBestPlane(wxCommandEvent &) { BestPlane(); }

void Dlg2DSliceProp::CurrentOrientation() {
  Scene *scene = scene_.get();
  if (!scene || phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= scene->phases_.size())
    return;
  const Crystal &phase = *scene->phases_[phaseIndex_];
  double hkl[3], v1[3], v2[3];
  // Derives the indices and two in-plane vectors from the 3D view's matrix and the cell matrices
  // of the chosen phase.
  ViewPlane(scene->view_, phase.cell_.c2o_, phase.cell_.o2c_, hkl, v1, v2);
  for (int k = 0; k < 3; k++) hklFields_[k]->SetNumber(hkl[k]);
  if (modeFlagsPtr_ && (*modeFlagsPtr_ & (SliceProp::SPANNED | SliceProp::PROJECTION)))
    ShowVectors(v1, v2);
}

void Dlg2DSliceProp::ShowVectors(const double *v1, const double *v2) {
  for (int k = 0; k < 3; k++) {
    vectorFields_[k]->SetNumber(v1[k]);
    vectorFields_[3 + k]->SetNumber(v2[k]);
  }
}

void Dlg2DSliceProp::OnOrientation(wxCommandEvent &) { CurrentOrientation(); }

bool Dlg2DSliceProp::ApplyToSlice() {
  Scene *scene = scene_.get();
  if (!scene || phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= scene->phases_.size())
    return false;
  Crystal &phase = *scene->phases_[phaseIndex_];
  const unsigned char mode = modeFlagsPtr_ ? *modeFlagsPtr_ : 0;
  double base[16];
  // Done before anything is created or written: if no base matrix can be built, the function
  // returns false with the slice unchanged, or still absent.
  if (!Set_Base_Matrix(plane_, rangeValues_, base, phase, mode)) return false;
  // The first successful call creates the slice; later calls find it and update it, keeping its
  // zoom and colours.
  if (!slice_.get()) {
    Slice *slice = new Slice;
    SliceProp *p = new SliceProp;
    // Starts at zoom 1, the element that nx2DCanvas multiplies when zooming.
    p->displayValues4_[0] = 1.0f;
    p->inverseRadius_ = 1.0f;
    p->displayValue_ = 1.0f;
    p->displayFlags_ = 1;
    // Packs four RGB colours into twelve consecutive values. The first triple is the one the
    // canvas uses as its background.
    for (int c = 0; c < 4; c++)
      for (int k = 0; k < 3; k++) p->colours_[3 * c + k] = defParam.styleColours_[c][k];
    slice->props_.set(p);
    slice_.set(slice);
  }
  Slice &s = *slice_;
  SliceProp &p = *s.props_;
  p.mode_ = mode;
  p.phase_ = phaseIndex_;
  std::copy(plane_, plane_ + 3, s.hkl_);
  s.w_ = plane_[3];
  double g[3];
  // The normal is worked out afresh because editing an index in OnValueChanged does not renew
  // plane_[4] to plane_[6].
  Reciprocal(g);
  std::copy(g, g + 3, s.normal_);
  s.dist_ = plane_[7];
  std::copy(projectionCenter_, projectionCenter_ + 3, p.centre_);
  std::copy(rangeValues_, rangeValues_ + 6, p.boxOrVectors_);
  p.D2_ = projectionEndD_;
  p.distance2_ = projectionEndA_;
  p.base_matrix_.Initialize(base);
  // Only a modeless dialog whose parent is a SliceControls asks for an update of the map; panel_
  // is null for any other parent.
  if (!IsModal() && panel_) panel_->UpdateSlice();
  return true;
}

void Dlg2DSliceProp::OnApply(wxCommandEvent &) {
  ApplyToSlice();
  SetReturnCode(wxID_APPLY);
}

void Dlg2DSliceProp::OnOK(wxCommandEvent &) {
  // The dialog stays open when the values cannot be applied, so the input is not lost.
  if (ApplyToSlice()) FinishDialog(*this, wxID_OK);
}

void Dlg2DSliceProp::OnCancel(wxCommandEvent &) { FinishDialog(*this, wxID_CANCEL); }

void Dlg2DSliceProp::OnClose(wxCloseEvent &) { FinishDialog(*this, wxID_CANCEL); }
