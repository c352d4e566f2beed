/*
 * Installs, in one call, the display list compiler, then the native state hook.
 */
#include "core/document/LibraryHooks.h"

#include "core/document/NativeFile.h"
#include "core/render/DisplayLists.h"

void InstallLibraryHooks() {
  InstallDisplayListCompiler();
  InstallNativeStateHook();
}
