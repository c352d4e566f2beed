// The event types are numbered by the toolkit at static initialisation, in
// the order of their definitions here.
#include "gui/common/Events.h"

wxDEFINE_EVENT(OpenPathEvent, wxCommandEvent);
wxDEFINE_EVENT(CommandStringEvent, wxCommandEvent);
wxDEFINE_EVENT(ValueChangedEvent, wxCommandEvent);
wxDEFINE_EVENT(LayerChangedEvent, wxCommandEvent);
