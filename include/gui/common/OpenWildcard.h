// The file-type filters of the file dialogs: label and pattern pairs joined
// with "|", the entry of all supported types first. Which reader a chosen
// file goes to is decided from its name, never from the chosen filter.
#pragma once

#include <wx/string.h>

// Structure and volumetric files (File > Open, importing a phase).
const wxString &OpenFileWildcard();
// Structure files only (importing sites).
const wxString &StructureFileWildcard();
// Volumetric files only (importing grids).
const wxString &VolumetricFileWildcard();
