// A scratch folder for tests that need real files, removed afterwards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "norix-XXXXXX").string();
    char *p = mkdtemp(tmpl.data());
    path_ = p ? std::filesystem::canonical(p).string() : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

  // Writes `bytes` verbatim into a file under the folder; returns its path.
  std::string Write(const std::string &name, const std::string &bytes) const {
    std::string p = *this / name;
    std::FILE *f = std::fopen(p.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return p;
  }

 private:
  std::string path_;
};
