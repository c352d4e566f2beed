#include "base/BlasThreads.h"

#include <dirent.h>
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

// Runs this test program again with `filter`, without the environment's
// BLAS thread requests, and returns what it printed.
std::string RunSelf(const char *filter) {
  std::vector<std::string> env;
  for (char **e = environ; *e; e++)
    if (std::strncmp(*e, "OPENBLAS_NUM_THREADS=", 21) != 0 &&
        std::strncmp(*e, "GOTO_NUM_THREADS=", 17) != 0 &&
        std::strncmp(*e, "OMP_NUM_THREADS=", 16) != 0)
      env.push_back(*e);
  env.push_back("NORIX_BLAS_CHILD=1");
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

void Product(double *c) {
  const double a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 2, 2, 2, 1.0, a, 2, b, 2, 0.0, c, 2);
}

}  // namespace

// What a fresh process finds as soon as the library is loaded: one BLAS
// thread and no worker threads (idle workers would spin on the processors).
TEST(BlasThreads, ChildReport) {
  if (!std::getenv("NORIX_BLAS_CHILD")) return;  // only as the child below
  std::printf("blas=%d tasks=%d\n", BlasThreads(), TaskCount());
}

TEST(BlasThreads, OneThreadAtLoadUnlessTheEnvironmentAsks) {
  const std::string text = RunSelf("BlasThreads.ChildReport");
  int blas = -1, tasks = -1;
  const size_t at = text.find("blas=");
  ASSERT_NE(at, std::string::npos) << text;
  ASSERT_EQ(std::sscanf(text.c_str() + at, "blas=%d tasks=%d", &blas, &tasks), 2);
  EXPECT_EQ(blas, 1);
  EXPECT_EQ(tasks, 1);
}

TEST(BlasThreads, MoreOnRequestAndBackToOne) {
  double c[4];
  const int before = TaskCount();
  ASSERT_TRUE(SetBlasThreads(3));
  EXPECT_EQ(BlasThreads(), 3);
  Product(c);
  EXPECT_DOUBLE_EQ(c[0], 23.0);
  EXPECT_DOUBLE_EQ(c[3], 46.0);
  ASSERT_TRUE(SetBlasThreads(1));
  EXPECT_EQ(BlasThreads(), 1);
  // The workers are gone again, and the routines still answer.
  EXPECT_EQ(TaskCount(), before);
  Product(c);
  EXPECT_DOUBLE_EQ(c[1], 34.0);
  EXPECT_DOUBLE_EQ(c[2], 31.0);
}
