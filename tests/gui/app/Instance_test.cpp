// One running instance per user and display. The names of the lock and of
// the socket, the checks on what arrives over the socket (the peer and the
// message), the running instance's service in this process with clients in
// other threads and processes, and the program itself started twice as a
// user does, with left-overs of crashed instances and an instance that does
// not answer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "ChildProcess.h"
#include "GuiTest.h"
#include "MessageBoxRecord.h"
#include "UnansweredDialogs.h"
#include "core/document/Document.h"
#include "gui/app/InstanceLink.h"
#include "gui/app/InstanceService.h"
#include "gui/common/PathText.h"
#include "gui/app/nxServer.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(NORIX_BIN_DIR) + "NORIX-gui";

// ---------------------------------------------------------------- a raw client
// The toolkit's connection messages, written by hand so that tests can send
// what the program itself never would.
std::string Text32(const std::string &s) {
  std::string m;
  const std::uint32_t n = static_cast<std::uint32_t>(s.size());
  for (int i = 0; i < 4; i++) m += static_cast<char>((n >> (8 * i)) & 0xff);
  return m + s;
}

int ConnectTo(const std::string &path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// Reads until the other side closes the connection. False when the read
// fails first (the receive timeout of ConnectTo included).
bool WaitForClose(int fd) {
  char buffer[256];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// Connects with `topic`, sends each message as one Execute request of
// format `format`, then the request to disconnect, and waits until the
// service closes the connection: the service reads a connection's requests
// in order, so by then it has handled every message. Returns the answer to
// the connection (10 accepted, 9 refused), -1 when nothing could be
// connected or read, -2 when an accepted connection was not closed.
int SendRaw(const std::string &path, const std::string &topic,
            const std::vector<std::string> &messages, int format = 17) {
  const int fd = ConnectTo(path);
  if (fd < 0) return -1;
  const std::string hello = std::string(1, '\x0a') + Text32(topic);
  unsigned char answer = 0;
  int result = -1;
  if (send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size()) &&
      recv(fd, &answer, 1, 0) == 1)
    result = answer;
  if (result == 10) {
    std::string out;
    for (const std::string &m : messages)
      out += std::string(1, '\x01') + static_cast<char>(format) + Text32(m);
    out += '\x0b';
    if (send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()) ||
        !WaitForClose(fd))
      result = -2;
  }
  close(fd);
  return result;
}

// ---------------------------------------------------------------- names

TEST(InstanceNames, LockAndSocketNamesPerUserAndDisplay) {
  EXPECT_EQ(InstanceLockName("ann", ":0"), ".NORIX3-ann:0.pid");
  EXPECT_EQ(InstanceLockName("ann", ""), ".NORIX3-ann.pid");
  EXPECT_EQ(InstanceServiceName("/home/ann/.NORIX/", "ann", ":0"), "/home/ann/.NORIX/norix_ann:0");
  // Two users, or one user on two displays, never share a lock or socket.
  EXPECT_NE(InstanceLockName("ann", ":0"), InstanceLockName("bob", ":0"));
  EXPECT_NE(InstanceLockName("ann", ":0"), InstanceLockName("ann", ":1"));
  EXPECT_NE(InstanceServiceName("/p/", "ann", ":0"), InstanceServiceName("/p/", "ann", ":1"));
  // A display named by a path stays one file name.
  EXPECT_EQ(InstanceLockName("ann", "/tmp/x/org:0"), ".NORIX3-ann_tmp_x_org:0.pid");
  EXPECT_EQ(InstanceServiceName("/p/", "a/b", "/d:0"), "/p/norix_a_b_d:0");
}

// ---------------------------------------------------------------- messages

