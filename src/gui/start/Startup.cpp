#include "gui/start/Startup.h"

#include <dlfcn.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <csignal>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/commands/Commands.h"
#include "core/document/Document.h"
#include "core/document/LibraryHooks.h"
#include "core/render/GLContext.h"
#include "core/util/IO.h"
#include "core/util/MemoryReuse.h"

int GuiGLAttribs[kGLAttribCount];

namespace {

const int kBuiltInAttribs[] = {1, 4, kGLDepthSize, 1, 7, -1, 8, -1, 9, -1, kGLMinAccumRed, 1,
                               14, 1, 15, 1, kGLSampleBuffers, 1, 18, 4, 0};

// The list is filled before anything reads it, also before main runs.
struct FillAttribs {
  FillAttribs() { ResetGuiGLAttribs(); }
} fillAttribs;

// Codes of the legacy list that stand alone; every other code is followed
// by its value.
bool TakesNoValue(int code) { return code == 1 || code == 4 || code == 5; }

}  // namespace

void ResetGuiGLAttribs() {
  std::memset(GuiGLAttribs, 0, sizeof GuiGLAttribs);
  std::memcpy(GuiGLAttribs, kBuiltInAttribs, sizeof kBuiltInAttribs);
}

int FindGLAttribute(const int *list, int code, int limit) {
  for (int k = 0; k < limit;) {
    if (list[k] == code || list[k] == 0) return k;
    k += TakesNoValue(list[k]) ? 1 : 2;
  }
  return -1;
}

int DisplaySampleBuffers = -1;
int DisplayMultisampling = -1;

namespace {

// `list` without its accumulation-buffer requests (codes 13 to 16 with their
// values), everything else in its order, into `out` (kGLAttribCount ints).
void WithoutAccumulation(const int *list, int *out) {
  int n = 0;
  for (int k = 0; k < kGLAttribCount && list[k] != 0;) {
    const int width = TakesNoValue(list[k]) ? 1 : 2;
    const bool accumulation = list[k] >= kGLMinAccumRed && list[k] <= kGLMinAccumRed + 3;
    for (int j = 0; j < width && k + j < kGLAttribCount; j++)
      if (!accumulation) out[n++] = list[k + j];
    k += width;
  }
  while (n < kGLAttribCount) out[n++] = 0;
}

}  // namespace

void ChooseGLAttributes(int *list, const std::function<bool(const int *)> &supported) {
  if (supported(list)) return;
  int k = FindGLAttribute(list, kGLSampleBuffers);
  if (k >= 0 && list[k] == kGLSampleBuffers) {
    // Hardware anti-aliasing is asked for: displays whose multisampled forms
    // have no accumulation buffer (Mesa's among them) give it without that
    // buffer rather than not at all.
    const int a = FindGLAttribute(list, kGLMinAccumRed);
    if (a >= 0 && list[a] == kGLMinAccumRed) {
      int trial[kGLAttribCount];
      WithoutAccumulation(list, trial);
      if (supported(trial)) {
        std::memcpy(list, trial, sizeof trial);
        return;
      }
    }
    list[k] = 0;
    if (supported(list)) return;
  }
  k = FindGLAttribute(list, kGLMinAccumRed);
  if (k >= 0 && list[k] == kGLMinAccumRed) {
    list[k] = 0;
    if (supported(list)) return;
  }
  // The depth request: its value, or a new pair at the end of the list. The
  // pair and the 0 after it must fit, so the search stops at entry 22.
  int at = FindGLAttribute(list, kGLDepthSize, kGLAttribCount - 2);
  if (at >= 0) {
    if (list[at] == 0) {
      list[at] = kGLDepthSize;
      list[at + 2] = 0;
    }
    list[at + 1] = 32;
    if (supported(list)) return;
  } else {
    at = kGLAttribCount - 2;
  }
  for (int depth : {24, 16, 1}) {
    list[at + 1] = depth;
    if (supported(list)) return;
  }
  list[0] = 0;
}

void DropSampleBuffers(int *list) {
  const int k = FindGLAttribute(list, kGLSampleBuffers);
  if (k >= 0 && list[k] == kGLSampleBuffers) list[k] = 0;
}

std::vector<int> ViewGLAttributes(const int *stored,
                                  const std::function<bool(const int *)> &supported) {
  std::vector<int> list(kGLAttribCount, 0);
  for (int k = 0; stored && k < kGLAttribCount - 1 && stored[k] != 0; k++) list[k] = stored[k];
  ChooseGLAttributes(list.data(), supported);
  return list;
}

const char *const kLocaleCaption = "Failed to switch locale to en_US.UTF-8";
const char *const kLocaleMessage =
    "NORIX could not be started because locale could not be switched to en_US.UTF-8.\n\n"
    "Current locale of the OS is not supported by NORIX because\n"
    "NORIX uses period, not comma for decimal separator.\n"
    "Set environment variable \"LANG\" to a locale that uses period for decimal separator.\n\n"
    "A quick solution is to execute NORIX by following command.\n\n"
    "LANG=en_US.UTF-8 NORIX\n\n";

namespace {

bool ReadsDecimalPoint() {
  float v = 0.0f;
  return std::sscanf("1.9", "%f", &v) == 1 && v >= 1.5f;
}

}  // namespace

bool EnsureDecimalPoint() {
  if (ReadsDecimalPoint()) return true;
  std::setlocale(LC_NUMERIC, "en_US.UTF-8");
  return ReadsDecimalPoint();
}

