// The local service of the running instance: later starts connect to it
// and hand over the paths named on their command lines, one Execute
// request per path; each accepted path opens in a main window the user can
// see (see OpenReceivedPath).
#pragma once

#include <functional>
#include <string>

#include <wx/sckipc.h>
#include <wx/weakref.h>

// Receives every accepted path and the window made earlier for the same
// start (see OpenReceivedPath).
using ReceivedPathSink = std::function<void(const wxString &path, wxWeakRef<wxWindow> &made)>;

// One accepted connection; the toolkit owns it once it is accepted.
class nxConnection : public wxTCPConnection {
 public:
  explicit nxConnection(ReceivedPathSink sink) : sink_(std::move(sink)) {}

  // Checks the peer (our own user only) and the message (a UTF-8 absolute
  // path of bounded length, ending in its NUL); anything else is refused,
  // reported in the Output page and never opened. Passes a good path on to
  // OnExec.
  bool OnExecute(const wxString &topic, const void *data, size_t size,
                 wxIPCFormat format) override;
  // `data` is a checked path: it is opened (see OpenReceivedPath). True.
  bool OnExec(const wxString &topic, const wxString &data) override;

 private:
  ReceivedPathSink sink_;
  int peer_ = 0;  // 0 not checked yet, 1 our user, -1 refused
  // The main window this connection made, reused for its later paths so
  // that one start makes at most one new window.
  wxWeakRef<wxWindow> made_;
};

class nxServer : public wxTCPServer {
 public:
  // The default server opens every accepted path (OpenReceivedPath).
  nxServer();
  explicit nxServer(ReceivedPathSink sink);
  ~nxServer() override;

  // Refuses a topic other than "norix", and any connection while a modal
  // dialog or message box is shown.
  wxConnectionBase *OnAcceptConnection(const wxString &topic) override;

 private:
  ReceivedPathSink sink_;
};

// Opens `path` as a path handed over by another start: the first main
// window of OpenFrames the user can see on the current workspace becomes
// current; without one, `made` (a window made earlier for the same start)
// or else a new main window (the New Window command of the current one).
// The path is queued to that window as an OpenPathEvent with number 0, and
// the window is brought forward.
void OpenReceivedPath(const wxString &path, wxWeakRef<wxWindow> &made);

// True while a modal dialog or message box runs (counted through the
// toolkit's modal-dialog hook, which also sees native message boxes).
bool ModalDialogShown();
