#pragma once
// A fresh directory under the system's temporary folder, removed with its contents.

#include <filesystem>
#include <string>

namespace lunker {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Copies every file of from (a fixture folder) into this directory, writable.
  void CopyFrom(const std::filesystem::path& from) const;

 private:
  std::filesystem::path path_;
};

}  // namespace lunker
