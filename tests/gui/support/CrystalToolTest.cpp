#include "CrystalToolTest.h"

#include <cstdarg>

std::vector<std::string> RecordedMessages::errors;
std::vector<std::string> RecordedMessages::dialogs;
std::string RecordedStatus::last;

namespace {

int recordedAnswer = IO::DLG_OK;

int RecordError(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  IO::SprintfV(text, format, args);
  va_end(args);
  RecordedMessages::errors.push_back(text);
  return static_cast<int>(text.size());
}

int RecordDialog(int, const char *caption, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  IO::SprintfV(text, format, args);
  va_end(args);
  RecordedMessages::dialogs.push_back(std::string(caption ? caption : "") + "|" + text);
  return recordedAnswer;
}

int RecordStatus(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  IO::SprintfV(text, format, args);
  va_end(args);
  RecordedStatus::last = text;
  return static_cast<int>(text.size());
}

}  // namespace

RecordedMessages::RecordedMessages(int answer)
    : oldError_(IO::PrintError), oldDialog_(IO::PrintDialog) {
  errors.clear();
  dialogs.clear();
  recordedAnswer = answer;
  IO::PrintError = RecordError;
  IO::PrintDialog = RecordDialog;
}

RecordedMessages::~RecordedMessages() {
  IO::PrintError = oldError_;
  IO::PrintDialog = oldDialog_;
}

RecordedStatus::RecordedStatus() : old_(IO::PrintStatus) {
  last.clear();
  IO::PrintStatus = RecordStatus;
}

RecordedStatus::~RecordedStatus() { IO::PrintStatus = old_; }
