// The main window's raster image exports: one picture of the 3D view, or a
// series of 60 while the model turns once about the vertical axis.
#include <cerrno>
#include <cstdlib>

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

// The buffer of the enlarged picture of the view (rasterexport::NewPicture);
// null (reported) when it cannot be had.
unsigned char *NewViewPicture(nxGLCanvas *view, int scale, int type, int &width, int &height) {
  int vw = 0, vh = 0;
  if (!rasterexport::ViewportSize(view, vw, vh)) {
    Error("The 3D view cannot be drawn for the image.\n");
    return nullptr;
  }
  return rasterexport::NewPicture(vw, vh, scale, type, width, height);
}

}  // namespace

bool ExportChosenRasterImage(wxWindow *parent, nxGLCanvas &view, const wxString &chosen,
                             int typeIndex) {
  wxString path = chosen;
  if (!TakeChoice(view, path, typeIndex)) return false;
  Scene *scene = view.GetCurrentScene();
  const int scale = rasterexport::AskScale(parent);

  int width = 0, height = 0;
  unsigned char *picture = NewViewPicture(&view, scale, typeIndex, width, height);
  if (!picture) return false;
  if (!Render3DOffscreen(&view, scene, picture, scale)) {
    std::free(picture);
    return false;
  }
  if (!rasterexport::SavePicture(picture, width, height, typeIndex, path)) return false;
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
  unsigned char *picture = NewViewPicture(&view, scale, typeIndex, width, height);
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
      } else if (!rasterexport::WritePicture(width, height, picture, &image, typeIndex, name)) {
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
  if (rasterexport::AskPath(this, view->GetCurrentScene(), path, type))
    ExportChosenRasterImage(this, *view, path, type);
}

void NorixFrame::OnExportImageSeries(wxCommandEvent &) {
  nxGLCanvas *view = GetCanvas();
  if (!view || !view->HasScene()) return;
  wxString path;
  int type = 0;
  if (rasterexport::AskPath(this, view->GetCurrentScene(), path, type))
    ExportChosenImageSeries(this, *view, path, type);
}
