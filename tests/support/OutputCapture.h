// Collects what the core prints through its output hooks while in scope:
// normal output, errors and status lines apart, and the number of flushes.
// The input hook answers from a queue: each question's prompt is kept, and
// the next queued answer is read with the question's format (no answer left:
// nothing is read).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/util/IO.h"

class OutputCapture {
 public:
  OutputCapture()
      : printf_(IO::Printf),
        error_(IO::PrintError),
        status_(IO::PrintStatus),
        flush_(IO::Flush),
        scanf_(IO::scanf) {
    out().clear();
    err().clear();
    status().clear();
    flushes() = 0;
    answers().clear();
    prompts().clear();
    IO::Printf = &Out;
    IO::PrintError = &Err;
    IO::PrintStatus = &Status;
    IO::Flush = &OnFlush;
    IO::scanf = &Scan;
  }
  ~OutputCapture() {
    IO::Printf = printf_;
    IO::PrintError = error_;
    IO::PrintStatus = status_;
    IO::Flush = flush_;
    IO::scanf = scanf_;
  }
  OutputCapture(const OutputCapture &) = delete;
  OutputCapture &operator=(const OutputCapture &) = delete;

  static std::string &out() {
    static std::string s;
    return s;
  }
  static std::string &err() {
    static std::string s;
    return s;
  }
  static std::string &status() {
    static std::string s;
    return s;
  }
  static int &flushes() {
    static int n = 0;
    return n;
  }
  // Answers still to give, first first; prompts of the questions asked.
  static std::vector<std::string> &answers() {
    static std::vector<std::string> v;
    return v;
  }
  static std::vector<std::string> &prompts() {
    static std::vector<std::string> v;
    return v;
  }

 private:
  static int Append(std::string &dst, const char *format, va_list args) {
    std::string text;
    int n = IO::SprintfV(text, format, args);
    dst += text;
    return n;
  }
  static int Out(const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = Append(out(), format, args);
    va_end(args);
    return n;
  }
  static int Err(const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = Append(err(), format, args);
    va_end(args);
    return n;
  }
  static int Status(const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = Append(status(), format, args);
    va_end(args);
    return n;
  }
  static void OnFlush() { flushes()++; }
  static int Scan(const char *prompt, const char *format, ...) {
    prompts().push_back(prompt);
    if (answers().empty()) return 0;
    std::string answer = answers().front();
    answers().erase(answers().begin());
    va_list args;
    va_start(args, format);
    int n = std::vsscanf(answer.c_str(), format, args);
    va_end(args);
    return n < 0 ? 0 : n;
  }

  IO::PrintFunc printf_, error_, status_;
  IO::FlushFunc flush_;
  IO::ScanFunc scanf_;
};
