#include "gui/export/VectorExport.h"

#include <GL/gl.h>
#include <gl2ps.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include "core/document/DefaultParam.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Scene.h"
#include "gui/common/ExportNames.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/common/stdwrap.h"

// The primitives are sorted by depth and painted back to front, so what lies
// behind an opaque face is painted over as on the screen. They are not
// culled against each other: the culling tree that gl2ps builds costs more
// per primitive the more there are (eight cells of garnet took half a minute), and
// it takes translucent faces for opaque ones, dropping what the screen shows
// through them.
const VectorImageType kVectorImageTypes[kVectorImageTypeCount] = {
    {"eps", GL2PS_EPS,
     GL2PS_DRAW_BACKGROUND | GL2PS_BEST_ROOT | GL2PS_NO_PS3_SHADING | GL2PS_NO_BLENDING},
    {"pdf", GL2PS_PDF, GL2PS_DRAW_BACKGROUND | GL2PS_BEST_ROOT | GL2PS_COMPRESS},
    {"ps", GL2PS_PS, GL2PS_DRAW_BACKGROUND | GL2PS_NO_PS3_SHADING},
    {"svg", GL2PS_SVG, GL2PS_DRAW_BACKGROUND | GL2PS_BEST_ROOT},
};

const char kVectorImageWildcard[] =
    "EPS file (*.eps)|*.eps|PDF files (*.pdf)|*.pdf|PostScript files (*.ps)|*.ps|"
    "SVG files (*.svg)|*.svg";

namespace {

const char kNotWritable[] = "Unable to open file %s for writing\nPermission denied.";

// A file opened for writing under a unique name in the folder of the final
// one, so that renaming it into place is one step; removed unless kept.
class TemporaryOutput {
 public:
  explicit TemporaryOutput(const std::string &target) : target_(target) {
    std::string pattern = target + ".XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0) return;
    // mkstemp makes the file private; the picture gets the permissions any
    // new file of the user would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (!file_) {
      close(fd);
      unlink(pattern.c_str());
      return;
    }
    name_ = pattern;
  }
  ~TemporaryOutput() {
    if (file_) fclose(file_);
    if (!name_.empty()) unlink(name_.c_str());
  }
  FILE *file() const { return file_; }
  // Empties the file for another attempt at the page.
  bool Restart() {
    fflush(file_);
    return fseek(file_, 0, SEEK_SET) == 0 && ftruncate(fileno(file_), 0) == 0;
  }
  // Closes the file and puts it in place of the target; false (and the
  // temporary file gone) when writing or renaming failed.
  bool Keep() {
    const bool written = !ferror(file_);
    const bool closed = fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed || std::rename(name_.c_str(), target_.c_str()) != 0) return false;
    name_.clear();
    return true;
  }

 private:
  std::string target_, name_;
  FILE *file_ = nullptr;
};

// Sets what the capture needs in the view and restores it when done.
class CaptureState {
 public:
  CaptureState(nxGLCanvas &view, Scene &scene)
      : view_(view), scene_(scene), stacks_(scene.style_.cylinderStacks_) {
    view_.vectorOutput_ = 1;
    scene_.style_.cylinderStacks_ = 20;
    SetDisplayList(scene_, view_);
  }
  ~CaptureState() {
    view_.vectorOutput_ = 0;
    scene_.style_.cylinderStacks_ = stacks_;
    SetDisplayList(scene_, view_);
  }

 private:
  nxGLCanvas &view_;
  Scene &scene_;
  int stacks_;
};

}  // namespace

VectorProgress StatusBarProgress(wxWindow *window) {
  wxFrame *frame = window ? dynamic_cast<wxFrame *>(wxGetTopLevelParent(window)) : nullptr;
  return [frame](const wxString &text) {
    wxStatusBar *bar = frame ? frame->GetStatusBar() : nullptr;
    if (!bar) return;
    bar->SetStatusText(text);
    // The export holds the event loop: the bar is painted now or not at all.
    bar->Update();
  };
}

int CaptureVectorImage(const wxString &path, int typeIndex, const std::function<void()> &draw,
                       const FeedbackBufferSizes &sizes, const VectorProgress &progress) {
  auto report = [&](const wxString &text) {
    if (progress) progress(text);
  };
  if (typeIndex < 0 || typeIndex >= kVectorImageTypeCount) typeIndex = 0;
  const VectorImageType &type = kVectorImageTypes[typeIndex];
  const std::string narrow(path.fn_str());
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);

  TemporaryOutput out(narrow);
  if (narrow.empty() || !out.file()) {
    Error(kNotWritable, narrow.c_str());
    return kVectorFileNotWritable;
  }

  GLint state = GL2PS_UNINITIALIZED;
  bool tooLarge = false;
  // Every attempt starts the page afresh in an empty file.
  for (int size = sizes.initial;;) {
    if (size > sizes.largest / 4) {
      tooLarge = true;
      break;
    }
    size *= 4;
    if (!out.Restart()) {
      state = GL2PS_ERROR;
      break;
    }
    report(wxString::Format("Vector image: drawing the picture (%d MB of primitives at most)...",
                            static_cast<int>(static_cast<long long>(size) * 4 / 1048576)));
    const GLint begun = gl2psBeginPage(narrow.c_str(), "NORIX", viewport, type.format,
                                       GL2PS_SIMPLE_SORT, type.options, GL_RGBA, 0, nullptr, 1, 1,
                                       1, size, out.file(), narrow.c_str());
    if (begun == GL2PS_SUCCESS) {
      // Translucent faces keep their opacity in the formats that have one
      // (PDF, SVG); the others (NO_BLENDING) fill them with their colour.
      gl2psEnable(GL2PS_BLEND);
      gl2psBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    draw();
    if (begun == GL2PS_SUCCESS) report("Vector image: sorting and writing the primitives...");
    state = begun == GL2PS_SUCCESS ? gl2psEndPage() : GL2PS_UNINITIALIZED;
    if (state != GL2PS_OVERFLOW) break;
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
    if (!out.Keep()) {
      Error(kNotWritable, narrow.c_str());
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
    CaptureState capture(view, scene);
    state = CaptureVectorImage(path, typeIndex, [&] { view.RepaintScene(&scene, false); }, sizes,
                               progress ? progress : StatusBarProgress(&view));
  }
  view.Refresh(false);
  return state;
}

int TypedVectorType(wxString &path, int chosen, int count) {
  if (count < 1 || count > kVectorImageTypeCount) count = kVectorImageTypeCount;
  if (chosen < 0 || chosen >= count) chosen = 0;
  std::vector<wxString> extensions;
  for (int i = 0; i < count; ++i) extensions.push_back(kVectorImageTypes[i].extension);
  return TypedExportType(path, extensions, chosen);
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

void NorixFrame::OnExportVectorImage(wxCommandEvent &) {
  nxGLCanvas *view = GetCanvas();
  if (!view || !view->HasScene()) return;
  wxString name, folder;
  ExportDefaultName(view->GetCurrentScene(), name, folder);
  wxFileDialog dialog(this, "Export Vector Image", folder, name, kVectorImageWildcard,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  const int remembered = defParam.vectorType_;
  if (remembered >= 0 && remembered < kVectorImageTypeCount) dialog.SetFilterIndex(remembered);
  if (dialog.ShowModal() != wxID_OK) return;
  ExportChosenVectorImage(this, *view, dialog.GetPath(), dialog.GetFilterIndex());
}
