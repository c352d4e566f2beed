/*
 * Queues one OpenPathEvent per dropped name to the frame, with the name's index from 0 as its int.
 */
#include "gui/controls/nxFileDropTarget.h"

#include "gui/common/Events.h"
#include "gui/common/nxFrame.h"

bool nxFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString &names) {
  for (size_t i = 0; i < names.size(); i++) {
    wxCommandEvent *event = new wxCommandEvent(OpenPathEvent, 0);
    event->SetString(names[i]);
    event->SetInt(static_cast<int>(i));
    // QueueEvent takes ownership of the event.
    frame->GetEventHandler()->QueueEvent(event);
  }
  return true;
}
