/*
 * Keeps files in memory and makes chosen operations fail, so that callers can be tested against
 * errors and power loss. Each file has current bytes, which reads and writes use, and durable
 * bytes, which Sync copies from them. File operations pass through Tick, which counts them and
 * throws when the chosen one is reached. PowerFail then goes back to what was synced, for names as
 * well as bytes.
 */
#include "support/faulty_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/system_error.h"

namespace lunker {

namespace {

// Shares its contents with the file system's map, so an open file still works after its name is
// renamed or removed. It holds a plain reference to the file system, which must outlive it.
class FaultyFile : public File {
 public:
  FaultyFile(FaultyFileSystem& fs, std::string name,
             std::shared_ptr<FaultyFileSystem::Contents> contents, bool writable)
      : fs_(fs), name_(std::move(name)), contents_(std::move(contents)), writable_(writable) {}

  const std::string& Name() const override { return name_; }

  std::uint64_t Size() override {
    fs_.Tick(name_, "measure");
    return contents_->current.size();
  }

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    fs_.Tick(name_, "read");
    auto& bytes = contents_->current;
    // Also keeps the subtraction below from wrapping around. Near the end a read is short: 4 bytes
    // asked at offset 8 of a 10-byte file give 2.
    if (offset >= bytes.size()) return 0;
    std::size_t n = std::min<std::uint64_t>(out.size(), bytes.size() - offset);
    std::memcpy(out.data(), bytes.data() + offset, n);
    return n;
  }

  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    // Comes before the checks, so a refused or torn write is counted too; Sync and Truncate count
    // only after Tick has passed.
    fs_.CountChange();
    // As a descriptor opened for reading only answers.
    if (!writable_) throw SystemError(name_, EBADF, "write");
    try {
      fs_.Tick(name_, "write");
    } catch (const SystemError&) {
      // A failed write still leaves its first half in the current bytes: 64 of a 128-byte record.
      Put(offset, data.first(data.size() / 2));  // torn
      throw;
    }
    Put(offset, data);
  }

  void Sync() override {
    fs_.Tick(name_, "sync");
    fs_.CountChange();
    // Reached only if Tick did not throw, so a failed sync leaves the durable bytes as they were.
    contents_->durable = contents_->current;
  }

  void LockExclusive() override { fs_.Tick(name_, "lock"); }

  void Truncate(std::uint64_t size) override {
    fs_.Tick(name_, "truncate");
    fs_.CountChange();
    if (!writable_) throw SystemError(name_, EINVAL, "truncate");
    contents_->current.resize(size, 0);
  }

 private:
  void Put(std::uint64_t offset, std::span<const std::uint8_t> data) {
    auto& bytes = contents_->current;
    // A write past the end fills the gap with zeros: 4 bytes at offset 12 of a 10-byte file make
    // it 16 long.
    if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size(), 0);
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }

  FaultyFileSystem& fs_;
  std::string name_;
  std::shared_ptr<FaultyFileSystem::Contents> contents_;
  bool writable_;
};

}  // namespace

std::unique_ptr<File> FaultyFileSystem::OpenExisting(const std::string& name, bool writable) {
  Tick(name, "open");
  auto it = files_.find(name);
  // A missing file is a null result, not an error, even on read-only media.
  if (it == files_.end()) return nullptr;
  if (writable && readOnlyMedia_) throw SystemError(name, EROFS, "open");
  return std::make_unique<FaultyFile>(*this, name, it->second, writable);
}

std::unique_ptr<File> FaultyFileSystem::Create(const std::string& name) {
  Tick(name, "create");
  ++changes_;
  if (files_.count(name)) throw SystemError(name, EEXIST, "create");
  if (readOnlyMedia_) throw SystemError(name, EROFS, "create");
  auto& contents = files_[name];
  contents = std::make_shared<Contents>();
  // Until SyncDirectory runs, a power failure takes the new name away, even if its bytes were
  // synced.
  undurableNames_.insert(name);
  return std::make_unique<FaultyFile>(*this, name, contents, true);
}

void FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  Tick(from, "rename");
  ++changes_;
  auto it = files_.find(from);
  if (it == files_.end()) throw SystemError(from, ENOENT, "rename to " + to);
  // What was synced of from is what the new name holds after a power failure;
  // the rename itself is durable at once, as the synced directory makes it.
  auto contents = it->second;
  files_.erase(it);
  files_[to] = contents;
  undurableNames_.erase(from);
  undurableNames_.erase(to);
  // Otherwise PowerFail would bring an earlier removed file back over the renamed one.
  removedUndurable_.erase(to);
}

bool FaultyFileSystem::Remove(const std::string& name) {
  auto it = files_.find(name);
  if (it == files_.end()) return false;
  try {
    Tick(name, "remove");
  } catch (const SystemError&) {
    // An injected failure is reported as false, just like a missing name, and the file stays.
    return false;
  }
  ++changes_;
  // A name removed comes back after a power failure until the directory is
  // synced; one created since the last sync is simply gone.
  if (undurableNames_.erase(name) == 0) removedUndurable_[name] = it->second;
  files_.erase(it);
  return true;
}

void FaultyFileSystem::SyncDirectory() {
  Tick(".", "sync");
  ++changes_;
  ++directorySyncs_;
  undurableNames_.clear();
  removedUndurable_.clear();
}

void FaultyFileSystem::Tick(const std::string& name, const char* action) {
  ++operations_;
  // Operations on other names count in operations_ only; with no names set, every operation is
  // aimed at.
  if (!aimedAt_.empty() && !aimedAt_.count(name)) return;
  ++aimed_;
  if (failAt_ != 0 && aimed_ >= failAt_) {
    if (!failOnwards_) failAt_ = 0;
    failedName_ = name;
    throw SystemError(name, error_, action);
  }
}

void FaultyFileSystem::FailOperation(long n, int error) {
  // Counts from now: with 7 aimed operations done, n = 2 lets the 8th pass and fails the 9th. Zero
  // turns failures off.
  failAt_ = n == 0 ? 0 : aimed_ + n;
  failOnwards_ = false;
  error_ = error;
}

void FaultyFileSystem::FailFrom(long n, int error) {
  FailOperation(n, error);
  // Must follow FailOperation, which resets the flag.
  failOnwards_ = true;
}

void FaultyFileSystem::PowerFail() {
  // New names go before removed ones return. If a synced file was removed and created again, the
  // other order would erase the old one just restored.
  for (const std::string& name : undurableNames_) files_.erase(name);
  undurableNames_.clear();
  for (auto& [name, contents] : removedUndurable_) files_[name] = contents;
  removedUndurable_.clear();
  for (auto& [name, contents] : files_) contents->current = contents->durable;
}

FaultyFileSystem FaultyFileSystem::Clone() const {
  FaultyFileSystem copy;
  for (const auto& [name, contents] : files_) {
    // Copies the bytes, not the pointer, so changes in one file system do not show in the other.
    // Counters and planned failures are not carried over.
    copy.files_[name] = std::make_shared<Contents>(*contents);
  }
  copy.undurableNames_ = undurableNames_;
  for (const auto& [name, contents] : removedUndurable_) {
    copy.removedUndurable_[name] = std::make_shared<Contents>(*contents);
  }
  return copy;
}

std::vector<std::uint8_t> FaultyFileSystem::Bytes(const std::string& name) const {
  auto it = files_.find(name);
  // A missing file and an empty one look the same here.
  return it == files_.end() ? std::vector<std::uint8_t>{} : it->second->current;
}

void FaultyFileSystem::Put(const std::string& name, std::vector<std::uint8_t> bytes) {
  auto& contents = files_[name];
  if (!contents) contents = std::make_shared<Contents>();
  contents->current = std::move(bytes);
  // Durable at once and not counted as an operation, so a test can set up files without moving the
  // failure point.
  contents->durable = contents->current;
}

}  // namespace lunker
