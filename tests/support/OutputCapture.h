// Collects what the core prints through its output hooks while in scope:
// normal output, errors and status lines apart, and the number of flushes.
#pragma once

#include <cstdarg>
#include <string>

#include "core/util/IO.h"

class OutputCapture {
 public:
  OutputCapture()
      : printf_(IO::Printf), error_(IO::PrintError), status_(IO::PrintStatus), flush_(IO::Flush) {
    out().clear();
    err().clear();
    status().clear();
    flushes() = 0;
    IO::Printf = &Out;
    IO::PrintError = &Err;
    IO::PrintStatus = &Status;
    IO::Flush = &OnFlush;
  }
  ~OutputCapture() {
    IO::Printf = printf_;
    IO::PrintError = error_;
    IO::PrintStatus = status_;
    IO::Flush = flush_;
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

  IO::PrintFunc printf_, error_, status_;
  IO::FlushFunc flush_;
};
