#pragma once
// The file an import reads, read twice: first to check every day, then to
// store them. A regular file is read again from where the first reading
// began; anything else (standard input, a pipe) is copied while it is first
// read into an unnamed file in the temporary directory, and read from there.

#include <istream>
#include <memory>
#include <string>

namespace lunker {

class ImportSource {
 public:
  // fd is open for reading and stays the caller's; name is what messages
  // call it. twice: a second reading will follow (not for a dry run).
  ImportSource(int fd, std::string name, bool twice);
  ~ImportSource();
  ImportSource(const ImportSource&) = delete;
  ImportSource& operator=(const ImportSource&) = delete;

  std::istream& First();
  // Why the first reading failed ("FILE: reason"), or empty: a read that
  // failed, or a copy that could not be kept.
  std::string fault() const;
  // The second reading; a read that fails then throws SystemError.
  std::istream& Second();

 private:
  class Buffer;
  int fd_;
  std::string name_;
  int copy_ = -1;
  long long start_ = -1;  // where a regular file's reading began
  std::string fault_;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::istream> stream_;
};

}  // namespace lunker
