// The command table and the command-line driver.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/commands/CommandWords.h"
#include "core/commands/Commands.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

struct CommandEntry {
  const char *name;  // the command word from its second character on
  CommandHandler handler;
};

const CommandEntry kCommands[] = {
    {"calcf", NORIX_cmd_CalcF},
    {"list", NORIX_cmd_ListGeom},
    {"merge_split_site", NORIX_cmd_MergeSplitSite},
    {"powder", NORIX_cmd_Powder},
    {"rotate_x", NORIX_cmd_RotateX},
    {"rotate_y", NORIX_cmd_RotateY},
    {"rotate_z", NORIX_cmd_RotateZ},
    {"v2site", NORIX_cmd_v2site},
};

bool keepSceneUntilExit = false;
BatchStepHook stepHook = nullptr;
// Whether a step of the current run ran out of memory.
bool ranOutOfMemory = false;
// The scene of the last batch run when it is kept (see Commands.h).
Scene *keptScene = nullptr;

// The words of a group as one line, for the failure list.
std::string GroupText(char **words, int count) {
  std::string text;
  for (int i = 0; i < count; i++) {
    if (i) text += ' ';
    text += words[i];
  }
  return text + "\n";
}

// The batch commands, one a line, as "-h" prints them.
const char *const kHelpLines[] = {
    "Usage: NORIX [file ...]       open the files in the window\n",
    "       NORIX -nogui command [argument ...] [command ...]\n",
    "                              run the commands without a window; the files "
    "it works on are read with -i\n",
    "  -nogui                 run the commands without a window, then end\n",
    "  -i path                read a structure or volumetric file (may be repeated)\n",
    "  -o[N][cP][pO] path     save or export; the type follows the extension "
    "(N variant, P phase index, O writer option)\n",
    "  -calcf [key=value ...] structure-factor table (source=0 X-rays or 1 neutrons, "
    "lambda= wavelength in \xC3\x85, resolution= smallest d-spacing in \xC3\x85, "
    "anomalous=0 or 1, out= path)\n",
    "  -list bond|angle|poly  bond, angle and polyhedron reports\n",
    "  -merge_split_site [tolerance | dmin=tolerance]  merge sites closer than the tolerance\n",
    "  -powder                simulate the powder pattern of the data set\n",
    "  -rotate_x [degrees]    turn the view about x (also -rotate_y, -rotate_z)\n",
    "  -v2site                vectors on single atoms become vectors on sites\n",
    "  -h, -help, --help      print this list\n",
};

// The commands that write files: the save and export command and the
// structure-factor table.
bool WritesFiles(CommandHandler h) { return h == NORIX_cmd_Save || h == NORIX_cmd_CalcF; }

// Whether `word` opens a command group: it begins with the lead character
// and is not a number ("-90" is the angle of "-rotate_x -90", not a command).
bool OpensGroup(const char *word, char lead) {
  if (!word || word[0] != lead) return false;
  char *end = nullptr;
  std::strtod(word, &end);
  return !(end && end != word && *end == '\0');
}

// Runs one step of the run. Running out of memory fails the step like any
// other failure, with a message that says what did not fit: nonzero then.
// A file being written is left unwritten (its temporary file goes with the
// writer), and the memory the step took is free again. A step cut short
// may leave the scene half changed, so no later step runs on it.
int WithinMemory(const std::string &what, const std::function<int()> &step) {
  try {
    if (stepHook) stepHook(what.c_str());
    return step();
  } catch (const std::bad_alloc &) {
    ranOutOfMemory = true;
    IO::PrintError("Not enough memory for %s: it does not fit in the memory left to the "
                   "program%s.\n",
                   what.c_str(), IO::MemoryLimitText().c_str());
    return -1;
  }
}

// Counts a step that is not run because an earlier one ran out of memory.
void NotRunAfterRunningOut(const std::string &text, std::string &failed) {
  IO::PrintError("Not run, because an earlier step ran out of memory: %s", text.c_str());
  failed += text;
}

bool IsHelpWord(const char *w) {
  return std::strcmp(w, "-h") == 0 || std::strcmp(w, "-help") == 0 ||
         std::strcmp(w, "--help") == 0;
}

}  // namespace

void print_cmd_help() {
  for (const char *line : kHelpLines) IO::Printf("%s", line);
}

CommandHandler parse_cui_command(char **argv, int) {
  if (!argv || !argv[0] || !argv[0][0]) return nullptr;
  const char *rest = argv[0] + 1;
  if (rest[0] == 'i' && rest[1] == '\0') return NORIX_cmd_Read;
  if (rest[0] == 'o') return NORIX_cmd_Save;
  for (const CommandEntry &c : kCommands)
    if (std::strcmp(rest, c.name) == 0) return c.handler;
  return nullptr;
}

