/*
 * Measures the text of shown controls with the toolkit's own font and collects a line for each one
 * that is cut off, out of reach or uneven. CutTexts walks the window tree; each window goes
 * through CheckOne, which picks the measurement by control type, and input controls are then
 * compared with the client area of their top-level window. UnevenFields is a separate walk that
 * compares only heights. The helpers share no state but the `out` list they append to, so an empty
 * list means that nothing was found.
 */
#include "TextFits.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <map>
#include <regex>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dataview.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>

namespace {

// What a table cell adds around its text: the renderer's padding on both
// sides and the column's spacing, as the toolkit's default theme draws them.
const int kCellMargin = 8;

// Builds a name that lets a reader find the control, such as `wxTextCtrl "text" id 12 after
// "Radius"`. Negative ids are left out, because wxWidgets uses them for wxID_ANY and for ids it
// generates itself.
std::string Describe(wxWindow *w) {
  std::string d = std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str());
  const wxString name = w->GetName();
  if (!name.empty()) d += " \"" + std::string(name.utf8_str()) + "\"";
  if (w->GetId() >= 0) d += " id " + std::to_string(w->GetId());
  // The label before it in its parent helps to find it.
  if (wxWindow *parent = w->GetParent()) {
    wxWindow *before = nullptr;
    // The children come in creation order and the loop stops at `w`, so `before` ends as the last
    // static text created ahead of it, or stays null when there is none.
    for (wxWindow *c : parent->GetChildren()) {
      if (c == w) break;
      if (c->IsKindOf(wxCLASSINFO(wxStaticText))) before = c;
    }
    if (before) d += " after \"" + std::string(before->GetLabel().utf8_str()) + "\"";
  }
  return d;
}

std::string Cut(wxWindow *w, const wxString &text, int need, int have) {
  return Describe(w) + ": \"" + std::string(text.utf8_str()) + "\" needs " +
         std::to_string(need) + " px, has " + std::to_string(have);
}

// Looks only at the windows strictly between `w` and `top`. A `top` that scrolls itself does not
// count, and neither does `w` being scrollable.
bool Scrolls(wxWindow *w, wxWindow *top) {
  for (wxWindow *p = w->GetParent(); p && p != top; p = p->GetParent())
    if (dynamic_cast<wxScrollHelperBase *>(p)) return true;
  return false;
}

// Gives an empty string for null values and for types not handled here, such as check boxes;
// CheckDataView skips empty texts, so those cells are not measured.
wxString VariantText(const wxVariant &v) {
  if (v.IsNull()) return wxString();
  const wxString type = v.GetType();
  if (type == "string" || type == "double" || type == "long" || type == "longlong")
    return v.MakeString();
  if (type == "wxDataViewIconText") {
    wxDataViewIconText it;
    it << v;
    return it.GetText();
  }
  return wxString();
}

