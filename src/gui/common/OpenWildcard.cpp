#include "gui/common/OpenWildcard.h"

#include "core/document/FileTypes.h"

// The filters are the library's file-type table seen through the file
// dialog: each is built once, on first use.

const wxString &OpenFileWildcard() {
  static const wxString wildcard = wxString::FromUTF8(FileFilterText(FileFilter::All));
  return wildcard;
}

const wxString &StructureFileWildcard() {
  static const wxString wildcard = wxString::FromUTF8(FileFilterText(FileFilter::Structure));
  return wildcard;
}

const wxString &VolumetricFileWildcard() {
  static const wxString wildcard = wxString::FromUTF8(FileFilterText(FileFilter::Volumetric));
  return wildcard;
}
