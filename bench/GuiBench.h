// What the benchmarks of the graphical program share: a quiet output hook,
// the event pump, and the main that starts the toolkit and the library in a
// private settings folder. Included by the *_bench.cpp files that link the
// GUI library (bench/CMakeLists.txt).
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

#include "core/document/Document.h"
#include "core/document/LibraryHooks.h"
#include "core/util/IO.h"

namespace guibench {

// An output hook that prints nothing.
inline int Quiet(const char *, ...) { return 0; }

// Lets the toolkit handle what is queued and run its idle work, `rounds`
// times over.
inline void Pump(int rounds) {
  for (int i = 0; i < rounds; i++) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxYield();
  }
}

// The body of main: makes a scratch folder under /tmp and names it in
// `scratch`, points the settings there (the benchmark leaves no settings
// behind), starts the toolkit and the library with quiet output, runs the
// benchmarks and removes the folder. `beforeLibrary`, when given, runs just
// before the library is initialised. 0 on success.
inline int RunBenchmarks(int argc, char **argv, std::string &scratch,
                         void (*beforeLibrary)() = nullptr) {
  char tmpl[] = "/tmp/norix-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  scratch = tmpl;
  setenv("NORIX_PREF", (scratch + "/").c_str(), 1);
  // The benchmark's own flags are taken out first: the toolkit's command-line
  // parser refuses options it does not know.
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  IO::Init(NORIX_BIN_DIR "/NORIX-gui");
  IO::Printf = &Quiet;
  InstallLibraryHooks();
  if (beforeLibrary) beforeLibrary();
  if (!Document::InitializeLibrary()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxEntryCleanup();
  std::string rm = "rm -rf '" + scratch + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}

}  // namespace guibench
