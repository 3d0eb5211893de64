#pragma once
// The file an import reads, through its descriptor, so that a failing read
// is told apart from the end of the file instead of passing for it.

#include <istream>
#include <memory>
#include <string>

namespace lunker {

class ImportSource {
 public:
  // fd is open for reading and stays the caller's; name is what messages call it.
  ImportSource(int fd, std::string name);
  ~ImportSource();
  ImportSource(const ImportSource&) = delete;
  ImportSource& operator=(const ImportSource&) = delete;

  std::istream& stream() { return *stream_; }
  // Why the reading failed ("FILE: reason"), or empty.
  std::string fault() const;

 private:
  class Buffer;
  std::string name_;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::istream> stream_;
};

}  // namespace lunker