// Measures the numeric cells of each shown column and then whether the columns together can be
// reached. Without a model there is nothing to measure.
void CheckDataView(wxDataViewCtrl *ctrl, std::vector<std::string> &out) {
  wxDataViewModel *model = ctrl->GetModel();
  if (!model) return;
  wxDataViewItemArray items;
  // List models are asked for their items row by row, which allows a cap: rows 0 to 199 are
  // measured and a wide number further down goes unnoticed. Other models give the children of the
  // invisible root, so only top-level rows of a tree are measured.
  if (auto *virtualList = dynamic_cast<wxDataViewVirtualListModel *>(model)) {
    const unsigned n = std::min(virtualList->GetCount(), 200u);
    for (unsigned r = 0; r < n; r++) items.push_back(virtualList->GetItem(r));
  } else if (auto *indexList = dynamic_cast<wxDataViewIndexListModel *>(model)) {
    const unsigned n = std::min(indexList->GetCount(), 200u);
    for (unsigned r = 0; r < n; r++) items.push_back(indexList->GetItem(r));
  } else {
    model->GetChildren(wxDataViewItem(nullptr), items);
  }
  int total = 0;
  for (unsigned c = 0; c < ctrl->GetColumnCount(); c++) {
    wxDataViewColumn *column = ctrl->GetColumn(c);
    if (column->IsHidden()) continue;
    const int width = column->GetWidth();
    total += width;
    for (const wxDataViewItem &item : items) {
      wxVariant value;
      // The value is fetched by the column's model index, which can differ from its position `c`
      // in the control.
      model->GetValue(value, item, column->GetModelColumn());
      const wxString text = VariantText(value);
      if (text.empty() || !LooksNumeric(std::string(text.utf8_str()))) continue;
      // A number 40 px wide needs 48 px with the margin, so a column of 47 px is reported and one
      // of 48 px passes.
      const int need = ctrl->GetTextExtent(text).GetWidth() + kCellMargin;
      if (need > width) {
        out.push_back(Describe(ctrl) + " column \"" + std::string(column->GetTitle().utf8_str()) +
                      "\": \"" + std::string(text.utf8_str()) + "\" needs " +
                      std::to_string(need) + " px, has " + std::to_string(width));
        // One line per column is enough; the cell named is the first that does not fit, not
        // necessarily the widest.
        break;
      }
    }
  }
  // Columns wider together than the table must be reachable by scrolling.
  if (total > ctrl->GetClientSize().GetWidth()) {
    GtkWidget *scrolled = ctrl->GetHandle();
    if (scrolled && GTK_IS_SCROLLED_WINDOW(scrolled)) {
      GtkPolicyType h = GTK_POLICY_AUTOMATIC, v = GTK_POLICY_AUTOMATIC;
      gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scrolled), &h, &v);
      GtkWidget *bar = gtk_scrolled_window_get_hscrollbar(GTK_SCROLLED_WINDOW(scrolled));
      // An overlay scroll bar is drawn over the content and fades away, so only a visible bar with
      // its own space counts. The policy is tested as well, since NEVER and EXTERNAL give the user
      // no bar to drag.
      const bool shown = bar && gtk_widget_get_visible(bar) &&
                         !gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled));
      if (h == GTK_POLICY_NEVER || h == GTK_POLICY_EXTERNAL || !shown)
        out.push_back(Describe(ctrl) + ": columns " + std::to_string(total) +
                      " px wide in a table of " +
                      std::to_string(ctrl->GetClientSize().GetWidth()) + " px without a scroll bar in sight");
    }
  }
}

// Only the report view has columns to measure. As in CheckDataView, the first 200 rows are looked
// at and each column gives at most one line.
void CheckList(wxListCtrl *list, std::vector<std::string> &out) {
  if (!list->InReportView()) return;
  const long rows = std::min(list->GetItemCount(), 200);
  for (int c = 0; c < list->GetColumnCount(); c++) {
    const int width = list->GetColumnWidth(c);
    for (long r = 0; r < rows; r++) {
      const wxString text = list->GetItemText(r, c);
      if (text.empty() || !LooksNumeric(std::string(text.utf8_str()))) continue;
      const int need = list->GetTextExtent(text).GetWidth() + kCellMargin;
      if (need > width) {
        out.push_back(Describe(list) + " column " + std::to_string(c) + ": \"" +
                      std::string(text.utf8_str()) + "\" needs " + std::to_string(need) +
                      " px, has " + std::to_string(width));
        break;
      }
    }
  }
}

// What the toolkit's entry itself shows: the text as it lays it out, in
// the entry's own font, fits the area inside its frame and padding, and
// the entry does not scroll it (a scrolled entry hides the start of the
// number, the first digit cut in half at the left edge).
void CheckEntry(wxTextCtrl *field, const wxString &text, std::vector<std::string> &out) {
  // Layout and scroll offset mean something only for a realized entry that is on screen. Any other
  // field returns without a line, so the size check in CheckOne is all it gets.
  GtkWidget *widget = field->GetHandle();
  if (!widget || !GTK_IS_ENTRY(widget) || !gtk_widget_get_realized(widget) ||
      !field->IsShownOnScreen())
    return;
  GtkEntry *entry = GTK_ENTRY(widget);
  GdkRectangle area{};
  gtk_entry_get_text_area(entry, &area);
  PangoRectangle logical{};
  // The logical extents include the advance of each glyph, unlike the ink extents, which are not
  // asked for here.
  pango_layout_get_pixel_extents(gtk_entry_get_layout(entry), nullptr, &logical);
  int offset = 0;
  g_object_get(entry, "scroll-offset", &offset, nullptr);
  if (logical.width > area.width || offset != 0)
    out.push_back(Describe(field) + ": \"" + std::string(text.utf8_str()) + "\" is " +
                  std::to_string(logical.width) + " px wide in a text area of " +
                  std::to_string(area.width) + " px (field " +
                  std::to_string(field->GetSize().GetWidth()) + " px), scrolled by " +
                  std::to_string(offset) + " px");
}

