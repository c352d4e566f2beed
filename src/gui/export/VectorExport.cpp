#include "gui/export/VectorExport.h"

#include <GL/gl.h>
#include <gl2ps.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include "core/document/DefaultParam.h"
#include "core/document/ExportTypes.h"
#include "core/render/DisplayLists.h"
#include "core/render/GLContext.h"
#include "core/scene/Scene.h"
#include "core/util/AtomicWrite.h"
#include "gui/common/ExportNames.h"
#include "gui/common/PaintNow.h"
#include "gui/export/VectorPicture.h"
#include "gui/export/VectorShapes.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/common/stdwrap.h"

// The picture is captured from OpenGL and only what the screen shows is
// handed to gl2ps, already in painting order (VectorPicture): gl2ps neither
// sorts nor culls it. Translucent faces keep their opacity where the format
// has one (PDF, SVG); EPS and PostScript get them painted opaque in the
// colours the screen shows them in.
// PostScript and PDF renderers paint every pixel a shape touches where
// they do not anti-alias (gl2ps writes PDF faces as smooth-shaded meshes,
// which pdftoppm paints so even when it anti-aliases, as Ghostscript does
// without anti-aliasing), one pixel more around every outline than the
// screen, which paints the pixels whose centres a face covers: their
// outlines are written half a pixel in. A touched pixel reaches half a
// pixel past an edge along each axis, 0.71 pixels across an edge at 45
// degrees: PDF outlines move in that far. Ghostscript anti-aliases by
// default, and an edge it anti-aliases lies best half a pixel in whatever
// its direction: EPS and PostScript move outlines in half a pixel. SVG
// faces are written with crisp edges, which renderers paint by pixel
// centres.
// The vector types are the export ids from EXPORT_FIRST_VECTOR_IMAGE on.
const VectorImageType kVectorImageTypes[kVectorImageTypeCount] = {
    {ExportExtension(EXPORT_FIRST_VECTOR_IMAGE), GL2PS_EPS,
     GL2PS_DRAW_BACKGROUND | GL2PS_BEST_ROOT | GL2PS_NO_PS3_SHADING | GL2PS_NO_BLENDING, 0.5f,
     false},
    {ExportExtension(EXPORT_FIRST_VECTOR_IMAGE + 1), GL2PS_PDF,
     GL2PS_DRAW_BACKGROUND | GL2PS_BEST_ROOT | GL2PS_COMPRESS, 0.5f, true},
    {ExportExtension(EXPORT_FIRST_VECTOR_IMAGE + 2), GL2PS_PS,
     GL2PS_DRAW_BACKGROUND | GL2PS_NO_PS3_SHADING, 0.5f, false},
    {ExportExtension(EXPORT_FIRST_VECTOR_IMAGE + 3), GL2PS_SVG,
     GL2PS_DRAW_BACKGROUND | GL2PS_BEST_ROOT, 0.0f, false},
};

const char kVectorImageWildcard[] =
    "EPS file (*.eps)|*.eps|PDF files (*.pdf)|*.pdf|PostScript files (*.ps)|*.ps|"
    "SVG files (*.svg)|*.svg";

namespace {

// The page as gl2ps writes it, held in memory: gl2ps may need several
// attempts at a page, and an SVG page is rewritten once complete. Only the
// finished page goes to the file, through AtomicWrite, so that a target
// keeps its permissions, a link to it stays a link, a file that may not
// be written is refused, and a page that did not reach the disk whole
// replaces nothing.
class PageBuffer {
 public:
  PageBuffer() { Restart(); }
  ~PageBuffer() { Close(); }
  PageBuffer(const PageBuffer &) = delete;
  PageBuffer &operator=(const PageBuffer &) = delete;

  // Null when no memory was left for it.
  FILE *file() const { return file_; }
  // Empties the page for another attempt; false when that cannot be done.
  bool Restart() {
    Close();
    file_ = open_memstream(&data_, &size_);
    return file_ != nullptr;
  }
  // The page as written, valid until the next attempt; false when a write
  // to it failed.
  bool Written(const char *&data, size_t &size) {
    if (!file_ || std::fflush(file_) != 0 || std::ferror(file_)) return false;
    data = data_;
    size = size_;
    return true;
  }

