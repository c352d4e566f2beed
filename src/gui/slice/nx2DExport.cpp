// The 2D window's exports: the values of a grid slice as a text table, the
// map as a raster image rendered off screen in tiles at 1 to 100 times the
// canvas size, and the map as a vector image.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <locale.h>

#include <GL/gl.h>
#include <gl2ps.h>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include "core/document/DefaultParam.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/scene/Scene.h"
#include "gui/common/ExportNames.h"
#include "gui/common/PaintNow.h"
#include "gui/common/PathText.h"
#include "gui/common/SaveText.h"
#include "gui/export/RasterExport.h"
#include "gui/export/VectorExport.h"
#include "gui/slice/nx2DCanvas.h"
#include "gui/slice/nx2DWindow.h"
#include "gui/common/stdwrap.h"

namespace {

// Numbers of the text table are written with a decimal point whatever the
// program's numeric locale is.
class CNumbers {
 public:
  CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0))) {
    if (c_) old_ = uselocale(c_);
  }
  ~CNumbers() {
    if (c_) {
      uselocale(old_);
      freelocale(c_);
    }
  }

 private:
  locale_t c_;
  locale_t old_ = static_cast<locale_t>(0);
};

}  // namespace

bool nx2DWindow::ExportDataTo(const wxString &chosen) {
  const Slice *slice = canvas_->GetSlice();
  const SliceProp *p = canvas_->GetProp();
  Scene *scene = canvas_->GetScene();
  if (!slice || !p || !(p->mode_ & (SliceProp::SPANNED | SliceProp::PROJECTION)) || !scene ||
      scene->phases_.empty())
    return false;
  const unsigned long rows = p->stepsV1_ > 0 ? p->stepsV1_ : 0;
  const unsigned long cols = p->stepsV2_ > 0 ? p->stepsV2_ : 0;
  const unsigned long points = (rows + 1) * (cols + 1);
  if (slice->sectionVertices_.rows() != points || slice->sectionValues_.size() != points) {
    Error("The slice holds no grid of values to export.");
    return false;
  }
  // The table goes to a temporary file that replaces the old one only when
  // all of it was written.
  return SaveFileWith(chosen, [&](FILE *f) {
    CNumbers numbers;
    std::fprintf(f, "%s\n", scene->phases_[0]->title_.c_str());
    std::fprintf(f,
                 (p->mode_ & SliceProp::SPANNED) ? "(hkl)   : %8g %8g %8g\n"
                                                 : "[hkl]*  : %8g %8g %8g\n",
                 slice->hkl_[0], slice->hkl_[1], slice->hkl_[2]);
    const float *v = p->boxOrVectors_;
    std::fprintf(f, "Vector 1: %8g %8g %8g\n", v[0], v[1], v[2]);
    std::fprintf(f, "Vector 2: %8g %8g %8g\n", v[3], v[4], v[5]);
    std::fprintf(f, "Distance from the origin: %8g %8g\n", slice->dist_, slice->w_);
    std::fprintf(f, "%5i %5i\n", static_cast<int>(rows + 1), static_cast<int>(cols + 1));
    for (unsigned long i = 0; i < points; i++) {
      const float *r = slice->sectionVertices_.row(i);
      std::fprintf(f, "%10.6f %10.6f %14.6E\n", r[0], r[1], slice->sectionValues_[i]);
    }
  });
}

void nx2DWindow::OnExportData(wxCommandEvent &) {
  const SliceProp *p = canvas_->GetProp();
  if (!p || !(p->mode_ & (SliceProp::SPANNED | SliceProp::PROJECTION))) return;
  wxString name, folder;
  ExportDefaultName(canvas_->GetScene(), name, folder);
  wxFileDialog dialog(this, "Export 2D Data", folder, name, "(*.txt)|*.txt",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  ExportDataTo(dialog.GetPath());
}

bool nx2DWindow::ExportRasterTo(const wxString &chosen, int typeIndex, int scale) {
  if (!canvas_->GetProp() || chosen.empty()) return false;
  if (typeIndex < 0 || typeIndex >= rasterexport::kTypeCount) {
    ReportNotWritable(chosen, EACCES);
    return false;
  }
  wxString path = chosen;
  typeIndex = rasterexport::TypedType(path, typeIndex);
  if (!canvas_->MakeCurrent()) {
    Error("The 2D view cannot be drawn for the image.\n");
    return false;
  }
  int width = 0, height = 0;
  unsigned char *picture = rasterexport::NewPicture(canvas_->ViewWidth(), canvas_->ViewHeight(),
                                                    scale, typeIndex, width, height);
  if (!picture) return false;
  if (!canvas_->Render2DOffscreen(picture, scale)) {
    std::free(picture);
    return false;
  }
  return rasterexport::SavePicture(picture, width, height, typeIndex, path);
}

void nx2DWindow::OnExportRaster(wxCommandEvent &) {
  if (!canvas_->GetProp()) return;
  wxString path;
  int chosen = 0;
  if (!rasterexport::AskPath(this, canvas_->GetScene(), path, chosen)) return;
  const int typeIndex = rasterexport::TypedType(path, chosen);
  defParam.rasterType_ = typeIndex;
  const int scale = rasterexport::AskScale(this);
  if (ExportRasterTo(path, typeIndex, scale))
    wxMessageBox(SavedPictureMessage(path), "Export Graphics", wxOK | wxICON_INFORMATION, this);
}

namespace {

// The vector types of the 2D window: the first three of the 3D view's
// (EPS, PDF, PostScript), so the remembered choice means the same in both.
const int kVector2DTypeCount = 3;
const char kVector2DWildcard[] =
    "EPS file (*.eps)|*.eps|PDF files (*.pdf)|*.pdf|PostScript files (*.ps)|*.ps";

}  // namespace

int nx2DWindow::ExportVectorTo(const wxString &chosen, int typeIndex) {
  if (!canvas_->GetProp() || chosen.empty()) return GL2PS_UNINITIALIZED;
  if (typeIndex < 0 || typeIndex >= kVector2DTypeCount) typeIndex = 0;
  wxString path = chosen;
  typeIndex = TypedVectorType(path, typeIndex, kVector2DTypeCount);
  if (!canvas_->MakeCurrent()) {
    Error("The 2D view cannot be drawn for the image.\n");
    return kVectorViewNotDrawable;
  }
  // Vector output keeps vertex colours only: the map is shaded vertex by
  // vertex while it is captured.
  canvas_->vectorOutput_ = 1;
  const int state = CaptureVectorImage(path, typeIndex, [this] {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    canvas_->Draw2DMap();
  }, FeedbackBufferSizes(), StatusBarProgress(this, [this] { canvas_->MakeCurrent(); }));
  canvas_->vectorOutput_ = 0;
  canvas_->Refresh(false);
  return state;
}

void nx2DWindow::OnExportVector(wxCommandEvent &) {
  if (!canvas_->GetProp()) return;
  wxString path;
  int chosen = 0;
  if (!AskVectorPath(this, canvas_->GetScene(), kVector2DWildcard, kVector2DTypeCount, path,
                     chosen))
    return;
  // The dialog is gone; what it covered is painted before the export holds
  // the event loop.
  Refresh(false);
  PaintNow(canvas_);
  const int typeIndex = TypedVectorType(path, chosen, kVector2DTypeCount);
  defParam.vectorType_ = typeIndex;
  if (ExportVectorTo(path, typeIndex) == GL2PS_SUCCESS)
    wxMessageBox(SavedPictureMessage(path), "Export Vector Graphics",
                 wxOK | wxICON_INFORMATION, this);
}
