#include "gui/app/StartGuard.h"

#include <glib.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/OutOfMemoryEnd.h"

namespace {

// Made before any signal can come: a handler may only write it.
char faultText[384];
size_t faultLength = 0;
const int kSignals[] = {SIGSEGV, SIGBUS, SIGTRAP, SIGABRT};
bool guarding = false;

// GLib gives up with a trap when it cannot allocate memory or start a
// thread (no room for the thread's stack). Those two end the program with
// status 1 and GLib's message instead; any other error of its own ends it
// as GLib does.
void EndOnToolkitShortage(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer) {
  if (!message ||
      (!std::strstr(message, "failed to allocate") && !std::strstr(message, "creating thread")))
    return;
  char what[400];
  std::snprintf(what, sizeof what, "for the toolkit (%s: %s)", domain ? domain : "GLib",
                message);
  EndForWantOfMemory(what);
}

void EndOnFault(int) {
  if (faultLength > 0) {
    ssize_t ignored = write(STDERR_FILENO, faultText, faultLength);
    (void)ignored;
  }
  _exit(1);
}

}  // namespace

void StartGuard() {
  g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL),
                    EndOnToolkitShortage, nullptr);
  rlimit r;
  if (getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return;
  const int n = std::snprintf(
      faultText, sizeof faultText,
      "%s: Not enough memory to start the window program: a library of the toolkit failed "
      "when the memory left to the program (%lu MB of address space) ran out.\n",
      program_invocation_short_name, static_cast<unsigned long>(r.rlim_cur >> 20));
  faultLength = n > 0 ? std::min(static_cast<size_t>(n), sizeof faultText - 1) : 0;
  struct sigaction a {};
  a.sa_handler = EndOnFault;
  sigemptyset(&a.sa_mask);
  // A fault from a thread whose stack could not grow runs the handler on
  // that stack too: without room it ends by the signal, as before.
  for (int s : kSignals) sigaction(s, &a, nullptr);
  guarding = true;
}

void EndStartGuard() {
  if (!guarding) return;
  struct sigaction a {};
  a.sa_handler = SIG_DFL;
  sigemptyset(&a.sa_mask);
  for (int s : kSignals) sigaction(s, &a, nullptr);
  guarding = false;
}
