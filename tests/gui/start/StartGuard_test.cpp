// The window program's start guard, with the toolkit's messages and ends
// made on purpose by a small program (tests/support/programs/
// StartGuardEnds.cpp): without a limit on the address space the toolkit's
// messages and ends are GLib's, GDK's and libgomp's own; under one, a
// shortage ends with status 1 and NORIX's line, the other messages are
// still printed as GLib prints them, and the ends of a library during the
// start are followed by NORIX's line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

const char *const kStartLine = "Not enough memory to start the window program: ";
const char *const kToolkitLine = "Not enough memory for the toolkit (GLib: ";

}  // namespace

TEST(StartGuard, ToolkitMessagesAndEndsUnderALimitAndWithout) {
  TempDir dir;
  const struct Case {
    const char *name;
    std::vector<std::string> args;
    int status;  // -1: ended by a signal (GLib's trap)
    std::vector<std::string> said;  // on standard error, in this order
    const char *notSaid;            // nowhere on standard error
  } cases[] = {
      {"no limit, a fatal GLib error",
       {"glib-error", "g_thing_unref: assertion 'thing' failed"},
       -1,
       {"GLib-ERROR **", "g_thing_unref: assertion 'thing' failed"},
       "Not enough memory"},
      {"no limit, GLib's own shortage is left to GLib",
       {"glib-error", "../glib/gmem.c:136: failed to allocate 4096 bytes"},
       -1,
       {"GLib-ERROR **", "failed to allocate 4096 bytes"},
       "Not enough memory"},
      {"no limit, a critical message",
       {"glib-critical", "g_hash_table_lookup: assertion 'hash_table != NULL' failed"},
       0,
       {"GLib-CRITICAL **", "assertion 'hash_table != NULL' failed"},
       "Not enough memory"},
      {"no limit, GDK's end after an X error",
       {"gdk-x-error"},
       1,
       {"Gdk-WARNING **", "received an X Window System error."},
       "Not enough memory"},
      {"no limit, libgomp's end", {"library-exit"}, 1, {"Thread creation failed"},
       "Not enough memory"},

      {"limit, a fatal GLib error is printed, then taken for a shortage",
       {"limit", "glib-error", "g_thing_unref: assertion 'thing' failed"},
       1,
       {"GLib-ERROR **", "g_thing_unref: assertion 'thing' failed", kStartLine},
       nullptr},
      {"limit, GLib's allocation failure",
       {"limit", "glib-error", "../glib/gmem.c:136: failed to allocate 4096 bytes"},
       1,
       {std::string(kToolkitLine) + "../glib/gmem.c:136: failed to allocate 4096 bytes)"},
       "GLib-ERROR"},
      {"limit, GLib's thread that did not start",
       {"limit", "glib-error",
        "creating thread 'pool-spawner': Error creating thread: Resource temporarily "
        "unavailable"},
       1,
       {std::string(kToolkitLine) + "creating thread 'pool-spawner'"},
       "GLib-ERROR"},
      {"limit, a critical message",
       {"limit", "glib-critical", "g_hash_table_lookup: assertion 'hash_table != NULL' failed"},
       0,
       {"GLib-CRITICAL **", "assertion 'hash_table != NULL' failed"},
       "Not enough memory"},
      {"limit, GDK's end after an X error",
       {"limit", "gdk-x-error"},
       1,
       {"Gdk-WARNING **", "received an X Window System error.", kStartLine},
       nullptr},
      {"limit, libgomp's end",
       {"limit", "library-exit"},
       1,
       {"libgomp: Thread creation failed", kStartLine},
       nullptr},

      // An uncaught exception on any thread: a shortage ends with status 1
      // and the program's line, anything else as the runtime ends it.
      {"no limit, an uncaught bad_alloc", {"uncaught", "bad_alloc"}, 1,
       {"norix_start_guard_ends: Not enough memory to go on: "}, "terminate called"},
      {"no limit, an uncaught exception derived from bad_alloc",
       {"uncaught", "bad_array_new_length"}, 1,
       {"norix_start_guard_ends: Not enough memory to go on: "}, "terminate called"},
      {"no limit, another uncaught exception", {"uncaught", "runtime_error"}, -1,
       {"terminate called after throwing an instance of 'std::runtime_error'",
        "a thread gave up"},
       "Not enough memory"},
      {"limit, another uncaught exception during the start", {"limit", "uncaught",
       "runtime_error"}, 1,
       {"terminate called after throwing an instance of 'std::runtime_error'", kStartLine},
       nullptr},

      // Once the main window is up, an end is no failure of the start.
      {"limit, started, GDK's end", {"limit", "started", "gdk-x-error"}, 1,
       {"received an X Window System error."}, "Not enough memory"},
      {"limit, started, libgomp's end", {"limit", "started", "library-exit"}, 1,
       {"Thread creation failed"}, "Not enough memory"},
      {"limit, started, GLib's allocation failure",
       {"limit", "started", "glib-error", "../glib/gmem.c:136: failed to allocate 4096 bytes"},
       1,
       {kToolkitLine},
       nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {NORIX_START_GUARD_ENDS};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramRun r = RunProgram(argv, {}, dir.path(), 30000);
    EXPECT_EQ(r.status, c.status) << r.err;
    size_t at = 0;
    for (const std::string &s : c.said) {
      const size_t found = r.err.find(s, at);
      EXPECT_NE(found, std::string::npos) << "\"" << s << "\" missing or out of order in\n"
                                          << r.err;
      if (found != std::string::npos) at = found + s.size();
    }
    if (c.notSaid) {
      EXPECT_EQ(r.err.find(c.notSaid), std::string::npos) << r.err;
    }
    // NORIX's line, where there is one, begins a line with the program's name.
    const size_t line = r.err.find("Not enough memory");
    if (line != std::string::npos) {
      EXPECT_NE(("\n" + r.err).find("\nnorix_start_guard_ends: Not enough memory"),
                std::string::npos)
          << r.err;
    }
  }
}
