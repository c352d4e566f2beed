// The "Isosurfaces" page of the Properties dialog and its level table.
#include <cmath>
#include <cstdlib>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/document/DefaultParam.h"
#include "core/scene/VolumeBuild.h"
#include "gui/style/DlgAllPropIsosurf.h"
#include "gui/style/DlgAllPropSection.h"
#include "gui/common/Events.h"
#include "gui/style/PropPageBoxes.h"
#include "gui/tables/nxColorRenderer.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/common/ToolkitSize.h"

namespace {

// Ids of the page's own controls, which ApplyChange tells apart from those the level table sends.
// The four saturation ids also say which field was edited, so that its percentage or value partner
// can be recalculated.
enum {
  ID_FRONT_TO_BACK = 11502, ID_INVERSE = 11510, ID_MIN_PERCENT = 11511, ID_MAX_PERCENT = 11512,
  ID_MIN_VALUE = 11513, ID_MAX_VALUE = 11514
};
// Model column numbers shared by the cell callbacks and the column setup. COL_COUNT must stay last
// because it gives CreateModel the number of columns.
enum { COL_NUMBER, COL_LEVEL, COL_MODE, COL_COLOUR, COL_COUNT };

// These texts are left untranslated on purpose of matching: IsoLevelSetCell compares a cell's text
// with the same English words. An unknown side value reads as both sides.
const char *ModeText(int sides) {
  switch (sides) {
    case IsoLevel::POSITIVE_SIDE: return "Positive";
    case IsoLevel::NEGATIVE_SIDE: return "Negative";
    default: return "Positive and negative";
  }
}

// Supplies the text or packed colour of one cell. Rows count from 0 but are numbered from 1, so
// row 0 shows "1".
void IsoLevelCellText(Object *rowObject, void *, wxVariant &value, unsigned row, unsigned column) {
  const IsoLevel &lv = *static_cast<IsoLevel *>(rowObject);
  switch (column) {
    case COL_NUMBER: value = wxString::Format("%d", static_cast<int>(row) + 1); break;
    // The blank in the format reserves room for a sign, so 0.5 and -0.5 line up in the column.
    case COL_LEVEL: value = wxString::Format("% g", lv.level_); break;
    case COL_MODE: value = wxString(ModeText(lv.sides_)); break;
    case COL_COLOUR: {
      // The alpha byte is the first opacity only. The second has no place in the table and is
      // edited in the spin control below it.
      const unsigned char rgba[4] = {lv.colour_[0], lv.colour_[1], lv.colour_[2], lv.opacity1_};
      value = nxColorRenderer::Pack(rgba);
      break;
    }
    default: value = wxString(); break;
  }
}

// Every edit goes to a copy of the row's level: undo entries share levels.
bool IsoLevelSetCell(VectorBase *objects, void *, const wxVariant &value, unsigned row,
                     unsigned column) {
  // Everything that can fail is checked before the row is copied, so a refused edit returns false
  // with the old level still in the list.
  if (!objects || row >= objects->size()) return false;
  IsoLevel *old = static_cast<IsoLevel *>((*objects)[row]);
  float level = old->level_;
  if (column == COL_LEVEL) {
    const wxString text = value.GetString();
    double x = 0;
    // Blanks around the number are accepted and the decimal separator is a point whatever the
    // locale. Empty text, trailing letters, infinity and NaN are refused.
    if (!text.Strip(wxString::both).ToCDouble(&x) || !std::isfinite(x)) return false;
    level = static_cast<float>(x);
    // A number can fit a double but not a float: 1e39 passes the first test, becomes infinite in
    // the cast and is refused here.
    if (!std::isfinite(level)) return false;
  } else if (column != COL_MODE && column != COL_COLOUR) {
    return false;
  }
  IsoLevel *copy = old->Clone(0);
  objects->replace(row, copy);
  if (column == COL_LEVEL) {
    copy->level_ = level;
  } else if (column == COL_MODE) {
    const wxString text = value.GetString();
    // Any text other than the two single-sided words selects both sides, which mirrors the default
    // case of ModeText.
    copy->sides_ = text == "Positive"   ? IsoLevel::POSITIVE_SIDE
                   : text == "Negative" ? IsoLevel::NEGATIVE_SIDE
                                        : IsoLevel::BOTH_SIDES;
  } else {
    unsigned char rgba[4];
    nxColorRenderer::Unpack(value.GetLong(), rgba);
    for (int k = 0; k < 3; k++) copy->colour_[k] = rgba[k];
    copy->opacity1_ = rgba[3];
  }
  return true;
}

const nxListCallbacks kLevelCallbacks = {IsoLevelCellText, IsoLevelSetCell, nullptr, nullptr};

// Keeps rounding noise from rewriting a field that already agrees. NaN on either side counts as no
// difference. From 16 upwards neighbouring floats lie more than 1e-6 apart, so there it amounts to
// a plain test for inequality.
bool Differs(float a, float b) { return std::fabs(a - b) >= 1e-6f; }

}  // namespace

