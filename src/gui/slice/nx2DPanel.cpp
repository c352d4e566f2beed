// The 2D window's control panel: tools, slice information, the "General"
// and "Contours" pages, and the regeneration and colour normalisation of the
// slice on display.
#include "gui/slice/nx2DPanel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <GL/gl.h>

#include "core/document/DefaultParam.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/scene/Scene.h"
#include "core/volume/Slice2D.h"
#include "gui/slice/Dlg2DSliceProp.h"
#include "gui/mainwindow/DlgAbout.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/slice/nx2DCanvas.h"
#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxTextCtrl.h"

// Keeps the panel's members (levels, widths, colours, flag bytes) in step with the properties of
// the slice on the canvas. A control changes a member, and its handler copies the member into the
// slice and then repaints, recolours through UpdateColorRange or regenerates through UpdateSlice,
// which itself ends by recolouring. Edits of number fields reach CommitField through one bound
// event. LoadFromSlice runs the other way, from slice to controls. Most handlers also work without
// a slice, and then change just the panel's state or the program defaults.
wxBEGIN_EVENT_TABLE(nx2DPanel, wxPanel)
  EVT_MENU_RANGE(nx2DPanel::ID_ROTATE, nx2DPanel::ID_WHEEL_SHIFT, nx2DPanel::OnTool)
  EVT_BUTTON(nx2DPanel::ID_BACKGROUND, nx2DPanel::OnColour)
  EVT_BUTTON(nx2DPanel::ID_GRID_COLOUR, nx2DPanel::OnColour)
  EVT_BUTTON(nx2DPanel::ID_L1_COLOUR, nx2DPanel::OnColour)
  EVT_BUTTON(nx2DPanel::ID_L2_COLOUR, nx2DPanel::OnColour)
  EVT_CHECKBOX(wxID_ANY, nx2DPanel::OnCheckBox)
  EVT_CHOICE(wxID_ANY, nx2DPanel::OnChoice)
  EVT_BUTTON(nx2DPanel::ID_SLICE, nx2DPanel::OnSliceButton)
  EVT_BUTTON(nx2DPanel::ID_NEW_SLICE, nx2DPanel::OnNewSlice)
wxEND_EVENT_TABLE()

