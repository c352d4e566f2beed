// The window program's start guard with the toolkit's messages and ends
// stood in for, so that each case is met on purpose instead of where a
// memory limit happens to bite:
//
//   norix_start_guard_ends [limit] [started] WHAT [TEXT]
//
// "limit" sets a limit on the address space first, one no process can reach
// (the guard only looks whether there is one); "started"
// ends the guard before WHAT, as the window program does once its main
// window is up. WHAT is one of
//
//   glib-error TEXT      GLib's fatal error with TEXT (a trap, as g_error)
//   glib-critical TEXT   GLib's critical message with TEXT, then status 0
//   gdk-x-error          GDK's message about an X error, then _exit(1), as
//                        GDK ends the process after it
//   library-exit         libgomp's message that it cannot start a thread,
//                        then exit(1), as libgomp ends the process
//   uncaught KIND        a thread that throws KIND (bad_alloc,
//                        bad_array_new_length or runtime_error) and does not
//                        catch it
//
// A run that gets past WHAT ends with status 7.
#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <stdexcept>
#include <thread>

#include "gui/app/StartGuard.h"

int main(int argc, char **argv) {
  // GLib's trap leaves no core file behind.
  rlimit core = {0, 0};
  setrlimit(RLIMIT_CORE, &core);
  int at = 1;
  if (at < argc && std::strcmp(argv[at], "limit") == 0) {
    // 128 TB, the whole of a process's address space: finite, and more
    // than the sanitizers reserve.
    rlimit r;
    getrlimit(RLIMIT_AS, &r);
    r.rlim_cur = 1ul << 47;
    if (r.rlim_max != RLIM_INFINITY && r.rlim_max < r.rlim_cur) r.rlim_cur = r.rlim_max;
    if (setrlimit(RLIMIT_AS, &r) != 0) return 3;
    at++;
  }
  StartGuard();
  if (at < argc && std::strcmp(argv[at], "started") == 0) {
    EndStartGuard();
    at++;
  }
  if (at >= argc) return 2;
  const char *what = argv[at];
  const char *text = at + 1 < argc ? argv[at + 1] : "";
  if (std::strcmp(what, "glib-error") == 0) {
    g_log("GLib", G_LOG_LEVEL_ERROR, "%s", text);
  } else if (std::strcmp(what, "glib-critical") == 0) {
    g_log("GLib", G_LOG_LEVEL_CRITICAL, "%s", text);
    return 0;
  } else if (std::strcmp(what, "gdk-x-error") == 0) {
    g_log_structured("Gdk", G_LOG_LEVEL_WARNING, "MESSAGE",
                     "The program '%s' received an X Window System error.\n"
                     "This probably reflects a bug in the program.\n"
                     "The error was 'BadValue (integer parameter out of range for operation)'.",
                     g_get_prgname() ? g_get_prgname() : "norix_start_guard_ends");
    _exit(1);
  } else if (std::strcmp(what, "library-exit") == 0) {
    std::fprintf(stderr, "\nlibgomp: Thread creation failed: Resource temporarily unavailable\n");
    std::exit(1);
  } else if (std::strcmp(what, "uncaught") == 0) {
    const std::string kind = text;
    std::thread([kind] {
      if (kind == "bad_alloc") throw std::bad_alloc();
      if (kind == "bad_array_new_length") throw std::bad_array_new_length();
      throw std::runtime_error("a thread gave up");
    }).join();
  } else {
    return 2;
  }
  return 7;
}