 private:
  void Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
  }

  FILE *file_ = nullptr;
  char *data_ = nullptr;
  size_t size_ = 0;
};

// The division of the shape lists for the picture (VectorShapes), for the
// largest ball and bond they draw, never finer than the style's. A bond is
// one stack: the painting order does not depend on how finely it is cut.
void FitShapesToPicture(const Scene &scene, const GLContext &view, XStyle &style,
                        bool fineOutlines) {
  const double perUnit = PicturePixelsPerUnit(scene, view);
  const double ball = view.motion_.LargestBallRadius() * perUnit;
  if (ball > 0.0) {
    const int rows = style.sphereStacks_ - style.sphereStacks_ / 2;
    style.sphereSlices_ = fineOutlines ? PictureOutlineSides(ball, style.sphereSlices_)
                                       : PictureSides(ball, style.sphereSlices_);
    style.sphereStacks_ = 2 * PictureRows(ball, rows);
  }
  const double stick = view.motion_.LargestStickRadius() * perUnit;
  if (stick > 0.0)
    style.cylinderSlices_ = fineOutlines ? PictureOutlineSides(stick, style.cylinderSlices_)
                                         : PictureSides(stick, style.cylinderSlices_);
  style.cylinderStacks_ = 1;
}

// gl2ps asks for crisp edges on every face of an SVG picture (so that
// neighbouring faces leave no seams between them); asked once for the
// group that holds them all (and lines excepted), the file is about a
// quarter smaller. gl2ps joins lines that meet end to end into one
// polyline, which a renderer paints once where its segments overlap; the
// screen blends each line of a drawing on its own, so that an edge drawn
// twice (as the two faces of a polyhedron that meet at it draw it) is
// darker, and so is the joint of two lines: each segment is written as a
// line of its own. A page without the group stays as it is.
void CompactSvg(std::string &text) {
  const std::string group = "\n<g>\n", crisp = " shape-rendering=\"crispEdges\"";
  const size_t at = text.find(group);
  if (at == std::string::npos) return;
  std::string compact;
  compact.reserve(text.size());
  compact.append(text, 0, at);
  compact += "\n<g" + crisp + ">\n";
  // Lines keep their smooth edges, as gl2ps writes them.
  const std::string line = "<polyline ", smoothLine = "<polyline shape-rendering=\"auto\" ";
  const std::string points = "points=\"";
  size_t from = at + group.size();
  size_t face = text.find(crisp, from), stroke = text.find(line, from);
  for (;;) {
    const size_t next = std::min(face, stroke);
    compact.append(text, from, next == std::string::npos ? std::string::npos : next - from);
    if (next == std::string::npos) break;
    if (next == face) {
      from = face + crisp.size();
      face = text.find(crisp, from);
      continue;
    }
    from = stroke + line.size();
    stroke = text.find(line, from);
    // The line's attributes before its points, the points, and the rest.
    const size_t end = text.find("/>", from);
    const size_t list = text.find(points, from);
    if (end == std::string::npos || list == std::string::npos || list > end) {
      compact += smoothLine;
      continue;
    }
    const size_t first = list + points.size(), last = text.find('"', first);
    if (last == std::string::npos || last > end) {
      compact += smoothLine;
      continue;
    }
    std::vector<std::string> corners;
    for (size_t k = first; k < last;) {
      const size_t space = std::min(text.find(' ', k), last);
      if (space > k) corners.push_back(text.substr(k, space - k));
      k = space + 1;
    }
    const std::string before = text.substr(from, list - from), after = text.substr(last, end + 2 - last);
    if (corners.size() < 3) {
      compact += smoothLine;
      continue;
    }
    for (size_t k = 0; k + 1 < corners.size(); k++) {
      if (k > 0) compact += "\n";
      compact += smoothLine + before + points + corners[k] + " " + corners[k + 1] + after;
    }
    from = end + 2;
    if (stroke != std::string::npos && stroke < from) stroke = text.find(line, from);
    if (face != std::string::npos && face < from) face = text.find(crisp, from);
  }
  text.swap(compact);
}

