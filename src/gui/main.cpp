// The graphical program. Its window is not built yet: for now it starts the
// library, says so, and ends.
#include <cstdio>

#include "core/document/Document.h"
#include "core/util/IO.h"

int main(int argc, char **argv) {
  IO::Init(argv[0]);
  if (!Document::InitializeLibrary()) return 1;
  IO::Printf("NORIX-gui: the graphical window is not built yet.\n");
  if (argc > 1) {
    IO::Printf("Files named on the command line are not opened yet:\n");
    for (int i = 1; i < argc; i++) IO::Printf("  %s\n", argv[i]);
  }
  IO::Printf("Program folder: %s\n", progvar.c_str());
  IO::Printf("Settings folder: %s\n", prefdir.c_str());
  Document::FinalizeLibrary();
  return 0;
}
