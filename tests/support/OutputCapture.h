// Collects what the core prints through its output hooks while in scope.
#pragma once

#include <cstdarg>
#include <string>

#include "core/util/IO.h"

class OutputCapture {
 public:
  OutputCapture() : oldPrintf_(IO::Printf), oldError_(IO::PrintError) {
    out().clear();
    err().clear();
    IO::Printf = &Collect;
    IO::PrintError = &CollectError;
  }
  ~OutputCapture() {
    IO::Printf = oldPrintf_;
    IO::PrintError = oldError_;
  }
  static std::string &out() {
    static std::string s;
    return s;
  }
  static std::string &err() {
    static std::string s;
    return s;
  }

 private:
  static int Append(std::string &dst, const char *format, va_list args) {
    std::string text;
    int n = IO::SprintfV(text, format, args);
    dst += text;
    return n;
  }
  static int Collect(const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = Append(out(), format, args);
    va_end(args);
    return n;
  }
  static int CollectError(const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = Append(err(), format, args);
    va_end(args);
    return n;
  }

  IO::PrintFunc oldPrintf_, oldError_;
};