TEST(InstanceMessages, OnlyBoundedUtf8AbsolutePathsEndingInNulPass) {
  const std::string longest = "/" + std::string(kMaxReceivedPath - 1, 'a');
  const struct {
    std::string bytes;
    bool ok;
  } cases[] = {
      {std::string("/home/ann/x.cif\0", 16), true},
      {std::string("/tmp/\xc3\xbc\xe2\x82\xac.cif\0", 15), true},  // ü and €
      {longest + '\0', true},
      {longest + "a" + '\0', false},  // one byte too long
      {std::string("x.cif\0", 6), false},
      {std::string("./x.cif\0", 8), false},
      {std::string("~/x.cif\0", 8), false},
      {std::string("\0", 1), false},
      {std::string(), false},
      {"/home/ann/x.cif", false},                          // no NUL
      {std::string("/a\0/b\0", 6), false},                 // NUL inside
      {std::string("/a\xff.cif\0", 8), false},             // not UTF-8
      {std::string("/a\xc0\xaf.cif\0", 9), false},         // overlong "/"
      {std::string("/a\xed\xa0\x80.cif\0", 10), false},    // surrogate
      {std::string("/a\xe2\x82\0", 5), false},             // cut short
      {std::string("/a\xf4\x90\x80\x80\0", 7), false},     // above U+10FFFF
  };
  for (const auto &c : cases) {
    std::string path, why;
    const bool ok = CheckReceivedPath(c.bytes.data(), c.bytes.size(), &path, &why);
    EXPECT_EQ(ok, c.ok) << "message of " << c.bytes.size() << " bytes: " << why;
    if (ok) EXPECT_EQ(path + '\0', c.bytes);
    else EXPECT_FALSE(why.empty());
  }
}

// ---------------------------------------------------------------- peers

TEST(InstancePeers, AConnectedPeerOfOurOwnUserPasses) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(PeerIsSameUser(pair[0]));
  EXPECT_TRUE(PeerIsSameUser(pair[1]));
  close(pair[0]);
  close(pair[1]);
  // Something that is no socket has no peer.
  int pipes[2];
  ASSERT_EQ(pipe(pipes), 0);
  EXPECT_FALSE(PeerIsSameUser(pipes[0]));
  close(pipes[0]);
  close(pipes[1]);
  EXPECT_FALSE(PeerIsSameUser(-1));
}

// Run as root, the test can be another user: a child process that takes
// the user id of "nobody" connects to a listening socket.
TEST(InstancePeers, APeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
  const std::string path = dir / "s";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(ConnectTo(path) >= 0 ? 0 : 1);
  }
  const int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  EXPECT_FALSE(PeerIsSameUser(peer));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(peer);
  close(listener);
}

// ---------------------------------------------------------------- the service

// A running instance's service in this process; clients run in other
// threads (or processes) while the test pumps the events that serve them.
class InstanceService : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    path = dir / "norix_test";
    std::string why;
    ASSERT_TRUE(PrepareServicePath(path, &why)) << why;
    server = std::make_unique<nxServer>(
        [this](const wxString &p, wxWeakRef<wxWindow> &) { received.push_back(p.utf8_string()); });
    ASSERT_TRUE(server->Create(path));
  }
  void TearDown() override {
    server.reset();
    GuiTest::TearDown();
  }
  // Runs `client` in a thread and serves it until the client ends; returns
  // its result. A client of SendRaw ends when the service has closed its
  // connection, after the last of its requests.
  int Serve(const std::function<int()> &client) {
    std::atomic<bool> done{false};
    int result = -1;
    std::thread t([&] {
      result = client();
      done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 15000)) << "the client did not end";
    t.join();
    return result;
  }

  TempDir dir;
  std::string path;
  std::unique_ptr<nxServer> server;
  std::vector<std::string> received;
};

