// The colour controls of the dialogs: a row of spin fields for red, green,
// blue and (optionally) alpha with a swatch button that opens the colour
// chooser and, with alpha, a second swatch button whose popup slider sets
// the opacity. The row is bound to four colour bytes of the model (red,
// green, blue, alpha) and keeps them, its spin fields and both swatches in
// step whichever control the user touches.
//
// The buttons can also be used alone (without a row). A colour choice or a
// slider move goes on up to the dialog as the button's own click or the
// slider's scroll event; a spin field's change as its spin event.
#pragma once

#include <functional>

#include <wx/bmpbuttn.h>
#include <wx/popupwin.h>
#include <wx/weakref.h>

class nxSpinCtrl;
class nxAlphaButton;
class nxColourButton;
class wxBoxSizer;
class wxSlider;
class wxStaticText;

// Asks the user for a colour, starting from `initial`, in a chooser over
// `parent`; an invalid colour when the user cancels.
typedef std::function<wxColour(wxWindow *parent, const wxColour &initial)> ColourAsker;
// The asker of the colour buttons: the toolkit's colour chooser with its
// own title unless replaced (tests answer through it).
ColourAsker &ColourChooserAsker();

// One colour row, owned by the dialog that shows it. It is not a window: it
// only points at the controls, which are children of the row's parent and
// go with it.
struct nxColourTool {
  // Writes the spin fields' values into the bound colour (alpha only when
  // the row has an alpha field) and redraws both swatches.
  void Update();
  // Shows r, g, b, a in the spin fields and writes all four into the bound
  // colour (alpha too on a row without an alpha field); each value is
  // clamped to 0..255. Sends no event: dialogs call it when the model's
  // colour changed elsewhere.
  void SetColour(int r, int g, int b, int a);
  // Enables or disables every control of the row.
  void Enable(bool enable);
  bool IsBound() const { return colour != nullptr; }
  // A spin field changed: Update, then the event goes on to the dialog.
  void OnValueChanged(wxCommandEvent &event);

  wxStaticText *label = nullptr;  // null without a label
  nxSpinCtrl *red = nullptr;
  nxSpinCtrl *green = nullptr;
  nxSpinCtrl *blue = nullptr;
  nxSpinCtrl *alpha = nullptr;    // null on a three-component row
  nxColourButton *button = nullptr;
  nxAlphaButton *alphaButton = nullptr;  // null on a three-component row
  unsigned char *colour = nullptr;       // the bound colour (not owned)
  int values[4] = {0, 0, 0, 0};          // what the spin fields are bound to
};

// Builds a colour row into `row`: the label (when not empty), the spin
// fields (all with `spinId`, range 0..255), the colour button (`buttonId`)
// and, for 4 components, the alpha field and the alpha button. Returns the
// horizontal sizer that holds them, for the caller to place.
wxBoxSizer *CreateColourRow(nxColourTool &row, wxWindow *parent, int spinId, int buttonId,
                            const wxString &label, unsigned char *colour, int components);

// A 16 x 16 swatch button of its own copy of a colour. A click opens the
// colour chooser; a chosen colour becomes the button's (and its row's)
// red, green and blue, and the click then goes on to the dialog with the
// button's id. A cancelled chooser changes nothing and the click stops here.
class nxColourButton : public wxBitmapButton {
 public:
  // Copies `size` (3 or 4) bytes of `colour`; a three-byte button keeps
  // alpha 255.
  nxColourButton(wxWindow *parent, wxWindowID id, const unsigned char *colour, int size,
                 nxColourTool *row);

  // Redraws the swatch from the own colour.
  void UpdateBitmap();
  // Copies `size` bytes in and redraws.
  void SetColour(const unsigned char *colour);
  // Copies `size` bytes out.
  void GetColour(unsigned char *colour) const;
  // Used by the tests only: the colour held, without a copy.
  const unsigned char *Colour() const { return colour_; }

  void OnButton(wxCommandEvent &event);

 private:
  unsigned char colour_[4];
  int size_;
  nxColourTool *row_;

  wxDECLARE_EVENT_TABLE();
};

class nxAlphaButton;

// The popup of an alpha button: a vertical slider 0..255, 255 at the top.
// It closes when the user clicks elsewhere.
class AlphaTransientPopup : public wxPopupTransientWindow {
 public:
  AlphaTransientPopup(wxWindow *parent, nxAlphaButton *owner);

  void SetValue(int value);
  wxSlider *GetSlider() const { return slider_; }

  // The slider moved: the owner's bound alpha (and its row's alpha field)
  // follow, the owner redraws, and the event goes on.
  void OnScroll(wxScrollEvent &event);

 private:
  nxAlphaButton *owner_;
  wxSlider *slider_;

  wxDECLARE_EVENT_TABLE();
};

// A 16 x 16 swatch of a bound colour seen through its alpha over a grey
// checkerboard. A click opens a vertical slider below the button that sets
// the alpha (255 at the top).
class nxAlphaButton : public wxBitmapButton {
 public:
  nxAlphaButton(wxWindow *parent, wxWindowID id, unsigned char *colour, nxColourTool *row);
  // The popup goes with the button (unless the toolkit destroyed it
  // first), so it never outlives the colour it points at.
  ~nxAlphaButton() override;

  // Redraws the swatch from the bound colour.
  void UpdateBitmap();
  // Sets the bound alpha (and the row's alpha field) and redraws.
  void SetAlpha(int a);
  unsigned char *BoundColour() const { return colour_; }
  AlphaTransientPopup *GetPopup() const { return popup_; }

  // Where the popup goes, in the button's client coordinates: centred
  // horizontally on a button `buttonWidth` wide (truncated toward zero),
  // at the top.
  static wxPoint PopupOrigin(int buttonWidth, int popupWidth) {
    return wxPoint((buttonWidth - popupWidth) / 2, 0);
  }

  void OnButton(wxCommandEvent &event);

 private:
  friend class AlphaTransientPopup;
  unsigned char *colour_;
  nxColourTool *row_;
  wxWeakRef<AlphaTransientPopup> popup_;  // made on the first click
};


// The two colours of the alpha swatch's checkerboard: channel c seen
// through alpha a over the light grey (153) and the dark grey (102).
inline int AlphaSwatchLight(int c, int a) { return c * a / 255 + 153 * (255 - a) / 255; }
inline int AlphaSwatchDark(int c, int a) { return c * a / 255 + 102 * (255 - a) / 255; }
