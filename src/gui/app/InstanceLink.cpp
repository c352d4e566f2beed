#include "gui/app/InstanceLink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "core/document/Document.h"
#include "core/util/IO.h"
#include "gui/app/InstanceService.h"
#include "gui/common/PathText.h"
#include "gui/app/nxServer.h"

namespace {

bool handedOver = false;

const char kBusyText[] =
    "Sorry, the existing instance may be too busy to respond.\n Please close any open dialogs "
    "and retry.";

// How long a later start looks for the running instance's socket (which
// appears just after the lock while that instance starts up), and how long
// it waits for an answer on it.
const int kFindMs = 2000, kAnswerMs = 3000;

std::string Login() {
  std::string login;
  ToNarrow(wxGetUserId(), login);
  return login;
}

std::string Display() {
  const char *d = std::getenv("DISPLAY");
  return d ? d : "";
}

// Removes the lock file at `path` when it is a regular file of ours that no
// process holds a lock on (the holder of a live lock keeps it locked);
// true when it did.
bool RemoveUnheldLockFile(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
    return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool unheld = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
  close(fd);
  if (unheld) unlink(path.c_str());
  return unheld;
}

ProbeAnswer AskRunningInstance(const std::string &service) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFindMs);
  for (;;) {
    const ProbeAnswer a = ProbeInstance(service, kInstanceTopic, kAnswerMs);
    if (a != ProbeAnswer::Nobody || std::chrono::steady_clock::now() >= end) return a;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// One lock per user and display in the home folder; the first start holds
// it and serves a socket in the settings folder, later starts hand their
// paths over to it.
class ServiceLink : public InstanceLink {
 public:
  bool HandOverToRunningInstance(const std::vector<std::string> &paths) override {
    const std::string login = Login(), display = Display();
    service_ = InstanceServiceName(prefdir, login, display);
    const std::string lockName = InstanceLockName(login, display);
    std::string home;
    ToNarrow(wxGetHomeDir(), home);
    if (!TakeLock(lockName)) {
      // Without a lock this start runs on its own and serves nobody.
      checker_.reset();
      return false;
    }
    if (!checker_->IsAnotherRunning()) return false;
    checker_.reset();
    // The lock names a live process, but a lock file that nobody holds is
    // a left-over whose process number was given to another program.
    if (RemoveUnheldLockFile(home + "/" + lockName)) {
      if (!TakeLock(lockName)) {
        checker_.reset();
        return false;
      }
      if (!checker_->IsAnotherRunning()) return false;
      checker_.reset();
    }

    const ProbeAnswer answer = AskRunningInstance(service_);
    if (answer == ProbeAnswer::Nobody || answer == ProbeAnswer::Silent) {
      // The lock holder does not answer (it may be stuck, or a process that
      // took over the pid of an instance that crashed): start normally.
      wxLogDebug("The running instance does not answer; starting on its own.");
      return false;
    }
    if (answer == ProbeAnswer::Accepted && Send(paths)) {
      handedOver = true;
      return true;
    }
    wxMessageBox(kBusyText, "NORIX", wxOK | wxICON_INFORMATION, nullptr);
    return true;
  }

  bool Serve() override {
    // Another instance serves, or the lock could not be made.
    if (!checker_) return true;
    std::string why;
    bool ok = PrepareServicePath(service_, &why);
    if (ok) {
      server_ = std::make_unique<nxServer>();
      ok = server_->Create(FromNarrow(service_));
      // The toolkit makes the socket for us alone; make sure of it.
      if (ok) ok = chmod(service_.c_str(), 0600) == 0;
      if (!ok) why = "the socket cannot be made: " + service_;
    }
    if (!ok) {
      wxLogDebug("%s", why.c_str());
      server_.reset();
      // Without a service later starts could not hand anything over: they
      // may as well run on their own.
      checker_.reset();
    }
    return ok;
  }

 private:
  // Creates the checker on the lock `name` in the home folder. The checker
  // reports its troubles (a lock file of another owner, wrong permissions)
  // through the toolkit's log, which would show them in a box and keep a
  // later start from ending: they go to the debug log only.
  bool TakeLock(const std::string &name) {
    wxLogNull quiet;
    checker_ = std::make_unique<wxSingleInstanceChecker>();
    return checker_->Create(FromNarrow(name), wxString());
  }

  bool Send(const std::vector<std::string> &paths) {
    wxTCPClient client;
    wxConnectionBase *connection =
        client.MakeConnection("localhost", FromNarrow(service_), kInstanceTopic);
    if (!connection) return false;
    for (const std::string &path : paths) {
      wxString text;
      if (!NarrowToWx(path, text)) {
        IO::PrintError("%s\nThis path is no text of the character set in use; it was not "
                       "handed over.\n", path.c_str());
        continue;
      }
      const wxScopedCharBuffer utf8 = text.utf8_str();
      connection->Execute(utf8.data(), utf8.length() + 1, wxIPC_UTF8TEXT);
    }
    connection->Disconnect();
    delete connection;
    return true;
  }

  std::string service_;
  // Declared in this order so that the socket goes before the lock.
  std::unique_ptr<wxSingleInstanceChecker> checker_;
  std::unique_ptr<nxServer> server_;
};

}  // namespace

std::unique_ptr<InstanceLink> MakeInstanceLink() { return std::make_unique<ServiceLink>(); }

bool PathsWereHandedOver() { return handedOver; }
