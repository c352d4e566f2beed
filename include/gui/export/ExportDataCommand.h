// The File menu's Export Data: the scene of the selected tab, or its
// volumetric data, written in one of twenty other programs' formats.
#pragma once

#include <string>

#include <wx/dialog.h>
#include <wx/string.h>

#include "core/document/ExportTypes.h"

class NorixFrame;
class wxCheckBox;
class wxRadioBox;

// One file type: the file dialog's label and patterns, and the extension a
// chosen name is given when it does not end in it already (the rows of the
// export types). The export id handed to export_data is the type's index
// plus 1.
using ExportDataType = ExportType;
enum {
  kExportDataTypeCount = 20,
  kVolumetricExportTypes = 6,  // indexes 0-5; the structure types follow
  kExportM3d = 2,
  kExportCif = 6,
  kExportKelmor = 9,
  kExportXyz = 10,
  kExportConfig = 14,
  kExportP1 = 17,
  kExportVasp = 18,
};
// The rows of export ids 1 to 20, in the dialog's order.
extern const ExportDataType *const kExportDataTypes;

// The types offered for a scene with content bits `dataFlags` (1: sites,
// 2: volumetric data): the dialog's wildcard and the index of its first
// entry, so that filter i stands for type base + i.
struct ExportDataOffer {
  wxString wildcard;
  int base = kVolumetricExportTypes;
  int count = 0;
};
ExportDataOffer OfferedExportTypes(unsigned dataFlags);

// `path` with "." and the type's extension added unless the part of its
// last name after the last "." already is that extension, letter case aside
// (a name without "." is compared whole).
std::string WithExportDataExtension(const std::string &path, int index);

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

// What the command does once the dialog has given a path and a type index:
// remembers the type, gives a molecule a cubic cell on a copy for the
// formats that need one, asks the type's option, adds the extension,
// exports and, on success, reports the path in the status line and adds it
// to the recent files. Returns what export_data returned.
bool ExportChosenData(NorixFrame &frame, const std::string &chosen, int index);
