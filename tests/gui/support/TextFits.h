// Whether a window shows its numbers whole: every numeric text field,
// choice, spin field and table cell is at least as wide as its text
// measured with the toolkit's own font, and every control lies inside its
// top-level window (or inside a window that scrolls to it); and whether its
// fields stand as high as their neighbours.
#pragma once

#include <string>
#include <vector>

class wxWindow;

// One line per text that does not fit in `top` and the windows in it
// (hidden ones, and pages of notebooks not on show, are left out): what
// the control is, the text, the width it needs and the width it has.
std::vector<std::string> CutTexts(wxWindow *top);

// One line for each one-line text field that stands taller or shorter
// than the other fields beside it (the shown fields of the same parent
// window, most of which share one height), in `top` and the windows in it.
std::vector<std::string> UnevenFields(wxWindow *top);

// The same for one control only.
std::vector<std::string> CutTextsOf(wxWindow *control);

// Whether `text` is a number as the program shows one: digits with an
// optional sign, decimal point, exponent, uncertainty in parentheses or
// per cent sign.
bool LooksNumeric(const std::string &text);
