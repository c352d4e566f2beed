// Collects the errors that reach the toolkit's log, which would show them in
// a message box: a test sets it as the active log target and reads them.
#pragma once

#include <string>
#include <vector>

#include <wx/log.h>

class ErrorLog : public wxLog {
 public:
  std::vector<std::string> errors;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString &msg, const wxLogRecordInfo &) override {
    if (level <= wxLOG_Error) errors.push_back(std::string(msg.utf8_str()));
  }
};
