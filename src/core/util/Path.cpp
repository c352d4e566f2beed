// Path arithmetic and the program-folder search. The launcher builds this
// file in on its own, so it depends on nothing but the C library (and the
// atomic write beside it).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"

namespace IO {

bool IsAbsolutePath(const std::string &path) {
  return !path.empty() && (path[0] == '/' || path[0] == '~');
}

bool FileExists(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void getDir(std::string &path, bool trailingSlash) {
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (!exists || S_ISREG(st.st_mode)) {
    size_t p = path.rfind('/');
    if (p != std::string::npos)
      path.erase(p);
    else if (exists)
      path.clear();  // a file in the working folder: its folder is ""
  }
  if (trailingSlash) {
    if (!path.empty() && path.back() != '/') path += '/';
  } else if (!path.empty() && path.back() == '/') {
    path.pop_back();
  }
}

void getFileName(const std::string &path, std::string &name) {
  size_t p = path.rfind('/');
  name = p == std::string::npos ? path : path.substr(p + 1);
}

const char *getFileName(const char *path) {
  const char *p = std::strrchr(path, '/');
  return p ? p : path;
}

const char *getFileExt(const char *path) {
  const char *slash = std::strrchr(path, '/');
  const char *dot = std::strchr(slash ? slash : path, '.');
  return dot ? dot : path + std::strlen(path);
}

static std::string WorkingFolder() {
  char buf[2048];
  if (!getcwd(buf, sizeof buf)) return std::string();
  return buf;
}

void toAbsolutePath(std::string &path, const std::string &base) {
  if (IsAbsolutePath(path)) return;
  std::string folder = base;
  if (!IsAbsolutePath(folder)) {
    std::string cwd = WorkingFolder();
    if (folder.empty())
      folder = cwd;
    else
      folder = cwd + (cwd.empty() || cwd.back() == '/' ? "" : "/") + folder;
  }
  // Taken before getDir, which turns the root folder itself ("/", or the
  // folder of a file such as "/x") into "".
  bool rooted = !folder.empty() && folder[0] == '/';
  getDir(folder, false);
  if (path.compare(0, 2, "./") == 0 || path.compare(0, 2, ".\\") == 0)
    path.erase(0, 2);
  // Only ".." as a whole component is a step up: "..foo" is a name.
  while (path == ".." || path.compare(0, 3, "../") == 0 || path.compare(0, 3, "..\\") == 0) {
    size_t p = folder.rfind('/');
    if (p != std::string::npos) folder.erase(p);
    path.erase(0, path.size() >= 3 ? 3 : path.size());
  }
  // An absolute folder reduced to nothing (used up by ".." parts, or the
  // root itself) is the root, not the working folder.
  if (folder.empty() && rooted) folder = "/";
  if (!folder.empty() && folder.back() != '/') folder += '/';
  path = folder + path;
}

static std::vector<std::string> SplitComponents(const std::string &s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find('/', start);
    if (p == std::string::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, p - start));
    start = p + 1;
  }
}

void toRelativePath(std::string &path, const std::string &base) {
  if (!IsAbsolutePath(path)) return;
  std::string folder = base;
  getDir(folder, false);
  std::vector<std::string> f = SplitComponents(folder);
  std::vector<std::string> p = SplitComponents(path);
  size_t i = 0;
  while (f[i] == p[i] && i + 1 < f.size() && i + 1 < p.size()) i++;

  std::string out;
  if (f[i] != p[i]) {
    out += "../";
    for (size_t k = i + 1; k < f.size(); k++) out += "../";
    if (i + 1 < p.size()) out += p[i] + "/";
  } else {
    for (size_t k = i + 1; k < f.size(); k++) out += "../";
  }
  if (i + 1 < p.size()) {
    for (size_t k = i + 1; k < p.size(); k++) {
      out += p[k];
      if (k + 1 < p.size()) out += '/';
    }
  } else {
    out += p[i];
  }
  path = out;
}

int copyFile(const char *from, const char *to) {
  FILE *in = std::fopen(from, "rb");
  if (!in) return -4;
  // Opening the target for writing empties it: when it is the source itself
  // (the same name, or another name of the same file) that would lose the
  // file. The copy is already there.
  struct stat sf, st;
  if (fstat(fileno(in), &sf) == 0 && stat(to, &st) == 0 && sf.st_dev == st.st_dev &&
      sf.st_ino == st.st_ino) {
    std::fclose(in);
    return 0;
  }
  // The copy replaces the target only once it is complete.
  AtomicWrite target(to);
  FILE *out = target.file();
  if (!out) {
    std::fclose(in);
    return -3;
  }
  int result = 0;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
    if (std::fwrite(buf, 1, n, out) != n) {
      result = -5;
      break;
    }
  }
  if (std::ferror(in)) result = -5;
  std::fclose(in);
  if (result == 0 && !target.Commit()) result = -5;
  return result;
}

void omitQuotation(const char *in, char *out, unsigned long outSize) {
  if (!in || !out || outSize == 0) return;
  std::string s = omitQuotation(std::string(in));
  if (s.empty()) return;
  size_t n = s.size() < outSize - 1 ? s.size() : outSize - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

std::string omitQuotation(const std::string &in) {
  size_t b = 0;
  while (b < in.size() && (in[b] == ' ' || in[b] == '\'' || in[b] == '"')) b++;
  size_t e = in.find_first_of("\n'\"", b);
  if (e == std::string::npos) e = in.size();
  while (e > b && in[e - 1] == ' ') e--;
  return in.substr(b, e - b);
}

// The folder of the running program, from argv[0]:
// - a name with a "/" is taken as a path (relative to the working folder);
// - a bare name is looked up in PATH only. It is never resolved against the
//   working folder first: a stray file of that name in the current folder
//   must not become the program folder (its libraries would be loaded).
// - if nothing is found, the kernel's record of the running executable.
// One level of symbolic link is followed; the result is absolute and ends
// with "/" (it is empty for a program in the root folder).
std::string FindProgramFolder(const char *argv0) {
  std::string prog = argv0 ? argv0 : "";
  bool found = false;
  if (prog.find('/') != std::string::npos) {
    found = FileExists(prog.c_str());
  } else if (!prog.empty()) {
    const char *env = std::getenv("PATH");
    if (env) {
      std::string list(env, std::strlen(env) < 2047 ? std::strlen(env) : 2047);
      size_t start = 0;
      while (start <= list.size()) {
        size_t end = list.find_first_of(":;", start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        std::string cand = dir;
        if (!cand.empty() && cand.back() != '/') cand += '/';
        cand += argv0;
        if (!dir.empty() && FileExists(cand.c_str())) {
          prog = cand;
          found = true;
          break;
        }
        start = end + 1;
      }
    }
  }
  if (!found) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
      buf[n] = '\0';
      prog = buf;
    }
  }

  struct stat st;
  if (lstat(prog.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[2048];
    ssize_t n = readlink(prog.c_str(), buf, 2047);
    if (n >= 0) {
      buf[n] = '\0';
      std::string target = buf;
      toAbsolutePath(target, prog);
      prog = target;
    }
  }
  toAbsolutePath(prog, std::string());
  getDir(prog, true);
  return prog;
}

}  // namespace IO
