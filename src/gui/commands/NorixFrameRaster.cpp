// The main window's raster image exports: one picture of the 3D view, or a
// series of 60 while the model turns once about the vertical axis.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include "core/document/DefaultParam.h"
#include "core/scene/Scene.h"
#include "gui/common/ExportNames.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/export/RasterExport.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/common/stdwrap.h"

namespace {

// A picture that could not be written: its file and the system's reason,
// which the failed write left in errno (permission denied when it left none).
void ReportNotWritable(const wxString &path, int err) {
  Error("Unable to open file %s for writing\n%s.", (const char *)path.utf8_str(),
        std::strerror(err ? err : EACCES));
}

// The save dialog of the raster exports, with the file type chosen last
// preselected. False when it was not closed with OK; otherwise the chosen
// path and file type.
bool AskRasterPath(wxWindow *parent, const Scene *scene, wxString &path, int &typeIndex) {
  wxString name, folder;
  ExportDefaultName(scene, name, folder);
  wxFileDialog dlg(parent, "Export Raster Image", folder, name, rasterexport::kWildcard,
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                   "filedlg");
  const int remembered = defParam.rasterType_;
  dlg.SetFilterIndex(remembered >= 0 && remembered < rasterexport::kTypeCount ? remembered : 0);
  if (dlg.ShowModal() != wxID_OK) return false;
  path = dlg.GetPath();
  typeIndex = dlg.GetFilterIndex();
  return true;
}

// The file type to write: the one whose extension the typed name ends in,
// else the chosen one; `path` is completed with its extension. The type is
// remembered for the next export. False (nothing to do) when there is no
// picture to export or no path was chosen.
bool TakeChoice(nxGLCanvas &view, wxString &path, int &typeIndex) {
  if (!view.HasScene() || path.empty()) return false;
  if (typeIndex < 0 || typeIndex >= rasterexport::kTypeCount) typeIndex = 0;
  typeIndex = rasterexport::TypedType(path, typeIndex);
  defParam.rasterType_ = typeIndex;
  return true;
}

// The size of the enlarged picture, checked against what can be held in
// memory and what the chosen file type can store. False (reported) when
// the picture cannot be made.
bool PictureSize(nxGLCanvas *view, int scale, int type, int &width, int &height) {
  int vw = 0, vh = 0;
  if (!rasterexport::ViewportSize(view, vw, vh)) {
    Error("The 3D view cannot be drawn for the image.\n");
    return false;
  }
  if (rasterexport::PictureBytes(vw, vh, scale) == 0) {
    Error("Failed to allocate memory for image\n"
          "(the view's %d x %d pixels at scale %d make %lld x %lld pixels, too many for this "
          "machine).",
          vw, vh, scale, (long long)vw * scale, (long long)vh * scale);
    return false;
  }
  width = vw * scale;
  height = vh * scale;
  const int side = rasterexport::MaxSide(type);
  if (width > side || height > side) {
    Error("A %s file holds at most %d pixels in each direction; the image would be %d x %d.",
          rasterexport::Extension(type), side, width, height);
    return false;
  }
  return true;
}

unsigned char *AllocatePicture(int width, int height) {
  unsigned char *picture =
      static_cast<unsigned char *>(std::malloc((size_t)width * (size_t)height * 3));
  if (!picture) Error("Failed to allocate memory for image\n");
  return picture;
}

}  // namespace

bool ExportChosenRasterImage(wxWindow *parent, nxGLCanvas &view, const wxString &chosen,
                             int typeIndex) {
  wxString path = chosen;
  if (!TakeChoice(view, path, typeIndex)) return false;
  Scene *scene = view.GetCurrentScene();
  const int scale = rasterexport::AskScale(parent);

  int width = 0, height = 0;
  if (!PictureSize(&view, scale, typeIndex, width, height)) return false;
  unsigned char *picture = AllocatePicture(width, height);
  if (!picture) return false;
  if (!Render3DOffscreen(&view, scene, picture, scale)) {
    std::free(picture);
    return false;
  }
  wxImage image(width, height, picture, false);  // takes the buffer over
  errno = 0;
  if (!SaveRasterImage(width, height, picture, &image, typeIndex, path)) {
    ReportNotWritable(path, errno);
    return false;
  }
  wxMessageBox(SavedPictureMessage(path), "Export Graphics", wxOK | wxICON_INFORMATION, parent);
  return true;
}

bool ExportChosenImageSeries(wxWindow *parent, nxGLCanvas &view, const wxString &chosen,
                             int typeIndex) {
  // The numbers go between the base and the extension, so the typed name
  // only tells the type.
  wxString typed = chosen;
  if (!TakeChoice(view, typed, typeIndex)) return false;
  Scene *scene = view.GetCurrentScene();
  const wxString ext = rasterexport::Extension(typeIndex);
  const wxString base = rasterexport::SeriesBase(chosen, ext);
  const int scale = rasterexport::AskScale(parent);

  int width = 0, height = 0;
  if (!PictureSize(&view, scale, typeIndex, width, height)) return false;
  unsigned char *picture = AllocatePicture(width, height);
  if (!picture) return false;
  bool ok = true;
  wxString first, last;
  {
    wxImage image(width, height, picture, true);  // the buffer stays ours
    for (int i = 1; i <= 60 && ok; ++i) {
      scene->view_.RotateY(0.10471975511965977);
      wxString name = wxString::Format("%s%03d%s%s", base, i, ".", ext);
      if (i == 1) first = name;
      last = name;
      if (!Render3DOffscreen(&view, scene, picture, scale)) {
        ok = false;
      } else if (errno = 0, !SaveRasterImage(width, height, picture, &image, typeIndex, name)) {
        ReportNotWritable(name, errno);
        ok = false;
      }
    }
  }
  std::free(picture);
  if (ok)
    wxMessageBox("A series of graphic files have successfully been saved:\n" + first + "\nto\n" +
                     last + "\n\nClick OK to continue.",
                 "Export Graphics", wxOK | wxICON_INFORMATION, parent);
  return ok;
}

void NorixFrame::OnExportRasterImage(wxCommandEvent &) {
  nxGLCanvas *view = GetCanvas();
  if (!view || !view->HasScene()) return;
  wxString path;
  int type = 0;
  if (AskRasterPath(this, view->GetCurrentScene(), path, type))
    ExportChosenRasterImage(this, *view, path, type);
}

void NorixFrame::OnExportImageSeries(wxCommandEvent &) {
  nxGLCanvas *view = GetCanvas();
  if (!view || !view->HasScene()) return;
  wxString path;
  int type = 0;
  if (AskRasterPath(this, view->GetCurrentScene(), path, type))
    ExportChosenImageSeries(this, *view, path, type);
}
