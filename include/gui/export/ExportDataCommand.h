// The File menu's Export Data: the scene of the selected tab, or its
// volumetric data, written in one of the formats of other programs.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

#include "core/document/ExportTypes.h"

class NorixFrame;
class wxCheckBox;
class wxRadioBox;

// The dialog's file types are the rows of the export types that have a
// place in it (ExportType::dialogPlace), in the order of their places. The
// dialog remembers the type chosen last by its place.

// The types offered for a scene with content bits `dataFlags` (1: sites,
// 2: volumetric data): the types that write a grid for a scene with one, the
// others for a scene with sites. The dialog's wildcard, and the type of each
// of its filters (filter i stands for types[i]).
struct ExportDataOffer {
  wxString wildcard;
  std::vector<const ExportType *> types;
};
ExportDataOffer OfferedExportTypes(unsigned dataFlags);

// `path` with "." and the extension of export type `id` added unless the
// part of its last name after the last "." already is that extension,
// letter case aside (a name without "." is compared whole); `path` as it is
// for a type the dialog does not offer.
std::string WithExportDataExtension(const std::string &path, int id);

// The small "Option" question of the m3d, P1 and VASP exports.
class ExportOptionDialog : public wxDialog {
 public:
  enum Form { M3D_NORMALISATION, COORDINATES };
  ExportOptionDialog(wxWindow *parent, Form form);
  // The chosen row of the radio box.
  int GetOption() const;
  // Whether the Niggli-reduced cell was asked for (coordinates form only).
  bool WantsNiggliCell() const;
  wxRadioBox *GetChoices() const { return choices_; }
  wxCheckBox *GetNiggliCheck() const { return niggli_; }

 private:
  wxRadioBox *choices_ = nullptr;
  wxCheckBox *niggli_ = nullptr;
};

// What the command does once the dialog has given a path and a type (an
// export id with a place in the dialog): remembers the type, asks the
// option its row names (ExportType::option), adds the extension, exports
// (a molecule gets a cubic cell on a copy for the formats that need one)
// and, on success, reports the path in the status line and adds it to the
// recent files. Returns what export_data returned; false for an id without
// a place in the dialog.
bool ExportChosenData(NorixFrame &frame, const std::string &chosen, int id);
