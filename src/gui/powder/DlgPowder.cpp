#include "gui/powder/DlgPowder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <GL/gl.h>

#include "core/commands/ExportData.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/scene/PowderBatch.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/controls/DlgLayerSelect.h"
#include "gui/view/FontAtlas.h"
#include "gui/common/PathText.h"
#include "gui/powder/PowderExport.h"
#include "gui/common/WindowLayout.h"
#include "gui/controls/nxFileDropTarget.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/common/Events.h"
#include "gui/tables/nxDataViewSFEditor.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/tables/nxVirtualListModel.h"

DataSet *PowderDataSet(Document *document) {
  if (!document) return nullptr;
  Scene *scene = document->GetCurrent();
  if (!scene || scene->dataSets_.empty()) return nullptr;
  return scene->dataSets_[0];
}

namespace {

ObsDataPowder *Observed(DataSet *set) {
  return set ? dynamic_cast<ObsDataPowder *>(set->obsData_.get()) : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ canvas

wxBEGIN_EVENT_TABLE(CairoCanvas, wxGLCanvas)
  EVT_PAINT(CairoCanvas::OnPaint)
  EVT_KEY_DOWN(CairoCanvas::OnKeyDown)
  EVT_MOTION(CairoCanvas::OnMouseMotion)
  EVT_LEFT_DOWN(CairoCanvas::OnLeftDown)
  EVT_LEFT_UP(CairoCanvas::OnLeftUp)
  EVT_LEFT_DCLICK(CairoCanvas::OnLeftDClick)
  EVT_RIGHT_DOWN(CairoCanvas::OnRightButton)
  EVT_RIGHT_UP(CairoCanvas::OnRightButton)
  EVT_MOUSEWHEEL(CairoCanvas::OnMouseWheel)
  EVT_ERASE_BACKGROUND(CairoCanvas::OnEraseBackground)
wxEND_EVENT_TABLE()

CairoCanvas::CairoCanvas(wxWindow *parent, DlgPowder *owner, Document *document,
                         const int *attributes, wxWindowID id, const wxPoint &pos,
                         const wxSize &size, long style, const wxString &name)
    : wxGLCanvas(parent, id, attributes, pos, size,
                 style | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, name),
      owner_(owner),
      document_(document) {
  plotRect_.x = plotRect_.y = 0;
  plotRect_.top = 20;
  plotRect_.bottom = 60;
  plotRect_.left = 80;
  plotRect_.right = 20;
  plotRect_.band = 0;
  glContext_ = new wxGLContext(this);
  ResetView();
}

CairoCanvas::~CairoCanvas() { delete glContext_; }

void CairoCanvas::SetScrollBars(wxScrollBar *vertical, wxScrollBar *horizontal) {
  vScrollBar_ = vertical;
  hScrollBar_ = horizontal;
  // The bars are siblings: their events do not travel to the canvas.
  vertical->Bind(wxEVT_SCROLL_TOP, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_BOTTOM, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_LINEUP, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_LINEDOWN, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_PAGEUP, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_PAGEDOWN, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_THUMBTRACK, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_THUMBRELEASE, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_CHANGED, &CairoCanvas::OnScrollV, this);
  horizontal->Bind(wxEVT_SCROLL_TOP, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_BOTTOM, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_LINEUP, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_LINEDOWN, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_PAGEUP, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_PAGEDOWN, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_THUMBTRACK, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_THUMBRELEASE, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_CHANGED, &CairoCanvas::OnScrollH, this);
}

void CairoCanvas::InitGL() {
  if (!IsShownOnScreen() || !glContext_->IsOK() || !SetCurrent(*glContext_)) return;
  glEnable(GL_NORMALIZE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  const unsigned char black[3] = {0, 0, 0};
  font_.SetColor(black, 255);
  std::string atlas = progvar + "img/fonts.raw";
  LoadGLFont(atlas, fontatlas::kEdge, fontatlas::kEdge);
}

void CairoCanvas::ReleaseGL() {
  if (glContext_ && glContext_->IsOK() && IsShownOnScreen() && SetCurrent(*glContext_))
    font_.Destroy();
}

bool CairoCanvas::HasData() const {
  if (!document_ || !document_->IsOK()) return false;
  return Observed(PowderDataSet(document_)) != nullptr;
}

void CairoCanvas::ResetView() {
  DataSet *set = PowderDataSet(document_);
  ObsDataPowder *obs = Observed(set);
  if (!obs || obs->x_.empty()) return;
  const int n = set->expCond_.get() ? (int)set->expCond_->wavelengths_.size() : 0;
  plotRect_.band = CanvasRect::MarkerBand(n, (int)set->phaseData_.size());
  xMinAll_ = plotRect_.xmin = obs->x_.front();
  xMaxAll_ = plotRect_.xmax = obs->x_.back();
  yMinAll_ = plotRect_.ymin = 0.0;
  double top = 0.0;
  for (double v : obs->obs_)
    if (std::isfinite(v)) top = std::max(top, v);
  if (obs->obs_.empty())
    for (double v : obs->calc_)
      if (std::isfinite(v)) top = std::max(top, v);
  if (!(top > 0.0)) top = 1.0;  // a flat pattern still gets a drawable range
  yMaxAll_ = plotRect_.ymax = top;
  if (IsShownOnScreen()) UpdateScrollBars();
}

void CairoCanvas::UpdateScrollBars() {
  auto thousandths = [](double v) {
    const double t = v * 1000.0;
    if (!std::isfinite(t)) return 0;
    return (int)std::clamp(t, -2.0e9, 2.0e9);
  };
  const CanvasRect &r = plotRect_;
  if (vScrollBar_) {
    const int thumb = thousandths(r.ymax - r.ymin);
    vScrollBar_->SetScrollbar(thousandths(yMaxAll_ - r.ymax), thumb,
                              thousandths(yMaxAll_ - yMinAll_), thumb, true);
  }
  if (hScrollBar_) {
    const int thumb = thousandths(r.xmax - r.xmin);
    hScrollBar_->SetScrollbar(thousandths(r.xmin - xMinAll_), thumb,
                              thousandths(xMaxAll_ - xMinAll_), thumb, true);
  }
}

void CairoCanvas::OnPaint(wxPaintEvent &) {
  wxPaintDC dc(this);
  const double s = GetContentScaleFactor();
  contentScale_ = s;
  const wxSize client = GetClientSize();
  width_ = plotRect_.width = client.x;
  height_ = plotRect_.height = client.y;
  if (!glContext_->IsOK() || !SetCurrent(*glContext_)) return;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DataSet *set = PowderDataSet(document_);
  if (!set) return;
  glLineWidth((float)s);
  glViewport(0, 0, (int)(client.x * s), (int)(client.y * s));
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, client.x, 0, client.y, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Before the first pattern the ranges are empty: nothing to scale by.
  if (set->obsData_.get() && set->expCond_.get() && plotRect_.xmax > plotRect_.xmin &&
      plotRect_.ymax > plotRect_.ymin)
    set->DrawOnCanvas(*this, plotRect_, 0);
  if (bandActive_ && bandRect_[2] > 1 && bandRect_[3] > 1) {
    const int x = bandRect_[0], y = bandRect_[1], w = bandRect_[2], h = bandRect_[3];
    const int H = client.y;
    glColor4ub(0, 0, 0, 255);
    glBegin(GL_LINE_LOOP);
    glVertex2i(x, H - y - h);
    glVertex2i(x + w, H - y - h);
    glVertex2i(x + w, H - y);
    glVertex2i(x, H - y);
    glEnd();
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  SwapBuffers();
}

void CairoCanvas::OnMouseMotion(wxMouseEvent &event) {
  const int x = event.GetX(), y = event.GetY();
  if (HasData()) {
    DataSet *set = PowderDataSet(document_);
    if (set->expCond_.get()) {
      std::string text;
      set->OnMouseMove(text, x, y, plotRect_, 0);
      if (owner_) wxLogStatus(owner_, "%s", FromNarrow(text));
    }
  }
  if (event.LeftIsDown() && !event.ShiftDown() && bandActive_) {
    bandRect_[0] = std::min(bandAnchor_[0], x);
    bandRect_[2] = std::abs(x - bandAnchor_[0]);
    bandRect_[1] = std::min(bandAnchor_[1], y);
    bandRect_[3] = std::abs(y - bandAnchor_[1]);
    Refresh(false);
  }
}

void CairoCanvas::OnLeftDown(wxMouseEvent &event) {
  bandActive_ = true;
  bandAnchor_[0] = bandRect_[0] = event.GetX();
  bandAnchor_[1] = bandRect_[1] = event.GetY();
  bandRect_[2] = bandRect_[3] = 0;
  event.Skip();
}

void CairoCanvas::OnLeftUp(wxMouseEvent &event) {
  CanvasRect &r = plotRect_;
  const int plotW = r.width - r.left - r.right;
  const int plotH = r.height - r.bottom - (r.band + r.top);
  if (bandActive_ && bandRect_[2] > 1 && bandRect_[3] > 1 && plotW > 0 && plotH > 0) {
    const double x0 = r.xmin, x1 = r.xmax, y0 = r.ymin, y1 = r.ymax;
    r.xmin = x0 + (bandRect_[0] - r.left) * (x1 - x0) / plotW;
    r.xmax = x0 + (bandRect_[0] + bandRect_[2] - r.left) * (x1 - x0) / plotW;
    r.ymin = y1 - (bandRect_[1] + bandRect_[3] - r.top) * (y1 - y0) / plotH;
    r.ymax = y1 - (bandRect_[1] - r.top) * (y1 - y0) / plotH;
  }
  bandActive_ = false;
  Refresh(false);
  UpdateScrollBars();
  event.Skip();
}

void CairoCanvas::OnLeftDClick(wxMouseEvent &) { ResetView(); }

void CairoCanvas::OnKeyDown(wxKeyEvent &event) {
  const int key = event.GetKeyCode();
  const bool arrow =
      key == WXK_UP || key == WXK_DOWN || key == WXK_LEFT || key == WXK_RIGHT;
  if (!HasData() || !(arrow || key == WXK_ESCAPE || key == WXK_DELETE)) {
    event.Skip();
    return;
  }
  CanvasRect &r = plotRect_;
  const double px = (r.xmax - r.xmin) / (r.width - r.left - r.right);
  const double py = (r.ymax - r.ymin) / (r.height - r.top - r.bottom);
  const bool shift = event.ShiftDown();
  const bool vertical = key == WXK_UP || key == WXK_DOWN;
  if (arrow && !event.AltDown() && !(vertical && event.ControlDown())) {
    switch (key) {
      case WXK_UP:
        if (shift) r.ymax -= 20 * py; else { r.ymin += 10 * py; r.ymax += 10 * py; }
        break;
      case WXK_DOWN:
        if (shift) r.ymax += 20 * py; else { r.ymin -= 10 * py; r.ymax -= 10 * py; }
        break;
      case WXK_RIGHT:
        if (shift) r.xmax -= 20 * px; else { r.xmin += 10 * px; r.xmax += 10 * px; }
        break;
      case WXK_LEFT:
        if (shift) r.xmax += 20 * px; else { r.xmin -= 10 * px; r.xmax -= 10 * px; }
        break;
    }
  }
  Refresh(false);
  UpdateScrollBars();
}

void CairoCanvas::OnMouseWheel(wxMouseEvent &event) {
  if (!HasData() || event.GetWheelDelta() == 0) return;
  CanvasRect &r = plotRect_;
  const double steps = 10.0 * event.GetWheelRotation() / event.GetWheelDelta();
  if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
    const double d = (r.xmax - r.xmin) / (r.width - r.left - r.right) * steps;
    r.xmin += d;
    r.xmax += d;
  } else {
    const double d = (r.ymax - r.ymin) / (r.height - r.top - r.bottom) * steps;
    r.ymin += d;
    r.ymax += d;
  }
  UpdateScrollBars();
  Refresh(false);
}

void CairoCanvas::OnScrollV(wxScrollEvent &event) {
  const double top = yMaxAll_ - event.GetPosition() / 1000.0;
  plotRect_.ymin += top - plotRect_.ymax;
  plotRect_.ymax = top;
  Refresh(false);
}

void CairoCanvas::OnScrollH(wxScrollEvent &event) {
  const double left = xMinAll_ + event.GetPosition() / 1000.0;
  plotRect_.xmax += left - plotRect_.xmin;
  plotRect_.xmin = left;
  Refresh(false);
}

// ------------------------------------------------------------------ panels

wxBEGIN_EVENT_TABLE(PanelPowder, wxPanel)
  EVT_BUTTON(PanelPowder::ID_CALCULATE, PanelPowder::OnCalculate)
wxEND_EVENT_TABLE()

PanelPowder::PanelPowder(DlgPowder *owner, wxWindowID id, const wxPoint &pos,
                         const wxSize &size, long style, const wxString &name)
    : wxPanel(owner, id, pos, size, style, name), owner_(owner) {
  calculateButton_ = new wxButton(this, ID_CALCULATE, "Calculate", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "button");
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(calculateButton_, 0, wxALL | wxALIGN_CENTER, 5);
  SetSizer(sizer);
}

void PanelPowder::OnCalculate(wxCommandEvent &) { owner_->Calculate(); }

wxBEGIN_EVENT_TABLE(PanelParameters, wxPanel)
  EVT_SPINCTRL(PanelParameters::ID_COUNT, PanelParameters::OnCountChanged)
  EVT_COMMAND(wxID_ANY, ValueChangedEvent, PanelParameters::OnValueChanged)
wxEND_EVENT_TABLE()

PanelParameters::PanelParameters(wxWindow *parent, Document *document, wxWindowID id,
                                 const wxPoint &pos, const wxSize &size, long style,
                                 const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), document_(document) {
  if (DataSet *set = PowderDataSet(document_)) {
    if (ExpCond *cond = set->expCond_.get()) {
      wavelengths_ = cond->wavelengths_;
      intensities_ = cond->intensities_;
    }
  }
  intensities_.resize(wavelengths_.size(), 0.0);
  // The spin field cannot show fewer than one wavelength.
  wavelengthCount_ = std::clamp((int)wavelengths_.size(), 1, 256);

  wxBoxSizer *top = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer *box = new wxStaticBoxSizer(wxVERTICAL, this, "Source");
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY,
                            wxString::FromUTF8("No. of \xCE\xBB: "), wxDefaultPosition,
                            wxDefaultSize, 0, "staticText"),
           0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
  countSpin_ = new nxSpinCtrl(box->GetStaticBox(), ID_COUNT, &wavelengthCount_, wxDefaultPosition,
                              wxDefaultSize, wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 1, 256,
                              "wxSpinCtrl");
  row->Add(countSpin_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
  box->Add(row, 0, wxALL, 3);
  grid_ = new wxFlexGridSizer(2, 2, 4);
  box->Add(grid_, 0, wxALL, 3);
  top->Add(box, 0, wxEXPAND | wxALL, 3);
  SetSizer(top);
  RebuildRows();
}

nxTextCtrl *PanelParameters::GetField(int id, int i) const {
  const std::vector<nxTextCtrl *> &row = fields_[id == ID_WAVELENGTH ? 0 : 1];
  if ((id != ID_WAVELENGTH && id != ID_INTENSITY) || i < 0 || i >= (int)row.size())
    return nullptr;
  return row[i];
}

void PanelParameters::RebuildRows() {
  wxWindow *box = countSpin_->GetParent();
  const int u = (int)std::floor((float)GetCharHeight() * 0.77f + 0.5f);
  // The count changes when its field commits, and the field commits when it
  // loses the focus: the toolkit may be giving the focus to one of these
  // fields at that moment, and a field destroyed then is used after it is
  // gone. So the fields that stay are kept, bound again to the resized
  // values, and those that go are hidden and unbound now and destroyed once
  // the focus has settled.
  grid_->Clear(false);
  grid_->SetCols(wavelengthCount_ + 1);
  wavelengths_.resize(wavelengthCount_, 0.0);
  intensities_.resize(wavelengthCount_, 0.0);
  const wxString labels[2] = {wxString::FromUTF8("Wave length \xCE\xBB (\xC3\x85): "),
                              "Relative intensity: "};
  std::vector<wxWeakRef<nxTextCtrl>> going;
  for (int k = 0; k < 2; k++) {
    if (!rowLabels_[k])
      rowLabels_[k] = new wxStaticText(box, wxID_ANY, labels[k], wxDefaultPosition,
                                       wxDefaultSize, 0, "staticText");
    grid_->Add(rowLabels_[k], 0, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 0);
    std::vector<double> &values = k == 0 ? wavelengths_ : intensities_;
    std::vector<nxTextCtrl *> &row = fields_[k];
    while ((int)row.size() > wavelengthCount_) {
      nxTextCtrl *field = row.back();
      row.pop_back();
      field->Rebind(&discarded_);
      field->Hide();
      going.push_back(field);
    }
    for (int i = 0; i < (int)row.size(); i++) row[i]->Rebind(&values[i]);
    for (int i = (int)row.size(); i < wavelengthCount_; i++) {
      nxTextCtrl *field = new nxTextCtrl(box, k == 0 ? ID_WAVELENGTH : ID_INTENSITY, &values[i],
                                         -1, wxDefaultPosition, wxSize(5 * u, -1),
                                         wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
      // Five units, or wider where the toolkit's frame around the text
      // would cut a six-digit value short.
      const int fit = field->GetSizeFromTextSize(field->GetTextExtent("0.000000")).x;
      if (fit > 5 * u) field->SetMinSize(wxSize(fit, -1));
      row.push_back(field);
    }
    for (nxTextCtrl *field : row) grid_->Add(field, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
  }
  // Tab goes along the wavelengths, then along the intensities, whatever
  // order the fields were made in.
  nxTextCtrl *previous = nullptr;
  for (int k = 0; k < 2; k++)
    for (nxTextCtrl *field : fields_[k]) {
      if (previous) field->MoveAfterInTabOrder(previous);
      previous = field;
    }
  Layout();
  if (going.empty()) return;
  CallAfter([this, going] {
    // A field that took the focus as it went hands it to the count.
    wxWindow *focus = wxWindow::FindFocus();
    for (const wxWeakRef<nxTextCtrl> &field : going)
      if (field && focus == field.get()) countSpin_->SetFocus();
    for (const wxWeakRef<nxTextCtrl> &field : going)
      if (field) field->Destroy();
  });
}

void PanelParameters::OnCountChanged(wxSpinEvent &) {
  // The spin field has already stored the new count.
  wavelengthCount_ = std::clamp(wavelengthCount_, 1, 256);
  RebuildRows();
  DataSet *set = PowderDataSet(document_);
  if (!set || !set->expCond_.get()) return;
  set->expCond_->wavelengths_ = wavelengths_;
  set->expCond_->intensities_ = intensities_;
}

void PanelParameters::OnValueChanged(wxCommandEvent &event) {
  DataSet *set = PowderDataSet(document_);
  if (!set || !set->expCond_.get()) return;
  if (event.GetId() == ID_WAVELENGTH)
    set->expCond_->wavelengths_ = wavelengths_;
  else if (event.GetId() == ID_INTENSITY)
    set->expCond_->intensities_ = intensities_;
}

PanelReflection::PanelReflection(wxWindow *parent, Document *document, wxWindowID id,
                                 const wxPoint &pos, const wxSize &size, long style,
                                 const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), document_(document) {
  editor_ = new nxDataViewSFEditor(this, wxID_ANY, &kSFTableCallbacks, &prototype_,
                                   &reflections_, nullptr, nxDataViewSFEditor::SHOW_POWDER);
  // The table scrolls: it need not be wider than the window it sits in.
  editor_->GetCtrl()->SetMinSize(wxSize(200, 100));
  editor_->SetMinSize(wxSize(200, 100));
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(editor_, 1, wxEXPAND | wxALL, 0);
  SetSizer(sizer);
}

PanelReflection::~PanelReflection() {
  // The table outlives this panel's members for a moment: it must see an
  // empty list from now on.
  if (nxVirtualListModel *model = editor_ ? editor_->GetModel() : nullptr)
    model->objects_ = nullptr;
}

double PanelReflection::IntensityScale() const { return editor_->intensityScale_; }

void PanelReflection::Refill(DataSet *set) {
  reflections_.clear();
  editor_->intensityScale_ = 1.0;
  if (set) {
    if (ObsData *obs = set->obsData_.get()) {
      // Without a finite strongest reflection the intensities stay unscaled.
      if (obs->iMaxRefl_ > 0.0 && std::isfinite(100.0 / obs->iMaxRefl_))
        editor_->intensityScale_ = 100.0 / obs->iMaxRefl_;
    }
    for (unsigned long p = 0; p < set->phaseData_.size(); p++) {
      PhaseData *record = set->phaseData_[p];
      for (unsigned long i = 0; i < record->reflections_.size(); i++)
        if (ReflectionPowder *r = dynamic_cast<ReflectionPowder *>(record->reflections_[i]))
          reflections_.add(r);
    }
  }
  // The table's own 2theta order: reflections without a position after
  // the others, by 1/d; equal ones keep the phase order.
  SFSortColumn(&reflections_, nxDataViewSFEditor::COL_TWO_THETA, false);
  editor_->SetData(&reflections_, editor_);
}

wxString PanelReflection::CellText(unsigned row, unsigned column) {
  wxVariant value;
  if (row >= reflections_.size()) return wxString();
  SFCellText(reflections_[row], static_cast<ReflectionTableOwner *>(editor_), value, row,
             column);
  return value.GetString();
}

// ------------------------------------------------------------------ window

wxBEGIN_EVENT_TABLE(DlgPowder, nxFrame)
  EVT_CLOSE(DlgPowder::OnCloseWindow)
  EVT_MENU(DlgPowder::ID_CLOSE, DlgPowder::OnCloseMenu)
  EVT_MENU(DlgPowder::ID_IMPORT, DlgPowder::OnImportData)
  EVT_MENU(DlgPowder::ID_EXPORT_DATA, DlgPowder::OnExportData)
  EVT_MENU(DlgPowder::ID_EXPORT_REFLECTIONS, DlgPowder::OnExportReflectionTable)
  EVT_MENU(DlgPowder::ID_EXPORT_GRAPH, DlgPowder::OnExportGraph)
wxEND_EVENT_TABLE()

DlgPowder::DlgPowder(Document *document, const wxString &title, const wxPoint &pos,
                     const wxSize &size, long style)
    : nxFrame(nullptr, wxID_ANY, title, pos, size, style) {
  document->dialogs_[kKind] = this;
  Scene *scene = document->GetCurrent();
  if (scene->dataSets_.empty()) {
    DataSet *set = new DataSet;
    scene->dataSets_.add(set);
    set->CreateExpCond(0);
    set->CreateObsData(0);
  }
  scene->NotifyChange(Scene::PHASES_CHANGED);

  wxMenu *file = new wxMenu;
  file->Append(ID_IMPORT, "&Import Data");
  file->Append(ID_EXPORT_DATA, "&Export Data");
  file->Append(ID_EXPORT_REFLECTIONS, "&Export Reflection Table");
  file->Append(ID_EXPORT_GRAPH, "&Export Graph\tCtrl+E");
  file->AppendSeparator();
  file->Append(ID_CLOSE, "&Close\tCtrl+W");
  wxMenuBar *bar = new wxMenuBar;
  bar->Append(file, "&File");
  SetMenuBar(bar);

  powderPanel_ = new PanelPowder(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxBORDER_STATIC | wxTAB_TRAVERSAL, "Panel");
  // Tabs may be moved and split off, never closed.
  notebook_ = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE |
                                    wxAUI_NB_SCROLL_BUTTONS);
  notebook_->Freeze();
  parametersPanel_ = new PanelParameters(notebook_, document, wxID_ANY, wxDefaultPosition,
                                         wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
                                         wxEmptyString);
  notebook_->AddPage(parametersPanel_, "Conditions", false);
  reflectionPanel_ = new PanelReflection(notebook_, document, wxID_ANY, wxDefaultPosition,
                                         wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
                                         wxEmptyString);
  notebook_->AddPage(reflectionPanel_, "Reflections", false);
  wxPanel *plot = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
  const std::vector<int> attributes = DisplayGLAttributes();
  canvas_ = new CairoCanvas(plot, this, document, attributes.data(), wxID_ANY,
                            wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, wxEmptyString);
  wxScrollBar *vertical = new wxScrollBar(plot, ID_VSCROLL, wxDefaultPosition, wxDefaultSize,
                                          wxSB_VERTICAL, wxDefaultValidator, "scrollBar");
  wxScrollBar *horizontal = new wxScrollBar(plot, ID_HSCROLL, wxDefaultPosition,
                                            wxDefaultSize, wxSB_HORIZONTAL, wxDefaultValidator,
                                            "scrollBar");
  canvas_->SetScrollBars(vertical, horizontal);
  wxFlexGridSizer *plotSizer = new wxFlexGridSizer(2, 0, 0);
  plotSizer->Add(canvas_, 1, wxEXPAND | wxALL, 0);
  plotSizer->Add(vertical, 1, wxEXPAND | wxALL, 0);
  plotSizer->Add(horizontal, 1, wxEXPAND | wxALL, 0);
  plotSizer->AddGrowableCol(0);
  plotSizer->AddGrowableRow(0);
  plot->SetSizer(plotSizer);
  notebook_->AddPage(plot, "Plot ", true);

  wxBoxSizer *sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(powderPanel_, 0, wxEXPAND | wxALL, 0);
  sizer->Add(notebook_, 1, wxEXPAND | wxALL, 0);
  CreateStatusBar(2, wxSTB_DEFAULT_STYLE, 0, "status_line");
  notebook_->Thaw();
  dropTarget_ = new nxFileDropTarget(this);
  canvas_->SetDropTarget(dropTarget_);
  SetSizer(sizer);
  if (size.x < 100 || size.y < 100)
    SetSize(size.x < 100 ? 800 : size.x, size.y < 100 ? 600 : size.y);
  reflectionPanel_->Refill(PowderDataSet(document));
}

DlgPowder::~DlgPowder() {
  // A window destroyed without going through SaveLayoutAndDestroy must not
  // stay registered with its document.
  if (Document *doc = canvas_ ? canvas_->GetDocument() : nullptr)
    if (doc->dialogs_[kKind] == this) doc->dialogs_[kKind] = nullptr;
}

bool DlgPowder::Show(bool show) {
  const bool changed = nxFrame::Show(show);
  if (changed && show) {
    // The toolkit names the nearest display for any window, so a window
    // whose corner is off every display counts as lying on none.
    if (wxDisplay::GetFromWindow(this) == wxNOT_FOUND ||
        wxDisplay::GetFromPoint(GetPosition()) == wxNOT_FOUND)
      Move(10, 20);
    Raise();
    canvas_->InitGL();
  }
  return changed;
}

bool DlgPowder::OpenFile(const wxString &path, int) {
  DataSet *set = PowderDataSet(canvas_->GetDocument());
  std::string narrow;
  if (!set || !ToNarrow(path, narrow) || set->ImportObsData(narrow) != 0) return false;
  canvas_->ResetView();
  canvas_->Refresh(false);
  return true;
}

bool DlgPowder::Calculate() {
  Document *doc = canvas_->GetDocument();
  if (!doc || !doc->IsOK()) return false;
  // The batch simulation makes a data set when an undo took it away and
  // binds it to the phases before computing.
  DataSet *set = SimulatePowderPattern(*doc->GetCurrent());
  if (!set) return false;
  canvas_->ResetView();
  canvas_->Refresh(false);
  reflectionPanel_->Refill(set);
  return true;
}

void DlgPowder::OnImportData(wxCommandEvent &) {
  Document *doc = canvas_->GetDocument();
  wxString folder;
  if (doc && doc->GetCurrent() && !doc->GetCurrent()->filePath_.empty())
    folder = wxFileName(FromNarrow(doc->GetCurrent()->filePath_)).GetPath(wxPATH_GET_VOLUME);
  wxFileDialog dialog(this, "Open", folder, wxEmptyString, DataSet::strExt,
                      wxFD_OPEN | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  wxArrayString paths;
  dialog.GetPaths(paths);
  for (size_t i = 0; i < paths.size(); i++) OpenFile(paths[i], (int)i);
}

namespace {

// A path the exports may write to: it names a file, not nothing (a file
// dialog can answer OK with an empty path, which an extension would turn
// into a hidden file in the working folder) and not a folder.
bool NamesAFile(const std::string &path) {
  if (path.empty() || path.back() == '/') return false;
  return !wxFileName::DirExists(FromNarrow(path));
}

// The folder of the scene's file (volume included), or empty.
wxString SceneFolder(Scene *scene) {
  if (!scene || scene->filePath_.empty()) return wxString();
  return wxFileName(FromNarrow(scene->filePath_)).GetPath(wxPATH_GET_VOLUME);
}

}  // namespace

void DlgPowder::OnExportData(wxCommandEvent &) {
  DataSet *set = PowderDataSet(canvas_->GetDocument());
  if (!canvas_->HasData() || !set) return;
  ObsData *obs = set->obsData_.get();
  std::string source = obs->path_;
  Scene *scene = canvas_->GetDocument()->GetCurrent();
  if (source.empty() && scene) source = scene->filePath_;
  const wxFileName offered(FromNarrow(source));
  const std::string wildcard = obs->GetExportableExt();
  wxFileDialog dialog(this, "Export Graph", offered.GetPath(wxPATH_GET_VOLUME),
                      offered.GetName(), FromNarrow(wildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  ExportDataTo(dialog.GetPath(), std::max(0, dialog.GetFilterIndex()));
}

bool DlgPowder::ExportDataTo(const wxString &chosen, int k) {
  DataSet *set = PowderDataSet(canvas_->GetDocument());
  std::string path;
  if (!canvas_->HasData() || !set || !ToNarrow(chosen, path) || !NamesAFile(path)) return false;
  ObsData *obs = set->obsData_.get();
  const std::string wildcard = obs->GetExportableExt();
  return obs->ExportData(k, WithExtension(path, FilterExtension(wildcard, k))) == 0;
}

void DlgPowder::OnExportReflectionTable(wxCommandEvent &) {
  Scene *scene = canvas_->GetDocument() ? canvas_->GetDocument()->GetCurrent() : nullptr;
  wxFileDialog dialog(reflectionPanel_, "Export Reflection Table", SceneFolder(scene),
                      FromNarrow(OfferedName(scene ? scene->fileName_ : std::string())), "*.txt",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  ExportReflectionTableTo(dialog.GetPath());
}

bool DlgPowder::ExportReflectionTableTo(const wxString &chosen) {
  std::string path;
  ObjVector<ReflectionPowder> &list = reflectionPanel_->Reflections();
  if (list.empty() || !ToNarrow(chosen, path) || !NamesAFile(path)) return false;
  return ReflectionPowder::ExportData(path, list, reflectionPanel_->IntensityScale(), 1) == 0;
}

void DlgPowder::OnExportGraph(wxCommandEvent &) {
  Scene *scene = canvas_->GetDocument() ? canvas_->GetDocument()->GetCurrent() : nullptr;
  wxFileDialog dialog(this, "Export Graph", SceneFolder(scene),
                      FromNarrow(OfferedName(scene ? scene->fileName_ : std::string())),
                      "(*.pdf)|*.pdf", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition,
                      wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  ExportGraphTo(dialog.GetPath());
}

bool DlgPowder::ExportGraphTo(const wxString &chosen) {
  std::string path;
  DataSet *set = PowderDataSet(canvas_->GetDocument());
  if (!set || !ToNarrow(chosen, path) || !NamesAFile(path)) return false;
  return ExportPowderGraph(WithExtension(path, "pdf"), *set, canvas_->PlotRect(),
                           canvas_->yMaxAll_);
}

void DlgPowder::SaveLayoutAndDestroy(int kind, int) {
  Document *doc = canvas_ ? canvas_->GetDocument() : nullptr;
  if (!doc || kind < 0 || kind >= Document::kDialogKinds) return;
  const wxPoint p = GetPosition();
  const wxSize s = GetSize();
  int *layout = doc->dialogLayouts_[kind];
  layout[0] = p.x;
  layout[1] = p.y;
  layout[2] = s.x;
  layout[3] = s.y;
  if (doc->dialogs_[kind] == this) doc->dialogs_[kind] = nullptr;
  canvas_->ReleaseGL();
  canvas_->ForgetDocument();
  Hide();
  Destroy();
}

void DlgPowder::OnCloseMenu(wxCommandEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }
void DlgPowder::OnCloseWindow(wxCloseEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }

// ------------------------------------------------------------------ command

std::string KelmorInputName(const std::string &sceneFileName) {
  const std::string name = OfferedName(sceneFileName);
  return name.empty() ? "powder" : name;
}

namespace {

void HandToKelmor(Document *document, Scene *scene, wxWindow *reference) {
  int phase = 0;
  if (scene->phases_.size() > 1) {
    DlgLayerSelect dialog(reference, wxID_ANY, scene->phases_, 17, "Select Layer",
                          wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxCLIP_CHILDREN,
                          "dialogBox");
    if (dialog.ShowModal() != wxID_OK) return;
    phase = dialog.GetSelection();
  }
  (void)document;
  const std::string path = prefdir + "tmp/" + KelmorInputName(scene->fileName_) + ".ins";
  export_data(EXPORT_KELMOR, 1, path, *scene, phase);
  // Three separate arguments, no shell: blanks and quotes reach the script
  // as they are.
  const wxString script = FromNarrow(progvar + "KELMOR.sh");
  const wxString input = FromNarrow(path);
  const wxString kelmor = FromNarrow(defParam.kelmorPath_);
  const wxString viewer = FromNarrow(defParam.viewerPath_);
  std::vector<const wchar_t *> argv = {script.wc_str(), input.wc_str(), kelmor.wc_str(),
                                       viewer.wc_str(), nullptr};
  wxLogNull quiet;  // a script that cannot be started is not reported here
  wxExecute(const_cast<wchar_t **>(argv.data()), wxEXEC_ASYNC);
}

}  // namespace

void OpenPowderPattern(Document *document, wxWindow *reference) {
  if (!document || !document->IsOK()) return;
  Scene *scene = document->GetCurrent();
  if (!defParam.kelmorPath_.empty()) {
    HandToKelmor(document, scene, reference);
    return;
  }
  if (DialogBase *open = document->dialogs_[DlgPowder::kKind]) {
    if (wxWindow *window = dynamic_cast<wxWindow *>(open)) window->Raise();
    return;
  }
  const wxString title =
      wxString::Format("Powder Diffraction Pattern - (%s)", FromNarrow(scene->fileName_));
  const int *layout = document->dialogLayouts_[DlgPowder::kKind];
  wxPoint pos(layout[0], layout[1]);
  FitPositionToDisplay(pos, reference);
  DlgPowder *window =
      new DlgPowder(document, title, pos, wxSize(layout[2], layout[3]), wxDEFAULT_FRAME_STYLE);
  window->Show(true);
}
