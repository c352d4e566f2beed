/*
 * Edits the look of the whole scene: background, light, projection, scale and depth-cueing. The
 * page keeps three scene handles: shown_ is the document's current scene, working_ the one being
 * edited and committed_ the one to return to. During a preview working_ is shown_ itself; without
 * it working_ is a clone and shown_ has the committed look. Control events fill plain members and
 * then call ApplyChange, which moves them into the style of working_ and refreshes the canvas. OK
 * switches the preview on before pushing history, Cancel switches it off, and a restored document
 * makes the page reload.
 */
#include "gui/style/DlgSceneProp.h"

#include <GL/gl.h>

#include <cmath>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/render/DisplayLists.h"
#include "core/render/Repaint.h"
#include "gui/style/DefaultButtonRow.h"
#include "gui/style/FogSettingWindow.h"
#include "gui/view/GLCanvasLight.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"

// Transfers style, lighting switch and zoom between two scenes. The view is optional and is needed
// only for rebuilding display lists.
void CopyAppearance(Scene &from, Scene &to, nxGLCanvas *view) {
  if (&from == &to) return;
  // Remembered before the copy, so that the test at the end can tell whether the lighting switch
  // really changed.
  const unsigned lightingBefore = to.style_.flags_ & XStyle::LightingOff;
  from.style_.CopyAppearanceTo(to.style_);
  // Replaces just the lighting bit and leaves the other flags as CopyAppearanceTo left them.
  to.style_.flags_ = (to.style_.flags_ & ~XStyle::LightingOff) |
                     (from.style_.flags_ & XStyle::LightingOff);
  to.zoom_ = from.zoom_;
  // Lists are rebuilt only if the lighting bit differs from before, since that is costly, and only
  // with a current GL context.
  if (view && lightingBefore != (to.style_.flags_ & XStyle::LightingOff) &&
      view->MakeContextCurrent())
    SetDisplayList(to, *view);
}

// ---------------------------------------------------------------- the page

wxBEGIN_EVENT_TABLE(DlgGeneralPage2, wxPanel)
  EVT_SPINCTRL(wxID_ANY, DlgGeneralPage2::OnSpin)
  EVT_BUTTON(DlgGeneralPage2::ID_BACKGROUND_BUTTON, DlgGeneralPage2::OnColourButton)
  EVT_RADIOBUTTON(DlgGeneralPage2::ID_PERSPECTIVE, DlgGeneralPage2::OnProjection)
  EVT_RADIOBUTTON(DlgGeneralPage2::ID_PARALLEL, DlgGeneralPage2::OnProjection)
  EVT_COMMAND_SCROLL(DlgGeneralPage2::ID_VIEWPOINT, DlgGeneralPage2::OnViewpoint)
  EVT_CHECKBOX(DlgGeneralPage2::ID_LIGHTING, DlgGeneralPage2::OnLighting)
  EVT_CHECKBOX(DlgGeneralPage2::ID_DEPTH_CUEING, DlgGeneralPage2::OnDepthCueing)
  EVT_KILL_FOCUS(DlgGeneralPage2::OnFocusLost)
wxEND_EVENT_TABLE()

float DlgGeneralPage2::SliderOfViewpoint(float m) {
  // Written as a negated comparison so that NaN is caught along with zero and negative depths; all
  // of them give the middle of the slider. Otherwise a depth of 1.5 gives 50 and a depth of 0.5
  // gives -100.
  if (!(m > 0.0f)) return 0.0f;
  return m > 1.0f ? (m - 1.0f) * 100.0f : (1.0f - 1.0f / m) * 100.0f;
}

float DlgGeneralPage2::ViewpointOfSlider(int t) {
  // Inverse of SliderOfViewpoint: 50 gives 1.5, 0 gives 1 and -100 gives 1 / 2 = 0.5. The slider's
  // range of -100 to 100 thus covers depths from 0.5 to 2. The divisor is at least 1 here because
  // t is zero or negative in that branch.
  return t >= 1 ? 1.0f + t * 0.01f : 1.0f / (1.0f - t * 0.01f);
}

