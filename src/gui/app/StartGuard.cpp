#include "gui/app/StartGuard.h"

#include <glib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "base/OutOfMemoryEnd.h"

namespace {

// Made before any signal can come: a handler may only write it.
char faultText[384];
size_t faultLength = 0;
const int kSignals[] = {SIGSEGV, SIGBUS, SIGTRAP, SIGABRT};
// Read by the handlers, which may run on any thread.
std::atomic<bool> guarding{false};
bool endsInstalled = false;

void WriteFaultText() { WriteToStandardError(faultText, faultLength); }

// GLib gives up with a trap when it cannot allocate memory or start a
// thread (no room for the thread's stack). Those two end the program with
// status 1 and GLib's message instead; any other message is printed as GLib
// prints it, and a fatal one ends the program as GLib ends it.
void EndOnToolkitShortage(const gchar *domain, GLogLevelFlags level, const gchar *message,
                          gpointer data) {
  if (message &&
      (std::strstr(message, "failed to allocate") || std::strstr(message, "creating thread"))) {
    char what[400];
    std::snprintf(what, sizeof what, "for the toolkit (%s: %s)", domain ? domain : "GLib",
                  message);
    EndForWantOfMemory(what);
  }
  g_log_default_handler(domain, level, message, data);
}

// GDK ends the process at once (with status 1, by _exit) after its message
// about an X error that no one waited for, or about the lost connection to
// the display: under a limit, while the window is being made, that is the
// X library or the OpenGL driver failing for want of memory (a reply that
// could not be read, a context the driver could not make). The message is
// printed as GLib prints it, then NORIX's own.
bool EndsTheProcess(const GLogField *fields, gsize count) {
  const char *domain = nullptr, *message = nullptr;
  for (gsize i = 0; i < count; i++) {
    if (fields[i].length >= 0) continue;  // only text fields matter here
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
      domain = static_cast<const char *>(fields[i].value);
    else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
      message = static_cast<const char *>(fields[i].value);
  }
  return domain && message && std::strcmp(domain, "Gdk") == 0 &&
         (std::strstr(message, "received an X Window System error") ||
          std::strstr(message, "Fatal IO error"));
}

GLogWriterOutput WriteToolkitMessage(GLogLevelFlags level, const GLogField *fields, gsize count,
                                     gpointer data) {
  const GLogWriterOutput written = g_log_writer_default(level, fields, count, data);
  if (guarding.load() && EndsTheProcess(fields, count)) {
    WriteFaultText();
    _exit(1);
  }
  return written;
}

// A library that gives up for want of memory by exit() (libgomp when it
// cannot start a thread of its pool prints "Thread creation failed" and
// exits with status 1) ends a start with NORIX's message after its own. The
// other handlers, which could wait for threads that never started, are not
// run.
void EndOnLibraryExit(int status, void *) {
  if (status == 0 || !guarding.load()) return;
  WriteFaultText();
  _exit(1);
}

void EndOnFault(int) {
  WriteFaultText();
  _exit(1);
}

}  // namespace

void StartGuard() {
  // Without a limit on the address space the start cannot run short of it:
  // the toolkit's messages and ends stay as they are.
  rlimit r;
  if (getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return;
  const int n = std::snprintf(
      faultText, sizeof faultText,
      "%s: Not enough memory to start the window program: a library of the toolkit failed "
      "when the memory left to the program (%lu MB of address space) ran out.\n",
      program_invocation_short_name, static_cast<unsigned long>(r.rlim_cur >> 20));
  faultLength = n > 0 ? std::min(static_cast<size_t>(n), sizeof faultText - 1) : 0;
  if (!endsInstalled) {
    // Once per process: GLib takes one writer only, and every message goes
    // through it to GLib's own.
    g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL),
                      EndOnToolkitShortage, nullptr);
    g_log_set_writer_func(WriteToolkitMessage, nullptr, nullptr);
    on_exit(EndOnLibraryExit, nullptr);
    endsInstalled = true;
  }
  struct sigaction a {};
  a.sa_handler = EndOnFault;
  sigemptyset(&a.sa_mask);
  // A fault from a thread whose stack could not grow runs the handler on
  // that stack too: without room it ends by the signal, as before.
  for (int s : kSignals) sigaction(s, &a, nullptr);
  guarding = true;
}

void EndStartGuard() {
  if (!guarding.exchange(false)) return;
  struct sigaction a {};
  a.sa_handler = SIG_DFL;
  sigemptyset(&a.sa_mask);
  for (int s : kSignals) sigaction(s, &a, nullptr);
}
