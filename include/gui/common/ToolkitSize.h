// The smallest size the toolkit itself gives a widget (its tabs, frames,
// headers and scroll bars). A sizer that lays a widget out smaller than this
// makes the toolkit complain; a window raises its controls' minimum sizes
// to it before it fits itself.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// The toolkit's minimum width and height of `window` (0 where it has none).
wxSize ToolkitMinSize(wxWindow *window);
// Sets the minimum size of `window` to the larger of its own (or its best
// size where it has none) and ToolkitMinSize.
void KeepToolkitMinSize(wxWindow *window);

class wxListCtrl;
class wxDataViewCtrl;
class wxString;
class wxTextCtrl;

// The width a one-line field needs to show `text` whole without scrolling
// it: the text as the toolkit's entry lays it out in its own font, the
// entry's padding, border and margin, and a pixel for the caret; at least
// the toolkit's own estimate from the window's font.
int EntryWidthForText(wxTextCtrl *field, const wxString &text);
// Scrolls a one-line field back to the start of its text. The toolkit's
// entry scrolls a text wider than itself to keep the caret in sight while
// it is typed, and keeps that scroll when the field is widened later: the
// start of the number then stays hidden.
void ShowTextFromStart(wxTextCtrl *field);

// Lets a top-level window be laid out first at its own size. Under a window
// manager the toolkit port realises a new window at a stand-in size of two
// pixels by one and shows it only once the manager has told the size of its
// frame; the manager's answer to the mapping then carries that stand-in
// size, and the toolkit lays the whole window out in it, far below what its
// tool bar, notebooks and fields need (critical messages of the toolkit).
// Called before the first Show, this gives the window its own size instead;
// it does nothing once the window is realised.
void RealizeAtOwnSize(wxWindow *topLevel);

// Widens each column of a report list to show its widest cell text whole
// (measured with the list's font); columns never narrow.
void FitListColumnsToTexts(wxListCtrl *list);
// The same for the text columns of a data view: the longest texts of each
// column among the first `rows` rows decide.
void FitDataViewColumnsToTexts(wxDataViewCtrl *view, unsigned rows = 5000);

// Draws the tool buttons of a horizontal tool bar with the least padding the
// theme allows, so that a long tool bar keeps its fields on screen in a
// window of 1024 pixels.
void CompactToolBar(wxWindow *toolBar);

// A table whose columns are wider together than the table shows its scroll
// bars all the time, not only while the pointer moves over it: columns
// beyond the right edge are seen to be there.
void KeepScrollBarsShown(wxWindow *scrolled);
