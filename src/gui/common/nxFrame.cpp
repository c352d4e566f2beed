#include "gui/common/nxFrame.h"

#include <wx/strconv.h>

#include "gui/common/CommandDispatch.h"
#include "gui/common/Events.h"

wxBEGIN_EVENT_TABLE(nxFrame, wxFrame)
  EVT_COMMAND(wxID_ANY, CommandStringEvent, nxFrame::OnCommandStringEvent)
  EVT_COMMAND(wxID_ANY, OpenPathEvent, nxFrame::OnOpenPathEvent)
wxEND_EVENT_TABLE()

nxFrame::nxFrame(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &pos,
                 const wxSize &size, long style)
    : wxFrame(parent, id, title, pos, size, style, "frame") {
  Move(pos);
  SetSize(size.GetWidth(), size.GetHeight());
}

// The line goes to the dispatcher as narrow text in the C library's encoding,
// the same encoding the script file was read in; text that does not convert
// runs as an empty line, which does nothing.
void nxFrame::OnCommandStringEvent(wxCommandEvent &event) {
  wxCharBuffer line = event.GetString().mb_str(wxConvLibc);
  const char *text = line.data() ? line.data() : "";
  Scene **slot = static_cast<Scene **>(event.GetClientData());
  if (slot) {
    DispatchCommandString(text, *slot);
  } else {
    Scene *none = nullptr;
    DispatchCommandString(text, none);
  }
}

void nxFrame::OnOpenPathEvent(wxCommandEvent &event) {
  OpenFile(event.GetString(), event.GetInt());
}
