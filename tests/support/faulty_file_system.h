#pragma once
// An in-memory disk under the store that misbehaves on request: the Nth
// operation fails with an errno of choice (a failing write leaves half its bytes
// behind, as a torn write would), and a power failure loses every write made
// since each file's last sync.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/file_io.h"

namespace lunker {

class FaultyFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& name) override;

  // Operation n from now (1 = the next one) throws SystemError with error; 0 = none.
  void FailOperation(long n, int error);
  // Operation n from now and every one after it throw: the machine is off, and
  // nothing written since a file's last sync may survive (see PowerFail).
  void FailFrom(long n, int error);
  // Open, size, read, write, sync and lock operations performed so far.
  long operations() const { return operations_; }
  // Every file falls back to what its last sync made durable.
  void PowerFail();
  // An independent copy of every file's current and durable contents.
  FaultyFileSystem Clone() const;

  bool Exists(const std::string& name) const { return files_.count(name) > 0; }
  // The bytes a reader would see now; empty when the file does not exist.
  std::vector<std::uint8_t> Bytes(const std::string& name) const;
  // Replaces a file's contents, durably.
  void Put(const std::string& name, std::vector<std::uint8_t> bytes);

  struct Contents {
    std::vector<std::uint8_t> current, durable;
  };

  // Counts one operation; throws when it is the one chosen to fail.
  void Tick(const std::string& name, const char* action);

 private:
  std::map<std::string, std::shared_ptr<Contents>> files_;
  long operations_ = 0;
  long failAt_ = 0;
  bool failOnwards_ = false;
  int error_ = 0;
};

}  // namespace lunker
