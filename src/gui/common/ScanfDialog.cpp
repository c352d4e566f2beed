#include "gui/common/ScanfDialog.h"

#include <cmath>
#include <cstdio>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(ScanfDialog, wxDialog)
  EVT_TEXT_ENTER(0, ScanfDialog::OnAccept)
  EVT_BUTTON(wxID_OK, ScanfDialog::OnAccept)
  EVT_CHAR_HOOK(ScanfDialog::OnCharHook)
wxEND_EVENT_TABLE()

namespace {

// The values the caller's variables hold before the question, as the text
// the field opens with, so that pressing OK keeps them: for a format of
// number conversions only ("%f", "%lf", "%d %d", blanks between them), the
// numbers with "%g" or "%d", one blank apart. Empty for any other format,
// and when a value is not a finite number (the caller has none to offer).
wxString ValuesText(const char *format, va_list args) {
  wxString shown;
  bool any = false;
  for (const char *f = format; f && *f; ++f) {
    if (*f == ' ' || *f == '\t') continue;
    if (*f != '%') return wxString();
    ++f;
    const bool wide = *f == 'l';
    if (wide) ++f;
    wxString value;
    switch (*f) {
      case 'f':
      case 'e':
      case 'g':
      case 'E':
      case 'G': {
        const double v = wide ? *va_arg(args, double *) : *va_arg(args, float *);
        if (!std::isfinite(v)) return wxString();
        value = wxString::Format("%g", v);
        break;
      }
      case 'd':
      case 'i':
        if (wide) return wxString();
        value = wxString::Format("%d", *va_arg(args, int *));
        break;
      default: return wxString();
    }
    shown += (any ? " " : "") + value;
    any = true;
  }
  return shown;
}

}  // namespace

ScanfDialog::ScanfDialog(wxWindow *parent, const wxString &label, const char *format,
                         va_list args, wxWindowID id, const wxString &title, const wxPoint &pos,
                         const wxSize &size, long style, const wxString &name)
    : wxDialog(parent, id, title, pos, size, style, name), format_(format) {
  va_copy(args_, args);
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  column->AddSpacer(5);
  column->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                               "staticText"),
              0, wxALL, 5);
  va_list values;
  va_copy(values, args);
  text = new wxTextCtrl(this, 0, ValuesText(format, values), wxDefaultPosition, wxDefaultSize,
                        wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
  va_end(values);
  text->SelectAll();  // typing replaces the offered value
  column->Add(text, 1, wxEXPAND | wxALL, 5);
  column->Add(new wxButton(this, wxID_OK, "&OK", wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "button"),
              0, wxALIGN_CENTER | wxALL, 5);
  column->AddSpacer(5);
  SetSizerAndFit(column);
  Centre(wxBOTH);
  // Without a Cancel button the toolkit would take the close box for a
  // click on OK; here closing means "no answer".
  SetEscapeId(wxID_CANCEL);
}

ScanfDialog::~ScanfDialog() { va_end(args_); }

// Each reading scans with a fresh copy of the caller's pointers, so a text
// that converted nothing leaves them ready for the next try.
void ScanfDialog::OnAccept(wxCommandEvent &) {
  wxCharBuffer narrow = text->GetLineText(0).mb_str(wxConvLibc);
  va_list args;
  va_copy(args, args_);
  count = std::vsscanf(narrow.data() ? narrow.data() : "", format_, args);
  va_end(args);
  if (count > 0) EndModal(wxID_OK);
}

void ScanfDialog::OnCharHook(wxKeyEvent &event) {
  if (event.GetKeyCode() == WXK_ESCAPE && IsModal()) {
    EndModal(wxID_CANCEL);
    return;
  }
  event.Skip();
}
