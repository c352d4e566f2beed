// Numeric text fields bound to a program variable.
//
// An nxTextCtrl shows an int, float or double variable in a number format of
// its own and writes what the user typed back into the variable when it
// loses the focus or Enter is pressed; then it sends a ValueChangedEvent
// (its id, itself as the object) up to its dialog, which reads the variable.
// Besides a plain number the user may type "a op b" with op one of + - * /.
#pragma once

#include <wx/textctrl.h>

// The value of `text` in a numeric field whose variable now holds `old`:
// a plain number (the whole text), or a first number, the single character
// right after it as the operator (+ - * /) and a second number (anything
// after it is ignored). Unreadable text, another operator, a divisor of
// magnitude below 2^-23 and a result that is not finite give `old`.
// `plain` (may be null) is set when the text was a plain number.
double EvaluateNumberText(const wxString &text, double old, bool *plain);

// Gives a field the width that shows `sample` inside the entry's own frame
// and padding, which the theme decides (tool-bar step fields show "180.0").
void FitFieldToText(wxTextCtrl *field, const wxString &sample);

class nxTextCtrl : public wxTextCtrl {
 public:
  // Each form shows the variable at once. Use wxTE_PROCESS_ENTER: the Enter
  // handling depends on it. The variable must outlive the field.
  nxTextCtrl(wxWindow *parent, wxWindowID id, int *value,
             const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
             long style = wxTE_PROCESS_ENTER, const wxValidator &validator = wxDefaultValidator,
             const wxString &name = wxTextCtrlNameStr);
  // digits: below -1 shows nothing, -1 the "%g" form, 0 or more that many
  // decimals.
  nxTextCtrl(wxWindow *parent, wxWindowID id, float *value, int digits,
             const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
             long style = wxTE_PROCESS_ENTER, const wxValidator &validator = wxDefaultValidator,
             const wxString &name = wxTextCtrlNameStr);
  nxTextCtrl(wxWindow *parent, wxWindowID id, double *value, int digits,
             const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
             long style = wxTE_PROCESS_ENTER, const wxValidator &validator = wxDefaultValidator,
             const wxString &name = wxTextCtrlNameStr);

  // Stores x into the variable (an int truncates toward zero, within the int
  // range) and shows x itself in the field's format. Sends the toolkit's
  // text event, not a ValueChangedEvent. A text wider than the field makes
  // the field wider (and its window lay out again), never narrower.
  void SetNumber(double x);
  // Reads the text (see EvaluateNumberText), stores and shows the result and
  // returns it. A plain number typed into a field that showed nothing makes
  // it show "%g" from then on.
  double ParseNumber();
  // Binds a double field to another variable (its list was resized); the
  // text stays as it is. Fields of the other kinds keep their variable.
  void Rebind(double *value) {
    if (kind == 2 && value) dvalue = value;
  }
  // Changes the format; shown from the next SetNumber.
  void SetDigits(int d) { digits = d; }
  // Used by the tests only: the digits of the format.
  int GetDigits() const { return digits; }

  void OnKillFocus(wxFocusEvent &event);
  void OnTextEnter(wxCommandEvent &event);

 private:
  double boundValue() const;
  void KeepHeight();
  void SendValueChanged();
  // Widens the field to show `text` whole (inside the entry's own frame).
  void ShowWhole(const wxString &text);

  int kind;    // 0 int, 1 float, 2 double
  int digits;  // see the constructors
  int *ivalue = nullptr;
  float *fvalue = nullptr;
  double *dvalue = nullptr;
  // Set by Enter with the text it committed, until the next focus loss.
  bool enterCommitted_ = false;
  wxString committedText_;
  wxDECLARE_EVENT_TABLE();
};

// An unbound one-line text field whose Enter, Up and Down keys move the
// focus away and (Up, Down) back again, so that the surrounding panel
// commits an edit while the user keeps typing in the same field. Alt+Enter,
// Shift+Enter, Alt+Up and Alt+Down also reach the parent as key events.
class nxTextCtrlT : public wxTextCtrl {
 public:
  nxTextCtrlT(wxWindow *parent, wxWindowID id, const wxString &value = wxEmptyString,
              const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
              long style = 0, const wxValidator &validator = wxDefaultValidator,
              const wxString &name = wxTextCtrlNameStr);

  void OnChar(wxKeyEvent &event);

 private:
  wxDECLARE_EVENT_TABLE();
};