DlgGeneralPage2::DlgGeneralPage2(wxWindow *parent, nxGLCanvas *view, wxWindowID id,
                                 const wxPoint &pos, const wxSize &size, long style,
                                 const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), view_(view) {
  Document *doc = view->GetDocument();
  Scene *latest = doc->GetLatestHistory();
  shown_.set(doc->GetCurrent());
  // Without a recorded state the current appearance is what Cancel keeps.
  committed_.set(latest ? latest : shown_->Clone(2));
  // Editing starts directly on the shown scene, in step with the Preview box that the dialog
  // creates ticked.
  working_.set(shown_.get());

  const int h = GetCharHeight();
  // Fills the members first, because the colour row, spin controls and text fields below are given
  // their addresses.
  LoadFromStyle();
  const XStyle &style0 = working_->style_;

  // Background.
  wxStaticBoxSizer *backgroundBox =
      new wxStaticBoxSizer(wxHORIZONTAL, this, _("Background color (RGB)"));
  backgroundBox->Add(CreateColourRow(colourRow_, this, ID_BACKGROUND, ID_BACKGROUND_BUTTON,
                                     wxEmptyString, background_, 3),
                     0, wxALL, 5);

  // Light.
  wxStaticBoxSizer *lightBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Light"));
  lighting_ = new wxCheckBox(this, ID_LIGHTING, _("Enable lighting"));
  lightBox->Add(lighting_, 0, wxALL, 5);
  wxFlexGridSizer *intensities = new wxFlexGridSizer(2, 2, 3, 0);
  const wxSize spinSize(6 * h, -1);
  ambientSpin_ = new nxSpinCtrl(this, ID_AMBIENT, &ambient_, wxDefaultPosition, spinSize,
                                wxSP_ARROW_KEYS, 0, 100);
  diffuseSpin_ = new nxSpinCtrl(this, ID_DIFFUSE, &diffuse_, wxDefaultPosition, spinSize,
                                wxSP_ARROW_KEYS, 0, 100);
  intensities->Add(new wxStaticText(this, wxID_ANY, _("Ambient: ")), 0,
                   wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  intensities->Add(ambientSpin_, 0);
  intensities->Add(new wxStaticText(this, wxID_ANY, _("Diffuse: ")), 0,
                   wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  intensities->Add(diffuseSpin_, 0);
  lightBox->Add(intensities, 0, wxALL, 5);
  // The vector is kept in a named variable so that the array behind data() is still there while
  // the canvas is constructed.
  const std::vector<int> attributes = DisplayGLAttributes();
  // The canvas receives a pointer to the light inside working_, so it has to be given a new one
  // whenever working_ moves to another scene.
  lightCanvas_ = new GLCanvasLight(this, &working_->style_.lights_[0], ID_LIGHT_CANVAS,
                                   wxDefaultPosition, wxSize(100, 100), 0, wxEmptyString,
                                   attributes.data());
  wxBoxSizer *left = new wxBoxSizer(wxVERTICAL);
  left->Add(lightBox, 0, wxALIGN_CENTER | wxALL, 5);
  left->Add(lightCanvas_, 0, wxALIGN_CENTER | wxALL, 10);

  // Projection and scale.
  wxStaticBoxSizer *projectionBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Projection"));
  // wxRB_GROUP starts a new radio group and the next button joins it. The two must therefore be
  // created one after the other, though the sizer shows them in reverse order.
  perspectiveButton_ = new wxRadioButton(this, ID_PERSPECTIVE, _("Perspective"),
                                         wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  parallelButton_ = new wxRadioButton(this, ID_PARALLEL, _("Parallel"));
  slider_ = new wxSlider(this, ID_VIEWPOINT,
                         static_cast<int>(SliderOfViewpoint(style0.perspectiveDepth_)), -100, 100,
                         wxDefaultPosition, wxSize(201, -1), wxSL_HORIZONTAL);
  projectionBox->Add(parallelButton_, 0, wxALL, 3);
  projectionBox->Add(perspectiveButton_, 0, wxALL, 3);
  projectionBox->Add(slider_, 0, wxALL, 3);
  wxBoxSizer *farNear = new wxBoxSizer(wxHORIZONTAL);
  farNear->Add(new wxStaticText(this, wxID_ANY, _("Far")), 0);
  farNear->AddStretchSpacer();
  farNear->Add(new wxStaticText(this, wxID_ANY, _("Viewpoint")), 0);
  farNear->AddStretchSpacer();
  farNear->Add(new wxStaticText(this, wxID_ANY, _("Near")), 0);
  projectionBox->Add(farNear, 0, wxEXPAND | wxLEFT | wxRIGHT, 3);
  if (perspective_) {
    perspectiveButton_->SetValue(true);
  } else {
    parallelButton_->SetValue(true);
    // The viewpoint distance has no meaning in a parallel projection, so the slider is off until
    // perspective is chosen.
    slider_->Disable();
  }
  // LoadFromStyle left a slider position in viewpoint_. From here on it holds the depth itself,
  // which is what ApplyChange writes to the style.
  viewpoint_ = style0.perspectiveDepth_;

  const int fieldWidth = 5 * h;
  wxStaticBoxSizer *scaleBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Scale"));
  widthField_ = new nxTextCtrl(this, ID_WIDTH, &width_, -1, wxDefaultPosition,
                               wxSize(fieldWidth, -1), wxTE_PROCESS_ENTER);
  scaleBox->Add(new wxStaticText(this, wxID_ANY, _("  Width: ")), 0, wxALIGN_CENTER_VERTICAL);
  scaleBox->Add(widthField_, 0, wxALIGN_CENTER_VERTICAL);
  scaleBox->Add(new wxStaticText(this, wxID_ANY, _(" Angstrom  ")), 0, wxALIGN_CENTER_VERTICAL);
  wxBoxSizer *right = new wxBoxSizer(wxVERTICAL);
  right->Add(projectionBox, 0, wxEXPAND);
  right->Add(scaleBox, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

  wxBoxSizer *columns = new wxBoxSizer(wxHORIZONTAL);
  columns->Add(left, 0, wxALL, 5);
  columns->Add(right, 0, wxALL, 5);

  // Depth-cueing.
  wxStaticBoxSizer *fogBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Depth-cueing"));
  depthCueing_ = new wxCheckBox(this, ID_DEPTH_CUEING, _("Enable depth-cueing"));
  fogBox->Add(depthCueing_, 0, wxALL, 5);
  fogWindow_ = new FogSettingWindow(this, wxID_ANY);
  // Set before the two fields are created on these same variables, which the fog window and the
  // fields share.
  fogWindow_->start_ = style0.fogStart_;
  fogWindow_->end_ = style0.fogEnd_;
  startField_ = new nxTextCtrl(this, ID_FOG_START, &fogWindow_->start_, -1, wxDefaultPosition,
                               wxSize(fieldWidth, -1), wxTE_PROCESS_ENTER);
  endField_ = new nxTextCtrl(this, ID_FOG_END, &fogWindow_->end_, -1, wxDefaultPosition,
                             wxSize(fieldWidth, -1), wxTE_PROCESS_ENTER);
  startLabel_ = new wxStaticText(this, wxID_ANY, _("Starting depth: "));
  endLabel_ = new wxStaticText(this, wxID_ANY, _("Ending depth: "));
  wxFlexGridSizer *depths = new wxFlexGridSizer(2, 2, 3, 0);
  depths->Add(startLabel_, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  depths->Add(startField_, 0);
  depths->Add(endLabel_, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  depths->Add(endField_, 0);
  fogBox->Add(depths, 0, wxALIGN_CENTER | wxALL, 3);

  wxFlexGridSizer *picture = new wxFlexGridSizer(2, 2, 1, 0);
  wxBoxSizer *yAxis = new wxBoxSizer(wxVERTICAL);
  yAxis->Add(new wxStaticText(this, wxID_ANY, "100%"), 0, wxALIGN_RIGHT);
  yAxis->AddStretchSpacer();
  yAxis->Add(new wxStaticText(this, wxID_ANY, _("Relative\nintensity"), wxDefaultPosition,
                              wxDefaultSize, wxALIGN_RIGHT),
             0, wxALIGN_RIGHT);
  yAxis->AddStretchSpacer();
  yAxis->Add(new wxStaticText(this, wxID_ANY, "0%"), 0, wxALIGN_RIGHT);
  picture->Add(yAxis, 0, wxEXPAND | wxRIGHT, 3);
  picture->Add(fogWindow_, 0);
  // Fills the lower left cell of the grid, so that the x axis comes to lie below the fog picture
  // instead of below the y axis.
  picture->AddSpacer(0);
  wxBoxSizer *xAxis = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *numbers = new wxBoxSizer(wxHORIZONTAL);
  numbers->Add(new wxStaticText(this, wxID_ANY, "-3"), 0);
  numbers->AddStretchSpacer();
  numbers->Add(new wxStaticText(this, wxID_ANY, "0"), 0);
  numbers->AddStretchSpacer();
  numbers->Add(new wxStaticText(this, wxID_ANY, "3"), 0);
  wxBoxSizer *words = new wxBoxSizer(wxHORIZONTAL);
  words->Add(new wxStaticText(this, wxID_ANY, _("Near")), 0);
  words->AddStretchSpacer();
  words->Add(new wxStaticText(this, wxID_ANY, _("Distance")), 0);
  words->AddStretchSpacer();
  words->Add(new wxStaticText(this, wxID_ANY, _("Far")), 0);
  xAxis->Add(numbers, 0, wxEXPAND);
  xAxis->Add(words, 0, wxEXPAND);
  picture->Add(xAxis, 0, wxEXPAND);
  fogBox->Add(picture, 0, wxALIGN_CENTER | wxALL, 3);

  wxBoxSizer *top = new wxBoxSizer(wxVERTICAL);
  top->Add(backgroundBox, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 5);
  top->Add(columns, 0, wxEXPAND | wxALL, 0);
  top->Add(fogBox, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  SetSizer(top);
  top->Fit(this);

  // Set last from the style. SetValue on a wxCheckBox sends no event, so this does not run
  // ApplyChange. The lighting flag is stored inverted, hence the negation.
  lighting_->SetValue(!(style0.flags_ & XStyle::LightingOff));
  depthCueing_->SetValue((style0.flags_ & XStyle::DepthCueing) != 0);
}

DlgGeneralPage2::~DlgGeneralPage2() = default;

float DlgGeneralPage2::WidthOfZoom() const {
  const Scene &s = *working_;
  const double z = static_cast<double>(s.zoom_) * s.scale_ * view_->fitFactor_;
  return z > 0.0 ? static_cast<float>(2.0 / z) : 0.0f;
}

void DlgGeneralPage2::LoadFromStyle() {
  const Scene &s = *working_;
  const XStyle &style = s.style_;
  lightIndex_ = 0;
  for (int k = 0; k < 4; k++) background_[k] = style.background_[k];
  perspective_ = (style.flags_ & XStyle::Perspective) ? 1 : 0;
  // Only the depth-cueing bit is taken over; OnLighting sets or clears the lighting bit itself
  // before ApplyChange reads it.
  flagCopy_ = style.flags_ & XStyle::DepthCueing;
  width_ = WidthOfZoom();
  // Converts a byte of 0 to 255 into a rounded percentage: 127 / 2.55 is about 49.8 and becomes
  // 50. Only the first colour component is read, so a tinted light is shown by that one value.
  ambient_ = static_cast<int>(std::floor(style.lights_[0].ambient_[0] / 2.55f + 0.5));
  diffuse_ = static_cast<int>(std::floor(style.lights_[0].diffuse_[0] / 2.55f + 0.5));
  viewpoint_ = SliderOfViewpoint(style.perspectiveDepth_);
}

// Takes the value behind the control with this id into working_, with GL calls where the change
// needs them, and ends in a refresh. The context must be current for the lights, the clear colour
// and the display lists; if it cannot be made so, the style is left unchanged.
void DlgGeneralPage2::ApplyChange(int id) {
  if (!working_.get() || !view_->MakeContextCurrent()) return;
  Scene &working = *working_;
  XStyle &style = working.style_;
  Light &light = style.lights_[lightIndex_];
  switch (id) {
    case ID_LIGHTING:
      // Merges one bit from flagCopy_ and keeps the other flags of the style.
      style.flags_ = (style.flags_ & ~XStyle::LightingOff) | (flagCopy_ & XStyle::LightingOff);
      SetDisplayList(working, *view_);
      break;
    case ID_DEPTH_CUEING:
    case ID_FOG_START:
    case ID_FOG_END:
      // Checkbox and both depth fields share this branch, so start, end and switch are always
      // stored together.
      style.fogStart_ = fogWindow_->start_;
      style.fogEnd_ = fogWindow_->end_;
      style.flags_ = (style.flags_ & ~XStyle::DepthCueing) | (flagCopy_ & XStyle::DepthCueing);
      break;
    case ID_AMBIENT:
    case ID_DIFFUSE:
      for (int k = 0; k < 3; k++) {
        // 50 percent becomes 127.5 and is cut to 127, which LoadFromStyle reads back as 50. Both
        // intensities are written whichever spin control moved, and the three components become
        // equal, which makes the light neutral in colour.
        light.ambient_[k] = static_cast<unsigned char>(static_cast<int>(ambient_ * 2.55f));
        light.diffuse_[k] = static_cast<unsigned char>(static_cast<int>(diffuse_ * 2.55f));
      }
      // GL gets the lights of shown_, so with the preview off the canvas keeps the committed ones.
      SetLights(*shown_);
      break;
    case ID_BACKGROUND:
    case ID_BACKGROUND_BUTTON: {
      // The fog colour follows the background, so that distant parts fade into it.
      for (int k = 0; k < 4; k++) style.background_[k] = style.fogColour_[k] = background_[k];
      const unsigned char *b = shown_->style_.background_;
      // glClearColor expects 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2.
      glClearColor(b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, 1.0f);
      break;
    }
    case ID_LIGHT_CANVAS:
      for (int k = 0; k < 16; k++) light.matrix_[k] = static_cast<float>(lightCanvas_->GetMatrix().m[k]);
      SetLights(*shown_);
      break;
    case ID_PERSPECTIVE:
      if (perspective_) style.flags_ |= XStyle::Perspective;
      else style.flags_ &= ~XStyle::Perspective;
      // The projection is set up anew, since the flag alone does not change what GL already holds.
      view_->SetupView();
      break;
    case ID_WIDTH: {
      // A width that is not positive names no view: the zoom stays.
      const double d = static_cast<double>(width_) * view_->fitFactor_ * working.scale_;
      // Reverses WidthOfZoom: width 20 with scale 0.1 and fit factor 1 gives d = 2 and zoom 1. The
      // finiteness test also rejects a d so small that 2 / d overflows. On rejection the field
      // goes back to the width of the present zoom.
      if (width_ > 0.0f && d > 0.0 && std::isfinite(2.0 / d)) working.zoom_ = static_cast<float>(2.0 / d);
      else widthField_->SetNumber(WidthOfZoom());
      break;
    }
    case ID_VIEWPOINT: style.perspectiveDepth_ = viewpoint_; break;
    default: break;
  }
  view_->Refresh(false);
}

// Follows a switch of working_: the light canvas is pointed at the light of the scene now being
// edited, and the main view is set up and redrawn.
void DlgGeneralPage2::ShowEditedScene() {
  lightCanvas_->SetLight(&working_->style_.lights_[0]);
  view_->SetupView();
  view_->Refresh(false);
}

// Going on copies the edits into shown_ and then edits that scene directly. Going off parks the
// edits in a clone and shows the committed look. Both OK and Cancel rely on this, and a repeated
// call with the same value only refreshes the display.
void DlgGeneralPage2::SetPreview(bool on) {
  if (on && !IsPreviewing()) {
    CopyAppearance(*working_, *shown_, view_);
    working_.set(shown_.get());
  } else if (!on && IsPreviewing()) {
    // Cloned before shown_ is overwritten, as the edits exist only there during a preview.
    working_.set(shown_->Clone(2));
    CopyAppearance(*committed_, *shown_, view_);
  }
  ShowEditedScene();
}

// Fetches the scenes again after the document has been restored, so that the page stops using the
// old ones. Edits parked in a clone are dropped, because working_ is taken from the document's
// current scene in both branches.
void DlgGeneralPage2::Reload(Document *doc, bool preview) {
  Scene *latest = doc->GetLatestHistory();
  shown_.set(doc->GetCurrent());
  committed_.set(latest ? latest : shown_->Clone(2));
  if (preview) {
    working_.set(shown_.get());
  } else {
    working_.set(shown_->Clone(2));
    CopyAppearance(*committed_, *shown_, view_);
  }
  ShowValues();
}

// Brings the controls into line with the style of working_ after a reload. Members that have no
// control of their own, such as viewpoint_ and flagCopy_, are renewed here too, so that the next
// ApplyChange does not write old values back.
void DlgGeneralPage2::ShowValues() {
  const Scene &s = *working_;
  const XStyle &style = s.style_;
  viewpoint_ = style.perspectiveDepth_;
  perspective_ = (style.flags_ & XStyle::Perspective) ? 1 : 0;
  flagCopy_ = style.flags_ & XStyle::DepthCueing;
  colourRow_.SetColour(style.background_[0], style.background_[1], style.background_[2],
                       style.background_[3]);
  lightCanvas_->SetLight(&working_->style_.lights_[0]);
  ambientSpin_->SetValue(static_cast<int>(std::floor(style.lights_[0].ambient_[0] / 2.55f + 0.5)));
  diffuseSpin_->SetValue(static_cast<int>(std::floor(style.lights_[0].diffuse_[0] / 2.55f + 0.5)));
  perspectiveButton_->SetValue(perspective_ != 0);
  parallelButton_->SetValue(perspective_ == 0);
  slider_->SetValue(static_cast<int>(std::lround(SliderOfViewpoint(viewpoint_))));
  // Matches the rule in the constructor and OnProjection that the slider works only with
  // perspective.
  slider_->Enable(perspective_ != 0);
  widthField_->SetNumber(WidthOfZoom());
  depthCueing_->SetValue((style.flags_ & XStyle::DepthCueing) != 0);
  startField_->SetNumber(style.fogStart_);
  endField_->SetNumber(style.fogEnd_);
  fogWindow_->Refresh(true);
}

void DlgGeneralPage2::OnSpin(wxSpinEvent &event) {
  // Skip lets the event travel on to other handlers after this one.
  event.Skip();
  ApplyChange(event.GetId());
}

void DlgGeneralPage2::OnColourButton(wxCommandEvent &) { ApplyChange(ID_BACKGROUND_BUTTON); }

// Both radio buttons arrive here and are passed on as ID_PERSPECTIVE, the one id that ApplyChange
// handles for the projection.
void DlgGeneralPage2::OnProjection(wxCommandEvent &event) {
  perspective_ = event.GetId() == ID_PERSPECTIVE ? 1 : 0;
  slider_->Enable(perspective_ != 0);
  ApplyChange(ID_PERSPECTIVE);
}

void DlgGeneralPage2::OnViewpoint(wxScrollEvent &event) {
  // Turns the slider position into a depth, the unit that ApplyChange stores.
  viewpoint_ = ViewpointOfSlider(event.GetPosition());
  ApplyChange(ID_VIEWPOINT);
}

// The checkbox says "on" while the flag says "off", so ticking it clears the bit.
void DlgGeneralPage2::OnLighting(wxCommandEvent &event) {
  if (event.IsChecked()) flagCopy_ &= ~XStyle::LightingOff;
  else flagCopy_ |= XStyle::LightingOff;
  ApplyChange(ID_LIGHTING);
}

void DlgGeneralPage2::OnDepthCueing(wxCommandEvent &event) {
  const bool on = event.IsChecked();
  if (on) flagCopy_ |= XStyle::DepthCueing;
  else flagCopy_ &= ~XStyle::DepthCueing;
  // Fields and labels are greyed out together, as the depths have no effect without depth-cueing.
  for (wxWindow *w : std::initializer_list<wxWindow *>{startField_, endField_, startLabel_, endLabel_})
    w->Enable(on);
  ApplyChange(ID_DEPTH_CUEING);
}

void DlgGeneralPage2::OnFocusLost(wxFocusEvent &event) {
  const int id = event.GetId();
  // Leaving the start field with start 2 and end 1 sets the start to 0.9; leaving the end field
  // instead sets the end to 2.1. This comes before ApplyChange, which copies both depths into the
  // style.
  if (id == ID_FOG_START || id == ID_FOG_END) {
    // The start stays below the end: the field just left gives way.
    if (fogWindow_->start_ > fogWindow_->end_) {
      if (id == ID_FOG_START) startField_->SetNumber(fogWindow_->end_ - 0.1f);
      else endField_->SetNumber(fogWindow_->start_ + 0.1f);
    }
    fogWindow_->Refresh(false);
  }
  ApplyChange(id);
  event.Skip();
}

// ---------------------------------------------------------------- the dialog

wxBEGIN_EVENT_TABLE(DlgSceneProp, nxDialog)
  EVT_CHECKBOX(DlgSceneProp::ID_PREVIEW, DlgSceneProp::OnPreview)
  EVT_BUTTON(wxID_CANCEL, DlgSceneProp::OnCancel)
  EVT_BUTTON(wxID_OK, DlgSceneProp::OnOK)
  EVT_BUTTON(ID_SAVE_AS_DEFAULT, DlgSceneProp::OnSaveAsDefault)
wxEND_EVENT_TABLE()

DlgSceneProp::DlgSceneProp(nxGLCanvas *view, wxWindowID id, const wxString &title,
                           const wxPoint &pos, const wxSize &size, long style,
                           const wxString &name)
    : nxToolDialog(view, kKind, id, title, pos, size, style, name) {
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  page_ = new DlgGeneralPage2(this, view);
  box->Add(page_, 1, wxEXPAND | wxALL, 10);
  preview_ = new wxCheckBox(this, ID_PREVIEW, _("Preview"));
  preview_->SetValue(true);
  box->Add(preview_, 0, wxLEFT | wxRIGHT, 20);
  box->Add(CreateDefaultButtonRow(this), 0, wxALIGN_CENTER | wxALL, 10);

  SetSizer(box);
  box->Fit(this);
}

// Reacts only to a restored document and ignores other changes. The Preview box is passed along so
// that the page reloads into the mode the user sees.
void DlgSceneProp::OnDocumentChange(unsigned flags) {
  if (!(flags & Document::kRestored) || !document) return;
  page_->Reload(document, preview_->GetValue());
}

void DlgSceneProp::OnPreview(wxCommandEvent &event) { page_->SetPreview(event.IsChecked()); }

// With a running preview this puts the committed look back into shown_; without one it is already
// there.
void DlgSceneProp::OnCancel(wxCommandEvent &) {
  page_->SetPreview(false);
  SaveLayoutAndDestroy(kKind, wxID_CANCEL);
}

void DlgSceneProp::OnOK(wxCommandEvent &) {
  // Needed in case the preview is off: it moves the edits from the clone into shown_, so the
  // history state pushed next contains them.
  page_->SetPreview(true);
  if (document) document->PushHistory(2);
  SaveLayoutAndDestroy(kKind, wxID_OK);
}

// Takes the style of working_, so the values in the controls count even with the preview off. The
// zoom is left out because it belongs to the scene, and the dialog stays open.
void DlgSceneProp::OnSaveAsDefault(wxCommandEvent &) {
  // In memory: the settings keep the default style until the program ends.
  page_->GetWorking()->style_.CopyAppearanceTo(defParam);
}
