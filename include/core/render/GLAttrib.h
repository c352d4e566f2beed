// The OpenGL attribute list that the graphical program asks for when it
// makes its drawing context, kept between runs by the settings file.
#pragma once

// Room of the list: at most 20 attribute entries and the closing 0.
const int kGLAttribSize = 21;

// The list in use, 0-terminated. The graphical program points it at its own
// array of kGLAttribSize ints before the library starts; until then it points
// at the library's own array (all 0: an empty list), so that a run without a
// window keeps the settings file's line as it was read.
extern int *gl_attrib;
