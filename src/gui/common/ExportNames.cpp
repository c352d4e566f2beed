#include "gui/common/ExportNames.h"

#include <wx/filename.h>

#include "core/scene/Scene.h"

void ExportDefaultName(const Scene *scene, wxString &name, wxString &folder) {
  name.clear();
  folder.clear();
  if (!scene) return;
  const wxString fileName(scene->fileName_.c_str(), wxConvFile);
  if (fileName.find_first_of("%/?\"<>|\\\t\n") == wxString::npos) {
    name = fileName;
    const size_t dot = name.rfind('.');
    if (dot != wxString::npos && dot > 0) name.erase(dot);
  }
  const wxString path(scene->filePath_.c_str(), wxConvFile);
  if (!path.empty()) {
    wxString volume, dir;
    wxFileName::SplitPath(path, &volume, &dir, nullptr, nullptr);
    folder = volume.empty() ? dir : volume + wxFileName::GetVolumeSeparator() + dir;
  }
}

wxString WithExportExtension(const wxString &path, const wxString &ext) {
  const size_t dot = path.rfind('.');
  const wxString tail = dot == wxString::npos ? path : path.substr(dot + 1);
  if (tail.CmpNoCase(ext) == 0) return path;
  return path + "." + ext;
}
