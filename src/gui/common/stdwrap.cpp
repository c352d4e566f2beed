#include "gui/common/stdwrap.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "core/util/IO.h"
#include "gui/common/FormatString.h"
#include "gui/common/ScanfDialog.h"

wxWeakRef<wxTextCtrl> CurrentTextArea;
wxWeakRef<nxFrame> CurrentFrame;
long OutputAreaLimit = 1000000;

namespace {

// The log records name this module rather than the build's path to it.
const char *const kModule = "src/gui/stdwrap";

wxString &messageBuffer() {
  static wxString buffer;
  return buffer;
}

}  // namespace

const wxString &LastMessage() { return messageBuffer(); }

wxString ProgramCaption(const wxString &kind) {
  const wxString name = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
  return (name.empty() ? wxString("NORIX") : name) + " " + kind;
}

int GuiPrintf(const char *format, ...) {
  wxString &text = messageBuffer();
  va_list args;
  va_start(args, format);
  FormatStringV(text, format, args);
  va_end(args);
  if (wxTextCtrl *area = CurrentTextArea) {
    // A text that would take the page past its limit goes to the page's
    // owner as a "maximum length reached" event; the main window then
    // shortens the page and appends the text itself. The toolkit's own
    // limit does not apply to multi-line pages, so this is the only guard.
    if (area->GetLastPosition() + static_cast<long>(text.length()) > OutputAreaLimit) {
      wxCommandEvent full(wxEVT_TEXT_MAXLEN, area->GetId());
      full.SetEventObject(area);
      if (area->GetEventHandler()->ProcessEvent(full)) return static_cast<int>(text.length());
    }
    area->AppendText(text);
  } else {
    wxCharBuffer narrow = text.mb_str(wxConvLibc);
    std::puts(narrow.data() ? narrow.data() : "");
  }
  return static_cast<int>(text.length());
}

int StatusTxt(const char *format, ...) {
  wxString &text = messageBuffer();
  va_list args;
  va_start(args, format);
  FormatStringV(text, format, args);
  va_end(args);
  if (wxLog::IsLevelEnabled(wxLOG_Status, wxLOG_COMPONENT)) {
    wxLogger logger(wxLOG_Status, kModule, __LINE__, "StatusTxt", wxLOG_COMPONENT);
    wxFrame *frame = CurrentFrame.get();
    if (frame)
      logger.MaybeStore(wxLOG_KEY_FRAME).Log(frame, "%s", text);
    else
      logger.Log("%s", text);
  }
  return static_cast<int>(text.length());
}

int Error(const char *format, ...) {
  wxString &text = messageBuffer();
  va_list args;
  va_start(args, format);
  FormatStringV(text, format, args);
  va_end(args);
  if (wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
    wxLogger(wxLOG_Error, kModule, __LINE__, "Error", wxLOG_COMPONENT).Log("%s", text);
  return static_cast<int>(text.length());
}

// The library's dialog styles and answers are the toolkit's message-box
// bits, so they pass to wxMessageBox and back as they are.
static_assert(IO::DLG_YES == wxYES && IO::DLG_OK == wxOK && IO::DLG_NO == wxNO &&
                  IO::DLG_CANCEL == wxCANCEL,
              "dialog buttons differ from the toolkit's");
static_assert(IO::DLG_ICON_WARNING == wxICON_WARNING && IO::DLG_ICON_ERROR == wxICON_ERROR &&
                  IO::DLG_ICON_QUESTION == wxICON_QUESTION &&
                  IO::DLG_ICON_INFORMATION == wxICON_INFORMATION,
              "dialog icons differ from the toolkit's");

int GuiPrintDialog(int style, const char *title, const char *format, ...) {
  wxString caption(title ? title : "");
  wxString message;
  va_list args;
  va_start(args, format);
  FormatStringV(message, format, args);
  va_end(args);
  return wxMessageBox(message, caption, style, nullptr);
}

int GuiScanf(const char *prompt, const char *format, ...) {
  wxString &text = messageBuffer();
  // The library's prompts are UTF-8 ("in \xC3\x85"), whatever the locale:
  // read as such, else in the locale's own encoding.
  const char *const said = prompt ? prompt : "";
  text = wxString::FromUTF8(said);
  if (text.empty() && *said) text = wxString(said, wxConvLibc);
  va_list args;
  va_start(args, format);
  // A question closed without an answer (Esc, the close box) is EOF: the
  // user declined, which the caller does not take for a failure.
  int result = EOF;
  {
    ScanfDialog dialog(CurrentFrame.get(), text, format, args, wxID_ANY, ProgramCaption("Input"));
    if (dialog.ShowModal() == wxID_OK) result = dialog.count;
  }
  va_end(args);
  return result;
}

void GuiFlush() {}

void InstallIoHooks() {
  IO::Flush = GuiFlush;
  IO::Printf = GuiPrintf;
  CurrentTextArea = nullptr;
  IO::PrintStatus = StatusTxt;
  IO::PrintError = Error;
  IO::PrintDialog = GuiPrintDialog;
  IO::scanf = GuiScanf;
}
