/*
 * Settles where and as what type an export is written, and words the messages about its outcome.
 * AskExportPath proposes a name taken from the scene and returns the dialog's path and filter
 * unchanged. TypedExportType is the step after it: an extension typed by the user outranks the
 * filter, and the path is completed to match. Both steps rely on SaveTypeLink to recognise
 * extensions.
 */
#include "gui/common/ExportNames.h"

#include <cerrno>
#include <cstring>

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "core/scene/Scene.h"
#include "gui/common/SaveTypeLink.h"
#include "gui/common/stdwrap.h"

void ExportDefaultName(const Scene *scene, wxString &name, wxString &folder) {
  name.clear();
  folder.clear();
  if (!scene) return;
  const wxString fileName(scene->fileName_.c_str(), wxConvFile);
  // A name with characters unfit for a file name is not proposed at all; the folder is still
  // worked out below.
  if (fileName.find_first_of("%/?\"<>|\\\t\n") == wxString::npos) {
    name = fileName;
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.cif" becomes "a.b". A dot in first place is kept, as
    // cutting there would leave nothing.
    if (dot != wxString::npos && dot > 0) name.erase(dot);
  }
  const wxString path(scene->filePath_.c_str(), wxConvFile);
  if (!path.empty()) {
    wxString volume, dir;
    wxFileName::SplitPath(path, &volume, &dir, nullptr, nullptr);
    folder = volume.empty() ? dir : volume + wxFileName::GetVolumeSeparator() + dir;
  }
}

wxString ExportNameWithType(const wxString &name, const wxString &ext) {
  return name.empty() || ext.empty() ? name : name + "." + ext;
}

bool AskExportPath(wxWindow *parent, const wxString &title, const Scene *scene,
                   const wxString &wildcard, int typeIndex,
                   const std::vector<wxString> &extensions, wxString &path, int &chosen) {
  wxString name, folder;
  ExportDefaultName(scene, name, folder);
  // An index outside the list proposes the name without an extension and leaves the dialog's
  // filter alone.
  const wxString ext = typeIndex >= 0 && static_cast<size_t>(typeIndex) < extensions.size()
                           ? extensions[typeIndex]
                           : wxString();
  wxFileDialog dialog(parent, title, folder, ExportNameWithType(name, ext), wildcard,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  // From here on the proposed name follows the filter, and a typed name
  // of another type of the list selects that type.
  SaveTypeLink link(dialog, extensions);
  if (!ext.empty()) dialog.SetFilterIndex(typeIndex);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath();
  chosen = dialog.GetFilterIndex();
  return true;
}

wxString WithExportExtension(const wxString &path, const wxString &ext) {
  const size_t dot = path.rfind('.');
  const wxString tail = dot == wxString::npos ? path : path.substr(dot + 1);
  // For "png", "pic.png" is returned as it is, while "pic" becomes "pic.png" and "pic.v2" becomes
  // "pic.v2.png".
  if (SaveTypeLink::SpellsExtension(tail, ext)) return path;
  return path + "." + ext;
}

int TypedExportType(wxString &path, const std::vector<wxString> &extensions, int chosen) {
  // Only the file name counts: a "." in a folder name is not an extension.
  const int typed = SaveTypeLink::TypeOfName(wxFileName(path).GetFullName(), extensions, chosen);
  // A negative result means the name spells no listed type, so the chosen one stands.
  const int type = typed >= 0 ? typed : chosen;
  if (type >= 0 && static_cast<size_t>(type) < extensions.size())
    path = WithExportExtension(path, extensions[type]);
  return type;
}

wxString SavedPictureMessage(const wxString &path) {
  return "A graphics file has successfully been saved:\n" + path + "\n\nClick OK to continue.";
}

void ReportNotWritable(const std::string &path, int err) {
  // Without an error number, "permission denied" is given as the reason.
  Error("Unable to open file %s for writing\n%s.", path.c_str(), std::strerror(err ? err : EACCES));
}

void ReportWriteFailed(const std::string &path, int err) {
  if (err)
    Error("Failed to write %s\n%s.", path.c_str(), std::strerror(err));
  else
    Error("Failed to write %s", path.c_str());
}

void ReportNotWritable(const wxString &path, int err) {
  ReportNotWritable(std::string(path.utf8_str()), err);
}
