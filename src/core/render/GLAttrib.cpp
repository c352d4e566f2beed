/*
 * Backs the global gl_attrib pointer with zeroed default storage.
 */
#include "core/render/GLAttrib.h"

static int libraryGLAttrib[kGLAttribSize] = {0};
// Set before any dynamic initialiser runs.
int *gl_attrib = libraryGLAttrib;