CoreStart StartCore(int argc, char **argv) {
  IO::Init(argc > 0 ? argv[0] : "");
  InstallLibraryHooks();
  if (!Document::InitializeLibrary()) return CoreStart::Failed;
  // 1: no batch run, the program goes on; otherwise the run is over.
  if (parse_cmd_line(argv, argc) != 1) {
    Document::FinalizeLibrary();
    return CoreStart::BatchOver;
  }
  return CoreStart::Running;
}

bool IsBatchCommandLine(int argc, char **argv) {
  for (int i = 1; i < argc; i++)
    if (argv[i] && std::strcmp(argv[i], "-nogui") == 0) return true;
  return false;
}

bool AsksForHelp(int argc, char **argv) {
  for (int i = 1; i < argc; i++)
    if (argv[i] && (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "-help") == 0 ||
                    std::strcmp(argv[i], "--help") == 0))
      return true;
  return false;
}

int PrintUsage() {
  print_cmd_help();
  IO::Flush();
  std::fflush(stdout);
  return 0;
}

namespace {

// The launcher's name for the program, for messages, when it is a plain
// file name: it stands at the start of lines on standard error, where no
// part of it may be taken for a terminal's control sequence.
bool IsPlainName(const char *s) {
  if (!s || !*s) return false;
  for (int n = 0; s[n]; n++) {
    const char c = s[n];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '+';
    if (n == 64 || !plain) return false;
  }
  return true;
}

// The batch road's error hook: messages go to standard error, where scripts
// look for them, not among the reports on standard output.
int BatchError(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
  return n;
}

}  // namespace

const std::string &ProgramName() {
  static const std::string name = [] {
    const char *const variable = "NORIX_LAUNCHER_NAME";
    const char *given = std::getenv(variable);
    std::string taken = IsPlainName(given) ? given : "NORIX-gui";
    // Programs started from here were not started by the launcher.
    unsetenv(variable);
    return taken;
  }();
  return name;
}

int RunBatch(int argc, char **argv) {
  const char *const name = ProgramName().c_str();
  GLContext::gl_attrib = GuiGLAttribs;
  std::setlocale(LC_ALL, "");
  if (!EnsureDecimalPoint()) {
    std::fprintf(stderr, "%s\n\n%s", kLocaleCaption, kLocaleMessage);
    return 1;
  }
  IO::Init(argc > 0 ? argv[0] : "");
  IO::PrintError = BatchError;
  InstallLibraryHooks();
  if (!Document::InitializeLibrary()) {
    std::fprintf(stderr, "%s: the library could not be started.\n", name);
    return 1;
  }
  std::string failures;
  // The process ends after the run: its scene is left to the exit, and its
  // heap is filled once, in room backed by huge pages.
  KeepBatchSceneUntilExit(true);
  ReserveHeapInLargePages(std::size_t{256} << 20);
  const int result = parse_cmd_line(argv, argc, &failures);
  std::fflush(stdout);
  // Settings that cannot be saved are reported but do not fail the run.
  if (!Document::FinalizeLibrary())
    std::fprintf(stderr, "%s: the settings could not be saved.\n", name);
  if (result >= 0) return 0;
  std::fprintf(stderr, "%s: these commands failed:\n%s", name, failures.c_str());
  return 1;
}

const char *const kWindowModuleName = "libNORIX-window.so";
const char *const kWindowEntryName = "NorixWindowMain";

std::string RunningProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (path[0] != '/' || slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

int RunWindowProgram(int argc, char **argv) {
  const char *const name = ProgramName().c_str();
  const std::string folder = RunningProgramFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "%s: the program's own folder could not be found.\n", name);
    return 1;
  }
  const std::string path = folder + kWindowModuleName;
  // Global, so that the OpenGL and toolkit libraries it brings serve the
  // calls the library makes into them.
  void *module = dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL);
  if (!module) {
    const char *why = dlerror();
    std::fprintf(stderr, "%s: the window program could not be loaded: %s\n", name,
                 why ? why : path.c_str());
    // The loader names a mapping it could not make, or memory it could not
    // allocate: under a limit on the address space, the toolkit's libraries
    // did not fit.
    const std::string limit = IO::MemoryLimitText();
    if (why && !limit.empty() && !std::strstr(why, "static TLS") &&
        (std::strstr(why, "failed to map segment") || std::strstr(why, "cannot map zero-fill") ||
         std::strstr(why, "Cannot allocate memory")))
      std::fprintf(stderr,
                   "%s: Not enough memory to start the window program: its libraries do not "
                   "fit in the memory left to the program%s.\n",
                   name, limit.c_str());
    return 1;
  }
  using Entry = int (*)(int, char **);
  auto entry = reinterpret_cast<Entry>(dlsym(module, kWindowEntryName));
  if (!entry) {
    std::fprintf(stderr, "%s: %s has no entry %s.\n", name, path.c_str(), kWindowEntryName);
    return 1;
  }
  // The module stays loaded until the process ends: the toolkit's exit
  // handlers live in it.
  return entry(argc, argv);
}

void SetDenormalsToZero() { _mm_setcsr(_mm_getcsr() | 0x8040); }

void FailWritesPastTheFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

void NarrowArgs::Set(const std::vector<std::string> &w) {
  words = w;
  argv.clear();
  for (std::string &s : words) argv.push_back(&s[0]);
  argv.push_back(nullptr);
}
