// Readers of one colour line of a style file, shared by the style block and
// the native file's object blocks.
#pragma once

#include <cstdio>

// Read one line (only its first 127 characters count), scan up to four
// numbers from it and copy the first n of them (n at most 4) into `values`.
// read_colori keeps the low eight bits of each value. Return the number of
// values scanned (-1 at the end of the file).
int read_colorf(FILE *file, float *values, int n);
int read_colori(FILE *file, unsigned char *values, int n);
