#include "gui/controls/nxTextCtrl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include "gui/common/Events.h"
#include "gui/common/ToolkitSize.h"

wxBEGIN_EVENT_TABLE(nxTextCtrl, wxTextCtrl)
  EVT_KILL_FOCUS(nxTextCtrl::OnKillFocus)
  EVT_TEXT_ENTER(wxID_ANY, nxTextCtrl::OnTextEnter)
wxEND_EVENT_TABLE()

// Below this magnitude a divisor is taken for zero: the single-precision
// epsilon, so that a float field never receives an overflowing quotient.
static const double kSmallestDivisor = 1.1920928955078125e-7;

double EvaluateNumberText(const wxString &text, double old, bool *plain) {
  if (plain) *plain = false;
  double v;
  if (text.ToDouble(&v)) {
    if (!std::isfinite(v)) return old;
    if (plain) *plain = true;
    return v;
  }
  wxCharBuffer narrow = text.mb_str(wxConvLibc);
  if (!narrow.data()) return old;
  double a, b;
  char op;
  // %c does not skip blanks: "2 * 3" reads a blank as the operator.
  if (std::sscanf(narrow.data(), "%lf%c%lf", &a, &op, &b) != 3) return old;
  switch (op) {
    case '/': v = std::fabs(b) >= kSmallestDivisor ? a / b : old; break;
    case '*': v = a * b; break;
    case '+': v = a + b; break;
    case '-': v = a - b; break;
    default: return old;
  }
  return std::isfinite(v) ? v : old;
}

nxTextCtrl::nxTextCtrl(wxWindow *parent, wxWindowID id, int *value, const wxPoint &pos,
                       const wxSize &size, long style, const wxValidator &validator,
                       const wxString &name)
    : wxTextCtrl(parent, id, wxEmptyString, pos, size, style, validator, name),
      kind(0), digits(0), ivalue(value) {
  KeepHeight();
  SetNumber(*value);
}

nxTextCtrl::nxTextCtrl(wxWindow *parent, wxWindowID id, float *value, int digits,
                       const wxPoint &pos, const wxSize &size, long style,
                       const wxValidator &validator, const wxString &name)
    : wxTextCtrl(parent, id, wxEmptyString, pos, size, style, validator, name),
      kind(1), digits(digits), fvalue(value) {
  KeepHeight();
  SetNumber(*value);
}

nxTextCtrl::nxTextCtrl(wxWindow *parent, wxWindowID id, double *value, int digits,
                       const wxPoint &pos, const wxSize &size, long style,
                       const wxValidator &validator, const wxString &name)
    : wxTextCtrl(parent, id, wxEmptyString, pos, size, style, validator, name),
      kind(2), digits(digits), dvalue(value) {
  KeepHeight();
  SetNumber(*value);
}

// The height the field was made with stays its least: the toolkit asks
// more height of an entry once it is on screen, and of a narrow one, than
// it gave the fields beside it when they were laid out, so that a field
// measured again later would stand taller than its neighbours.
void nxTextCtrl::KeepHeight() {
  const int height = GetSize().GetHeight();
  if (GetMinSize().GetHeight() <= 0 && height > 0)
    SetMinSize(wxSize(GetMinSize().GetWidth(), height));
}

double nxTextCtrl::boundValue() const {
  switch (kind) {
    case 0: return *ivalue;
    case 1: return *fvalue;
    default: return *dvalue;
  }
}

void nxTextCtrl::SetNumber(double x) {
  switch (kind) {
    case 0:
      // Truncation toward zero; values beyond the int range stop at its ends
      // instead of wrapping, and NaN leaves the variable as it is.
      if (x >= static_cast<double>(INT_MAX))
        *ivalue = INT_MAX;
      else if (x <= static_cast<double>(INT_MIN))
        *ivalue = INT_MIN;
      else if (!std::isnan(x))
        *ivalue = static_cast<int>(x);
      break;
    case 1: *fvalue = static_cast<float>(x); break;
    default: *dvalue = x; break;
  }
  // The text shows the argument, not the stored value: an int field given
  // 2.9 stores 2 and shows "3" at zero decimals.
  wxString text;
  if (digits == -1)
    text.Printf("%g", x);
  else if (digits >= 0)
    text.Printf("%.*f", digits, x);
  SetValue(text);
  ShowWhole(text);
}

