#include "gui/common/CommandDispatch.h"

#include <cstring>
#include <vector>

#include "core/util/IO.h"
#include "core/util/StrToken.h"

namespace {

ScriptCommands &commandTable() {
  static ScriptCommands table;
  return table;
}

// The window's own commands are chosen by exact, case-sensitive names; the
// library is asked about every other name, including ones that merely start
// like these ("o" alone is the library's save command).
ScriptCommand findCommand(const char *name, char **argv, int argc, bool *isCore) {
  const ScriptCommands &t = commandTable();
  *isCore = false;
  if (std::strcmp(name, "close") == 0) return t.close;
  if (std::strcmp(name, "open") == 0) return t.open;
  if (std::strcmp(name, "remove") == 0) return t.remove;
  if (std::strcmp(name, "reopen") == 0) return t.reopen;
  *isCore = true;
  return t.lookup ? t.lookup(argv, argc) : nullptr;
}

}  // namespace

void SetScriptCommands(const ScriptCommands &commands) { commandTable() = commands; }

const ScriptCommands &GetScriptCommands() { return commandTable(); }

int DispatchCommandString(const char *line, Scene *&scene) {
  if (!line) return 0;
  size_t length = std::strlen(line);
  if (length > static_cast<size_t>(kMaxCommandLine)) {
    IO::PrintError("A script line of %lu characters is too long (at most %d); it was not run.\n",
                   static_cast<unsigned long>(length), kMaxCommandLine);
    return 0;
  }
  // Every word is cut out of this private copy and stays valid until the
  // handler returns.
  std::vector<char> copy(line, line + length + 1);
  std::vector<char *> argv;
  StrToken words(copy.data(), " \t");
  words.splitParmanently(true);
  for (char *w = words.nextToken(); w; w = words.nextToken()) argv.push_back(w);
  if (argv.empty()) return 0;
  int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);

  // The first character of the command word is a prefix and is skipped
  // whatever it is; a one-character word names nothing.
  const char *name = argv[0] + 1;
  if (*name == '\0') return 0;

  bool isCore = false;
  ScriptCommand command = findCommand(name, argv.data(), argc, &isCore);
  if (!command) return 0;
  if (isCore) {
    const ScriptCommands &t = commandTable();
    if (!scene || (t.sceneIsOpen && !t.sceneIsOpen(scene))) {
      IO::Printf("Script command %s skipped: no structure of this script is open.\n", argv[0]);
      return 0;
    }
  }
  command(argv.data(), argc, scene);
  return 0;
}
