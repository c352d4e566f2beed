// The smallest wxWidgets program with the main window's Open dialog: a
// wxFileDialog with several selection and a filter list, nothing else.
// Prints each chosen path ("chosen: PATH"). DIR names the folder it opens in.
#include <cstdio>
#include <cstdlib>

#include <wx/filedlg.h>
#include <wx/wx.h>

class App : public wxApp {
 public:
  bool OnInit() override {
    const char *dir = std::getenv("DIR");
    wxFileDialog dialog(nullptr, "Open", dir ? dir : "", wxEmptyString,
                        "CIF (*.cif)|*.cif|All files (*.*)|*.*", wxFD_OPEN | wxFD_MULTIPLE);
    if (dialog.ShowModal() == wxID_OK) {
      wxArrayString paths;
      dialog.GetPaths(paths);
      for (const wxString &p : paths) std::printf("chosen: %s\n", (const char *)p.utf8_str());
    } else {
      std::printf("cancelled\n");
    }
    return false;
  }
};
wxIMPLEMENT_APP(App);
