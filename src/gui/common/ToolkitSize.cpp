/*
 * Adjusts sizes and display details of wx windows through their native GTK widgets. Some functions
 * work out minimum sizes, the first allocation and the width an entry needs; others widen list and
 * data-view columns to their contents, or set entry scrolling, toolbar padding and scroll bars. A
 * null window is accepted throughout and nothing is changed for it.
 */
#include "gui/common/ToolkitSize.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include <wx/dataview.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

wxSize ToolkitMinSize(wxWindow *window) {
  GtkWidget *widget = window ? window->GetHandle() : nullptr;
  if (!widget) return wxSize(0, 0);
  int width = 0, height = 0, natural = 0;
  // The widget's own measures: the widget-level queries return what the
  // toolkit last requested for it, which may be the size wx forced.
  GtkWidgetClass *cls = GTK_WIDGET_GET_CLASS(widget);
  if (cls->get_preferred_width) cls->get_preferred_width(widget, &width, &natural);
  if (cls->get_preferred_height) cls->get_preferred_height(widget, &height, &natural);
  return wxSize(std::max(width, 0), std::max(height, 0));
}

// The minimum can only grow, each axis by itself: a current 80 by 20 and a toolkit size of 60 by
// 34 give 80 by 34. A window without a widget measures 0 by 0, which changes neither axis.
void KeepToolkitMinSize(wxWindow *window) {
  if (!window) return;
  const wxSize toolkit = ToolkitMinSize(window);
  const wxSize now = window->GetEffectiveMinSize();
  window->SetMinSize(wxSize(std::max(now.GetWidth(), toolkit.GetWidth()),
                            std::max(now.GetHeight(), toolkit.GetHeight())));
}

// The window is not realized here: the call prepares the allocation that GTK starts from when it
// realizes the window later, so it has to come before that.
void RealizeAtOwnSize(wxWindow *topLevel) {
  GtkWidget *widget = topLevel ? topLevel->GetHandle() : nullptr;
  if (!widget || !GTK_IS_WINDOW(widget) || gtk_widget_get_realized(widget)) return;
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  // Only the toolkit's first allocation, one pixel square, is replaced.
  if (allocation.width != 1 || allocation.height != 1) return;
  int width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(widget), &width, &height);
  // GTK reports -1 for a default size that was never set; the window's wx size then stands in for
  // both dimensions.
  if (width <= 1 || height <= 1) {
    const wxSize size = topLevel->GetSize();
    width = size.GetWidth();
    height = size.GetHeight();
  }
  if (width <= 1 || height <= 1) return;
  allocation.width = width;
  allocation.height = height;
  gtk_widget_set_allocation(widget, &allocation);
}

// Takes the larger of two measures, the wx estimate and the text laid out in the widget's own font
// plus its CSS frame. For a text of 50 pixels with 8 of padding and 1 of border on each side and
// no margin, the second is 50 + 18 + 1 = 69, which wins over an estimate of 60.
int EntryWidthForText(wxTextCtrl *field, const wxString &text) {
  if (!field) return 0;
  const int estimate = field->GetSizeFromTextSize(field->GetTextExtent(text)).GetWidth();
  GtkWidget *widget = field->GetHandle();
  if (!widget || !GTK_IS_ENTRY(widget)) return estimate;
  PangoLayout *layout = gtk_widget_create_pango_layout(widget, text.utf8_str());
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  GtkStyleContext *style = gtk_widget_get_style_context(widget);
  const GtkStateFlags state = gtk_style_context_get_state(style);
  GtkBorder padding{}, border{}, margin{};
  gtk_style_context_get_padding(style, state, &padding);
  gtk_style_context_get_border(style, state, &border);
  gtk_style_context_get_margin(style, state, &margin);
  const int frame = padding.left + padding.right + border.left + border.right + margin.left +
                    margin.right;
  return std::max(estimate, logical.width + frame + 1);
}

void ShowTextFromStart(wxTextCtrl *field) {
  GtkWidget *widget = field ? field->GetHandle() : nullptr;
  if (!widget || !GTK_IS_ENTRY(widget)) return;
  // Moving the caret makes the entry work out its scroll again; from the
  // end to the start, so that it moves whatever place it had.
  GtkEditable *editable = GTK_EDITABLE(widget);
  int start = 0, end = 0;
  // Setting the position drops the selection, so its bounds are read first and put back at the
  // end.
  const bool selected = gtk_editable_get_selection_bounds(editable, &start, &end);
  gtk_editable_set_position(editable, -1);
  gtk_editable_set_position(editable, 0);
  if (selected) gtk_editable_select_region(editable, start, end);
}

