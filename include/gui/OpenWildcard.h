// The file-type filter of the File > Open dialog: label and pattern pairs
// joined with "|", "All Supported Files" first. Which reader a chosen file
// goes to is decided from its name, never from the chosen filter.
#pragma once

#include <wx/string.h>

const wxString &OpenFileWildcard();
