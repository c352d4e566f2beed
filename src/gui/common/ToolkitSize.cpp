#include "gui/common/ToolkitSize.h"

#include <gtk/gtk.h>

#include <algorithm>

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

void KeepToolkitMinSize(wxWindow *window) {
  if (!window) return;
  const wxSize toolkit = ToolkitMinSize(window);
  const wxSize now = window->GetEffectiveMinSize();
  window->SetMinSize(wxSize(std::max(now.GetWidth(), toolkit.GetWidth()),
                            std::max(now.GetHeight(), toolkit.GetHeight())));
}