namespace {

// What a cell adds around its text: the renderer's padding on both sides
// and the column's spacing, with some room for the theme's own margins.
const int kCellMargin = 12;

// The few longest of `texts` by characters: with digits of one width the
// widest text is among them, and only they are measured.
int WidestText(wxWindow *window, std::vector<wxString> &texts) {
  // With fewer than four texts the count shrinks, so the iterators stay in range, and no texts
  // give 0. The sort reorders the caller's vector, which neither caller uses afterwards.
  const size_t keep = std::min<size_t>(texts.size(), 4);
  std::partial_sort(texts.begin(), texts.begin() + keep, texts.end(),
                    [](const wxString &a, const wxString &b) { return a.length() > b.length(); });
  int widest = 0;
  for (size_t i = 0; i < keep; i++)
    widest = std::max(widest, window->GetTextExtent(texts[i]).GetWidth());
  return widest;
}

}  // namespace

// Columns are widened but never narrowed: a widest text of 90 pixels needs 102, so a column of 80
// grows to 102 and one of 120 stays. Headings are not measured.
void FitListColumnsToTexts(wxListCtrl *list) {
  if (!list || !list->InReportView()) return;
  const int rows = list->GetItemCount();
  for (int c = 0; c < list->GetColumnCount(); c++) {
    std::vector<wxString> texts;
    for (int r = 0; r < rows; r++) texts.push_back(list->GetItemText(r, c));
    const int need = WidestText(list, texts) + kCellMargin;
    if (need > list->GetColumnWidth(c)) list->SetColumnWidth(c, need);
  }
}

// The rows limit applies to the two list models, whose items are fetched by row number; another
// model gives its top-level items without that limit.
void FitDataViewColumnsToTexts(wxDataViewCtrl *view, unsigned rows) {
  wxDataViewModel *model = view ? view->GetModel() : nullptr;
  if (!model) return;
  wxDataViewItemArray items;
  if (auto *virtualList = dynamic_cast<wxDataViewVirtualListModel *>(model)) {
    const unsigned n = std::min(virtualList->GetCount(), rows);
    for (unsigned r = 0; r < n; r++) items.push_back(virtualList->GetItem(r));
  } else if (auto *indexList = dynamic_cast<wxDataViewIndexListModel *>(model)) {
    const unsigned n = std::min(indexList->GetCount(), rows);
    for (unsigned r = 0; r < n; r++) items.push_back(indexList->GetItem(r));
  } else {
    model->GetChildren(wxDataViewItem(nullptr), items);
  }
  for (unsigned c = 0; c < view->GetColumnCount(); c++) {
    wxDataViewColumn *column = view->GetColumn(c);
    std::vector<wxString> texts;
    for (const wxDataViewItem &item : items) {
      wxVariant value;
      model->GetValue(value, item, column->GetModelColumn());
      const wxString type = value.GetType();
      if (type == "string" || type == "double" || type == "long") texts.push_back(value.MakeString());
    }
    // Only text and number values were collected, so a column of other values, or one without
    // rows, keeps its width.
    if (texts.empty()) continue;
    const int need = WidestText(view, texts) + kCellMargin;
    if (need > column->GetWidth()) column->SetWidth(need);
  }
}

void CompactToolBar(wxWindow *toolBar) {
  GtkWidget *widget = toolBar ? toolBar->GetHandle() : nullptr;
  if (!widget) return;
  // One provider serves the whole screen and is kept for the life of the program. Its rules match
  // by widget name, so each further toolbar only needs the name set below.
  static GtkCssProvider *css = nullptr;
  if (!css) {
    css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        css,
        "#norix-compact-toolbar button { padding: 1px 0; min-width: 0; min-height: 0; }\n"
        "#norix-compact-toolbar { padding: 0 2px; }\n"
        "#norix-compact-toolbar separator { margin: 0 1px; }\n"
        "#norix-compact-toolbar entry { padding-left: 3px; padding-right: 3px; }\n",
        -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  gtk_widget_set_name(widget, "norix-compact-toolbar");
}

// Overlay bars fade out and lie over the content; without overlay they take up space of their own.
void KeepScrollBarsShown(wxWindow *scrolled) {
  GtkWidget *widget = scrolled ? scrolled->GetHandle() : nullptr;
  if (widget && GTK_IS_SCROLLED_WINDOW(widget))
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
}
