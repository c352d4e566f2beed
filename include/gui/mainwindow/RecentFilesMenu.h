// The "Open Recent" submenu of every main window, kept in step with the
// library's list of recent files (oldest first).
//
// The entry of list element i has the command identifier
// kFirstRecentFileId + i; the newest file is the top entry.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

class wxMenu;

constexpr int kFirstRecentFileId = 208;
constexpr int kLastRecentFileId = 308;

// Removes the entries kFirstRecentFileId, kFirstRecentFileId + 1, ... up to
// the first that is missing, then adds one entry per list element, newest
// first. Elements whose identifier would pass kLastRecentFileId (a list
// longer than the identifiers reserved for it) get no entry.
void FillRecentFilesMenu(wxMenu *menu, const std::vector<std::string> &files);

// The menu label of a path: shown as it is, with "&" doubled (no mnemonic)
// and tabs as blanks (no accelerator).
wxString RecentFileLabel(const std::string &path);

// Moves `path` to the newest place of the library's list (Document::
// AppendRecentFiles) and rebuilds the submenu of every main window.
void AddRecentFile(const std::string &path);
