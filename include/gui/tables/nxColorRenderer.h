// A data-view cell that shows a colour as a swatch and lets the user pick
// another. The cell value is a long packing the four colour bytes as
// red | green << 8 | blue << 16 | alpha << 24.
//
// With alpha shown, the left half of the swatch is the opaque colour and the
// right half the colour seen through its alpha over a grey checkerboard.
// Activating the colour half opens the colour chooser; activating the alpha
// half opens a small slider below the cell. Both store the new value
// through the model of the cell.
#pragma once

#include <wx/dataview.h>
#include <wx/weakref.h>

class wxPopupTransientWindow;
class wxSlider;

class nxColorRenderer : public wxDataViewCustomRenderer {
 public:
  // A swatch of width x height pixels; `showAlpha` adds the alpha half.
  nxColorRenderer(int width, int height, bool showAlpha);
  ~nxColorRenderer() override;

  bool SetValue(const wxVariant &value) override;
  bool GetValue(wxVariant &value) const override;
  wxSize GetSize() const override { return wxSize(width_, height_); }
  bool Render(wxRect cell, wxDC *dc, int state) override;
  bool ActivateCell(const wxRect &cell, wxDataViewModel *model, const wxDataViewItem &item,
                    unsigned int col, const wxMouseEvent *mouseEvent) override;

  // Four colour bytes (red, green, blue, alpha) as a cell value, and back.
  static long Pack(const unsigned char *rgba) {
    return static_cast<long>(rgba[0]) | (static_cast<long>(rgba[1]) << 8) |
           (static_cast<long>(rgba[2]) << 16) | (static_cast<long>(rgba[3]) << 24);
  }
  static void Unpack(long value, unsigned char *rgba) {
    for (int k = 0; k < 4; k++) rgba[k] = static_cast<unsigned char>((value >> (8 * k)) & 0xFF);
  }

  // The two greys of the checkerboard behind a translucent colour.
  enum { LIGHT_GREY = 153, DARK_GREY = 102 };
  // One channel c seen through alpha a over grey g, in whole steps.
  static int Blend(int c, int a, int grey) { return (c * a + grey * (255 - a)) / 255; }

  wxSlider *slider_ = nullptr;                  // alpha slider, made on first use
  wxWeakRef<wxPopupTransientWindow> popup_;     // its popup (a child of the table)
  wxDataViewModel *model_ = nullptr;            // the cell activated last
  wxDataViewItem item_;
  unsigned column_ = 0;
  long long activatedValue_ = 0;                // the value when it was activated
  long long value_ = 0;                         // packed colour in the low 32 bits
  int width_, height_;                          // swatch size in pixels
  int parts_;                                   // 1 colour only, 2 colour and alpha

 protected:
  // Asks the user for a colour, starting from `initial`; an invalid colour
  // when the chooser is cancelled. The toolkit's colour chooser.
  virtual wxColour ChooseColour(const wxColour &initial);

 private:
  // The alpha slider moved: the remembered cell takes the new alpha with
  // the colour it had when activated.
  void OnAlpha(int alpha);
  // Stores `packed` into the remembered cell and tells the model.
  void StoreValue(long long packed);
};
