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
