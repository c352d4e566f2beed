/*
 * Replaces the recent-files entries of a menu: old ids go first, then the paths are appended from
 * last to first.
 */
#include "gui/mainwindow/RecentFilesMenu.h"

#include <algorithm>

#include <wx/menu.h>

#include "gui/common/PathText.h"

wxString RecentFileLabel(const std::string &path) {
  wxString label = FromNarrow(path);
  // A single ampersand would mark a mnemonic in the menu, so it is doubled.
  label.Replace("&", "&&");
  label.Replace("\t", " ");
  return label;
}

void FillRecentFilesMenu(wxMenu *menu, const std::vector<std::string> &files) {
  if (!menu) return;
  for (int id = kFirstRecentFileId; id <= kLastRecentFileId && menu->FindItem(id); id++)
    menu->Destroy(id);
  const long last = std::min<long>(static_cast<long>(files.size()) - 1,
                                   kLastRecentFileId - kFirstRecentFileId);
  for (long i = last; i >= 0; i--)
    menu->Append(kFirstRecentFileId + static_cast<int>(i), RecentFileLabel(files[i]), "");
}
