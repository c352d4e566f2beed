// Hand-made native files for the tests of the reader.
#pragma once

#include <string>

// The last lines of the display style, with which the writer ends every
// file of the current layout: a hand-made file of that layout ends with
// them, or it reads as a file cut short.
inline std::string NativeStyleEnd() { return "\nSTYLE\nHKLPM\n 255 255 255 255\n  10.000\n"; }

// `text` (a file of the current layout without its style) ended as the
// writer ends its files.
inline std::string NativeEnded(const std::string &text) { return text + NativeStyleEnd(); }

// The same for the layouts from 2.9.0 to before 2.90.0, whose style (not
// read) ends with its five materials, each a keyword, two lines, its colour
// and its value.
inline std::string NativeOldStyleEnd() {
  std::string style = "\nSTYLE\n";
  for (const char *material : {"ATOMM", "BONDM", "POLYM", "HKLPM", "SURFM"})
    style += std::string(material) + "\n \n \n 1.0 1.0 1.0 1.0\n 10.0\n";
  return style;
}
