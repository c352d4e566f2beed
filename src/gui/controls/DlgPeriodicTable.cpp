/*
 * Shows one button per element in the shape of the periodic table and keeps the symbol of the one
 * clicked. The constructor creates the buttons with identifiers from IdOfElement, the event table
 * sends those to OnElement, and that stores the label in symbol_ and ends the dialog with wxID_OK.
 * Escape goes to OnChar, which ends a modal dialog with wxID_CANCEL and leaves symbol_ alone.
 */
#include "gui/controls/DlgPeriodicTable.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/model/ElementSymbols.h"

wxBEGIN_EVENT_TABLE(DlgPeriodicTable, wxDialog)
  EVT_CHAR(DlgPeriodicTable::OnChar)
  EVT_COMMAND_RANGE(DlgPeriodicTable::ID_FIRST_ELEMENT, DlgPeriodicTable::ID_LAST_MAIN,
                    wxEVT_BUTTON, DlgPeriodicTable::OnElement)
  EVT_COMMAND_RANGE(DlgPeriodicTable::ID_FIRST_LANTHANOID, DlgPeriodicTable::ID_LAST_ELEMENT,
                    wxEVT_BUTTON, DlgPeriodicTable::OnElement)
wxEND_EVENT_TABLE()

namespace {

const int kButtonSize = 36;

}  // namespace

// Identifiers follow the layout, not the atomic number: 56 gives 10055 and 72 goes on with 10056,
// 88 gives 10072 and 104 gives 10073. The f-block has a run of its own, 10088 to 10117, which is
// why the event table has two ranges. Any other z gives -1.
int DlgPeriodicTable::IdOfElement(int z) {
  if (z >= 1 && z <= 56) return 9999 + z;     // H .. Ba
  if (z >= 57 && z <= 71) return 10031 + z;   // La .. Lu
  if (z >= 72 && z <= 88) return 9984 + z;    // Hf .. Ra
  if (z >= 89 && z <= 103) return 10014 + z;  // Ac .. Lr
  if (z >= 104 && z <= kElementCount) return 9969 + z;  // Rf .. Rg
  return -1;
}

const char *DlgPeriodicTable::SymbolOfElement(int z) {
  return z >= 1 && z <= kElementCount ? ElementSymbol(z) : nullptr;
}

DlgPeriodicTable::DlgPeriodicTable(wxWindow *parent, wxWindowID id, const wxString &title,
                                   const wxPoint &pos, const wxSize &size, long style,
                                   const wxString &name)
    : wxDialog(parent, id, title, pos, size, style, name) {
  // The buttons are made in the order of their identifiers, so that the
  // keyboard visits the main table in reading order, then the f-block.
  wxButton *buttons[kElementCount + 1] = {};
  // The runs below fill the array exactly: 56 + 17 + 15 + 15 is 103, and the elements from 104 on
  // make up the rest.
  int zInIdOrder[kElementCount];
  int n = 0;
  for (int z = 1; z <= 56; z++) zInIdOrder[n++] = z;
  for (int z = 72; z <= 88; z++) zInIdOrder[n++] = z;
  for (int z = 104; z <= kElementCount; z++) zInIdOrder[n++] = z;
  for (int z = 57; z <= 71; z++) zInIdOrder[n++] = z;
  for (int z = 89; z <= 103; z++) zInIdOrder[n++] = z;
  for (int z : zInIdOrder)
    buttons[z] = new wxButton(this, IdOfElement(z), SymbolOfElement(z), wxDefaultPosition,
                              wxSize(kButtonSize, kButtonSize), 0, wxDefaultValidator, "button");

  // The sizer fills rows of 18 cells from left to right, so a period must add up to 18 before the
  // next begins: 1 + 16 + 1 in the first, 2 + 10 + 6 in the next two. One cell too few would shift
  // all that follows.
  wxFlexGridSizer *main = new wxFlexGridSizer(18, 1, 1);
  auto element = [&](int z) { main->Add(buttons[z], 0, wxALIGN_CENTRE, 0); };
  auto empty = [&](int count) {
    for (int k = 0; k < count; k++) main->Add(0, 0);
  };
  element(1);
  empty(16);
  element(2);
  for (int first : {3, 11}) {
    element(first);
    element(first + 1);
    empty(10);
    for (int z = first + 2; z < first + 8; z++) element(z);
  }
  // These 36 elements are two full rows without gaps.
  for (int z = 19; z <= 54; z++) element(z);
  element(55);
  element(56);
  // The f-block's place in period 6: a hidden button keeps the cell's size,
  // so that it looks empty like the cell below it.
  wxButton *hidden = new wxButton(this, wxID_CANCEL, "X", wxDefaultPosition,
                                  wxSize(kButtonSize, kButtonSize), 0, wxDefaultValidator,
                                  "button");
  hidden->Hide();
  main->Add(hidden, 0, wxALIGN_CENTRE, 0);
  for (int z = 72; z <= 86; z++) element(z);
  element(87);
  element(88);
  // Keeps the cell below the hidden button free, so that 104 stands under 72.
  empty(1);
  for (int z = 104; z <= kElementCount; z++) element(z);

  // One column holds the row title and 15 hold the elements.
  wxFlexGridSizer *fBlock = new wxFlexGridSizer(16, 1, 1);
  const struct {
    const char *title;
    int first;
  } rows[] = {{"Lanthanoids ", 57}, {"Actinoids ", 89}};
  for (const auto &row : rows) {
    fBlock->Add(new wxStaticText(this, wxID_ANY, row.title, wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText"),
                0, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL, 0);
    for (int z = row.first; z < row.first + 15; z++) fBlock->Add(buttons[z], 0, 0, 0);
  }

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(main, 0, wxALIGN_CENTRE | wxALL, 10);
  box->Add(fBlock, 0, wxALIGN_CENTRE | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  box->SetSizeHints(this);
  SetSizer(box);

  // The keyboard focus is nearly always on an element button, whose
  // characters never reach the dialog: Escape is caught on its way down.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent &event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      OnChar(event);
    else
      event.Skip();
  });
}

DlgPeriodicTable::~DlgPeriodicTable() = default;

void DlgPeriodicTable::OnElement(wxCommandEvent &event) {
  if (wxButton *button = dynamic_cast<wxButton *>(event.GetEventObject()))
    symbol_ = button->GetLabel();
  EndModal(wxID_OK);
}

void DlgPeriodicTable::OnChar(wxKeyEvent &event) {
  if (event.GetKeyCode() != WXK_ESCAPE) return;
  if (IsModal()) {
    EndModal(wxID_CANCEL);
  } else {
    // Outside a modal loop there is no result to return. Destroy puts off deleting a top-level
    // window, so this handler can still finish, and it requires a dialog created with new.
    Hide();
    Destroy();
  }
}
