#pragma once
// The only way the store touches files, so that tests can put a faulty disk
// underneath it (fail the Nth operation, or lose every write since the last sync).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace lunker {

class File {
 public:
  virtual ~File() = default;
  virtual const std::string& Name() const = 0;
  virtual std::uint64_t Size() = 0;
  // Reads up to out.size() bytes at offset; returns how many were read (short at the end).
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  // Writes all of data at offset or throws.
  virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
  // Data written so far reaches the disk before anything written later.
  virtual void Sync() = 0;
  // An exclusive lock held until the file is closed; throws SystemError when
  // another process holds it.
  virtual void LockExclusive() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens name for reading and writing, creating it empty when missing.
  virtual std::unique_ptr<File> Open(const std::string& name) = 0;
};

// Files in one directory (the current one by default). All failures throw SystemError.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::string directory = ".");
  std::unique_ptr<File> Open(const std::string& name) override;

 private:
  std::string directory_;
};

}  // namespace lunker
