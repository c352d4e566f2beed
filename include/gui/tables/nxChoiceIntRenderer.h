// The bond-style cell of the objects tree: shows the style number (1 to 6)
// and, when activated, asks for one of the six bond styles in a small
// modal dialog. The cell value is a long, the style index 0 to 5.
#pragma once

#include <wx/dataview.h>

class nxChoiceIntRenderer : public wxDataViewCustomRenderer {
 public:
  // A cell of width x height pixels.
  nxChoiceIntRenderer(int width, int height);

  bool SetValue(const wxVariant &value) override;
  bool GetValue(wxVariant &value) const override;
  // The value + 1, 2 pixels from the cell's left edge.
  bool Render(wxRect cell, wxDC *dc, int state) override;
  wxSize GetSize() const override { return wxSize(width_, height_); }
  // Shows the style dialog; on OK with a style chosen the cell takes it
  // through the model (value, then a value-changed notice). Always handled.
  bool ActivateCell(const wxRect &cell, wxDataViewModel *model, const wxDataViewItem &item,
                    unsigned int col, const wxMouseEvent *mouseEvent) override;

  // The names of the six bond styles, in style order.
  static const char *const kStyleNames[6];

  long value_ = 0;
  int width_, height_;

 protected:
  // Asks for a style, starting at `current`; -1 when the dialog is not
  // ended with OK.
  virtual int ChooseStyle(int current);
};