// The order of the casts matters: in wxGTK a wxComboBox is also a wxChoice, so it has to be tested
// first or its typed value would not be read. GetSizeFromTextSize adds what the control draws
// around its text. Combo boxes and choices are checked for whatever text they show, text fields
// only when the text is numeric.
void CheckOne(wxWindow *w, std::vector<std::string> &out) {
  if (wxSpinCtrl *spin = dynamic_cast<wxSpinCtrl *>(w)) {
    // Only the present value is measured, not the widest one in the spin control's range.
    const wxString text = wxString::Format("%d", spin->GetValue());
    const int have = spin->GetSize().GetWidth();
    const int need = spin->GetSizeFromTextSize(spin->GetTextExtent(text)).GetWidth();
    if (need > have) out.push_back(Cut(w, text, need, have));
  } else if (wxComboBox *combo = dynamic_cast<wxComboBox *>(w)) {
    const wxString text = combo->GetValue();
    const int need = combo->GetSizeFromTextSize(combo->GetTextExtent(text)).GetWidth();
    if (!text.empty() && need > combo->GetSize().GetWidth())
      out.push_back(Cut(w, text, need, combo->GetSize().GetWidth()));
  } else if (wxChoice *choice = dynamic_cast<wxChoice *>(w)) {
    const wxString text = choice->GetStringSelection();
    const int need = choice->GetSizeFromTextSize(choice->GetTextExtent(text)).GetWidth();
    if (!text.empty() && need > choice->GetSize().GetWidth())
      out.push_back(Cut(w, text, need, choice->GetSize().GetWidth()));
  } else if (wxTextCtrl *field = dynamic_cast<wxTextCtrl *>(w)) {
    if (field->IsMultiLine()) return;
    const wxString text = field->GetValue();
    if (text.empty() || !LooksNumeric(std::string(text.utf8_str()))) return;
    // The estimate comes first and CheckEntry runs only when it passes, so a field gives at most
    // one line.
    const int need = field->GetSizeFromTextSize(field->GetTextExtent(text)).GetWidth();
    if (need > field->GetSize().GetWidth())
      out.push_back(Cut(w, text, need, field->GetSize().GetWidth()));
    else
      CheckEntry(field, text, out);
  } else if (wxDataViewCtrl *view = dynamic_cast<wxDataViewCtrl *>(w)) {
    CheckDataView(view, out);
  } else if (wxListCtrl *list = dynamic_cast<wxListCtrl *>(w)) {
    CheckList(list, out);
  }
}

// The kinds of control whose position Walk checks; labels and buttons outside the window are not
// reported.
bool Inputs(wxWindow *w) {
  return dynamic_cast<wxTextCtrl *>(w) || dynamic_cast<wxChoice *>(w) ||
         dynamic_cast<wxComboBox *>(w) || dynamic_cast<wxSpinCtrl *>(w) ||
         dynamic_cast<wxDataViewCtrl *>(w) || dynamic_cast<wxListCtrl *>(w);
}

