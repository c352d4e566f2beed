// The "General" page of the Properties dialog: unit-cell outline, compass
// and crystal shapes.
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/render/DisplayLists.h"
#include "gui/style/DlgAllPropGeneral.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxTextCtrl.h"

namespace {
// These ids select the group of settings that ApplyChange writes. Handlers first bring the page's
// copies up to date from the controls, then pass the id on. Several ids share a branch, so one
// edit stores its whole group.
enum {
  ID_CELL_COLOUR = 11100, ID_CELL_COLOUR_BUTTON, ID_COMPASS, ID_AXIS_LABELS, ID_CELL_MODE,
  ID_CELL_WIDTH, ID_LINE_STYLE, ID_EDGES, ID_EDGE_WIDTH, ID_MATERIAL, ID_MATERIAL_BUTTON,
  ID_EDGE_COLOUR, ID_EDGE_COLOUR_BUTTON
};
}  // namespace

wxBEGIN_EVENT_TABLE(DlgGeneralPage, PropPage)
  EVT_SPINCTRL(wxID_ANY, DlgGeneralPage::OnSpin)
  EVT_BUTTON(ID_CELL_COLOUR_BUTTON, DlgGeneralPage::OnButton)
  EVT_BUTTON(ID_MATERIAL_BUTTON, DlgGeneralPage::OnButton)
  EVT_BUTTON(ID_EDGE_COLOUR_BUTTON, DlgGeneralPage::OnButton)
  EVT_CHECKBOX(ID_COMPASS, DlgGeneralPage::OnCompass)
  EVT_CHECKBOX(ID_AXIS_LABELS, DlgGeneralPage::OnAxisLabels)
  EVT_CHECKBOX(ID_EDGES, DlgGeneralPage::OnEdges)
  EVT_RADIOBOX(ID_LINE_STYLE, DlgGeneralPage::OnLineStyle)
  EVT_RADIOBOX(ID_CELL_MODE, DlgGeneralPage::OnCellMode)
  EVT_KILL_FOCUS(DlgGeneralPage::OnKillFocus)
wxEND_EVENT_TABLE()

void DlgGeneralPage::LoadCopies() {
  // Copies the style into members that the text fields, colour rows and material box edit through
  // pointers. It has to run before those controls are created.
  const XStyle &s = scene_->style_;
  cellLineWidth_ = s.cellLineWidth_;
  edgeLineWidth_ = s.shapeEdgeWidth_;
  compassMode_ = s.compassMode_;
  cellMode_ = s.cellMode_;
  cellLineStyle_ = s.cellLineStyle_;
  for (int k = 0; k < 4; k++) {
    cellColour_[k] = s.cellColour_[k];
    edgeColour_[k] = s.shapeEdgeColour_[k];
    shapeSpecular_[k] = s.shapeMaterial_.specular_[k];
  }
  shapeShininess_ = s.shapeMaterial_.shininess_;
}

