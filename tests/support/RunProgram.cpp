#include "support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char **environ;

namespace {

// The program a shell would start for `name` with the search path `path`
// (an empty entry is the working folder); `name` itself when it holds a '/'
// or nothing on the path fits, so that starting it fails.
std::string FindProgram(const std::string &name, const std::string &path,
                        const std::string &workdir) {
  if (name.find('/') != std::string::npos) return name;
  size_t start = 0;
  for (;;) {
    const size_t colon = path.find(':', start);
    std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos
                                                                     : colon - start);
    if (dir.empty()) dir = workdir.empty() ? "." : workdir;
    else if (dir[0] != '/' && !workdir.empty()) dir = workdir + "/" + dir;
    const std::string candidate = dir + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string::npos) return name;
    start = colon + 1;
  }
}

}  // namespace

pid_t StartProgram(const std::vector<std::string> &argv, const EnvironmentChanges &env,
                   const std::string &workdir, int outFd, int errFd) {
  if (argv.empty()) return -1;
  std::map<std::string, std::string> vars;
  for (char **e = environ; *e; e++) {
    const std::string kv(*e);
    const size_t eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto &kv : env) {
    if (kv.second.empty()) vars.erase(kv.first);
    else vars[kv.first] = kv.second;
  }
  const auto path = vars.find("PATH");
  const std::string program =
      FindProgram(argv[0], path == vars.end() ? "/usr/bin:/bin" : path->second, workdir);

  // Everything the child needs is made before the fork: between fork and
  // exec a child of a threaded process may only make async-signal-safe calls.
  std::vector<std::string> envStrings, argStrings = argv;
  for (const auto &kv : vars) envStrings.push_back(kv.first + "=" + kv.second);
  std::vector<char *> envp, args;
  for (std::string &s : envStrings) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  for (std::string &s : argStrings) args.push_back(&s[0]);
  args.push_back(nullptr);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;

  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(126);
    if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
    execve(program.c_str(), args.data(), envp.data());
    _exit(127);
  }
  close(in);
  return pid;
}

ProgramRun RunProgram(const std::vector<std::string> &argv, const EnvironmentChanges &env,
                      const std::string &workdir, int ms) {
  ProgramRun run;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  const pid_t pid = StartProgram(argv, env, workdir, out[1], err[1]);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return run;
  }

  // Both outputs are read as they come, so that a program writing much to
  // one of them never waits on a full pipe. The reading ends when the child
  // has ended and its outputs are drained (a program it left running may
  // hold them open).
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string *text[2] = {&run.out, &run.err};
  int status = 0;
  bool ended = false, gaveUp = false;  // gave up: out of time, or the pipes failed
  for (;;) {
    const int reading = (fds[0].fd >= 0) + (fds[1].fd >= 0);
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    if (reading == 0 && ended) break;
    if (std::chrono::steady_clock::now() >= end) {
      gaveUp = !ended;
      break;
    }
    if (reading == 0) {  // both outputs closed, the child still running
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (poll(fds, 2, ended ? 0 : 50) < 0) {
      if (errno == EINTR) continue;
      gaveUp = !ended;
      break;
    }
    bool got = false;
    for (int k = 0; k < 2; k++) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        text[k]->append(buffer, static_cast<size_t>(n));
        got = true;
      } else if (n == 0 || errno != EINTR) {
        close(fds[k].fd);
        fds[k].fd = -1;
      }
    }
    if (ended && !got) break;  // drained what there was
  }
  for (pollfd &f : fds)
    if (f.fd >= 0) close(f.fd);
  if (!ended) {
    if (gaveUp) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  run.status = !gaveUp && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