// A hidden window ends its branch, so nothing below it is measured, even children that are
// themselves marked as shown.
void Walk(wxWindow *w, wxWindow *top, std::vector<std::string> &out) {
  if (!w->IsShown()) return;
  if (w != top) {
    CheckOne(w, out);
    if (Inputs(w) && !Scrolls(w, top)) {
      // Inside the top-level window's client area, where it can be reached.
      const wxRect area(top->ClientToScreen(wxPoint(0, 0)), top->GetClientSize());
      // Both rectangles are in screen coordinates, so nesting depth does not matter. GetRight is
      // the last pixel inside, and one more is tolerated: with an area from 0 to 899, a control
      // ending at 900 passes and one ending at 901 is reported.
      const wxRect at(w->GetScreenPosition(), w->GetSize());
      const bool inToolBar = dynamic_cast<wxToolBar *>(w->GetParent()) != nullptr;
      // A tool bar hides the items it has no room for.
      bool mapped = true;
      // Climbs the GTK widgets from the control to the tool bar; a single one that is unmapped or
      // not child-visible means the item is not displayed, whatever its rectangle says.
      if (inToolBar)
        for (GtkWidget *g = w->GetHandle(); g && g != w->GetParent()->GetHandle();
             g = gtk_widget_get_parent(g))
          mapped = mapped && gtk_widget_get_child_visible(g) && gtk_widget_get_mapped(g);
      if (at.GetRight() > area.GetRight() + 1 || at.GetBottom() > area.GetBottom() + 1 ||
          (inToolBar && !mapped))
        out.push_back(Describe(w) + ": lies outside the window (right edge " +
                      std::to_string(at.GetRight() - area.GetLeft()) + " of " +
                      std::to_string(area.GetWidth()) + ")" +
                      (mapped ? "" : ", not on screen"));
    }
    // A table has been measured as a whole, so the walk does not enter the windows it is built
    // from.
    if (dynamic_cast<wxDataViewCtrl *>(w) || dynamic_cast<wxListCtrl *>(w)) return;
  }
  // Child dialogs and frames have a client area of their own and cannot be judged against this
  // one.
  for (wxWindow *child : w->GetChildren())
    if (!child->IsTopLevel()) Walk(child, top, out);
}

// Compares the one-line fields that are direct children of `w`, then does the same in each child
// window; fields of different parents are never compared.
void FieldHeights(wxWindow *w, std::vector<std::string> &out) {
  if (!w->IsShown()) return;
  std::vector<wxTextCtrl *> fields;
  for (wxWindow *c : w->GetChildren()) {
    if (c->IsTopLevel() || !c->IsShown()) continue;
    if (auto *field = dynamic_cast<wxTextCtrl *>(c))
      if (!field->IsMultiLine()) fields.push_back(field);
  }
  if (fields.size() >= 2) {
    std::map<int, int> heights;
    for (wxTextCtrl *f : fields) heights[f->GetSize().GetHeight()]++;
    int usual = 0, most = 0;
    // The map runs from the lowest height up and only a larger count replaces the choice, so a tie
    // goes to the lower height. Fields of 30, 30 and 34 px make 30 usual and report the third;
    // just 30 and 34 report the 34 as well.
    for (const auto &h : heights)
      if (h.second > most) usual = h.first, most = h.second;
    for (wxTextCtrl *f : fields) {
      const int h = f->GetSize().GetHeight();
      // One pixel of difference is accepted: beside a usual 30 px, 31 passes and 32 is reported.
      if (std::abs(h - usual) > 1)
        out.push_back(Describe(f) + ": " + std::to_string(h) + " px high beside fields of " +
                      std::to_string(usual) + " px");
    }
  }
  for (wxWindow *c : w->GetChildren())
    if (!c->IsTopLevel()) FieldHeights(c, out);
}

}  // namespace

std::vector<std::string> UnevenFields(wxWindow *top) {
  std::vector<std::string> out;
  if (top) FieldHeights(top, out);
  return out;
}

// The whole text must match: "-.5e3", "1.234(5)" and "50 %" do, while an empty text, "1,5" and
// "2.5 px" do not. The expression is static, so it is compiled once although it is used for each
// cell.
bool LooksNumeric(const std::string &text) {
  static const std::regex number(
      R"(\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?(\(\d+\))?\s*%?\s*)");
  return std::regex_match(text, number);
}

// The walk starts at `top`, but positions are judged against the top-level window that holds it,
// so a panel can be passed and is itself checked. Null gives an empty list.
std::vector<std::string> CutTexts(wxWindow *top) {
  std::vector<std::string> out;
  if (top) Walk(top, wxGetTopLevelParent(top), out);
  return out;
}

// Runs the text check alone: neither the control's position nor its children are looked at, and a
// hidden control is still measured.
std::vector<std::string> CutTextsOf(wxWindow *control) {
  std::vector<std::string> out;
  if (control) CheckOne(control, out);
  return out;
}