nx2DTabPage::nx2DTabPage(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel") {}

namespace {

// The theme is judged from the desktop's text and window colours at the moment of the call.
// ThemedPicture asks while the panel is being built, so a later change of theme does not replace
// pictures already loaded.
bool DarkDesktop() {
  return IsDarkAppearance(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT),
                          wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

// A picture of the themed folder ("../name" reaches img/ itself); an empty
// bitmap of the given size when it does not load.
wxBitmap ThemedPicture(const char *name, int size) {
  wxBitmap bitmap;
  // The name is simply appended to the folder, which is why "../" can climb out of it. Both the
  // loader's result and IsOk are tested, so the caller gets a usable bitmap of the expected size
  // even without the picture.
  if (!LoadPngBitmap(ToolPictureFolder(DarkDesktop()) + name, bitmap) || !bitmap.IsOk())
    bitmap = wxBitmap(size, size, 32);
  return bitmap;
}

// The slice value's colour-ramp coordinate: 0 .. 1 between the saturation
// levels, clamped to just inside the ramp unless the colours repeat. Equal
// levels make a step at the level.
float RampCoordinate(double v, double lo, double hi, bool repeat) {
  double t;
  // With levels -2 and 6, a value of 0 gives (0 + 2) / 8 = 0.25, and a value of 8 gives 1.25. The
  // test for equal levels keeps the division from being by zero.
  if (hi != lo)
    t = (v - lo) / (hi - lo);
  else
    t = v >= hi ? 1.0 : 0.0;
  // This must come before the clamp, because std::clamp hands a NaN back unchanged and it would
  // reach the vertex height. Values that are not finite, plus infinity included, land at the
  // bottom of the ramp.
  if (!std::isfinite(t)) t = 0.0;
  // The ramp texture repeats with period 1, so a coordinate of exactly 1 would show the colour of
  // 0. Stopping at 0.9999 keeps the highest values in the top colour. With repeating colours the
  // whole part is kept, and the wrap starts the ramp again.
  if (!repeat) t = std::clamp(t, 0.0001, 0.9999);
  return static_cast<float>(t);
}

// Labels and number fields of the panel, the fields `units` wide in a unit
// of the panel's character height.
struct FieldMaker {
  int unit;
  // The type of the pointer picks the overload: whole numbers here, real ones below. The field is
  // given the address of a panel member, and the handlers later read that member instead of asking
  // the field, so the address must stay valid as long as the field exists.
  nxTextCtrl *operator()(wxWindow *parent, int id, int *value, int units) const {
    return new nxTextCtrl(parent, id, value, wxDefaultPosition, wxSize(units * unit, -1),
                          wxTE_PROCESS_ENTER);
  }
  nxTextCtrl *operator()(wxWindow *parent, int id, float *value, int units) const {
    return new nxTextCtrl(parent, id, value, -1, wxDefaultPosition, wxSize(units * unit, -1),
                          wxTE_PROCESS_ENTER);
  }
};

wxStaticText *Label(wxWindow *parent, const char *text) {
  return new wxStaticText(parent, wxID_ANY, text);
}

const int kCentred = wxALIGN_CENTER_VERTICAL;

// One labelled field of a group of contour levels: a real or a whole number.
struct LevelField {
  LevelField(const char *l, int i, float *v) : label(l), id(i), real(v) {}
  LevelField(const char *l, int i, int *v) : label(l), id(i), whole(v) {}
  const char *label;
  int id;
  // The two constructors set one of these pointers and leave the other null. LevelGroup tests
  // `real` to decide which kind of field to make.
  float *real = nullptr;
  int *whole = nullptr;
};

// A group of the "Contours" page: the picture of its levels beside a grid
// of labelled fields, one field a row, on a page of its own.
wxWindow *LevelGroup(wxWindow *book, const char *picture, const FieldMaker &field,
                     std::initializer_list<LevelField> fields) {
  // The controls are children of this page and not of the book, so they appear and vanish together
  // when the book changes its page.
  wxPanel *page =
      new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
  wxBoxSizer *group = new wxBoxSizer(wxHORIZONTAL);
  group->Add(new wxStaticBitmap(page, wxID_ANY, ThemedPicture(picture, 48)), 0,
             kCentred | wxALL, 2);
  wxFlexGridSizer *grid = new wxFlexGridSizer(2, 2, 2);
  for (const LevelField &f : fields) {
    grid->Add(Label(page, f.label), 0, kCentred);
    grid->Add(f.real ? field(page, f.id, f.real, 4) : field(page, f.id, f.whole, 4), 0, kCentred);
  }
  group->Add(grid, 0, kCentred);
  page->SetSizer(group);
  return page;
}

}  // namespace

nx2DPanel::nx2DPanel(wxWindow *parent, wxWindowID id, Document *document, Scene *scene,
                     const wxPoint &pos, const wxSize &size, long style, const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), document_(document) {
  // This has to run before the pages are built, since the fields and colour buttons are created
  // from these members. The scene comes as an argument because GetScene goes through canvas_,
  // which this constructor does not set.
  TakeStartValues(scene);
  // Adding 0.5 before the floor rounds to the nearest pixel. A character height of 16 gives 12.32,
  // so a unit of 12, and a field of 4 units is then 48 pixels wide.
  const FieldMaker field{static_cast<int>(std::floor(GetCharHeight() * 0.77 + 0.5))};
  BuildToolBar();
  wxStaticBoxSizer *info = BuildInfoBox();
  notebook_ = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  notebook_->AddPage(BuildGeneralPage(field.unit), "General", true);
  notebook_->AddPage(BuildContoursPage(field.unit), "Contours", false);

  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  column->Add(info, 0, wxEXPAND | wxALL, 2);
  column->Add(notebook_, 1, wxEXPAND | wxALL, 2);
  wxBoxSizer *top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(toolBar_, 0, wxEXPAND, 0);
  top->Add(column, 1, wxEXPAND, 0);
  SetSizer(top);
  // Command events travel up from a child window to its parents, so this one handler serves the
  // fields on both pages, however deeply nested. The event's id tells CommitField which field
  // changed.
  Bind(ValueChangedEvent, [this](wxCommandEvent &event) { CommitField(event.GetId()); });
}

void nx2DPanel::TakeStartValues(const Scene *scene) {
  if (scene) {
    const double dmin = scene->dataRange_[0], dmax = scene->dataRange_[1];
    satMax_ = scene->style_.sectionLevels_[2];
    satMin_ = scene->style_.sectionLevels_[1];
    // Percentages are positions within the data range. For data from -2 to 6, a maximum of 4 gives
    // 6 / 8 = 75 %. If the range has no width, the percentages keep their starting values and
    // nothing is divided by zero.
    if (dmax > dmin) {
      satMaxPercent_ = static_cast<float>((satMax_ - dmin) / (dmax - dmin) * 100.0);
      satMinPercent_ = static_cast<float>((satMin_ - dmin) / (dmax - dmin) * 100.0);
    }
  }
  const SliceProp *first =
      scene && !scene->slices_.empty() ? scene->slices_[0]->props_.get() : nullptr;
  // The settings of the scene's first slice take precedence over the program defaults. In a slice
  // the four colours lie one after another in a flat array, so colour c begins at byte 3 * c,
  // while the defaults hold them as rows.
  if (first) {
    zScale_ = first->displayValue_;
    gridWidth_ = first->displayValues3_[0];
    line1Width_ = first->displayValues3_[1];
    line2Width_ = first->displayValues3_[2];
    for (int c = 0; c < 4; c++)
      for (int k = 0; k < 3; k++) colours_[c][k] = first->colours_[3 * c + k];
  } else {
    gridWidth_ = defParam.styleFloats_[0];
    line1Width_ = defParam.styleFloats_[1];
    line2Width_ = defParam.styleFloats_[2];
    for (int c = 0; c < 4; c++)
      for (int k = 0; k < 3; k++) colours_[c][k] = defParam.styleColours_[c][k];
  }
}

void nx2DPanel::BuildToolBar() {
  toolBar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTB_VERTICAL | wxTB_FLAT, "toolbar");
  toolBar_->SetToolBitmapSize(wxSize(26, 26));
  toolBar_->AddRadioTool(ID_ROTATE, "", ThemedPicture("../btn_rotate.png", 26), wxNullBitmap,
                         "Rotate (r)");
  toolBar_->AddRadioTool(ID_TRANSLATE, "", ThemedPicture("../btn_trans.png", 26), wxNullBitmap,
                         "Translate (t)");
  toolBar_->AddRadioTool(ID_MAGNIFY, "", ThemedPicture("../btn_magnify.png", 26), wxNullBitmap,
                         "Magnify (m)");
  // Neighbouring radio tools form one group in which a single tool is down. The separator splits
  // them in two, so the mouse tool and the wheel mode are chosen independently.
  toolBar_->AddSeparator();
  toolBar_->AddRadioTool(ID_WHEEL_ZOOM, "", ThemedPicture("../btn_magnify.png", 26),
                         wxNullBitmap, "Magnify by mouse wheel (w)");
  toolBar_->AddRadioTool(ID_WHEEL_SHIFT, "", ThemedPicture("../btn_shift2d.png", 26),
                         wxNullBitmap, "Shift slice by mouse wheel (s)");
  // wxWidgets lays out the tools in this call, so it has to follow the last tool added.
  toolBar_->Realize();
}

wxStaticBoxSizer *nx2DPanel::BuildInfoBox() {
  // Information about the slice on display.
  wxStaticBoxSizer *info = new wxStaticBoxSizer(wxVERTICAL, this, "");
  wxWindow *box = info->GetStaticBox();
  millerText_ = Label(box, "Miller indices: ");
  distanceText_ = Label(box, "Distance from origin: ");
  zMinText_ = Label(box, "Z(min):");
  zMaxText_ = Label(box, "Z(max):");
  for (wxStaticText *t : {millerText_, distanceText_, zMinText_, zMaxText_})
    info->Add(t, 0, wxLEFT | wxRIGHT | wxTOP, 3);
  info->Add(new wxButton(box, ID_SLICE, "Slice..."), 0, wxALL | wxALIGN_RIGHT, 3);
  return info;
}

wxWindow *nx2DPanel::BuildGeneralPage(int fieldUnit) {
  const FieldMaker field{fieldUnit};
  nx2DTabPage *general = new nx2DTabPage(notebook_, wxID_ANY);
  wxBoxSizer *g = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(Label(general, "Background color: "), 0, kCentred);
  // The button's place in colourButtons_ must equal the colour's row in colours_, because OnColour
  // uses one index for both.
  colourButtons_[0] = new nxColourButton(general, ID_BACKGROUND, colours_[0], 3, nullptr);
  row->Add(colourButtons_[0], 0, kCentred);
  g->Add(row, 0, wxALL, 4);
  g->Add(new wxCheckBox(general, ID_BIRDS_EYE, "Bird's-eye view"), 0, wxLEFT | wxRIGHT, 4);
  row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(Label(general, "Z scale: "), 0, kCentred);
  row->Add(field(general, ID_Z_SCALE, &zScale_, 3), 0, kCentred);
  g->Add(row, 0, wxALL, 4);
  g->Add(new wxCheckBox(general, ID_GRID, "Draw grid edges"), 0, wxLEFT | wxRIGHT, 4);
  row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(Label(general, "Width: "), 0, kCentred);
  row->Add(field(general, ID_GRID_WIDTH, &gridWidth_, 3), 0, kCentred);
  colourButtons_[1] = new nxColourButton(general, ID_GRID_COLOUR, colours_[1], 3, nullptr);
  row->Add(colourButtons_[1], 0, kCentred | wxLEFT, 4);
  g->Add(row, 0, wxALL, 4);
  g->Add(new wxStaticLine(general), 0, wxEXPAND | wxALL, 4);
  wxCheckBox *fill = new wxCheckBox(general, ID_FILL, "Fill polygons");
  // Setting a check box from code sends no event, so this changes the tick and leaves
  // displayFlags_ as it is.
  fill->SetValue(true);
  g->Add(fill, 0, wxLEFT | wxRIGHT, 4);
  // The order carries meaning: entries come in pairs, a ramp followed by its reverse. OnChoice and
  // LoadFromSlice compute with the position, so a new scheme has to be added as a pair.
  const wxString schemes[] = {"B-G-R", "R-G-B", "C-M-Y", "Y-M-C", "Gray scale",
                              "Inversed gray scale"};
  schemeChoice_ = new wxChoice(general, ID_SCHEME, wxDefaultPosition, wxDefaultSize, 6, schemes);
  schemeChoice_->SetSelection(0);
  g->Add(schemeChoice_, 0, wxALL, 4);
  g->Add(new wxCheckBox(general, ID_ABSOLUTE, "Absolute values"), 0, wxLEFT | wxRIGHT, 4);
  g->Add(new wxCheckBox(general, ID_RECURSIVE, "Assign colors recursively"), 0,
         wxLEFT | wxRIGHT | wxTOP, 4);
  wxStaticBoxSizer *sat = new wxStaticBoxSizer(wxVERTICAL, general, "Saturation levels");
  wxWindow *satBox = sat->GetStaticBox();
  wxFlexGridSizer *satGrid = new wxFlexGridSizer(5, 2, 2);
  // Each level as a value and as a percentage of the data range.
  const struct {
    const char *label;
    int valueId, percentId;
    float *value, *percent;
  } levels[2] = {{"Max.: ", ID_SAT_MAX, ID_SAT_MAX_PERCENT, &satMax_, &satMaxPercent_},
                 {"Min.: ", ID_SAT_MIN, ID_SAT_MIN_PERCENT, &satMin_, &satMinPercent_}};
  // Five cells are added per level, matching the sizer's five columns. A cell more or less would
  // shift the following row.
  for (const auto &level : levels) {
    satGrid->Add(Label(satBox, level.label), 0, kCentred);
    satGrid->Add(field(satBox, level.valueId, level.value, 4), 0, kCentred);
    satGrid->Add(Label(satBox, " ( "), 0, kCentred);
    satGrid->Add(field(satBox, level.percentId, level.percent, 4), 0, kCentred);
    satGrid->Add(Label(satBox, " % ) "), 0, kCentred);
  }
  sat->Add(satGrid, 0, wxALL, 2);
  g->Add(sat, 0, wxEXPAND | wxALL, 4);
  general->SetSizer(g);
  return general;
}

wxWindow *nx2DPanel::BuildContoursPage(int fieldUnit) {
  const FieldMaker field{fieldUnit};
  nx2DTabPage *contours = new nx2DTabPage(notebook_, wxID_ANY);
  wxBoxSizer *contourSizer = new wxBoxSizer(wxVERTICAL);
  contourSizer->Add(new wxCheckBox(contours, ID_CONTOURS, "Draw contour lines"), 0, wxALL, 4);
  const wxString kinds[] = {"Linear", "Logarithmic"};
  contourChoice_ =
      new wxChoice(contours, ID_CONTOUR_KIND, wxDefaultPosition, wxDefaultSize, 2, kinds);
  contourChoice_->SetSelection(0);
  contourSizer->Add(contourChoice_, 0, wxALL, 4);
  // The two groups of levels take turns in one place, which is as large
  // as the larger of them needs.
  levelBook_ = new wxSimplebook(contours, wxID_ANY);
  // The linear group must be page 0 and the logarithmic one page 1, since ShowContourGroup selects
  // by number. The choice above lists the two kinds in the same order.
  levelBook_->AddPage(LevelGroup(levelBook_, "contour_linear.png", field,
                                 {{"Max.: ", ID_CONTOUR_MAX, &contourMax_},
                                  {"Min.: ", ID_CONTOUR_MIN, &contourMin_},
                                  {"Interval: ", ID_CONTOUR_INTERVAL, &contourInterval_}}),
                      "", true);
  levelBook_->AddPage(LevelGroup(levelBook_, "contour_log.png", field,
                                 {{"A: ", ID_LOG_A, &logA_},
                                  {"B: ", ID_LOG_B, &logB_},
                                  {"N(Min): ", ID_LOG_NMIN, &logNMin_},
                                  {"N(Max): ", ID_LOG_NMAX, &logNMax_},
                                  {"Step: ", ID_LOG_STEP, &logStep_}}),
                      "", false);
  contourSizer->Add(levelBook_, 0, wxALL, 4);
  wxStaticBoxSizer *lineStyle = new wxStaticBoxSizer(wxVERTICAL, contours, "Style");
  wxWindow *styleBox = lineStyle->GetStaticBox();
  wxFlexGridSizer *styleGrid = new wxFlexGridSizer(4, 2, 2);
  // The major (L1) and minor (L2) contour lines.
  const struct {
    const char *label;
    int widthId, colourId;
    float *width;
    // Row in colours_ and place in colourButtons_. Row 2 becomes bytes 6 to 8 of a slice's
    // colours, which the map drawing uses for major lines, and row 3 becomes bytes 9 to 11 for
    // minor ones.
    int colour;
  } lines[2] = {{"L1: ", ID_L1_WIDTH, ID_L1_COLOUR, &line1Width_, 2},
                {"L2: ", ID_L2_WIDTH, ID_L2_COLOUR, &line2Width_, 3}};
  for (const auto &line : lines) {
    styleGrid->Add(Label(styleBox, line.label), 0, kCentred);
    styleGrid->Add(Label(styleBox, "Width: "), 0, kCentred);
    styleGrid->Add(field(styleBox, line.widthId, line.width, 3), 0, kCentred);
    colourButtons_[line.colour] =
        new nxColourButton(styleBox, line.colourId, colours_[line.colour], 3, nullptr);
    styleGrid->Add(colourButtons_[line.colour], 0, kCentred);
  }
  lineStyle->Add(styleGrid, 0, wxALL, 2);
  contourSizer->Add(lineStyle, 0, wxEXPAND | wxALL, 4);
  contours->SetSizer(contourSizer);
  return contours;
}

Scene *nx2DPanel::GetScene() const { return canvas_ ? canvas_->GetScene() : nullptr; }

// A slice without properties counts as no slice. Callers therefore test just the returned pointer
// and then use props_ directly.
Slice *nx2DPanel::CurrentSlice() const {
  Slice *s = canvas_ ? canvas_->GetSlice() : nullptr;
  return s && s->props_.get() ? s : nullptr;
}

// The cast yields null when the id is unknown or belongs to another kind of window. Set checks for
// that and then does nothing.
nxTextCtrl *nx2DPanel::Field(int id) const { return dynamic_cast<nxTextCtrl *>(FindWindow(id)); }

wxCheckBox *nx2DPanel::CheckBox(int id) const {
  return dynamic_cast<wxCheckBox *>(FindWindow(id));
}

const wxString nx2DPanel::InfoText(int line) const {
  const wxStaticText *texts[4] = {millerText_, distanceText_, zMinText_, zMaxText_};
  return line >= 0 && line < 4 ? texts[line]->GetLabel() : wxString();
}

// Numbers go through the field so that the shown text and the member behind it change together.
// UpdateColorRange relies on this when it reads satMin_ and satMax_ again after setting them.
void nx2DPanel::Set(int id, double value) {
  if (nxTextCtrl *f = Field(id)) f->SetNumber(value);
}

void nx2DPanel::Refresh2D() {
  if (canvas_) canvas_->Refresh(false);
}

void nx2DPanel::MirrorDisplayFlags() {
  if (Slice *s = CurrentSlice()) {
    // The names cross over here: the panel's displayFlags_ holds the drawing bits and goes to the
    // slice's contourFlags_, while the slice's displayFlags_ takes the sign of the ramp. Draw2DMap
    // reads them that way round.
    s->props_->contourFlags_ = displayFlags_;
    s->props_->displayFlags_ = colorSign_;
  }
}

void nx2DPanel::SelectTool(int id) {
  // ToggleTool moves the button but sends no event, so the handler is called by hand to pass the
  // choice on to the canvas.
  toolBar_->ToggleTool(id, true);
  wxCommandEvent event(wxEVT_MENU, id);
  OnTool(event);
}

void nx2DPanel::OnTool(wxCommandEvent &event) {
  if (!canvas_) return;
  const int id = event.GetId();
  // The canvas's numbers are distances between ids, so the tool ids must stay consecutive and in
  // the toolbar's order.
  if (id >= ID_ROTATE && id <= ID_MAGNIFY) canvas_->mouseTool_ = id - ID_ROTATE;
  else if (id == ID_WHEEL_ZOOM || id == ID_WHEEL_SHIFT) canvas_->wheelMode_ = id - ID_WHEEL_ZOOM;
}

void nx2DPanel::OnColour(wxCommandEvent &event) {
  const int c = event.GetId() - ID_BACKGROUND;
  if (c < 0 || c > 3) return;
  colourButtons_[c]->GetColour(colours_[c]);
  Slice *s = CurrentSlice();
  // Without a slice the colour goes into the program defaults, from which TakeStartValues fills a
  // panel when the scene has no slice to copy from.
  unsigned char *target = s ? s->props_->colours_ + 3 * c : defParam.styleColours_[c];
  for (int k = 0; k < 3; k++) target[k] = colours_[c][k];
  if (c == 0) {
    // The clear colour is part of the OpenGL context's state. It can be set only once this
    // canvas's context is current, otherwise the call would reach a different context or none.
    if (canvas_ && canvas_->MakeCurrent())
      glClearColor(colours_[0][0] / 255.0f, colours_[0][1] / 255.0f, colours_[0][2] / 255.0f, 1.0f);
    Refresh2D();
  } else if (s) {
    Refresh2D();
  }
}

void nx2DPanel::OnCheckBox(wxCommandEvent &event) {
  const int id = event.GetId();
  const bool on = event.IsChecked();
  // Works on the panel's copy of the drawing bits. The slice sees the change when
  // MirrorDisplayFlags runs, which the cases below reach either directly or after the switch.
  auto flag = [&](unsigned char bit) {
    displayFlags_ = static_cast<unsigned char>(on ? displayFlags_ | bit : displayFlags_ & ~bit);
  };
  Slice *s = CurrentSlice();
  switch (id) {
    case ID_BIRDS_EYE:
      modeFlags_ = static_cast<unsigned char>(on ? modeFlags_ | SliceProp::BIRDS_EYE
                                                  : modeFlags_ & ~SliceProp::BIRDS_EYE);
      if (s) {
        // The whole byte is written, including the bits that mark a periodic slice. modeFlags_
        // must therefore already hold this slice's mode, as it does after LoadFromSlice.
        s->props_->mode_ = modeFlags_;
        if (on) {
          if (wxFrame *frame = dynamic_cast<wxFrame *>(GetParent())) frame->SetStatusText("");
        } else {
          // The flat map is drawn through the same view matrix, so a rotation left over from the
          // bird's-eye view would tilt it.
          s->props_->view_.Initialize();
        }
        // The projection follows the bird's-eye view.
        if (canvas_) canvas_->SetupView();
        Refresh2D();
      }
      event.Skip();  // the window enables its rotation tools
      return;
    case ID_FILL: flag(SliceProp::FILL); break;
    case ID_GRID: flag(SliceProp::GRID_EDGES); break;
    case ID_CONTOURS:
      flag(SliceProp::CONTOURS);
      // The flags are copied before regenerating because UpdateSlice passes the slice's own
      // contourFlags_ to Create_slice2d. Lines that exist already are kept, so ticking the box
      // again costs no more than a repaint.
      MirrorDisplayFlags();
      if (s && on && s->contourLines_.empty()) UpdateSlice();
      Refresh2D();
      return;
    case ID_ABSOLUTE:
      flag(SliceProp::ABSOLUTE_VALUES);
      // Trigger 1 tells UpdateColorRange that the meaning of the levels changed: the percentages
      // stay and the values are worked out anew. It reads the panel's displayFlags_, so it need
      // not wait for the copy into the slice below.
      UpdateColorRange(1);
      break;
    case ID_RECURSIVE:
      flag(SliceProp::REPEAT_COLOURS);
      UpdateColorRange(0);
      break;
    default:
      event.Skip();
      return;
  }
  MirrorDisplayFlags();
  Refresh2D();
}

void nx2DPanel::ShowContourGroup(bool logarithmic) {
  // ChangeSelection, unlike SetSelection, sends no page events.
  levelBook_->ChangeSelection(logarithmic ? 1 : 0);
}

void nx2DPanel::OnChoice(wxCommandEvent &event) {
  Slice *s = CurrentSlice();
  if (event.GetId() == ID_SCHEME) {
    // GetSelection returns -1 when nothing is chosen, and that is treated as the first scheme.
    // Entry 3, "Y-M-C", gives group 3 / 2 = 1 and an odd remainder, so the C-M-Y ramp with sign
    // -1.
    const int sel = std::max(schemeChoice_->GetSelection(), 0);
    const int group = sel / 2;
    displayFlags_ = static_cast<unsigned char>(
        (displayFlags_ & ~SliceProp::SCHEME_BITS) |
        (group == 1 ? SliceProp::SCHEME_CMY : group == 2 ? SliceProp::SCHEME_GREY : 0));
    colorSign_ = (sel % 2) ? -1 : 1;
    if (canvas_) canvas_->SetTextureIndex(group);
    if (s) {
      MirrorDisplayFlags();
      Refresh2D();
    }
  } else if (event.GetId() == ID_CONTOUR_KIND) {
    const bool logarithmic = contourChoice_->GetSelection() == 1;
    displayFlags_ =
        static_cast<unsigned char>(logarithmic ? displayFlags_ | SliceProp::LOG_LEVELS
                                               : displayFlags_ & ~SliceProp::LOG_LEVELS);
    ShowContourGroup(logarithmic);
    if (s) {
      MirrorDisplayFlags();
      if (displayFlags_ & SliceProp::CONTOURS) UpdateSlice();
      Refresh2D();
    }
  } else {
    event.Skip();
  }
}

void nx2DPanel::OnSliceButton(wxCommandEvent &) {
  Slice *s = CurrentSlice();
  if (!s) {
    CreateNewSlice();
    return;
  }
  // This dialog is modeless and outlives the handler, so it is made on the heap with the panel as
  // its parent. CreateNewSlice waits for its answer and can keep the dialog on the stack.
  Dlg2DSliceProp *dialog = new Dlg2DSliceProp(this, wxID_ANY, GetScene(), s, &modeFlags_,
                                              "Slice Properties", wxDefaultPosition,
                                              wxDefaultSize,
                                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                                              "dialogBox");
  dialog->Show(true);
}

void nx2DPanel::OnNewSlice(wxCommandEvent &) { CreateNewSlice(); }

void nx2DPanel::CommitField(int id) {
  // Changes reported while the panel is not visible stay in the members and are not passed on to
  // the slice from here.
  if (!IsShownOnScreen()) return;
  Slice *s = CurrentSlice();
  SliceProp *p = s ? s->props_.get() : nullptr;
  if (id >= ID_GRID_WIDTH && id <= ID_L2_WIDTH) {
    if (!p) {
      // The ids of the three widths must be consecutive in this order, because the distance from
      // ID_GRID_WIDTH serves as the index: the L1 width is entry 1 in both arrays.
      const float values[3] = {gridWidth_, line1Width_, line2Width_};
      defParam.styleFloats_[id - ID_GRID_WIDTH] = values[id - ID_GRID_WIDTH];
      return;
    }
    p->displayValues3_[0] = gridWidth_;
    p->displayValues3_[1] = line1Width_;
    p->displayValues3_[2] = line2Width_;
    p->displayValue_ = zScale_;
    Refresh2D();
    return;
  }
  if (!p) return;
  switch (id) {
    case ID_SAT_MAX:
      // The level just edited gives way to the other one. With a minimum of 2, typing a maximum of
      // 1 makes it 2. The levels may then be equal, which RampCoordinate handles as a step.
      if (satMin_ > satMax_) Set(ID_SAT_MAX, satMin_);
      UpdateColorRange(id);
      break;
    case ID_SAT_MIN:
      if (satMin_ > satMax_) Set(ID_SAT_MIN, satMax_);
      UpdateColorRange(id);
      break;
    case ID_SAT_MIN_PERCENT:
      if (satMinPercent_ > satMaxPercent_) Set(ID_SAT_MIN_PERCENT, satMaxPercent_);
      UpdateColorRange(id);
      break;
    case ID_SAT_MAX_PERCENT:
      if (satMinPercent_ > satMaxPercent_) Set(ID_SAT_MAX_PERCENT, satMinPercent_);
      UpdateColorRange(id);
      break;
    case ID_Z_SCALE:
      p->displayValue_ = zScale_;
      Refresh2D();
      break;
    default:
      if (id >= ID_CONTOUR_MAX && id <= ID_LOG_STEP) {
        // The comparison has to precede the copying below, or it would find no difference.
        // Regenerating is costly, so leaving a field without changing its number should not cause
        // it.
        paramsChanged_ = p->contourMax_ != contourMax_ || p->contourMin_ != contourMin_ ||
                         p->contourStep_ != contourInterval_ || p->factor_ != logA_ ||
                         p->base_ != logB_ || p->decades_[0] != logNMin_ ||
                         p->decades_[1] != logNMax_ || p->levelsPerDecade_ != logStep_;
        p->contourMax_ = contourMax_;
        p->contourMin_ = contourMin_;
        p->contourStep_ = contourInterval_;
        p->factor_ = logA_;
        p->base_ = logB_;
        p->decades_[0] = logNMin_;
        p->decades_[1] = logNMax_;
        p->levelsPerDecade_ = logStep_;
        if (paramsChanged_ && (displayFlags_ & SliceProp::CONTOURS)) UpdateSlice();
        paramsChanged_ = false;
      }
      break;
  }
}

void nx2DPanel::SetDistanceText(const Slice &slice) {
  const SliceProp &p = *slice.props_;
  if (p.mode_ & SliceProp::PROJECTION)
    distanceText_->SetLabel(wxString::Format("Projection range: %g, %g", slice.dist_, p.distance2_));
  else
    distanceText_->SetLabel(wxString::Format("Distance from origin: %.5f", slice.dist_));
}

void nx2DPanel::UpdateSlice() {
  Slice *s = CurrentSlice();
  Scene *scene = GetScene();
  if (!s || !scene) return;
  SliceProp &p = *s->props_;
  // A negative phase number, or one past the end of the scene's list, skips the generation. The
  // mesh then stays as it was, while the texts and colours are still brought up to date.
  if (p.phase_ >= 0 && static_cast<unsigned long>(p.phase_) < scene->phases_.size()) {
    Crystal &phase = *scene->phases_[p.phase_];
    if (p.mode_ & (SliceProp::SPANNED | SliceProp::PROJECTION))
      Gen_Periodic_Slice(phase, *s, s->w_, p.D2_);
    else
      Create_slice2d(phase, *s, p.contourFlags_, scene->dataRange_[0], scene->dataRange_[1], 0.0f,
                     1.0f);
  }
  // "%g": indices of a plane taken from the view direction need not be
  // whole numbers, and whole numbers of two digits stay readable.
  millerText_->SetLabel(
      wxString::Format("Miller indices: (%g %g %g)", s->hkl_[0], s->hkl_[1], s->hkl_[2]));
  SetDistanceText(*s);
  // This has to come last. A new mesh needs its ramp coordinates and heights, and the contour
  // lines their heights, all of which are filled in there from the slice's values.
  UpdateColorRange(0);
}

// `trigger` says which side leads. 0 and 1 keep the percentages and compute the values, a
// percentage field's id does the same for an edit, and a value field's id derives the percentages
// instead. After that the slice is recoloured with the resulting levels.
void nx2DPanel::UpdateColorRange(int trigger) {
  Scene *scene = GetScene();
  const double dmin = scene ? scene->dataRange_[0] : 0.0;
  const double dmax = scene ? scene->dataRange_[1] : 0.0;
  // Absolute values run from 0 to the larger magnitude of the two ends, so data from -8 to 6 gives
  // 8, and 25 % then means 2.
  const double M = std::max(std::fabs(dmax), std::fabs(dmin));
  const bool absolute = (displayFlags_ & SliceProp::ABSOLUTE_VALUES) != 0;
  const double range = dmax - dmin;
  const bool negativeOnly = scene && scene->isoSignMode_ == 2;
  bool toValues = trigger == 0 || trigger == 1 || trigger == ID_SAT_MIN_PERCENT ||
                  trigger == ID_SAT_MAX_PERCENT;
  bool toPercent = trigger >= ID_SAT_MAX && trigger <= ID_SAT_MAX_PERCENT;
  if (trigger == 1 && negativeOnly) {
    // Data without positive values: the absolute values mirror the range.
    const float minPercent = satMinPercent_, maxPercent = satMaxPercent_;
    // Both levels are read before either is set, because Set changes the members themselves.
    // Negating swaps their roles: levels of -6 and 0 become 0 and 6.
    const float lo = satMin_, hi = satMax_;
    Set(ID_SAT_MIN_PERCENT, 100.0 - minPercent);
    Set(ID_SAT_MAX_PERCENT, 100.0 - maxPercent);
    Set(ID_SAT_MIN, -hi);
    Set(ID_SAT_MAX, -lo);
    toValues = toPercent = false;
  }
  if (toValues) {
    double lo, hi;
    if (absolute) {
      lo = satMinPercent_ * M / 100.0;
      hi = satMaxPercent_ * M / 100.0;
    } else {
      // The inverse of the percentage formula: for data from -2 to 6, 75 % gives 0.75 * 8 - 2 = 4.
      lo = satMinPercent_ * range / 100.0 + dmin;
      hi = satMaxPercent_ * range / 100.0 + dmin;
    }
    // The tolerance keeps rounding from rewriting a field that already agrees. The condition is
    // written as a negation so that a NaN, for which the comparison is false, still gets replaced.
    if (!(std::fabs(satMin_ - lo) < 1e-6)) Set(ID_SAT_MIN, lo);
    if (!(std::fabs(satMax_ - hi) < 1e-6)) Set(ID_SAT_MAX, hi);
    if (trigger == 0 || trigger == 1) toPercent = false;
  }
  if (toPercent) {
    // A range of no width has no percentages: they stay as they are.
    double lo = satMinPercent_, hi = satMaxPercent_;
    if (absolute) {
      // A magnitude cannot be below zero, so a negative minimum is raised to 0 before its
      // percentage is taken.
      if (satMin_ < 0.0f) Set(ID_SAT_MIN, 0.0);
      if (M > 0.0) {
        hi = satMax_ / M * 100.0;
        lo = 100.0 * satMin_ / M;
      }
    } else if (range != 0.0) {
      hi = (satMax_ - dmin) / range * 100.0;
      lo = 100.0 * (satMin_ - dmin) / range;
    }
    if (!(std::fabs(satMinPercent_ - lo) < 1e-6)) Set(ID_SAT_MIN_PERCENT, lo);
    if (!(std::fabs(satMaxPercent_ - hi) < 1e-6)) Set(ID_SAT_MAX_PERCENT, hi);
  }

  Slice *s = CurrentSlice();
  if (!s) return;
  SliceProp &p = *s->props_;
  p.displayValues2_[0] = satMax_;
  p.displayValues2_[1] = satMin_;
  const bool repeat = (displayFlags_ & SliceProp::REPEAT_COLOURS) != 0;
  const unsigned long count = s->sectionVertices_.rows();
  // The list is sized to the vertices, which the map drawing indexes it by. Vertices without a
  // value count as 0 in the loop below.
  s->texCoords_.assign(count, 0.0f);
  float lowest = 1e30f, highest = -1e30f;
  for (unsigned long v = 0; v < count; v++) {
    const float value = v < s->sectionValues_.size() ? s->sectionValues_[v] : 0.0f;
    // The running extreme comes first in both calls: a NaN value then compares false and leaves it
    // unchanged. The extremes are of the signed values, even when the colours use magnitudes.
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
    const float t =
        RampCoordinate(absolute ? std::fabs(value) : value, satMin_, satMax_, repeat);
    s->texCoords_[v] = t;
    // The same number serves as colour and as height, so changing the saturation levels also
    // reshapes the bird's-eye view.
    s->sectionVertices_.row(v)[2] = t;
  }
  for (auto &list : s->contourLines_) {
    // Entry 0 of a list holds the level, and the following entries are line segments of two points
    // with three coordinates each. A list without segments has nothing to move.
    if (list.size() < 2 || list[0].empty()) continue;
    const double level = absolute ? std::fabs(list[0][0]) : list[0][0];
    // The small addition lifts the line just above the surface, so that depth testing in the
    // bird's-eye view does not hide it: a level at 0.5 is drawn at 0.5001. Repetition is passed as
    // true to put off clamping until after the addition.
    float t = RampCoordinate(level, satMin_, satMax_, true) + 0.0001f;
    if (!repeat) t = std::clamp(t, 0.0001f, 0.9999f);
    for (size_t e = 1; e < list.size(); e++)
      if (list[e].size() >= 6) list[e][2] = list[e][5] = t;
  }
  zMinText_->SetLabel(wxString::Format("Z(min) : %.5G", lowest));
  zMaxText_->SetLabel(wxString::Format("Z(max) : %.5G", highest));
  Refresh2D();
}

void nx2DPanel::CreateNewSlice() {
  Scene *scene = GetScene();
  if (!scene) return;
  Dlg2DSliceProp dialog(this, wxID_ANY, scene, nullptr, &modeFlags_, "Create New Slice",
                        wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                        "dialogBox");
  if (dialog.ShowModal() != wxID_OK) return;
  Slice *s = dialog.GetSlice();
  if (!s || !s->props_.get()) return;
  SliceProp &p = *s->props_;
  // The new slice takes over the panel's present settings, so what the controls show is true of it
  // without a call to LoadFromSlice.
  p.contourFlags_ = displayFlags_;
  p.displayFlags_ = colorSign_;
  p.displayValues2_[0] = satMax_;
  p.displayValues2_[1] = satMin_;
  p.contourMax_ = contourMax_;
  p.contourMin_ = contourMin_;
  p.contourStep_ = contourInterval_;
  p.factor_ = logA_;
  p.base_ = logB_;
  p.decades_[0] = logNMin_;
  p.decades_[1] = logNMax_;
  p.levelsPerDecade_ = logStep_;
  p.displayValues3_[0] = gridWidth_;
  p.displayValues3_[1] = line1Width_;
  p.displayValues3_[2] = line2Width_;
  scene->slices_.add(s);
  // The canvas must have the slice before UpdateSlice runs, since CurrentSlice asks the canvas.
  // canvas_ cannot be null here, because the scene was obtained through it.
  canvas_->SetSlice(s);
  canvas_->SetupView();
  UpdateSlice();
  // A new map is shown whole.
  canvas_->Fit();
}

void nx2DPanel::LoadFromSlice() {
  Slice *s = CurrentSlice();
  if (!s) return;
  SliceProp &p = *s->props_;
  millerText_->SetLabel(
      wxString::Format("Miller indices: (%g %g %g)", s->hkl_[0], s->hkl_[1], s->hkl_[2]));
  SetDistanceText(*s);
  displayFlags_ = p.contourFlags_;
  modeFlags_ = p.mode_;
  // A stored sign of 0 counts as positive, the same reading that Draw2DMap uses.
  colorSign_ = p.displayFlags_ < 0 ? -1 : 1;
  // The boxes are used without a null test, so the ids here must belong to check boxes made by the
  // page builders. Setting them sends no events, and OnCheckBox does not run.
  CheckBox(ID_BIRDS_EYE)->SetValue(modeFlags_ & SliceProp::BIRDS_EYE);
  CheckBox(ID_FILL)->SetValue(displayFlags_ & SliceProp::FILL);
  CheckBox(ID_GRID)->SetValue(displayFlags_ & SliceProp::GRID_EDGES);
  CheckBox(ID_ABSOLUTE)->SetValue(displayFlags_ & SliceProp::ABSOLUTE_VALUES);
  CheckBox(ID_RECURSIVE)->SetValue(displayFlags_ & SliceProp::REPEAT_COLOURS);
  CheckBox(ID_CONTOURS)->SetValue(displayFlags_ & SliceProp::CONTOURS);
  int group = 0;
  if (displayFlags_ & SliceProp::SCHEME_CMY) group = 1;
  else if (displayFlags_ & SliceProp::SCHEME_GREY) group = 2;
  if (group > 0 && canvas_) canvas_->SetTextureIndex(group);
  // The inverse of OnChoice: the grey ramp is group 2, and with a negative sign it becomes entry
  // 5, "Inversed gray scale".
  schemeChoice_->SetSelection(2 * group + (colorSign_ < 0 ? 1 : 0));
  Set(ID_SAT_MIN, p.displayValues2_[1]);
  Set(ID_SAT_MAX, p.displayValues2_[0]);
  Set(ID_CONTOUR_MIN, p.contourMin_);
  Set(ID_CONTOUR_MAX, p.contourMax_);
  Set(ID_CONTOUR_INTERVAL, p.contourStep_);
  Set(ID_LOG_NMIN, p.decades_[0]);
  Set(ID_LOG_NMAX, p.decades_[1]);
  Set(ID_LOG_STEP, p.levelsPerDecade_);
  Set(ID_LOG_B, p.base_);
  Set(ID_LOG_A, p.factor_);
  if (displayFlags_ & SliceProp::LOG_LEVELS) {
    contourChoice_->SetSelection(1);
    ShowContourGroup(true);
  }
  // The id of a value field makes the stored levels lead and the percentages follow. It has to
  // precede UpdateSlice below, which recolours with trigger 0 and would otherwise compute the
  // levels from percentages of earlier settings.
  UpdateColorRange(ID_SAT_MIN);
  Scene *scene = GetScene();
  if (s->sectionVertices_.rows() == 0 && scene && p.phase_ >= 0 &&
      static_cast<unsigned long>(p.phase_) < scene->phases_.size()) {
    // A slice read from a file: its frame and mesh are made here.
    Crystal &phase = *scene->phases_[p.phase_];
    PlaneConstantsFromDistances(phase, *s);
    double base[16];
    // A definition the core refuses (it has said why) is left ungenerated.
    if (!Set_Base_Matrix(s->hkl_, p.boxOrVectors_, base, phase, p.mode_)) return;
    // The base matrix has to be in the slice's properties before UpdateSlice generates the mesh.
    p.base_matrix_.Initialize(base);
    UpdateSlice();
  }
}
