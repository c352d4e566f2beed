// The element picker: the periodic table as a grid of square buttons, one
// per element from hydrogen to roentgenium, with the lanthanoids and the
// actinoids in two rows of their own below the main table. Pressing an
// element's button ends the dialog with wxID_OK; GetSymbol then gives the
// element's symbol. Escape and the window's close box end it with
// wxID_CANCEL and an empty symbol.
//
// The caller creates it (usually on the stack), shows it modally and reads
// the symbol.
#pragma once

#include <wx/dialog.h>

class DlgPeriodicTable : public wxDialog {
 public:
  // Identifiers of the element buttons: the main table in reading order
  // (the two f-block rows left out), then the lanthanoids, then the
  // actinoids. The numbers after Rg (what Z 112 to 118 would get) are kept
  // free.
  enum {
    ID_FIRST_ELEMENT = 10000,  // H
    ID_LAST_MAIN = 10080,      // Rg
    ID_FIRST_LANTHANOID = 10088,
    ID_LAST_ELEMENT = 10117,   // Lr
  };
  // The heaviest element with a button.
  enum { kElementCount = 111 };

  DlgPeriodicTable(wxWindow *parent, wxWindowID id, const wxString &title,
                   const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE, const wxString &name = wxDialogNameStr);
  ~DlgPeriodicTable() override;

  // The symbol of the element pressed; empty when none was.
  wxString GetSymbol() const { return symbol_; }

  // The button identifier of atomic number z (1 .. kElementCount), or -1.
  static int IdOfElement(int z);
  // The symbol of atomic number z (1 .. kElementCount), or null.
  // Used by the tests only: the symbol behind a button.
  static const char *SymbolOfElement(int z);

  void OnChar(wxKeyEvent &event);
  void OnElement(wxCommandEvent &event);

 private:
  wxString symbol_;

  wxDECLARE_EVENT_TABLE();
};