char split_command(char **argv, int argc, char lead, std::vector<void *> &handlers,
                   std::vector<void *> &words, std::vector<int> &counts) {
  for (int i = 1; i < argc; i++) {
    if (!OpensGroup(argv[i], lead)) continue;
    int n = 1;
    while (i + n < argc && argv[i + n] && !OpensGroup(argv[i + n], lead)) n++;
    handlers.push_back(nullptr);
    words.push_back(&argv[i]);
    counts.push_back(n);
  }
  return lead;
}

void KeepBatchSceneUntilExit(bool keep) { keepSceneUntilExit = keep; }

void SetBatchStepHook(BatchStepHook hook) { stepHook = hook; }

int parse_cmd_line(char **argv, int argc, std::string *failures) {
  ranOutOfMemory = false;
  Scene *scene = new Scene(0);
  scene->AddRef();

  std::vector<void *> handlers, words;
  std::vector<int> counts;
  split_command(argv, argc, '-', handlers, words, counts);

  // A batch run that asks for help prints the commands and does nothing
  // else: no file is read and no command runs.
  bool batchWord = false, help = false;
  for (size_t g = 0; g < words.size(); g++) {
    const char *w = static_cast<char **>(words[g])[0];
    batchWord = batchWord || std::strcmp(w, "-nogui") == 0;
    help = help || IsHelpWord(w);
  }
  if (batchWord && help) {
    print_cmd_help();
    Object::Release(scene);
    return 0;
  }

  // The read commands run during the scan, wherever they stand; the others
  // wait for the batch switch.
  struct Pending {
    CommandHandler handler;
    char **words;
    int count;
  };
  std::vector<Pending> pending;
  std::string failed;
  bool batch = false;
  for (size_t g = 0; g < words.size(); g++) {
    char **w = static_cast<char **>(words[g]);
    CommandHandler h = parse_cui_command(w, counts[g]);
    if (h == NORIX_cmd_Read) {
      const std::string text = GroupText(w, counts[g]);
      if (ranOutOfMemory)
        NotRunAfterRunningOut(text, failed);
      else if (WithinMemory(text.substr(0, text.size() - 1),
                            [&] { return NORIX_cmd_Read(w, counts[g], scene); }) != 0)
        failed += text;
    } else if (!h) {
      if (std::strcmp(w[0], "-nogui") == 0) batch = true;
    } else {
      pending.push_back({h, w, counts[g]});
    }
  }

  if (!batch) {
    Object::Release(scene);
    return 1;
  }

  // A structure whose build ran out of memory is half made: no command
  // works on it.
  bool unbuilt = false;
  if (!scene->phases_.empty() && !ranOutOfMemory) {
    const int built = WithinMemory("building the structure", [&] {
      scene->update_atom_type(false);
      scene->CheckElementNo();
      scene->Build(nullptr, 1);
      // A native file keeps which atoms, bonds and polyhedra were hidden
      // and which labels shown; the window applies them after its build.
      if (IsNativeFormat(scene->formatCode_) && Scene::reapplyStoredStates_)
        Scene::reapplyStoredStates_(scene->filePath_, *scene);
      return 0;
    });
    if (built != 0) failed += "building the structure\n";
    unbuilt = built != 0;
  }
  // The words of every command are checked before any of them runs: when
  // one is refused, the run writes nothing, neither after it nor before.
  std::vector<bool> refused(pending.size(), false);
  for (size_t k = 0; k < pending.size(); k++) {
    const Pending &p = pending[k];
    if (CheckCommandWords(p.words, p.count)) continue;
    refused[k] = true;
    failed += GroupText(p.words, p.count);
  }
  const bool anyRefused = std::find(refused.begin(), refused.end(), true) != refused.end();
  for (size_t k = 0; k < pending.size(); k++) {
    const Pending &p = pending[k];
    if (refused[k]) continue;
    if (ranOutOfMemory) {
      NotRunAfterRunningOut(GroupText(p.words, p.count), failed);
      continue;
    }
    if (unbuilt) {
      const std::string text = GroupText(p.words, p.count);
      IO::PrintError("Not run, because the structure could not be built: %s", text.c_str());
      failed += text;
      continue;
    }
    // Once a command has failed, nothing more is written: a file made from
    // a scene that lacks what a failed read should have put in it, or after
    // a failed step, would stand in for a result that does not exist.
    if (!failed.empty() && WritesFiles(p.handler)) {
      const std::string text = GroupText(p.words, p.count);
      IO::PrintError(anyRefused ? "Not run, because a command of this run was refused: %s"
                                : "Not run, because an earlier command failed: %s",
                     text.c_str());
      failed += text;
      continue;
    }
    // A handler gets the slot, not the scene: it may replace the scene.
    const std::string text = GroupText(p.words, p.count);
    if (WithinMemory(text.substr(0, text.size() - 1),
                     [&] { return p.handler(p.words, p.count, scene); }) != 0)
      failed += text;
  }
  if (scene && keepSceneUntilExit && !keptScene)
    keptScene = scene;
  else if (scene)
    Object::Release(scene);

  if (failed.empty()) return 0;
  if (failures) *failures += failed;
  return -1;
}