// Sets what the capture needs in the view and restores it when done.
class CaptureState {
 public:
  CaptureState(nxGLCanvas &view, Scene &scene, bool fineOutlines)
      : view_(view),
        scene_(scene),
        saved_{scene.style_.sphereSlices_, scene.style_.sphereStacks_,
               scene.style_.cylinderSlices_, scene.style_.cylinderStacks_} {
    view_.vectorOutput_ = 1;
    FitShapesToPicture(scene_, view_, scene_.style_, fineOutlines);
    SetDisplayList(scene_, view_);
    CompileBatchForPicture(scene_, view_, fineOutlines);
  }
  ~CaptureState() {
    view_.vectorOutput_ = 0;
    scene_.style_.sphereSlices_ = saved_.sphereSlices_;
    scene_.style_.sphereStacks_ = saved_.sphereStacks_;
    scene_.style_.cylinderSlices_ = saved_.cylinderSlices_;
    scene_.style_.cylinderStacks_ = saved_.cylinderStacks_;
    SetDisplayList(scene_, view_);
  }

 private:
  nxGLCanvas &view_;
  Scene &scene_;
  struct {
    int sphereSlices_, sphereStacks_, cylinderSlices_, cylinderStacks_;
  } saved_;
};

// Writes a text of the picture through the program's vector-text hook at
// its raster position, in its colour.
void WriteText(const PictureText &t, const int *viewport) {
  if (!GLContext::gl2pstext) return;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], 0.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const GLboolean lit = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  glColor4fv(t.at.rgba);
  glRasterPos3f(t.at.x, t.at.y, -std::min(std::max(t.at.z, 0.0f), 1.0f) * 0.999f);
  GLContext::gl2pstext(t.text.c_str(), t.font.c_str(), t.size, t.align, t.angle);
  if (lit) glEnable(GL_LIGHTING);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

VectorProgress StatusBarProgress(wxWindow *window, const std::function<void()> &afterPaint) {
  wxFrame *frame = window ? dynamic_cast<wxFrame *>(wxGetTopLevelParent(window)) : nullptr;
  return [frame, afterPaint](const wxString &text) {
    wxStatusBar *bar = frame ? frame->GetStatusBar() : nullptr;
    if (!bar) return;
    bar->SetStatusText(text);
    // The export holds the event loop: the bar is painted now or not at all.
    PaintNow(bar);
    // Other OpenGL windows may have painted meanwhile, with their own
    // contexts made current.
    if (afterPaint) afterPaint();
  };
}