// ---------------------------------------------------------------- the table

wxBEGIN_EVENT_TABLE(nxDataViewIsoEditor, nxDataViewEditList)
  EVT_BUTTON(0, nxDataViewIsoEditor::OnColourOrOpacity)
  EVT_SPINCTRL(wxID_ANY, nxDataViewIsoEditor::OnSpin)
wxEND_EVENT_TABLE()

nxDataViewIsoEditor::nxDataViewIsoEditor(wxWindow *parent, wxWindowID id, IsoLevel *prototype,
                                         ObjVector<IsoLevel> *levels, Scene *owner)
    : nxDataViewEditList(parent, id, &kLevelCallbacks, prototype, levels, owner, 0) {
  // Builds the detail controls around the template level: they edit the template or members beside
  // it, and the handlers then carry the result into the selected row. The level field is bound
  // directly to the template's level_, which is why OnLevelOrMode never reads that control.
  const int w = parent->GetCharWidth();
  IsoLevel &t = Template();
  // The spin controls work on these separate members, and OnColourOrOpacity casts the result back
  // to the level's unsigned bytes. The 0 to 255 range of the controls keeps that cast from losing
  // anything.
  opacity1Value_ = t.opacity1_;
  opacity2Value_ = t.opacity2_;
  for (int k = 0; k < 3; k++) colourBytes_[k] = t.colour_[k];
  // The colour row edits only three components; opacity has its own controls, so the fourth byte
  // is simply set to opaque.
  colourBytes_[3] = 255;

  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  wxFlexGridSizer *grid = new wxFlexGridSizer(4, 2, 0);
  // The order must follow the numbers of IsoLevel's side constants, because the selected index is
  // stored in sides_ as it is.
  const wxString modes[3] = {_("Positive and negative"), _("Positive"), _("Negative")};
  modeChoice_ = new wxChoice(this, ID_MODE, wxDefaultPosition, wxDefaultSize, 3, modes);
  modeChoice_->SetSelection(t.sides_ >= 0 && t.sides_ < 3 ? t.sides_ : 0);
  // A handler bound to the control itself consumes the event, as it does not skip it. The page
  // therefore hears of the change only through SendToPage, after the row has been replaced.
  modeChoice_->Bind(wxEVT_CHOICE, &nxDataViewIsoEditor::OnLevelOrMode, this);
  if (!ModeChoosable()) modeChoice_->Disable();
  levelLabel_ = new wxStaticText(this, wxID_ANY, _("Isosurface level: "));
  levelField_ = new nxTextCtrl(this, ID_LEVEL, &t.level_, -1, wxDefaultPosition,
                               wxSize(11 * w, -1), wxTE_PROCESS_ENTER);
  levelField_->Bind(ValueChangedEvent, &nxDataViewIsoEditor::OnLevelOrMode, this);
  opacityLabel1_ = new wxStaticText(this, wxID_ANY, _("Opacity 1 (0~255): "));
  opacity1_ = new nxSpinCtrl(this, ID_OPACITY1, &opacity1Value_, wxDefaultPosition,
                             wxSize(7 * w, -1), wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 255);
  opacity1_->SetToolTip(_("For polygons parallel to screen."));
  opacityLabel2_ = new wxStaticText(this, wxID_ANY, _("Opacity 2 (0~255): "));
  opacity2_ = new nxSpinCtrl(this, ID_OPACITY2, &opacity2Value_, wxDefaultPosition,
                             wxSize(7 * w, -1), wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 255);
  opacity2_->SetToolTip(_("For polygons perpendicular to screen."));
  // Typed values arrive as ValueChangedEvent and the arrows as spin events through OnSpin; both
  // end in OnColourOrOpacity.
  for (nxSpinCtrl *spin : {opacity1_, opacity2_})
    spin->Bind(ValueChangedEvent, &nxDataViewIsoEditor::OnColourOrOpacity, this);
  const int textFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT;
  // Row 0: the mode over columns 0 and 1, the first opacity; row 1: the
  // level and the second opacity.
  grid->Add(modeChoice_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  // An empty cell, needed to keep the four-column grid in step so that the opacity label lands in
  // the third column.
  grid->Add(0, 0);
  grid->Add(opacityLabel1_, 0, textFlags, 15);
  grid->Add(opacity1_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  grid->Add(levelLabel_, 0, textFlags, 5);
  grid->Add(levelField_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  grid->Add(opacityLabel2_, 0, textFlags, 15);
  grid->Add(opacity2_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  sizer->Add(grid, 0, wxALIGN_CENTRE | wxALL, 0);
  sizer->Add(CreateColourRow(colourRow_, this, wxID_ANY, 0, _("Color: "), colourBytes_, 3), 0,
             wxALIGN_CENTRE | wxALL, 0);
  CreateListControls(id, sizer);
  CreateModel(&kLevelCallbacks, COL_COUNT);
  ctrl_->AppendTextColumn(_("No."), COL_NUMBER, wxDATAVIEW_CELL_INERT, 6 * w, wxALIGN_NOT,
                          wxDATAVIEW_COL_RESIZABLE);
  ctrl_->AppendTextColumn(_("level"), COL_LEVEL, wxDATAVIEW_CELL_EDITABLE, 9 * w, wxALIGN_NOT,
                          wxDATAVIEW_COL_RESIZABLE);
  ctrl_->AppendTextColumn(_("mode"), COL_MODE, wxDATAVIEW_CELL_INERT, 21 * w, wxALIGN_NOT, 0);
  ctrl_->AppendColumn(new wxDataViewColumn(_("color"), new nxColorRenderer(36, 20, false),
                                           COL_COLOUR, 7 * w, wxALIGN_CENTRE, 0));
  ctrl_->SetMinSize(wxSize(-1, 6 * GetCharHeight()));
  // No row is selected yet, so the details start disabled. RefreshDetails enables them once there
  // is a valid row.
  EnableDetails(false);
  SetSizerAndFit(sizer);
}

bool nxDataViewIsoEditor::ModeChoosable() const {
  const Scene *scene = static_cast<const Scene *>(owner_);
  // The side can be chosen per level only while the scene's sign mode is 0. Without an owner scene
  // the answer is no.
  return scene && scene->isoSignMode_ == 0;
}

void nxDataViewIsoEditor::EnableDetails(bool enable) {
  // The mode needs both a selected row and a scene that allows the choice; the other details need
  // only the row.
  modeChoice_->Enable(enable && ModeChoosable());
  levelLabel_->Enable(enable);
  levelField_->Enable(enable);
  opacityLabel1_->Enable(enable);
  opacityLabel2_->Enable(enable);
  opacity1_->Enable(enable);
  opacity2_->Enable(enable);
  colourRow_.Enable(enable);
  if (deleteButton_) deleteButton_->Enable(enable);
}

// Brings the details in line with the selected row and, depending on the mode, tells the page what
// changed. A missing or out-of-range selection just disables the details.
void nxDataViewIsoEditor::RefreshDetails(int mode) {
  const int row = GetSelectedRow();
  bool differed = false;
  if (row >= 0 && objects_ && static_cast<unsigned long>(row) < objects_->size()) {
    EnableDetails(true);
    const IsoLevel &lv = *static_cast<IsoLevel *>((*objects_)[row]);
    IsoLevel &t = Template();
    // The template still holds the values shown before this refresh, so the comparison must come
    // before it is overwritten. After a cell edit it tells a changed level or side from a changed
    // colour.
    differed = t.level_ != lv.level_ || t.sides_ != lv.sides_;
    // Copies the whole level, including what has no control here, so the template matches the row
    // and a later handler finds a difference only where the user made one.
    t = lv;
    modeChoice_->SetSelection(lv.sides_ >= 0 && lv.sides_ < 3 ? lv.sides_ : 0);
    levelField_->SetNumber(lv.level_);
    opacity1_->SetValue(lv.opacity1_);
    opacity2_->SetValue(lv.opacity2_);
    colourRow_.SetColour(lv.colour_[0], lv.colour_[1], lv.colour_[2], lv.opacity1_);
  } else {
    EnableDetails(false);
  }
  // ID_LEVEL makes the page rebuild the surfaces, while ID_OPACITY1 spares that work. Editing a
  // level from 0.5 to 0.6 sends the first, and a new colour alone sends the second. A change of
  // the rows themselves is always treated as a level change.
  if (mode == REFRESH_CELL_EDIT) SendToPage(differed ? ID_LEVEL : ID_OPACITY1);
  else if (mode >= REFRESH_ROWS) SendToPage(ID_LEVEL);
}

// Puts a fresh clone in the row and returns it for editing, because undo entries may share the old
// level. Callers must have checked the row, as no range test is made here.
IsoLevel *nxDataViewIsoEditor::CopyRow(int row) {
  IsoLevel *copy = static_cast<IsoLevel *>((*objects_)[row])->Clone(0);
  objects_->replace(row, copy);
  return copy;
}

void nxDataViewIsoEditor::SendToPage(int id) {
  // ProcessEvent runs the handlers at once, so the page has applied the change by the time this
  // returns. The list must already hold the new values.
  wxCommandEvent changed(ValueChangedEvent, id);
  changed.SetEventObject(this);
  if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(changed);
}

void nxDataViewIsoEditor::OnColourOrOpacity(wxCommandEvent &event) {
  if (!IsShownOnScreen()) return;
  IsoLevel &t = Template();
  // The template takes the values before the row is checked, so they are kept there even when no
  // row is selected.
  t.opacity1_ = static_cast<unsigned char>(opacity1_->GetValue());
  t.opacity2_ = static_cast<unsigned char>(opacity2_->GetValue());
  for (int k = 0; k < 3; k++) t.colour_[k] = colourBytes_[k];
  const int row = GetSelectedRow();
  if (row < 0 || !objects_ || static_cast<unsigned long>(row) >= objects_->size()) return;
  const IsoLevel &lv = *static_cast<IsoLevel *>((*objects_)[row]);
  // Controls that merely repeat the row's values end here, without a needless copy or a rebuild by
  // the page.
  if (lv.colour_[0] == t.colour_[0] && lv.colour_[1] == t.colour_[1] &&
      lv.colour_[2] == t.colour_[2] && lv.opacity1_ == t.opacity1_ && lv.opacity2_ == t.opacity2_)
    return;
  // From here on lv refers to a level this row no longer holds, so the rest works only with the
  // template and the copy.
  IsoLevel *copy = CopyRow(row);
  for (int k = 0; k < 3; k++) copy->colour_[k] = t.colour_[k];
  copy->opacity1_ = t.opacity1_;
  copy->opacity2_ = t.opacity2_;
  if (model_) model_->RowChanged(static_cast<unsigned>(row));
  SendToPage(event.GetId());
}

// A wxSpinEvent is also a wxCommandEvent, so it can be passed straight on with its id.
void nxDataViewIsoEditor::OnSpin(wxSpinEvent &event) { OnColourOrOpacity(event); }

void nxDataViewIsoEditor::OnLevelOrMode(wxCommandEvent &event) {
  if (!IsShownOnScreen()) return;
  const int row = GetSelectedRow();
  if (row < 0 || !objects_ || static_cast<unsigned long>(row) >= objects_->size()) return;
  IsoLevel &t = Template();
  // Only the side is fetched here; the level is already in the template through its bound field.
  t.sides_ = modeChoice_->GetSelection();
  const IsoLevel &lv = *static_cast<IsoLevel *>((*objects_)[row]);
  // An exact comparison is enough, because RefreshDetails copied the row's level into the template
  // bit for bit.
  if (lv.level_ == t.level_ && lv.sides_ == t.sides_) return;
  IsoLevel *copy = CopyRow(row);
  copy->level_ = t.level_;
  copy->sides_ = t.sides_;
  if (model_) model_->RowChanged(static_cast<unsigned>(row));
  SendToPage(event.GetId());
}

// ---------------------------------------------------------------- the page

wxBEGIN_EVENT_TABLE(DlgIsosurfPage, PropPage)
  EVT_COMMAND(wxID_ANY, ValueChangedEvent, DlgIsosurfPage::OnAnyChange)
  EVT_SPINCTRL(wxID_ANY, DlgIsosurfPage::OnSpin)
  EVT_BUTTON(wxID_ANY, DlgIsosurfPage::OnAnyChange)
  EVT_CHECKBOX(wxID_ANY, DlgIsosurfPage::OnAnyChange)
wxEND_EVENT_TABLE()

DlgIsosurfPage::DlgIsosurfPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, Scene *shown,
                               wxWindowID id, const wxPoint &pos, const wxSize &size, long style,
                               const wxString &name)
    : PropPage(parent, view, scene, id, pos, size, style, name), shown_(shown) {
  const int h = GetCharHeight();
  const int q = static_cast<int>(0.77 * h);
  // Must come first: the material box and the saturation fields below take pointers to the members
  // it fills.
  UpdateLevelRange();
  const Scene &sc = *scene_;

  wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
  page->Add(material_.Create(this, wxID_ANY, wxID_ANY, specular_, &shininess_), 0,
            wxALIGN_CENTRE | wxALL, 5);

  wxStaticBoxSizer *levels = new wxStaticBoxSizer(wxVERTICAL, this, _("Isosurfaces"));
  wxBoxSizer *range = new wxBoxSizer(wxHORIZONTAL);
  dataMinLabel_ = new wxStaticText(this, wxID_ANY, wxString::Format("F(min) = %#g; ", sc.dataRange_[0]));
  dataMaxLabel_ = new wxStaticText(this, wxID_ANY, wxString::Format("F(max) = %#g; ", sc.dataRange_[1]));
  range->Add(dataMinLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  range->Add(dataMaxLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  levels->Add(range, 0, wxLEFT | wxRIGHT, 5);
  wxBoxSizer *orderRow = new wxBoxSizer(wxHORIZONTAL);
  frontToBackBox_ = new wxCheckBox(this, ID_FRONT_TO_BACK, _("Render from front to back"));
  // The box shows the style's order, so that an unrelated edit keeps it.
  frontToBackBox_->SetValue((sc.style_.flags_ & XStyle::ReverseSurfaceOrder) != 0);
  orderRow->Add(frontToBackBox_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
  levels->Add(orderRow, 0, wxTOP, 5);

  // What "New" appends: the default style's first level at 1.0, both sides.
  if (!defParam.isoLevels_.empty()) template_ = *defParam.isoLevels_[0];
  // These two values replace whatever the default style's first level has, and they also apply
  // when the default list is empty.
  template_.level_ = 1.0f;
  template_.sides_ = IsoLevel::BOTH_SIDES;
  // The editor keeps working on this template and on the scene's own list, so template_ has to be
  // filled before and must live as long as the editor.
  editor_ = new nxDataViewIsoEditor(this, wxID_ANY, &template_, &scene_->style_.isoLevels_,
                                    scene_.get());
  levels->Add(editor_, 1, wxEXPAND | wxALL, 0);
  page->Add(levels, 1, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer *colouring = new wxStaticBoxSizer(wxVERTICAL, this, _("Surface coloring"));
  wxBoxSizer *colourRange = new wxBoxSizer(wxHORIZONTAL);
  colourMinLabel_ = new wxStaticText(this, wxID_ANY,
                                     wxString::Format("F(min) = %#g; ", sc.textureColourRange_[0]));
  colourMaxLabel_ = new wxStaticText(this, wxID_ANY,
                                     wxString::Format("F(max) = %#g; ", sc.textureColourRange_[1]));
  colourRange->Add(colourMinLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  colourRange->Add(colourMaxLabel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  colouring->Add(colourRange, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  inverseBox_ = new wxCheckBox(this, ID_INVERSE, _("Inverse color"));
  // The sign of textureMode_ carries the inversion: negative is inverse, and ApplyChange writes -1
  // or 1.
  inverseBox_->SetValue(sc.style_.textureMode_ < 0);
  row->Add(inverseBox_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  // Wide enough for six significant digits.
  const SaturationField fields[4] = {{ID_MAX_VALUE, &maxValue_, &maxValueField_},
                                     {ID_MIN_VALUE, &minValue_, &minValueField_},
                                     {ID_MAX_PERCENT, &maxPercent_, &maxPercentField_},
                                     {ID_MIN_PERCENT, &minPercent_, &minPercentField_}};
  wxStaticBoxSizer *saturation =
      MakeSaturationBox(this, _("Saturation level"), wxSize(7 * q, -1), fields);
  row->Add(saturation, 0, wxLEFT | wxRIGHT, 10);
  colouring->Add(row, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  page->Add(colouring, 0, wxEXPAND | wxALL, 5);
  SetSizer(page);
  // Without grid data there is nothing to draw a surface from, so the whole page is disabled,
  // though its controls are still created.
  if (!(sc.dataFlags_ & Crystal::HAS_GRID)) Disable();
}

// Reloads the material and saturation members from the scene. The style keeps the saturation
// limits as fractions, the page as percentages and as data values. For a colouring range of -2 to
// 6, fractions 0.25 and 0.75 give 25 and 75 percent, r is 0.08, and the values are 0 and 4.
void DlgIsosurfPage::UpdateLevelRange() {
  const Scene &sc = *scene_;
  const XStyle &s = sc.style_;
  for (int k = 0; k < 4; k++) specular_[k] = s.surfaceMaterial_.specular_[k];
  shininess_ = s.surfaceMaterial_.shininess_;
  maxPercent_ = s.textureLevels_[1] * 100.0f;
  minPercent_ = s.textureLevels_[0] * 100.0f;
  const float r = (sc.textureColourRange_[1] - sc.textureColourRange_[0]) / 100.0f;
  maxValue_ = maxPercent_ * r + sc.textureColourRange_[0];
  minValue_ = minPercent_ * r + sc.textureColourRange_[0];
}

// Recalculates the two value fields from unchanged percentages. ApplyChange calls it after
// building the isosurfaces so that the fields follow the scene's current colouring range.
void DlgIsosurfPage::UpdateLevelValues() {
  const Scene &sc = *scene_;
  const float r = (sc.textureColourRange_[1] - sc.textureColourRange_[0]) / 100.0f;
  minValueField_->SetNumber(sc.textureColourRange_[0] + minPercent_ * r);
  maxValueField_->SetNumber(maxPercent_ * r + sc.textureColourRange_[0]);
}

void DlgIsosurfPage::SetScenes(Scene *edited, Scene *shown) {
  scene_ = edited;
  shown_ = shown;
  // Preview holds only when the edited scene is the one on display; edits to a separate scene stay
  // out of the picture.
  preview_ = edited == shown ? 1 : 0;
  // The editor still points to the level list of the previous scene and must be moved to the new
  // one before it is used again.
  editor_->SetData(&scene_->style_.isoLevels_, scene_.get());
  // Every level shows whole in its column.
  FitDataViewColumnsToTexts(editor_->GetCtrl());
}

void DlgIsosurfPage::SetScene(int preview, Scene *scene) {
  // The base class goes first because the editor is then given the list of the scene_ it has set.
  PropPage::SetScene(preview, scene);
  editor_->SetData(&scene_->style_.isoLevels_, scene_.get());
  // Every level shows whole in its column.
  FitDataViewColumnsToTexts(editor_->GetCtrl());
}

// Stores the material and drawing order on every call, lets the id decide which saturation field
// follows which, then writes the fractions and refreshes the display.
void DlgIsosurfPage::ApplyChange(int id) {
  Scene &sc = *scene_;
  XStyle &s = sc.style_;
  for (int k = 0; k < 4; k++) s.surfaceMaterial_.specular_[k] = specular_[k];
  s.surfaceMaterial_.shininess_ = shininess_;
  // Only this one bit is changed; the style's other flags keep their values.
  if (frontToBackBox_->GetValue()) s.flags_ |= XStyle::ReverseSurfaceOrder;
  else s.flags_ &= ~XStyle::ReverseSurfaceOrder;

  const float lo = sc.textureColourRange_[0];
  const float r = (sc.textureColourRange_[1] - lo) / 100.0f;
  // Without a colouring range a value has no percentage: the percentage
  // stays as it was.
  const bool ranged = r != 0.0f && std::isfinite(r);
  switch (id) {
    case nxDataViewIsoEditor::ID_LEVEL: case nxDataViewIsoEditor::ID_MODE:
      // The surfaces are rebuilt only for a level or mode change, the costly case. The sections
      // are rebuilt with or without preview.
      if (Previewing()) {
        create_isosurface(sc);
        UpdateLevelValues();
      }
      RebuildSections(sc);
      break;
    case ID_INVERSE:
      s.textureMode_ = inverseBox_->GetValue() ? -1 : 1;
      break;
    case ID_MIN_PERCENT: {
      // The limits may meet but not cross: with a maximum of 75, entering 80 as the minimum puts
      // 75 in the field.
      if (minPercent_ > maxPercent_) minPercentField_->SetNumber(maxPercent_);
      const float v = lo + minPercent_ * r;
      // The value field follows the percentage. In a range of -2 to 6, where r is 0.08, a minimum
      // of 50 percent becomes the value 2.
      if (Differs(minValue_, v)) minValueField_->SetNumber(v);
      break;
    }
    case ID_MAX_PERCENT: {
      if (minPercent_ > maxPercent_) maxPercentField_->SetNumber(minPercent_);
      const float v = lo + maxPercent_ * r;
      if (Differs(maxValue_, v)) maxValueField_->SetNumber(v);
      break;
    }
    case ID_MIN_VALUE: {
      if (minValue_ > maxValue_) minValueField_->SetNumber(maxValue_);
      if (!ranged) break;
      // The reverse of the percentage case: in a range of -2 to 6 the value 2 gives (2 + 2) / 0.08
      // = 50 percent. The ranged test above keeps a zero width out of this division.
      const float p = (minValue_ - lo) / r;
      if (Differs(minPercent_, p)) minPercentField_->SetNumber(p);
      break;
    }
    case ID_MAX_VALUE: {
      if (minValue_ > maxValue_) maxValueField_->SetNumber(minValue_);
      if (!ranged) break;
      const float p = (maxValue_ - lo) / r;
      if (Differs(maxPercent_, p)) maxPercentField_->SetNumber(p);
      break;
    }
    default:
      break;
  }
  const float lower = minPercent_ / 100.0f, upper = maxPercent_ / 100.0f;
  // Compared before the style is overwritten below, as this is the last moment the old fractions
  // are known.
  const bool fractionsChanged = s.textureLevels_[0] != lower || s.textureLevels_[1] != upper;
  s.textureLevels_[0] = lower;
  s.textureLevels_[1] = upper;
  if (Previewing()) {
    // Recolouring is needed only if a limit moved or the inversion was switched; material or order
    // changes skip it.
    if (fractionsChanged || id == ID_INVERSE) SetTextureColor(sc);
    // Comes after any rebuilding of the surfaces above, so that the new polygons are the ones
    // sorted.
    sc.Sort_polygon();
  }
  MakeCurrent();
  Redraw();
}

void DlgIsosurfPage::OnAnyChange(wxCommandEvent &event) { ApplyChange(event.GetId()); }
void DlgIsosurfPage::OnSpin(wxSpinEvent &event) { ApplyChange(event.GetId()); }
