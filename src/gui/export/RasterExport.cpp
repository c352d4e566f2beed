#include "gui/export/RasterExport.h"

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "core/document/DefaultParam.h"
#include "core/document/ExportTypes.h"
#include "core/render/BitmapFile.h"
#include "core/render/DisplayLists.h"
#include "core/render/Repaint.h"
#include "core/scene/Scene.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"
#include "gui/common/ExportNames.h"
#include "gui/common/SaveTypeLink.h"
#include "gui/common/stdwrap.h"
#include "gui/view/FontAtlas.h"
#include "gui/view/ReadPixels.h"
#include "gui/view/nxGLCanvas.h"

namespace rasterexport {

const char *const kWildcard =
    "BMP file (*.bmp)|*.bmp|EPS file (*.eps)|*.eps|JPEG file (*.jpg)|*.jpg|"
    "JPEG 2000 file (*.jp2)|*.jp2|PNG file (*.png)|*.png|PPM file (*.ppm)|*.ppm|"
    "RAW file (*.raw)|*.raw|RGB file (*.rgb)|*.rgb|TGA file (*.tga)|*.tga|"
    "TIFF file (*.tif)|*.tif";

namespace {

// The WriteBitmapFile mode of a file type, 0 for those the toolkit writes.
int WriterMode(int typeIndex) {
  switch (typeIndex) {
    case 1: return BITMAP_EPS;
    case 5: return BITMAP_PPM;
    case 6: return BITMAP_RAW;
    case 7: return BITMAP_SGI;
    case 8: return BITMAP_TGA;
    case 9: return BITMAP_TIFF;
    default: return 0;
  }
}

}  // namespace

// The raster types are the export ids from EXPORT_FIRST_IMAGE on, in the
// dialog's order.
const char *Extension(int typeIndex) {
  if (typeIndex < 0 || typeIndex >= kTypeCount) return "";
  return ExportExtension(EXPORT_FIRST_IMAGE + typeIndex);
}

namespace {

std::vector<wxString> Extensions() {
  std::vector<wxString> extensions;
  for (int k = 0; k < kTypeCount; k++) extensions.push_back(Extension(k));
  return extensions;
}

}  // namespace

int TypedType(wxString &path, int chosen) { return TypedExportType(path, Extensions(), chosen); }

int MaxSide(int typeIndex) {
  switch (typeIndex) {
    case 2: return 65500;  // the JPEG library's limit
    case 7:
    case 8: return kBitmapMaxSide;
    default: return INT_MAX;
  }
}

wxString SeriesBase(const wxString &path, const wxString &ext) {
  const wxString tail = path.AfterLast('.');
  if (path.Find('.') != wxNOT_FOUND && SaveTypeLink::SpellsExtension(tail, ext))
    return path.Left(path.length() - tail.length() - 1);
  return path;
}

bool AskPath(wxWindow *parent, const Scene *scene, wxString &path, int &typeIndex) {
  const int remembered = defParam.rasterType_ >= 0 && defParam.rasterType_ < kTypeCount
                             ? defParam.rasterType_
                             : 0;
  return AskExportPath(parent, "Export Raster Image", scene, kWildcard, remembered, Extensions(),
                       path, typeIndex);
}

unsigned char *NewPicture(int viewWidth, int viewHeight, int scale, int typeIndex, int &width,
                          int &height) {
  // The size is worked out in 64 bits and checked before anything is
  // allocated: 100 times a large view is more than memory or the image
  // formats hold.
  if (scale < 1 || PictureBytes(viewWidth, viewHeight, scale) == 0) {
    Error("Failed to allocate memory for image\n"
          "(the view's %d x %d pixels at scale %d make %lld x %lld pixels, too many for this "
          "machine).",
          viewWidth, viewHeight, scale, (long long)viewWidth * scale,
          (long long)viewHeight * scale);
    return nullptr;
  }
  const int w = viewWidth * scale, h = viewHeight * scale;
  const int side = MaxSide(typeIndex);
  if (w > side || h > side) {
    Error("A %s file holds at most %d pixels in each direction; the image would be %d x %d.",
          Extension(typeIndex), side, w, h);
    return nullptr;
  }
  unsigned char *picture = static_cast<unsigned char *>(std::malloc((size_t)w * (size_t)h * 3));
  if (!picture) {
    Error("Failed to allocate memory for image\n");
    return nullptr;
  }
  width = w;
  height = h;
  return picture;
}

bool WritePicture(int width, int height, unsigned char *rgb, wxImage *image, int typeIndex,
                  const wxString &path) {
  const wxScopedCharBuffer spelled = path.fn_str();
  const std::string narrow = spelled.data() ? spelled.data() : "";
  if (narrow.empty()) {
    ReportNotWritable(path, ENOENT);
    return false;
  }
  {
    // The writers open the file themselves; opening it here first tells a
    // file that cannot be opened from a write that failed once it was.
    AtomicWrite probe(narrow);
    if (!probe.file()) {
      ReportNotWritable(path, probe.error());
      return false;
    }
  }
  wxString written = path;
  errno = 0;
  if (SaveRasterImage(width, height, rgb, image, typeIndex, written)) return true;
  ReportWriteFailed(narrow, errno);
  return false;
}

bool SavePicture(unsigned char *picture, int width, int height, int typeIndex, wxString &path) {
  wxImage image(width, height, picture, false);  // takes the buffer over
  return WritePicture(width, height, picture, &image, typeIndex, path);
}

int AskScale(wxWindow *parent) {
  wxDialog dlg(parent, wxID_ANY, "Export image", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog");
  wxBoxSizer *top = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(&dlg, wxID_ANY, "Scale  x"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  wxSpinCtrl *spin = new wxSpinCtrl(&dlg, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, 1, 100, 1, "wxSpinCtrl");
  row->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  top->Add(row, 0, wxALL, 5);
  // Return in the field presses the default button, OK.
  wxButton *ok = new wxButton(&dlg, wxID_OK, "OK");
  ok->SetDefault();
  top->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
  dlg.SetSizerAndFit(top);
  dlg.Centre(wxBOTH);
  dlg.ShowModal();
  return std::clamp(spin->GetValue(), 1, 100);
}

bool ViewportSize(nxGLCanvas *view, int &width, int &height) {
  if (!view || !view->MakeContextCurrent()) return false;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  width = viewport[2];
  height = viewport[3];
  return width > 0 && height > 0;
}

int RaisedCount(int count, int factor, int scale) {
  const long long v = (long long)count * std::max(factor, 1) * std::max(scale, 1);
  return v >= 256 ? 256 : (int)v;
}

uint64_t PictureBytes(int viewWidth, int viewHeight, int scale) {
  if (viewWidth <= 0 || viewHeight <= 0 || scale <= 0) return 0;
  const uint64_t w = (uint64_t)viewWidth * (uint64_t)scale;
  const uint64_t h = (uint64_t)viewHeight * (uint64_t)scale;
  if (w > INT_MAX || h > INT_MAX) return 0;
  const uint64_t bytes = 3 * w * h;
  // The toolkit's image counts its bytes in an int.
  if (bytes > (uint64_t)INT_MAX) return 0;
  // Allocations the system grants lazily may fail only once the pages are
  // touched; keep well inside the physical memory.
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0 && bytes > (uint64_t)pages * (uint64_t)pageSize / 2) return 0;
  return bytes;
}

}  // namespace rasterexport

namespace {

// The label colour and glyph atlas of the view for its current scene, as
// the view's own set-up makes them; the export draws labels at the
// enlarged size in between.
void ReloadLabelFont(nxGLCanvas *view, Scene *scene) {
  nxGLCanvas::LabelColourFor(scene->style_.background_, view->labelColour_);
  view->labelAlpha_ = 255;
  view->font_.SetColor(view->labelColour_, 255);
  std::string atlas = progvar + "img/fonts.raw";
  view->LoadGLFont(atlas, fontatlas::kEdge, fontatlas::kEdge);
}

void LoadViewProjection(const Scene *scene, double aspect) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (scene->style_.flags_ & XStyle::Perspective)
    glFrustum(-0.2, 0.2, -0.2 / aspect, 0.2 / aspect, 1.0, 10.0);
  else
    glOrtho(-1.0, 1.0, -1.0 / aspect, 1.0 / aspect, 1.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

bool Render3DOffscreen(nxGLCanvas *view, Scene *scene, unsigned char *picture, int scale) {
  int vw = 0, vh = 0;
  if (!scene || !picture || scale < 1 || !rasterexport::ViewportSize(view, vw, vh)) {
    IO::PrintError("The 3D view cannot be drawn for the image.\n");
    return false;
  }
  std::vector<unsigned char> tile;
  try {
    tile.resize((size_t)vw * (size_t)vh * 3);
  } catch (const std::bad_alloc &) {
    IO::PrintError("Failed to allocate memory for image\n");
    return false;
  }

  XStyle &style = scene->style_;
  const int stacks = style.sphereStacks_, slices = style.sphereSlices_,
            cylinder = style.cylinderSlices_;
  const int factor = defParam.stacksFactor_;
  style.sphereStacks_ = rasterexport::RaisedCount(stacks, factor, scale);
  style.sphereSlices_ = rasterexport::RaisedCount(slices, factor, scale);
  style.cylinderSlices_ = rasterexport::RaisedCount(cylinder, factor, scale);
  view->exportScale_ = scale;
  if (scale > 1) ReloadLabelFont(view, scene);
  const bool smoothWasOff = !glIsEnabled(GL_LINE_SMOOTH);
  if (smoothWasOff) {
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  }
  scene->Sort_polygon();
  SetDisplayList(*scene, *view);

  const double a = view->aspect_;
  const bool perspective = (style.flags_ & XStyle::Perspective) != 0;
  // The jittered passes are summed in the accumulation buffer; a
  // multisampled view has none (its samples smooth the picture).
  GLint accumulation = 0;
  glGetIntegerv(GL_ACCUM_RED_BITS, &accumulation);
  const bool antialias = (view->smoothing_ & DefaultParam::LINE_SMOOTHING) != 0 && accumulation > 0;
  const size_t rowBytes = (size_t)vw * 3, pictureRow = rowBytes * (size_t)scale;
  for (int h = 0; h < scale; ++h) {
    for (int m = 0; m < scale; ++m) {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      if (perspective)
        glFrustum(-0.2 + 0.4 * m / scale, -0.2 + 0.4 * (m + 1) / scale,
                  (-0.2 + 0.4 * h / scale) / a, (-0.2 + 0.4 * (h + 1) / scale) / a, 1.0, 10.0);
      else
        glOrtho(-1.0 + 2.0 * m / scale, -1.0 + 2.0 * (m + 1) / scale,
                (-1.0 + 2.0 * h / scale) / a, (-1.0 + 2.0 * (h + 1) / scale) / a, 1.0, 20.0);
      glMatrixMode(GL_MODELVIEW);
      Repaint(*scene, *view, antialias);
      ReadBackBuffer(vw, vh, tile.data());
      // OpenGL rows run from the bottom; the picture's from the top.
      for (int i = 0; i < vh; ++i) {
        const size_t row = (size_t)scale * vh - 1 - (size_t)h * vh - i;
        std::memcpy(picture + row * pictureRow + (size_t)m * rowBytes, tile.data() + i * rowBytes,
                    rowBytes);
      }
    }
  }
  std::vector<unsigned char>().swap(tile);
  LoadViewProjection(scene, a);

  view->exportScale_ = 1;
  style.sphereStacks_ = stacks;
  style.sphereSlices_ = slices;
  style.cylinderSlices_ = cylinder;
  if (smoothWasOff) glDisable(GL_LINE_SMOOTH);
  SetDisplayList(*scene, *view);
  if (scale > 1) ReloadLabelFont(view, scene);
  return true;
}

namespace {

void EnsureImageHandlers() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
}

// Encodes through the toolkit in memory and writes the bytes into a
// temporary file that replaces `path` only once it is complete. The
// toolkit's encoders do not look at whether their writes reached the file:
// a full disk would pass for a saved picture. On failure errno tells why
// the file could not be written (left as the encoder left it when the
// encoding failed).
bool SaveWithToolkit(wxImage *image, const std::string &path, wxBitmapType type) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  int err = 0;  // kept past the removal of the temporary file
  bool saved = false;
  {
    AtomicWrite out(path);
    wxMemoryOutputStream encoded;
    bool encodedOk = false;
    if (out.file() && image && image->IsOk()) {
      wxLogNull quiet;  // failures are reported by the caller
      encodedOk = image->SaveFile(encoded, type);
    }
    const size_t size = encoded.GetSize();
    if (!out.file()) {
      err = out.error();
    } else if (encodedOk) {
      errno = 0;
      const wxStreamBuffer *bytes = encoded.GetOutputStreamBuffer();
      if (size > 0 && std::fwrite(bytes->GetBufferStart(), 1, size, out.file()) != size)
        err = errno ? errno : EIO;
      else if (out.Commit())
        saved = true;
      else
        err = out.error();
    }
  }
  if (err) errno = err;
  return saved;
}

}  // namespace

bool SaveRasterImage(int width, int height, unsigned char *rgb, wxImage *image, int typeIndex,
                     wxString &path) {
  if (typeIndex < 0 || typeIndex >= rasterexport::kTypeCount) return false;
  EnsureImageHandlers();
  auto narrow = [](const wxString &s) {
    const wxScopedCharBuffer buf = s.fn_str();
    return std::string(buf.data() ? buf.data() : "");
  };
  if (const int mode = rasterexport::WriterMode(typeIndex))
    return WriteBitmapFile(narrow(path).c_str(), rgb, width, height, mode) == 1;
  switch (typeIndex) {
    case 0: return SaveWithToolkit(image, narrow(path), wxBITMAP_TYPE_BMP);
    case 2: return SaveWithToolkit(image, narrow(path), wxBITMAP_TYPE_JPEG);
    case 4: return SaveWithToolkit(image, narrow(path), wxBITMAP_TYPE_PNG);
    default: break;
  }
  // JPEG 2000: a BMP beside the wanted file, converted, then removed. The
  // BMP is written and checked like any other picture, so that a full disk
  // is told as such rather than as a BMP that cannot be read back.
  path += "~";
  const std::string bmp = narrow(path);
  bool ok = false;
  int err = 0;
  if (!bmp.empty() && image && image->IsOk()) {
    errno = 0;
    ok = SaveWithToolkit(image, bmp, wxBITMAP_TYPE_BMP) && ConvertBmpToJp2(bmp.c_str()) == 0;
    if (!ok) err = errno;
  }
  if (!bmp.empty()) std::remove(bmp.c_str());
  if (err) errno = err;
  return ok;
}
