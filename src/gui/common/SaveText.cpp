#include "gui/common/SaveText.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/util/AtomicWrite.h"
#include "gui/common/ExportNames.h"
#include "gui/common/PathText.h"
#include "gui/common/stdwrap.h"

bool SaveFileWith(const wxString &path, const std::function<void(FILE *)> &write) {
  std::string narrow;
  const bool spelled = ToNarrow(path, narrow);
  if (!spelled || narrow.empty()) {
    ReportNotWritable(path, spelled ? ENOENT : 0);
    return false;
  }
  AtomicWrite out(narrow);
  if (!out.file()) {
    ReportNotWritable(path, out.error());
    return false;
  }
  write(out.file());
  if (!out.Commit()) {
    // The file was opened: what failed is the writing (a full disk, the
    // file-size limit) or putting the new file in place.
    ReportWriteFailed(narrow, out.error());
    return false;
  }
  return true;
}

bool SaveTextFile(const wxString &path, const wxString &text) {
  return SaveFileWith(path, [&text](FILE *f) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    std::fwrite(bytes.data(), 1, bytes.length(), f);
  });
}
