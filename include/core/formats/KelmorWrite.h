// Writer of KELMOR input files. The file is not built from nothing: a
// template input file (the template path of the settings, by default
// "template.ins" in the program folder) is copied line by line, and the
// records that describe the phase are rewritten: the title, the phase name,
// the space group and its symbol, the element lists, the cell and the site
// records, and on request the mode and plot-program switches.
#pragma once

#include <string>

class Scene;

// Writes phase `phase` of the scene, brought to the standard setting of its
// space group (origin choice 2 where a group has two). With `option` 1 or
// more the NMODE line of value 1 and the NPAT line that suits the viewer are
// made active and the others inactive. The file is replaced whole or not at
// all. Returns 0; -1 when the phase index is outside the phase list, the
// output cannot be written, or the template cannot be opened (reported
// through IO::PrintError; no file is written then).
[[nodiscard]] int exportKELMORfile(const std::string &path, Scene &scene, int option, int phase);
// The same with the template named by the caller.
[[nodiscard]] int exportKELMORfile(const std::string &path, Scene &scene, int option, int phase,
                     const std::string &templatePath);

// The settings the writer reads: the template path and the viewer program
// path (empty when not set). A read-only view of the library-wide defaults,
// defined with them (core/document), so the writer does not take in the
// document.
const std::string &KelmorTemplateSetting();
const std::string &KelmorViewerSetting();
