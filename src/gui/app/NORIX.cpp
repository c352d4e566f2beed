#include "gui/app/NORIX.h"

#include <GL/gl.h>
#include <gl2ps.h>

#include <clocale>
#include <exception>
#include <new>

#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "base/OutOfMemoryEnd.h"
#include "core/document/Document.h"
#include "core/render/GLContext.h"
#include "core/util/IO.h"
#include "gui/app/StartGuard.h"
#include "gui/common/Events.h"
#include "gui/view/GLWarmUp.h"
#include "gui/view/MainFrame.h"
#include "gui/start/Startup.h"
#include "gui/start/StartupTrace.h"
#include "gui/common/stdwrap.h"
#include "gui/style/DlgAllPropPoly.h"

void PrintOpenGLInfo() {
  // Without a current context the strings are null.
  auto text = [](GLenum name) {
    const GLubyte *s = glGetString(name);
    return s ? reinterpret_cast<const char *>(s) : "(unknown)";
  };
  GLint viewport[2] = {0, 0}, depth = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  IO::Printf("OpenGL version: %s\n", text(GL_VERSION));
  IO::Printf("Video configuration: %s\n", text(GL_RENDERER));
  IO::Printf("Maximum supported width and height of the viewport: %i x %i\n", viewport[0],
             viewport[1]);
  IO::Printf("OpenGL depth buffer bit: %i\n\n", depth);
}

bool NORIX::startRefused_ = false;

NORIX::NORIX() {}
NORIX::~NORIX() {}

bool NORIX::OnInit() {
  StartupMark("toolkit started");
  // The toolkit's message boxes of logged errors are captioned with the
  // name the user started the program by.
  SetAppDisplayName(wxString::FromUTF8(ProgramName()));
  StartOpenGLWarmUp();
  GLContext::gl_attrib = GuiGLAttribs;
  instance_.reset();

  SetCLocale();
  if (!EnsureDecimalPoint()) {
    wxMessageBox(kLocaleMessage, kLocaleCaption, wxOK | wxICON_INFORMATION, nullptr);
    startRefused_ = true;
    return false;
  }

  std::vector<std::string> words;
  for (int i = 0; i < argc; i++) words.push_back(std::string(argv[i].mb_str(wxConvLibc)));
  NarrowArgs args;
  args.Set(words);
  switch (StartCore(args.argc(), args.argv.data())) {
    case CoreStart::Failed: startRefused_ = true; return false;
    case CoreStart::BatchOver: return false;
    case CoreStart::Running: break;
  }

  StartupMark("library started");
  GLContext::gl2pstext = gl2psTextOpt;

  std::vector<std::string> absolute;
  for (size_t i = 1; i < words.size(); i++) {
    std::string path = words[i];
    IO::toAbsolutePath(path, "");
    absolute.push_back(path);
  }
  instance_ = MakeInstanceLink();
  if (instance_->HandOverToRunningInstance(absolute)) return false;
  if (!instance_->Serve()) wxLogDebug("Failed to create an IPC service.");

  StartupMark("instance link");
  wxImage::AddHandler(new wxPNGHandler);
  wxImage::AddHandler(new wxJPEGHandler);
  wxImage::AddHandler(new wxTIFFHandler);
  LoadPolyStyleBitmaps();

  StartupMark("pictures");
  // The list stays as the settings gave it: each 3D view is made with the
  // form of it that the display supports (DisplayGLAttributes), so a request
  // the display meets only in part (multisampling without an accumulation
  // buffer) is neither lost nor written back changed.
  InstallIoHooks();

  const int *r = defParam.mainWindowRect_;
  MainFrame *frame = CreateMainFrame(wxPoint(r[0], r[1]), wxSize(r[2], r[3]));
  StartupMark("main window built");
  frame->Show(true);
  if (defParam.windowFlags_ & DefaultParam::MAIN_WINDOW_MAXIMISED) frame->Maximize(true);

  StartupMark("main window shown");
  // The 3D view has its own OpenGL context now.
  FinishOpenGLWarmUp();
  PrintOpenGLInfo();
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  DisplaySampleBuffers = sampleBuffers;

  for (size_t i = 0; i < absolute.size(); i++) {
    wxCommandEvent *event = new wxCommandEvent(OpenPathEvent);
    event->SetString(wxString(absolute[i].c_str(), wxConvLibc));
    event->SetInt(static_cast<int>(i));
    wxQueueEvent(frame, event);
    pathsQueued_ = true;
  }
  StartupMark("start-up done");
  EndStartGuard();
  return true;
}

int NORIX::OnRun() { return wxAppBase::OnRun(); }

void NORIX::OnUnhandledException() {
  // Called inside the toolkit's handler, where the exception can be looked
  // at again.
  if (std::current_exception()) {
    try {
      throw;
    } catch (const std::bad_alloc &) {
      EndForWantOfMemory("to go on");
    } catch (...) {
    }
  }
  wxApp::OnUnhandledException();
}

void NORIX::OnEventLoopEnter(wxEventLoopBase *loop) {
  wxApp::OnEventLoopEnter(loop);
  // The toolkit would first paint the new window's empty view and only then,
  // when idle, open the files. Opening them as the main loop starts makes
  // the first picture the structure itself. They are still handled by the
  // event loop, in their order, after start-up has returned.
  if (!pathsQueued_ || !loop || !loop->IsMain()) return;
  pathsQueued_ = false;
  ProcessPendingEvents();
}

int NORIX::OnExit() {
  Document::FinalizeLibrary();
  instance_.reset();
  return 0;
}

void NORIX::OpenFiles(const wxArrayString &paths) {
  if (!CurrentFrame) return;
  for (const wxString &p : paths) {
    wxCommandEvent *event = new wxCommandEvent(OpenPathEvent);
    event->SetString(p);
    event->SetInt(0);
    wxQueueEvent(CurrentFrame.get(), event);
  }
}