DlgGeneralPage::DlgGeneralPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id,
                               const wxPoint &pos, const wxSize &size, long style,
                               const wxString &name)
    : PropPage(parent, view, scene, id, pos, size, style, name) {
  const int h = GetCharHeight();
  // The width follows the font: at a character height of 16, 0.77 * 16 is cut to 12 and the field
  // becomes 60 pixels wide.
  const int fieldWidth = 5 * static_cast<int>(0.77 * h);
  LoadCopies();

  wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer *cellBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Unit cell"));
  // The index in this list is stored as cellMode_, and index 0, which hides the outline, also
  // decides whether the other cell controls are enabled.
  const wxString modes[3] = {_("Do not show"), _("Single unit cell"), _("All unit cells")};
  cellModeBox_ = new wxRadioBox(this, ID_CELL_MODE, _("Line"), wxDefaultPosition, wxDefaultSize, 3,
                                modes, 1, wxRA_SPECIFY_COLS);
  cellWidthLabel_ = new wxStaticText(this, wxID_ANY, _("Line width: "));
  cellWidthField_ = new nxTextCtrl(this, ID_CELL_WIDTH, &cellLineWidth_, -1, wxDefaultPosition,
                                   wxSize(fieldWidth, -1), wxTE_PROCESS_ENTER);
  const wxString styles[3] = {_("Solid lines"), _("Dotted lines"), _("Dashed lines")};
  lineStyleBox_ = new wxRadioBox(this, ID_LINE_STYLE, _("Line style"), wxDefaultPosition,
                                 wxDefaultSize, 3, styles, 1, wxRA_SPECIFY_COLS);
  // An unknown line style leaves the box at its initial selection, while cellLineStyle_ keeps the
  // value read from the style.
  if (cellLineStyle_ >= 0 && cellLineStyle_ < 3) lineStyleBox_->SetSelection(cellLineStyle_);
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(cellModeBox_, 0, wxLEFT | wxRIGHT, 5);
  row->Add(lineStyleBox_, 0, wxLEFT | wxRIGHT, 10);
  // A spacer at least 15 pixels wide that also takes a share of the spare width, pushing the width
  // field away from the radio boxes.
  row->Add(15, 0, 1);
  row->Add(cellWidthLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 1);
  row->Add(cellWidthField_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  row->AddStretchSpacer(1);
  wxBoxSizer *colourRow = CreateColourRow(cellColourRow_, this, ID_CELL_COLOUR,
                                          ID_CELL_COLOUR_BUTTON, _("Color: "), cellColour_, 3);
  cellBox->Add(row, 1, wxEXPAND | wxBOTTOM, 5);
  cellBox->Add(colourRow, 0, wxALIGN_CENTRE | wxTOP | wxRIGHT, 5);
  page->Add(cellBox, 0, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer *axes = new wxStaticBoxSizer(wxVERTICAL, this, _("Axes"));
  compassBox_ = new wxCheckBox(this, ID_COMPASS, _("Show compass"));
  axisLabelsBox_ = new wxCheckBox(this, ID_AXIS_LABELS, _("Show axis labels"));
  // One number drives two boxes: 0 is no compass, 1 a compass with axis labels and 2 a compass
  // without them. Mode 2 thus ticks the first box and leaves the second clear but usable.
  compassBox_->SetValue(compassMode_ > 0);
  axisLabelsBox_->SetValue(compassMode_ == 1);
  if (compassMode_ == 0) axisLabelsBox_->Disable();
  axes->Add(compassBox_, 0, wxALL, 3);
  axes->Add(axisLabelsBox_, 0, wxALL, 3);
  page->Add(axes, 0, wxALL, 5);

  // Modes outside the list are shown as the nearest choice: -1 selects "Do not show" and 5 selects
  // "All unit cells". Only the display is clamped; cellMode_ itself keeps its number.
  if (cellMode_ >= 0 && cellMode_ < 3) cellModeBox_->SetSelection(cellMode_);
  else cellModeBox_->SetSelection(cellMode_ < 0 ? 0 : 2);
  // Sets the same enabled state that OnCellMode keeps up later. It can only run here, once the
  // colour row, the line style box and the width field exist.
  if (cellMode_ == 0) {
    cellColourRow_.Enable(false);
    lineStyleBox_->Disable();
    cellWidthField_->Disable();
    cellWidthLabel_->Disable();
  }

  wxStaticBoxSizer *shapes = new wxStaticBoxSizer(wxVERTICAL, this, _("Shapes"));
  shapes->Add(material_.Create(this, ID_MATERIAL, ID_MATERIAL_BUTTON, shapeSpecular_,
                               &shapeShininess_),
              0, wxALIGN_CENTRE | wxALL, 5);
  wxStaticBoxSizer *inner = new wxStaticBoxSizer(wxVERTICAL, this, _("Shapes"));
  wxBoxSizer *edgeRow = new wxBoxSizer(wxHORIZONTAL);
  edgesBox_ = new wxCheckBox(this, ID_EDGES, _("Show edges"));
  // There is no working copy of the edge mode. The check box holds the state, and ApplyChange
  // reads it straight from there.
  edgesBox_->SetValue(scene_->style_.shapeEdgeMode_ != 0);
  edgeWidthField_ = new nxTextCtrl(this, ID_EDGE_WIDTH, &edgeLineWidth_, 1, wxDefaultPosition,
                                   wxSize(fieldWidth, -1), wxTE_PROCESS_ENTER);
  edgeRow->Add(edgesBox_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
  edgeRow->Add(15, 0, 1);
  edgeRow->Add(new wxStaticText(this, wxID_ANY, _("Line width: ")), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 1);
  edgeRow->Add(edgeWidthField_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  inner->Add(edgeRow, 0, wxEXPAND | wxALL, 5);
  inner->Add(CreateColourRow(edgeColourRow_, this, ID_EDGE_COLOUR, ID_EDGE_COLOUR_BUTTON,
                             _("Line color: "), edgeColour_, 3),
             0, wxALIGN_CENTRE | wxALL, 5);
  shapes->Add(inner, 0, wxALIGN_CENTRE | wxALL, 5);
  page->Add(shapes, 0, wxEXPAND | wxALL, 5);
  SetSizer(page);
}

// Stores one group of settings and redraws. There is no test for an unchanged value, so repeated
// events write the same values again.
void DlgGeneralPage::ApplyChange(int id) {
  MakeCurrent();
  XStyle &s = scene_->style_;
  switch (id) {
    case ID_CELL_COLOUR: case ID_CELL_COLOUR_BUTTON: case ID_CELL_MODE: case ID_CELL_WIDTH:
    case ID_LINE_STYLE:
      // All cell settings are written whichever of them changed, so the members must be current
      // before the call. The two modes are ints on the page and shorts in the style, hence the
      // casts.
      s.cellMode_ = static_cast<short>(cellMode_);
      s.cellLineStyle_ = static_cast<short>(cellLineStyle_);
      s.cellLineWidth_ = cellLineWidth_;
      // Only red, green and blue go back. The fourth component was copied by LoadCopies but the
      // style's own value is left untouched.
      for (int k = 0; k < 3; k++) s.cellColour_[k] = cellColour_[k];
      // The cell outline is the one thing on this page that gets its list rebuilt here. Without
      // preview the style changes but the old list stays.
      if (preview_) CreateCellList(*scene_, LineFactor());
      break;
    case ID_COMPASS: case ID_AXIS_LABELS:
      s.compassMode_ = compassMode_;
      break;
    case ID_EDGES: case ID_EDGE_WIDTH: case ID_EDGE_COLOUR: case ID_EDGE_COLOUR_BUTTON:
      // Any non-zero edge mode ticks the box when the page opens, and a ticked box is stored as 1.
      s.shapeEdgeMode_ = edgesBox_->GetValue() ? 1 : 0;
      s.shapeEdgeWidth_ = edgeLineWidth_;
      for (int k = 0; k < 3; k++) s.shapeEdgeColour_[k] = edgeColour_[k];
      break;
    case ID_MATERIAL: case ID_MATERIAL_BUTTON:
      // Unlike the colours above, the specular values are written back with all four components.
      for (int k = 0; k < 4; k++) s.shapeMaterial_.specular_[k] = shapeSpecular_[k];
      s.shapeMaterial_.shininess_ = shapeShininess_;
      break;
    default:
      break;
  }
  Redraw();
}

void DlgGeneralPage::OnSpin(wxSpinEvent &event) { ApplyChange(event.GetId()); }
void DlgGeneralPage::OnButton(wxCommandEvent &event) { ApplyChange(event.GetId()); }

// Hiding the compass disables the label box but does not clear it. With labels ticked, switching
// the compass off and on takes compassMode_ from 1 to 0 and back to 1.
void DlgGeneralPage::OnCompass(wxCommandEvent &) {
  if (compassBox_->GetValue()) {
    axisLabelsBox_->Enable();
    compassMode_ = axisLabelsBox_->GetValue() ? 1 : 2;
  } else {
    axisLabelsBox_->Disable();
    compassMode_ = 0;
  }
  ApplyChange(ID_COMPASS);
}

void DlgGeneralPage::OnAxisLabels(wxCommandEvent &) {
  // This box can only be used while the compass is shown, so the choice is between 1 and 2 and
  // never 0.
  compassMode_ = axisLabelsBox_->GetValue() ? 1 : 2;
  ApplyChange(ID_AXIS_LABELS);
}

void DlgGeneralPage::OnEdges(wxCommandEvent &) { ApplyChange(ID_EDGES); }

void DlgGeneralPage::OnLineStyle(wxCommandEvent &) {
  cellLineStyle_ = lineStyleBox_->GetSelection();
  ApplyChange(ID_LINE_STYLE);
}

void DlgGeneralPage::OnCellMode(wxCommandEvent &) {
  cellMode_ = cellModeBox_->GetSelection();
  // The line settings mean nothing without an outline, so they are enabled for modes 1 and 2 only.
  // Their values survive in the members and apply again when the outline returns.
  const bool on = cellMode_ != 0;
  cellColourRow_.Enable(on);
  lineStyleBox_->Enable(on);
  cellWidthField_->Enable(on);
  cellWidthLabel_->Enable(on);
  ApplyChange(ID_CELL_MODE);
}

void DlgGeneralPage::OnKillFocus(wxFocusEvent &event) {
  // wxWidgets needs focus events to be skipped so that the native control can finish its own focus
  // handling.
  event.Skip();
  ApplyChange(event.GetId());
}
