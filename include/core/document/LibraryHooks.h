// The functions the library's higher layers give its lower ones: the display
// list compiler of the drawing layer and the native file's second pass, both
// called by the scene build. Installed once, by name, at the start of every
// program (and test program) that builds scenes.
#pragma once

// Installs every hook; calling it again changes nothing.
void InstallLibraryHooks();