TEST_F(InstanceService, TheSocketIsForOurUserAlone) {
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(InstanceService, GoodPathsPassAndEverythingElseIsRefused) {
  const std::string good = "/tmp/a b/\xc3\xbc.cif";
  const std::string tooLong = "/" + std::string(5000, 'a');
  const int answer = Serve([&] {
    return SendRaw(path, "norix",
                   {good + '\0', std::string("x.cif\0", 6), tooLong + '\0',
                    "/no/nul", std::string("/a\xff\0", 4), "/second.cif" + std::string(1, '\0')});
  });
  EXPECT_EQ(answer, 10);
  EXPECT_EQ(received, (std::vector<std::string>{good, "/second.cif"}));

  // Text of another format is refused as well.
  received.clear();
  EXPECT_EQ(Serve([&] { return SendRaw(path, "norix", {std::string("/x.cif\0", 7)}, 1); }), 10);
  EXPECT_TRUE(received.empty());
}

TEST_F(InstanceService, AnotherTopicIsRefused) {
  EXPECT_EQ(Serve([&] { return SendRaw(path, "Norix", {std::string("/x.cif\0", 7)}); }), 9);
  EXPECT_EQ(Serve([&] { return static_cast<int>(ProbeInstance(path, "other", 5000)); }),
            static_cast<int>(ProbeAnswer::Refused));
  EXPECT_EQ(Serve([&] { return static_cast<int>(ProbeInstance(path, "norix", 5000)); }),
            static_cast<int>(ProbeAnswer::Accepted));
  EXPECT_TRUE(received.empty());
}

// While a dialog or a message box runs modally no connection is taken: the
// paths would otherwise be opened inside its loop. A native message box
// does not mark itself modal; the count of modal runs catches it.
TEST_F(InstanceService, ModalDialogsAndMessageBoxesRefuseConnections) {
  ShowMessageBoxes shown;  // the box is closed by the timer below
  for (int kind = 0; kind < 2; kind++) {
    std::atomic<bool> done{false};
    ProbeAnswer answer = ProbeAnswer::Nobody;
    std::thread t;
    wxTimer timer;
    std::unique_ptr<wxDialog> dialog;
    std::unique_ptr<wxMessageDialog> box;
    auto start = [&] {
      t = std::thread([&] {
        answer = ProbeInstance(path, "norix", 5000);
        done = true;
      });
    };
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
      if (!t.joinable()) start();
      if (!done) return;
      timer.Stop();
      if (dialog) dialog->EndModal(wxID_OK);
      if (box) gtk_dialog_response(GTK_DIALOG(box->GetHandle()), GTK_RESPONSE_OK);
    });
    timer.Start(20);
    if (kind == 0) {
      dialog = std::make_unique<wxDialog>(nullptr, wxID_ANY, "Busy");
      dialog->ShowModal();
    } else {
      box = std::make_unique<wxMessageDialog>(nullptr, "Busy", "NORIX", wxOK);
      box->ShowModal();
    }
    if (t.joinable()) t.join();
    EXPECT_EQ(static_cast<int>(answer), static_cast<int>(ProbeAnswer::Refused))
        << (kind == 0 ? "dialog" : "message box");
  }
  EXPECT_FALSE(ModalDialogShown());
  EXPECT_EQ(Serve([&] { return static_cast<int>(ProbeInstance(path, "norix", 5000)); }),
            static_cast<int>(ProbeAnswer::Accepted));
}

// Only our own user may hand paths over, even when the socket's mode would
// let others in.
TEST_F(InstanceService, PathsFromAnotherUserAreNotOpened) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  auto runAs = [&](uid_t uid) {
    const pid_t child = fork();
    if (child == 0) {
      if (uid != 0 && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(2);
      _exit(SendRaw(path, "norix", {std::string("/x.cif\0", 7)}) == 10 ? 0 : 1);
    }
    // The child ends after the service closed its connection.
    int status = -1;
    bool ended = false;
    auto reaped = [&] { return ended || (ended = waitpid(child, &status, WNOHANG) == child); };
    EXPECT_TRUE(PumpUntil(reaped, 10000));
    return status;
  };
  EXPECT_EQ(runAs(65534), 0);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(runAs(0), 0);
  EXPECT_EQ(received, std::vector<std::string>{"/x.cif"});
}

