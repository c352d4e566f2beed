/*
 * Gives the running instance's lock and socket their names, makes the socket's place ready, and
 * finds out whether a live instance answers there. A later start calls ProbeInstance on the name
 * from InstanceServiceName; the serving instance calls PrepareServicePath first, which uses the
 * same probe to tell a dead socket from a live one. Messages that arrive are checked by
 * CheckReceivedPath before their path is used. Nothing is kept between calls.
 */
#include "gui/app/InstanceService.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/util/Utf8.h"

// The probe must send the topic that the real connection uses, so both take it from here.
const char kInstanceTopic[] = "norix";

namespace {

// Works on its own copy. A display such as "/tmp/x:0" becomes "_tmp_x:0"; with its slashes it
// would name a file in some other folder.
std::string WithoutSlashes(std::string s) {
  for (char &c : s)
    if (c == '/') c = '_';
  return s;
}

// A Unix socket address for `path`; false when the path does not fit.
bool SocketAddress(const std::string &path, sockaddr_un *addr) {
  // The zeros also supply the NUL after the path, which the copy below leaves out.
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // A path as long as the array is refused too, since it would leave no room for that NUL.
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}

// Milliseconds left until `end`, at least 0.
int Remaining(std::chrono::steady_clock::time_point end) {
  // Never negative, because poll takes a negative timeout as "wait for ever".
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Writes all of `bytes` to the non-blocking socket before `end`.
bool WriteAll(int fd, const std::string &bytes, std::chrono::steady_clock::time_point end) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a peer that has hung up into an error here; otherwise SIGPIPE could end
    // the program.
    const ssize_t w = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (w > 0) {
      // A send may take only part of the bytes; the next round goes on from there.
      done += static_cast<std::size_t>(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, Remaining(end)) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The toolkit's connection messages: a one-byte code, and for a text its
// byte length as a little-endian 32-bit number followed by its UTF-8 bytes.
const unsigned char kConnect = 10, kFail = 9, kDisconnect = 11;

// For "norix" this gives ten bytes: 10, then 5 0 0 0, then the five letters.
std::string ConnectMessage(const std::string &topic) {
  std::string m(1, static_cast<char>(kConnect));
  const std::uint32_t n = static_cast<std::uint32_t>(topic.size());
  // Shifting puts the lowest byte first whatever the byte order of the machine.
  for (int i = 0; i < 4; i++) m += static_cast<char>((n >> (8 * i)) & 0xff);
  return m + topic;
}

}  // namespace

// Login "user" on display ":0" gives ".NORIX3-user:0.pid".
std::string InstanceLockName(const std::string &login, const std::string &display) {
  return ".NORIX3-" + WithoutSlashes(login) + WithoutSlashes(display) + ".pid";
}

// The folder is joined on as it stands, so prefdir must end with a slash for the socket to lie
// inside it.
std::string InstanceServiceName(const std::string &prefdir, const std::string &login,
                                const std::string &display) {
  return prefdir + "norix_" + WithoutSlashes(login) + WithoutSlashes(display);
}

// Expects the path's bytes and one closing NUL, as the sending side passes them: "/a" arrives as 3
// bytes. On refusal `path` is left untouched; both output pointers may be null.
bool CheckReceivedPath(const void *data, std::size_t size, std::string *path, std::string *why) {
  const unsigned char *bytes = static_cast<const unsigned char *>(data);
  auto refuse = [why](const char *reason) {
    if (why) *why = reason;
    return false;
  };
  if (!bytes || size == 0) return refuse("the message is empty");
  if (size > kMaxReceivedPath + 1) return refuse("the path is too long");
  if (bytes[size - 1] != 0) return refuse("the path does not end with a NUL byte");
  const std::size_t n = size - 1;
  // Looks only before the closing NUL. An inner one would cut the path short wherever it is used
  // as a C string.
  if (std::memchr(bytes, 0, n)) return refuse("the path holds a NUL byte");
  if (n == 0) return refuse("the path is empty");
  if (!IsUtf8(std::string_view(reinterpret_cast<const char *>(bytes), n))) return refuse("the path is not UTF-8 text");
  // A relative path would be looked up from this process's working folder, not the sender's.
  if (bytes[0] != '/') return refuse("the path is not absolute");
  if (path) path->assign(reinterpret_cast<const char *>(bytes), n);
  return true;
}

// The kernel supplies the peer's user id, so it does not rest on anything the peer sends. A failed
// query counts as another user.
bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
    return false;
  return cred.uid == geteuid();
}

bool PrepareServicePath(const std::string &path, std::string *why) {
  auto refuse = [why](const std::string &reason) {
    if (why) *why = reason;
    return false;
  };
  sockaddr_un addr;
  if (!SocketAddress(path, &addr)) return refuse("the socket path is too long: " + path);
  const std::size_t slash = path.rfind('/');
  // Keeps the slash: "/a/b/norix_x" gives "/a/b/". A bare name means the current folder.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return refuse("the socket folder does not exist: " + folder);
  if (st.st_uid != geteuid()) return refuse("the socket folder is not ours: " + folder);
  // Mode 0755 leaves 055 under the mask and is cut to 0700; a folder already at 0700 is not
  // touched.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
    return refuse("the socket folder cannot be made private: " + folder);
  if (lstat(path.c_str(), &st) == 0) {
    // The toolkit removes whatever is at the path before it listens there:
    // only a dead socket of our own may go.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid())
      return refuse("something else is at the socket path: " + path);
    // Silent and Refused also block the start of a service: something still holds the socket, even
    // if it gives no proper answer.
    if (ProbeInstance(path, kInstanceTopic, 1000) != ProbeAnswer::Nobody)
      return refuse("another instance answers on the socket: " + path);
  }
  return true;
}

ProbeAnswer ProbeInstance(const std::string &path, const std::string &topic, int ms) {
  sockaddr_un addr;
  if (!SocketAddress(path, &addr)) return ProbeAnswer::Nobody;
  // Non-blocking, so that a stuck listener cannot hold the caller in connect, send or recv.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return ProbeAnswer::Nobody;
  // One deadline covers connecting, asking and waiting, so the steps share `ms` and do not each
  // get it afresh.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  ProbeAnswer answer = ProbeAnswer::Silent;
  if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
    // A full queue of a live listener is busy, anything else is nobody.
    if (errno != EAGAIN && errno != EINPROGRESS) answer = ProbeAnswer::Nobody;
    else {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      if (poll(&p, 1, Remaining(end)) <= 0) answer = ProbeAnswer::Silent;
      else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
        answer = ProbeAnswer::Nobody;
      else answer = ProbeAnswer::Accepted;  // connected; the question follows
    }
    if (answer != ProbeAnswer::Accepted) {
      close(fd);
      return answer;
    }
  }
  // Accepted meant only "connected" so far; now it has to be earned by the answer.
  answer = ProbeAnswer::Silent;
  if (WriteAll(fd, ConnectMessage(topic), end)) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
      const int r = poll(&p, 1, Remaining(end));
      // Retrying cannot go on for ever, as each round waits only for the time left.
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      unsigned char code = 0;
      // The first byte is the message code, which is enough to decide.
      const ssize_t got = recv(fd, &code, 1, 0);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (got == 1 && code == kConnect) {
        answer = ProbeAnswer::Accepted;
        // Hang up politely, so the running instance drops the connection.
        WriteAll(fd, std::string(1, static_cast<char>(kDisconnect)), end);
      } else if (got == 1 && code == kFail) {
        answer = ProbeAnswer::Refused;
      }
      // A connection closed without an answer, or another answer, is no
      // instance of ours: it stays Silent.
      break;
    }
  }
  close(fd);
  return answer;
}
