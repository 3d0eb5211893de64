#pragma once
// An in-memory disk under the store that misbehaves on request: the Nth
// operation fails with an errno of choice (a failing write leaves half its bytes
// behind, as a torn write would), and a power failure loses every write made
// since each file's last sync, and every file created or removed since the
// last sync of the directory.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/file_io.h"

namespace lunker {

class FaultyFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> OpenExisting(const std::string& name, bool writable = true) override;
  std::unique_ptr<File> Create(const std::string& name) override;
  bool Remove(const std::string& name) override;
  void SyncDirectory() override;
  // A rename is durable at once, as a synced directory would make it.
  void Rename(const std::string& from, const std::string& to) override;

  // Operation n from now (1 = the next one) throws SystemError with error; 0 = none.
  void FailOperation(long n, int error);
  // Operation n from now and every one after it throw: the machine is off, and
  // nothing written since a file's last sync may survive (see PowerFail).
  void FailFrom(long n, int error);
  // Open, create, size, read, write, sync, lock, truncate, rename and remove
  // (of a file that is there) operations performed so far.
  long operations() const { return operations_; }
  // From now on only operations on these files count towards FailOperation
  // and FailFrom (all of them when empty), so a test can aim at the log's own
  // files whatever else the program writes between.
  void AimAt(std::set<std::string> names) { aimedAt_ = std::move(names); }
  // The file of the last operation made to fail.
  const std::string& failedName() const { return failedName_; }
  // Of those, the ones that change the disk or ask it to: creates, writes,
  // syncs, truncates, renames and removes.
  long changes() const { return changes_; }
  // Read-only media: opening for writing and creating fail with EROFS.
  void SetReadOnlyMedia(bool readOnly) { readOnlyMedia_ = readOnly; }
  // Every file falls back to what its last sync made durable; files created
  // since the last directory sync are gone.
  void PowerFail();
  long directorySyncs() const { return directorySyncs_; }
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
  void CountChange() { ++changes_; }

 private:
  std::map<std::string, std::shared_ptr<Contents>> files_;
  std::set<std::string> undurableNames_;
  std::map<std::string, std::shared_ptr<Contents>> removedUndurable_;
  long directorySyncs_ = 0;
  long operations_ = 0;
  long aimed_ = 0;  // operations on the files aimed at
  std::set<std::string> aimedAt_;
  std::string failedName_;
  long changes_ = 0;
  bool readOnlyMedia_ = false;
  long failAt_ = 0;
  bool failOnwards_ = false;
  int error_ = 0;
};

}  // namespace lunker