int CaptureVectorImage(const wxString &path, int typeIndex, const std::function<void()> &draw,
                       const FeedbackBufferSizes &sizes, const VectorProgress &progress,
                       VectorCapture mode) {
  auto report = [&](const wxString &text) {
    if (progress) progress(text);
  };
  if (typeIndex < 0 || typeIndex >= kVectorImageTypeCount) typeIndex = 0;
  const VectorImageType &type = kVectorImageTypes[typeIndex];
  const std::string narrow(path.fn_str());
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);

  // The file is opened before anything is drawn, so that a target that
  // cannot be written is told at once.
  if (narrow.empty()) {
    ReportNotWritable(narrow, ENOENT);
    return kVectorFileNotWritable;
  }
  AtomicWrite out(narrow);
  if (!out.file()) {
    ReportNotWritable(narrow, out.error());
    return kVectorFileNotWritable;
  }
  PageBuffer page;

  GLint state = GL2PS_UNINITIALIZED;
  bool tooLarge = false;
  if (mode == VectorCapture::AsDrawn) {
    // gl2ps captures the drawing itself, sorts it by depth and writes all of
    // it (a flat picture such as the 2D map).
    for (int size = sizes.initial;;) {
      if (size > sizes.largest / 4) {
        tooLarge = true;
        break;
      }
      size *= 4;
      if (!page.Restart()) {
        state = GL2PS_ERROR;
        break;
      }
      report(wxString::Format(
          "Vector image, step 1 of 2: drawing the picture (%d MB of primitives at most)...",
          static_cast<int>(static_cast<long long>(size) * 4 / 1048576)));
      const GLint begun = gl2psBeginPage(narrow.c_str(), "NORIX", viewport, type.format,
                                         GL2PS_SIMPLE_SORT, type.options, GL_RGBA, 0, nullptr, 1,
                                         1, 1, size, page.file(), narrow.c_str());
      if (begun == GL2PS_SUCCESS) {
        gl2psEnable(GL2PS_BLEND);
        gl2psBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      draw();
      if (begun == GL2PS_SUCCESS)
        report("Vector image, step 2 of 2: sorting and writing the primitives...");
      state = begun == GL2PS_SUCCESS ? gl2psEndPage() : GL2PS_UNINITIALIZED;
      if (state != GL2PS_OVERFLOW) break;
    }
  }
  // The drawing is captured into a feedback buffer that grows until it
  // holds the whole picture.
  CapturedPicture picture;
  for (int size = sizes.initial; mode == VectorCapture::WhatShows;) {
    if (size > sizes.largest / 4) {
      tooLarge = true;
      break;
    }
    size *= 4;
    report(wxString::Format(
        "Vector image, step 1 of 4: drawing the picture (%d MB of primitives at most)...",
        static_cast<int>(static_cast<long long>(size) * 4 / 1048576)));
    if (CapturePicture(draw, size, picture)) break;
  }
  if (!tooLarge && mode == VectorCapture::WhatShows) {
    report(wxString::Format("Vector image, step 2 of 4: finding what can be seen of %lu primitives...",
                            static_cast<unsigned long>(picture.primitives.size())));
    // Samples at three times the picture's resolution (the pixel centres
    // among them), so that faces of a few pixels are not lost between them;
    // fewer for a picture so large that the samples (some 17 bytes each)
    // would take more than about 150 MB.
    const double pixels = static_cast<double>(std::max(picture.viewport[2], 1)) *
                          static_cast<double>(std::max(picture.viewport[3], 1));
    int supersample = 3;
    while (supersample > 1 && pixels * supersample * supersample > 9.0e6) supersample--;
    const PicturePlan plan = PlanPicture(picture, supersample);
    const bool flat = type.format == GL2PS_SVG;
    const bool opaqueOnly = type.format == GL2PS_EPS || type.format == GL2PS_PS;
    // The page's own feedback buffer carries the texts only.
    for (int size = 4096 + 64 * static_cast<int>(std::min<size_t>(picture.texts.size(), 1 << 20));;
         size *= 4) {
      if (!page.Restart()) {
        state = GL2PS_ERROR;
        break;
      }
      report(wxString::Format("Vector image, step 3 of 4: writing %lu of %lu primitives...",
                              static_cast<unsigned long>(plan.order.size()),
                              static_cast<unsigned long>(picture.primitives.size())));
      const GLint begun = gl2psBeginPage(narrow.c_str(), "NORIX", viewport, type.format,
                                         GL2PS_NO_SORT, type.options, GL_RGBA, 0, nullptr, 1, 1,
                                         1, size, page.file(), narrow.c_str());
      if (begun != GL2PS_SUCCESS) {
        state = GL2PS_UNINITIALIZED;
        break;
      }
      gl2psEnable(GL2PS_BLEND);
      gl2psBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      WritePicture(picture, plan, flat, opaqueOnly,
                   [&](const PictureText &t) { WriteText(t, picture.viewport); },
                   type.outlineInset, type.insetAlongAxes, type.format == GL2PS_PDF);
      report("Vector image, step 4 of 4: sorting and writing the primitives...");
      state = gl2psEndPage();
      if (state != GL2PS_OVERFLOW || size > (1 << 26)) break;
    }
  }
  report(wxEmptyString);

  if (tooLarge) {
    Error("The picture holds too many lines and polygons for a vector image:\n"
          "%s was not written.",
          narrow.c_str());
    return GL2PS_OVERFLOW;
  }
  // A page without anything drawn on it is still a complete file.
  if (state == GL2PS_SUCCESS || state == GL2PS_NO_FEEDBACK) {
    const char *bytes = nullptr;
    size_t count = 0;
    if (!page.Written(bytes, count)) {
      ReportWriteFailed(narrow, ENOMEM);
      return kVectorFileNotWritable;
    }
    std::string svg;
    if (type.format == GL2PS_SVG) {
      svg.assign(bytes, count);
      CompactSvg(svg);
      bytes = svg.data();
      count = svg.size();
    }
    errno = 0;
    if (std::fwrite(bytes, 1, count, out.file()) != count || !out.Commit()) {
      ReportWriteFailed(narrow, out.error() ? out.error() : errno);
      return kVectorFileNotWritable;
    }
  }
  return state;
}

