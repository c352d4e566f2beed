// The graphical program's own command events.
//
// All four are plain wxCommandEvent types:
//  - OpenPathEvent: string = a path to open, int = its position in the batch
//    that delivered it (first = 0); queued to a frame, which opens the path.
//  - CommandStringEvent: string = one script line, client data = the address
//    of the posting window's Scene* slot; queued to a frame, which runs it.
//  - ValueChangedEvent: a control committed a new value into its bound
//    variable; id and event object are the control's. Processed at once and
//    travels up the parent chain to the dialog.
//  - LayerChangedEvent: a layer (phase) choice changed; as above.
#pragma once

#include <wx/event.h>

wxDECLARE_EVENT(OpenPathEvent, wxCommandEvent);
wxDECLARE_EVENT(CommandStringEvent, wxCommandEvent);
wxDECLARE_EVENT(ValueChangedEvent, wxCommandEvent);
wxDECLARE_EVENT(LayerChangedEvent, wxCommandEvent);
