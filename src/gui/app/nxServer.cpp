/*
 * Receives file paths from other starts of the program over wx IPC and hands them to a window of
 * this one. A connection is accepted only on the agreed topic and while no modal dialog runs. Each
 * text sent by Execute must then pass the user, format and path checks in OnExecute before OnExec
 * gives it to the sink. The default sink, OpenReceivedPath, chooses a window and queues an event
 * there, so the file is not read inside the IPC callback.
 */
#include "gui/app/nxServer.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include "core/util/IO.h"
#include "gui/common/Events.h"
#include "gui/app/InstanceService.h"
#include "gui/mainwindow/NorixFrame.h"

namespace {

// Counts the modal dialogs and message boxes that run. The toolkit calls
// the hook around every modal run, native message boxes included, which a
// look at the dialogs' modal flags would miss.
class ModalCounter : public wxModalDialogHook {
 public:
  int count = 0;

 protected:
  int Enter(wxDialog *) override {
    count++;
    // wxID_NONE lets the dialog run as usual; another value would be taken as its answer and the
    // dialog would not appear.
    return wxID_NONE;
  }
  void Exit(wxDialog *) override {
    if (count > 0) count--;
  }
};

ModalCounter &Counter() {
  // Made once and never deleted, so the hook stays registered until the process ends.
  static ModalCounter *counter = [] {
    ModalCounter *c = new ModalCounter;
    c->Register();
    return c;
  }();
  return *counter;
}

void Refuse(const char *why) {
  IO::Printf("A request from another start of the program was refused: %s.\n", why);
}

}  // namespace

bool ModalDialogShown() {
  if (Counter().count > 0) return true;
  // A dialog that was already modal when the counter was registered is not in the count; this scan
  // finds it.
  for (wxWindow *w : wxTopLevelWindows) {
    wxDialog *dialog = dynamic_cast<wxDialog *>(w);
    if (dialog && dialog->IsModal()) return true;
  }
  return false;
}

nxServer::nxServer() : nxServer(OpenReceivedPath) {}

nxServer::nxServer(ReceivedPathSink sink) : sink_(std::move(sink)) {
  // Counting starts before any dialog can run.
  Counter();
}

nxServer::~nxServer() = default;

wxConnectionBase *nxServer::OnAcceptConnection(const wxString &topic) {
  if (topic != kInstanceTopic) return nullptr;
  if (ModalDialogShown()) return nullptr;
  return new nxConnection(sink_);
}

bool nxConnection::OnExecute(const wxString &topic, const void *data, size_t size,
                             wxIPCFormat format) {
  // The peer is asked once per connection: 0 is not yet asked, 1 the same user, -1 another. A
  // missing socket counts as another user.
  if (peer_ == 0) peer_ = m_sock && PeerIsSameUser(m_sock->GetSocket()) ? 1 : -1;
  if (peer_ < 0) {
    Refuse("it comes from another user");
    return false;
  }
  if (format != wxIPC_UTF8TEXT) {
    Refuse("it is not UTF-8 text");
    return false;
  }
  std::string path, why;
  if (!CheckReceivedPath(data, size, &path, &why)) {
    Refuse(why.c_str());
    return false;
  }
  return OnExec(topic, wxString::FromUTF8(path.data(), path.size()));
}

bool nxConnection::OnExec(const wxString &, const wxString &data) {
  // made_ goes by reference, so the window chosen for one path is offered again for the
  // connection's next path.
  if (sink_) sink_(data, made_);
  return true;
}

void OpenReceivedPath(const wxString &path, wxWeakRef<wxWindow> &made) {
  NorixFrame *frame = ChooseWindowForOpening(made.get());
  if (!frame) return;
  made = frame;
  // An empty path opens nothing and only brings the window forward.
  if (!path.empty()) {
    wxCommandEvent *event = new wxCommandEvent(OpenPathEvent);
    event->SetString(path);
    event->SetInt(0);
    wxQueueEvent(frame, event);
  }
  if (frame->IsIconized()) frame->Iconize(false);
  frame->Raise();
  frame->SetFocus();
}