TEST(InstanceSocketPath, LeftOversAreRemovedOnlyWhenOursAndDead) {
  TempDir dir;
  std::string why;
  // A socket nobody listens on (a crashed instance's) may go.
  const std::string dead = dir / "dead";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, dead.c_str(), sizeof addr.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  close(fd);
  EXPECT_TRUE(PrepareServicePath(dead, &why)) << why;
  EXPECT_EQ(ProbeInstance(dead, "norix", 1000), ProbeAnswer::Nobody);

  // Something else at the path stays, and no service is made there.
  const std::string file = dir.Write("file", "data");
  EXPECT_FALSE(PrepareServicePath(file, &why));
  EXPECT_TRUE(fs::exists(file));

  // A path too long for a socket address, a missing folder.
  EXPECT_FALSE(PrepareServicePath(dir / std::string(200, 'n'), &why));
  EXPECT_FALSE(PrepareServicePath(dir / "none/s", &why));

  // A folder open to others is made private first.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  EXPECT_TRUE(PrepareServicePath(dir / "s", &why)) << why;
  struct stat st;
  ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// ---------------------------------------------------------------- the busy answer

// The running instance refuses the connection (a modal dialog is open
// there): the later start says so in a box and ends without handing over.
TEST(InstanceLinkClient, ARefusingInstanceGetsTheBusyMessage) {
  TempDir dir;
  const std::string home = dir / "home", pref = dir / "pref/";
  fs::create_directories(home);
  fs::create_directories(pref);
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const std::string savedPref = prefdir;
  setenv("HOME", home.c_str(), 1);
  prefdir = pref;
  std::string login;
  ToNarrow(wxGetUserId(), login);
  const char *d = std::getenv("DISPLAY");
  const std::string display = d ? d : "";

  // Another process holds the lock as a live instance does, until the pipe
  // closes.
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  const std::string lock = home + "/" + InstanceLockName(login, display);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLK, &fl) != 0) _exit(1);
    const std::string pid = std::to_string(getpid());
    if (write(fd, pid.c_str(), pid.size() + 1) < 0) _exit(1);
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    close(hold[1]);
    while (read(hold[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(hold[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);

  // Its socket answers every connection with a refusal.
  const std::string socketPath = InstanceServiceName(pref, login, display);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  std::thread refuser([listener] {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    char hello[16];
    if (recv(fd, hello, sizeof hello, 0) > 0) send(fd, "\x09", 1, MSG_NOSIGNAL);
    close(fd);
  });

  ShownMessage shown;
  bool ended = false;
  std::unique_ptr<InstanceLink> link = MakeInstanceLink();
  wxTEST_DIALOG(ended = link->HandOverToRunningInstance({"/tmp/x.cif"}),
                RecordMessageBox(&shown));
  EXPECT_TRUE(ended);
  EXPECT_FALSE(PathsWereHandedOver());
  EXPECT_EQ(shown.title, "NORIX");
  EXPECT_EQ(shown.message,
            "Sorry, the existing instance may be too busy to respond.\n Please "
            "close any open dialogs and retry.");
  link.reset();
  // The later start leaves the holder's lock alone.
  EXPECT_TRUE(fs::exists(lock));

  refuser.join();
  close(listener);
  close(hold[1]);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  setenv("HOME", savedHome.c_str(), 1);
  prefdir = savedPref;
}

// ---------------------------------------------------------------- the program

// A user's private folders: home (where the lock lives), settings (where
// the socket lives) and a working folder with a structure file.
struct UserFolders {
  TempDir dir;
  std::string home = dir / "home", pref = dir / "pref/", work = dir / "work";
  UserFolders() {
    fs::create_directories(home);
    fs::create_directories(pref);
    fs::create_directories(work);
    fs::copy_file(NORIX_DATA_DIR "examples/NaCl.cif", work + "/x.cif");
  }
  // The start-up trace lets a test wait for the program's paints.
  std::map<std::string, std::string> env() const {
    return {{"HOME", home}, {"NORIX_PREF", pref}, {"NORIX_TRACE_STARTUP", "1"}};
  }
  std::string display() const {
    const char *d = std::getenv("DISPLAY");
    return d ? d : "";
  }
  std::string login() const;
  std::string lock() const { return home + "/" + InstanceLockName(login(), display()); }
  std::string socket() const { return InstanceServiceName(pref, login(), display()); }
};

std::string UserFolders::login() const {
  std::string name;
  ToNarrow(wxGetUserId(), name);
  return name;
}

Window WaitForWindow(Display *d, const std::string &title, int ms) {
  Window w = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    w = FindTopLevel(d, title);
    if (w || std::chrono::steady_clock::now() >= end) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool WaitFor(const std::function<bool()> &done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string ArtefactFolder() {
  const char *shots = std::getenv("NORIX_GUI_TEST_SHOTS");
  return shots && *shots ? shots : NORIX_ARTEFACT_DIR;
}

class InstanceProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
  }
  // Starts the first instance and waits until it serves its socket.
  std::unique_ptr<ChildProcess> StartFirst(const UserFolders &u) {
    auto child = std::make_unique<ChildProcess>(std::vector<std::string>{kProgram}, u.env(), u.work);
    EXPECT_NE(WaitForWindow(display, "NORIX", 60000), 0u);
    EXPECT_TRUE(WaitFor(
        [&] { return ProbeInstance(u.socket(), "norix", 2000) == ProbeAnswer::Accepted; }, 20000))
        << "the first instance does not serve " << u.socket();
    return child;
  }
  // Closes the window titled `title` and waits for `child` to end.
  ChildResult Close(ChildProcess &child, const std::string &title) {
    if (Window w = FindTopLevel(display, title)) RequestClose(display, w);
    return child.Wait(30000);
  }
  Display *display = nullptr;
};

// The user starts the program, then names a file in a second start: the
// second start hands the path (made absolute in its own working folder)
// over and ends with status 0; the first opens it in a tab.
TEST_F(InstanceProgram, ASecondStartHandsItsFileToTheFirst) {
  UserFolders u;
  auto first = StartFirst(u);
  struct stat st;
  ASSERT_EQ(lstat(u.socket().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);

  // Without arguments nothing is opened.
  const ChildResult none = RunChild({kProgram}, u.env(), u.work, 30000);
  ASSERT_TRUE(none.exited) << none.err;
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(FindTopLevel(display, "x.cif - NORIX"), 0u);

  auto settings = [&u] {
    std::ifstream in(u.pref + "NORIX.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string before = settings();
  const ChildResult second = RunChild({kProgram, "x.cif"}, u.env(), u.work, 30000);
  ASSERT_TRUE(second.exited) << second.err;
  EXPECT_EQ(second.status, 0) << second.err;
  const Window w = WaitForWindow(display, "x.cif - NORIX", 30000);
  ASSERT_NE(w, 0u) << "the first instance did not open the file";
  // The picture once the structure is drawn in full.
  EXPECT_NE(first->WaitForError("paint: full quality", 30000), std::string::npos)
      << first->ErrorSoFar();
  SaveWindowPicture(display, w, ArtefactFolder(), "Instance_handed_over");
  // The second start wrote no settings.
  EXPECT_EQ(settings(), before);

  const ChildResult end = Close(*first, "x.cif - NORIX");
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0) << end.err;
  // The lock and the socket go with the instance.
  EXPECT_FALSE(fs::exists(u.lock()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(u.socket())));
}

// A crashed instance leaves its lock (naming a process that is gone, or
// whose number now belongs to another program) and its socket: neither
// keeps the next start from serving.
TEST_F(InstanceProgram, LeftOversOfACrashedInstanceDoNotStopAStart) {
  for (int kind = 0; kind < 2; kind++) {
    UserFolders u;
    // A process number that is free (a child that has ended), or a live
    // one (this test's) that holds no lock on the file.
    pid_t pid = getpid();
    if (kind == 0) {
      pid = fork();
      if (pid == 0) _exit(0);
      waitpid(pid, nullptr, 0);
    }
    const std::string lock = u.lock();
    FILE *f = std::fopen(lock.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%d", static_cast<int>(pid));
    std::fclose(f);
    ASSERT_EQ(chmod(lock.c_str(), 0600), 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, u.socket().c_str(), sizeof addr.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    close(fd);

    auto first = StartFirst(u);
    const ChildResult second = RunChild({kProgram, "x.cif"}, u.env(), u.work, 30000);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(WaitForWindow(display, "x.cif - NORIX", 30000), 0u) << "kind " << kind;
    const ChildResult end = Close(*first, "x.cif - NORIX");
    EXPECT_EQ(end.status, 0) << end.err;
  }
}

// The lock holder neither answers nor lets go (it hangs): a later start
// does not wait for it but opens its file itself.
TEST_F(InstanceProgram, AStartDoesNotWaitForAnInstanceThatDoesNotAnswer) {
  UserFolders u;
  // This process holds the lock as a live instance does...
  const int lockFd = open(u.lock().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(lockFd, 0);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(lockFd, F_SETLK, &fl), 0);
  const std::string pid = std::to_string(getpid());
  ASSERT_EQ(write(lockFd, pid.c_str(), pid.size() + 1), static_cast<ssize_t>(pid.size() + 1));
  // ...and listens on the socket without ever answering.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, u.socket().c_str(), sizeof addr.sun_path - 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);

  const auto started = std::chrono::steady_clock::now();
  ChildProcess child({kProgram, "x.cif"}, u.env(), u.work);
  const Window w = WaitForWindow(display, "x.cif - NORIX", 60000);
  ASSERT_NE(w, 0u) << "the start waited for the silent instance";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(50));
  const ChildResult end = Close(child, "x.cif - NORIX");
  EXPECT_EQ(end.status, 0) << end.err;
  // The silent holder's lock and socket are left alone.
  EXPECT_TRUE(fs::exists(u.lock()));
  EXPECT_TRUE(fs::exists(fs::symlink_status(u.socket())));
  close(listener);
  close(lockFd);
}

}  // namespace
