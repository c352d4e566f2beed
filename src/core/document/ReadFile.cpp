// Placeholder of the read dispatcher until the format table exists: no file
// type is known yet, so every file is reported as unsupported.
#include "core/document/Document.h"

int ReadFile(Scene &) { return -2; }
