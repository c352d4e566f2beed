#include "base/BlasThreads.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <cblas.h>
#include <gtest/gtest.h>
#include <lapacke.h>

extern char **environ;

namespace {

// Threads of this process.
int TaskCount() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/task")) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') n++;
    closedir(d);
  }
  return n;
}

// Runs this test program again with `filter` and the environment's BLAS
// and OpenMP thread requests replaced by `extra`; returns what it printed.
std::string RunSelf(const char *filter, const std::vector<std::string> &extra) {
  std::vector<std::string> env;
  for (char **e = environ; *e; e++)
    if (std::strncmp(*e, "OPENBLAS_NUM_THREADS=", 21) != 0 &&
        std::strncmp(*e, "GOTO_NUM_THREADS=", 17) != 0 &&
        std::strncmp(*e, "OMP_NUM_THREADS=", 16) != 0)
      env.push_back(*e);
  env.push_back("NORIX_BLAS_CHILD=1");
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char *> envp;
  for (std::string &s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::string self(4096, '\0');
  const ssize_t len = readlink("/proc/self/exe", &self[0], self.size() - 1);
  if (len <= 0) return "";
  self.resize(static_cast<size_t>(len));
  std::string flag = std::string("--gtest_filter=") + filter;
  char *argv[] = {&self[0], &flag[0], nullptr};
  int out[2];
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while (rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  if (rc == 0) waitpid(pid, nullptr, 0);
  return text;
}

// The file names of every object loaded into this process.
std::vector<std::string> LoadedObjects() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) {
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::vector<std::string> *>(data)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

std::string FileOf(const void *address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return "";
  return info.dli_fname;
}

}  // namespace

// A fresh process with six BLAS threads asked for by the environment: the
// thread count as soon as the library is loaded and after products large
// enough for a threaded BLAS to share out.
TEST(BlasThreads, ChildReport) {
  if (!std::getenv("NORIX_BLAS_CHILD")) return;  // only as the child below
  const int atLoad = TaskCount();
  const int n = 600;
  std::vector<double> a(n * n, 1.0), b(n * n, 2.0), c(n * n, 0.0);
  for (int k = 0; k < 3; k++)
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(),
                n, 0.0, c.data(), n);
  std::vector<int> pivots(n);
  for (int i = 0; i < n; i++) a[i * n + i] = n + 1.0;
  const int info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, a.data(), n, pivots.data());
  std::printf("load=%d after=%d c=%g info=%d\n", atLoad, TaskCount(), c[0], info);
}

TEST(BlasThreads, CallsRunOnTheCallingThreadWhateverTheEnvironmentAsks) {
  for (const char *ask : {"OPENBLAS_NUM_THREADS=6", "GOTO_NUM_THREADS=6"}) {
    SCOPED_TRACE(ask);
    const std::string text = RunSelf("BlasThreads.ChildReport", {ask, "OMP_NUM_THREADS=1"});
    int load = -1, after = -1, info = -1;
    double c = 0;
    const size_t at = text.find("load=");
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "load=%d after=%d c=%lg info=%d", &load, &after, &c,
                          &info),
              4)
        << text;
    EXPECT_EQ(load, 1);
    EXPECT_EQ(after, 1);
    EXPECT_DOUBLE_EQ(c, 1200.0);
    EXPECT_EQ(info, 0);
  }
}

// Whatever the system's BLAS and LAPACK alternatives point to, the routines
// come from the one build that starts no threads, and no other BLAS or
// LAPACK is loaded beside it (whose routines could stand in for some calls).
TEST(BlasThreads, TheSerialBuildAloneServesBlasAndLapack) {
  const std::string blas = FileOf(reinterpret_cast<const void *>(&cblas_dgemm));
  EXPECT_NE(blas.find("/openblas-serial/"), std::string::npos) << blas;
  const void *lapack = dlsym(RTLD_DEFAULT, "dgetrf_");
  ASSERT_NE(lapack, nullptr);
  EXPECT_EQ(FileOf(lapack), blas);
  for (const std::string &name : LoadedObjects()) {
    const std::string base = name.substr(name.rfind('/') + 1);
    for (const char *other : {"libblas.so", "liblapack.so", "liblapacke.so", "libtmglib.so"})
      EXPECT_NE(base.rfind(other, 0), 0u) << name;
    EXPECT_EQ(name.find("openblas-pthread"), std::string::npos) << name;
    EXPECT_EQ(name.find("openblas-openmp"), std::string::npos) << name;
    if (base.rfind("libopenblas", 0) == 0) {
      EXPECT_EQ(name, blas);
    }
  }
}

TEST(BlasThreads, WorkspaceTakenAtStartStaysUsable) {
  ASSERT_TRUE(ReserveBlasWorkspace());
  double a[9] = {4, 1, 0, 1, 3, 1, 0, 1, 2};
  int pivots[3];
  EXPECT_EQ(LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, 3, 3, a, 3, pivots), 0);
  EXPECT_DOUBLE_EQ(a[0], 4.0);
}