int ExportVectorImage(nxGLCanvas &view, Scene &scene, const wxString &path, int typeIndex,
                      const FeedbackBufferSizes &sizes, const VectorProgress &progress) {
  const std::string narrow(path.fn_str());
  if (!view.MakeContextCurrent()) {
    Error("The 3D view cannot be drawn now: %s was not written.", narrow.c_str());
    return kVectorViewNotDrawable;
  }
  int state;
  {
    // SVG faces are painted crisp, by the pixels whose centres they cover,
    // as the screen paints them: there outlines nearer the round paint the
    // screen's pixels. PDF and PostScript renderers smooth or widen
    // outlines, where the finer division adds slivers and bytes only.
    const bool svg = typeIndex >= 0 && typeIndex < kVectorImageTypeCount &&
                     kVectorImageTypes[typeIndex].format == GL2PS_SVG;
    CaptureState capture(view, scene, svg);
    state = CaptureVectorImage(path, typeIndex, [&] { view.RepaintScene(&scene, false); }, sizes,
                               progress ? progress
                                        : StatusBarProgress(&view, [&view] { view.MakeContextCurrent(); }),
                               VectorCapture::WhatShows);
  }
  view.Refresh(false);
  return state;
}

namespace {

// The extensions of the first `count` vector types, in the filters' order.
std::vector<wxString> VectorExtensions(int count) {
  std::vector<wxString> extensions;
  for (int i = 0; i < count; ++i) extensions.push_back(kVectorImageTypes[i].extension);
  return extensions;
}

}  // namespace

int TypedVectorType(wxString &path, int chosen, int count) {
  if (count < 1 || count > kVectorImageTypeCount) count = kVectorImageTypeCount;
  if (chosen < 0 || chosen >= count) chosen = 0;
  return TypedExportType(path, VectorExtensions(count), chosen);
}

int ExportChosenVectorImage(wxWindow *parent, nxGLCanvas &view, const wxString &chosen,
                            int typeIndex) {
  Scene *scene = view.GetCurrentScene();
  if (!scene || chosen.empty()) return GL2PS_UNINITIALIZED;
  wxString path = chosen;
  typeIndex = TypedVectorType(path, typeIndex, kVectorImageTypeCount);
  defParam.vectorType_ = typeIndex;
  const int state = ExportVectorImage(view, *scene, path, typeIndex);
  if (state == GL2PS_SUCCESS)
    wxMessageBox(SavedPictureMessage(path), "Export Vector Graphics",
                 wxOK | wxICON_INFORMATION, parent);
  return state;
}

bool AskVectorPath(wxWindow *parent, const Scene *scene, const char *wildcard, int count,
                   wxString &path, int &typeIndex) {
  if (count < 1 || count > kVectorImageTypeCount) count = kVectorImageTypeCount;
  const int remembered =
      defParam.vectorType_ >= 0 && defParam.vectorType_ < count ? defParam.vectorType_ : 0;
  return AskExportPath(parent, "Export Vector Image", scene, wildcard, remembered,
                       VectorExtensions(count), path, typeIndex);
}

void NorixFrame::OnExportVectorImage(wxCommandEvent &) {
  nxGLCanvas *view = GetCanvas();
  if (!view || !view->HasScene()) return;
  wxString path;
  int type = 0;
  if (!AskVectorPath(this, view->GetCurrentScene(), kVectorImageWildcard, kVectorImageTypeCount,
                     path, type))
    return;
  // The dialog is gone; what it covered is painted before the export holds
  // the event loop for seconds.
  Refresh(false);
  PaintNow(view);
  ExportChosenVectorImage(this, *view, path, type);
}
