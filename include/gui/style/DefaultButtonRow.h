// The button row of the display-property dialogs that preview their
// changes: "&Cancel", "&OK" and "&Save as Default", left to right.
#pragma once

class wxBoxSizer;
class wxWindow;

// The id of "&Save as Default".
enum { ID_SAVE_AS_DEFAULT = 5108 };

// Makes the three buttons on `dialog` (wxID_CANCEL, wxID_OK and
// ID_SAVE_AS_DEFAULT) in a new horizontal sizer, 6 pixels apart; none is
// the default button. The caller places the sizer and handles the ids.
wxBoxSizer *CreateDefaultButtonRow(wxWindow *dialog);
