// Keeps the file name of a save dialog and its file-type filter telling the
// same type while the dialog is up: choosing another filter gives the name
// that filter's extension, and typing a name that ends in the extension of
// another type of the list selects that type's filter. So the filter shown
// when the dialog closes is the type the file is written in.
#pragma once

#include <vector>

#include <wx/string.h>

class wxFileDialog;

class SaveTypeLink {
 public:
  // `extensions` holds one extension (without ".") per filter of the
  // dialog's wildcard, in its order. Must be made before the dialog is
  // shown and go before the dialog does.
  SaveTypeLink(wxFileDialog &dialog, std::vector<wxString> extensions);
  ~SaveTypeLink();
  SaveTypeLink(const SaveTypeLink &) = delete;
  SaveTypeLink &operator=(const SaveTypeLink &) = delete;

  // Whether `typed`, the text after a name's last ".", names the type of
  // extension `ext`: the same letters, case aside, or a usual other
  // spelling of that type's extension ("tiff" for "tif", "jpeg" for "jpg").
  static bool SpellsExtension(const wxString &typed, const wxString &ext);
  // The name `name` takes when the filter of extension `ext` is chosen: a
  // name that already ends in `ext` (SpellsExtension) stays, one ending in
  // another of `extensions` has it replaced, any other gets "." and `ext`
  // appended; an empty name stays empty.
  static wxString NameForType(const wxString &name, const std::vector<wxString> &extensions,
                              const wxString &ext);
  // The filter index whose extension `name` ends in (letter case aside,
  // other spellings as SpellsExtension takes them), or -1. Where types share an extension (two writers of ".ins"),
  // `preferred` wins when it is one of them, else the first.
  static int TypeOfName(const wxString &name, const std::vector<wxString> &extensions,
                        int preferred = -1);
  // The toolkit's file chooser inside the dialog (a GtkFileChooserWidget),
  // or null before the dialog has one.
  static void *ChooserOf(wxFileDialog &dialog);

  // What the dialog's handlers run (public for the toolkit's callbacks).
  void FilterChanged();
  void NameChanged();

 private:
  wxFileDialog &dialog_;
  std::vector<wxString> extensions_;
  void *chooser_ = nullptr;  // the dialog's GtkFileChooserWidget
  void *entry_ = nullptr;    // its name field
  unsigned long filterHandler_ = 0, nameHandler_ = 0;
  bool busy_ = false;  // set while this link itself changes name or filter
};
