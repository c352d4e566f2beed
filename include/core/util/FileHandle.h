// An open C stream closed when its owner goes out of scope.
#pragma once

#include <cstdio>
#include <memory>

struct FileCloser {
  void operator()(FILE *f) const {
    if (f) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;