namespace {

// Makes `field` at least `need` pixels wide; true when it is that wide now.
bool Widen(wxTextCtrl *field, int need) {
  const wxSize min = field->GetMinSize();
  // The field never shrinks again: a column of fields keeps its width while
  // the values change, and a text is never cut at the field's edge. It
  // keeps its height: the toolkit asks more height of an entry once it is
  // on screen than of one not yet shown, which its neighbours were given.
  if (min.GetWidth() < need) {
    const int height = min.GetHeight() > 0 ? min.GetHeight() : field->GetSize().GetHeight();
    field->SetMinSize(wxSize(need, height > 0 ? height : -1));
  }
  if (field->GetSize().GetWidth() >= need) return true;
  if (!field->GetContainingSizer()) {
    field->SetSize(wxSize(need, -1));
    return true;
  }
  // Laid out already: the windows around it make room, the dialog growing
  // where it has to.
  wxWindow *top = wxGetTopLevelParent(field);
  if (!top || !top->IsShown()) return false;
  for (wxWindow *w = field; w; w = w->GetParent()) {
    w->InvalidateBestSize();
    if (w == top) break;
  }
  if (wxDialog *dialog = dynamic_cast<wxDialog *>(top)) {
    const wxSize fit = dialog->GetSizer() ? dialog->GetSizer()->ComputeFittingWindowSize(dialog)
                                          : dialog->GetBestSize();
    const wxSize now = dialog->GetSize();
    if (fit.GetWidth() > now.GetWidth() || fit.GetHeight() > now.GetHeight())
      dialog->SetSize(wxSize(std::max(fit.GetWidth(), now.GetWidth()),
                             std::max(fit.GetHeight(), now.GetHeight())));
  }
  for (wxWindow *w = field->GetParent(); w; w = w->GetParent()) {
    w->Layout();
    if (w == top) break;
  }
  return field->GetSize().GetWidth() >= need;
}

}  // namespace

void nxTextCtrl::ShowWhole(const wxString &text) {
  if (text.empty()) return;
  const int need = EntryWidthForText(this, text);
  if (GetMinSize().GetWidth() < need || GetSize().GetWidth() < need) Widen(this, need);
  // The number is shown from its first digit, also where the entry had
  // scrolled it while it was typed into a narrower field.
  ShowTextFromStart(this);
  // A field not yet on screen measures with the font it will have only once
  // it is shown, and the window that holds it may still set its size while
  // it is being built: the text is measured again when that is done.
  if (!IsShownOnScreen() || GetSize().GetWidth() < need)
    CallAfter([this] {
      const wxString now = GetValue();
      if (now.empty()) return;
      Widen(this, EntryWidthForText(this, now));
      ShowTextFromStart(this);
    });
}

double nxTextCtrl::ParseNumber() {
  bool plain = false;
  double v = EvaluateNumberText(GetValue(), boundValue(), &plain);
  if (plain && digits == -2) digits = -1;
  SetNumber(v);
  return v;
}

void nxTextCtrl::SendValueChanged() {
  wxCommandEvent changed(ValueChangedEvent, GetId());
  changed.SetEventObject(this);
  ProcessWindowEvent(changed);
}

void nxTextCtrl::OnKillFocus(wxFocusEvent &event) {
  ParseNumber();
  // The parent sees its fields' focus losses as its own.
  if (wxWindow *parent = GetParent()) parent->GetEventHandler()->ProcessEvent(event);
  event.Skip();
  // The text Enter committed has been told already.
  const bool told = enterCommitted_ && GetValue() == committedText_;
  enterCommitted_ = false;
  if (!told) SendValueChanged();
}

// Enter commits at once and moves the focus on; the focus loss that follows
// tells nothing new. The commit does not wait for the focus to move: in a
// dialog the toolkit may leave the focus where it is until the next click.
// The Enter itself does not reach the dialog.
void nxTextCtrl::OnTextEnter(wxCommandEvent &event) {
  ParseNumber();
  if (event.GetEventObject() != this) return;
  // The dialog may rebuild its page, this field with it, on the news.
  wxWeakRef<nxTextCtrl> self(this);
  SendValueChanged();
  if (!self) return;
  enterCommitted_ = true;
  committedText_ = GetValue();
  if (GetParent()) GetParent()->Navigate();
}

wxBEGIN_EVENT_TABLE(nxTextCtrlT, wxTextCtrl)
  EVT_CHAR(nxTextCtrlT::OnChar)
wxEND_EVENT_TABLE()

nxTextCtrlT::nxTextCtrlT(wxWindow *parent, wxWindowID id, const wxString &value,
                         const wxPoint &pos, const wxSize &size, long style,
                         const wxValidator &validator, const wxString &name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name) {}

void nxTextCtrlT::OnChar(wxKeyEvent &event) {
  wxWindow *parent = GetParent();
  // The parent gets a copy that may travel on up to its ancestors; the
  // original keeps its own propagation, so no window sees the key twice.
  auto handToParent = [&]() {
    wxKeyEvent copy(event);
    copy.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    parent->GetEventHandler()->ProcessEvent(copy);
  };
  int code = event.GetKeyCode();
  if (parent && code == WXK_RETURN) {
    parent->Navigate(wxNavigationKeyEvent::IsForward);
    if (event.AltDown() || event.ShiftDown()) handToParent();
  } else if (parent && (code == WXK_UP || code == WXK_DOWN)) {
    parent->Navigate(wxNavigationKeyEvent::IsForward);
    if (event.AltDown()) handToParent();
    parent->Navigate(wxNavigationKeyEvent::IsBackward);
  }
  event.Skip();
}

void FitFieldToText(wxTextCtrl *field, const wxString &sample) {
  const wxSize room = field->GetSizeFromTextSize(field->GetTextExtent(sample));
  field->SetMinSize(wxSize(room.GetWidth(), -1));
  field->SetSize(wxSize(room.GetWidth(), -1));
}
