#pragma once
// The only way the store touches files, so that tests can put a faulty disk
// underneath it (fail the Nth operation, or lose every write since the last sync).

#include <cstdint>
#include <memory>
#include <optional>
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
  // Cuts the file to size bytes. Only the repair of a log needs it; a file
  // system that cannot truncate fails with ENOTSUP.
  virtual void Truncate(std::uint64_t size);
  // When the file was last written, in seconds since 1970; none where unknown.
  virtual std::optional<std::int64_t> ModifiedTime() { return std::nullopt; }
};

// The files of one directory, named without a directory.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for reading and writing (or only reading), through
  // a link if it is one; nullptr when there is no such file (a link to nothing
  // included).
  virtual std::unique_ptr<File> OpenExisting(const std::string& name, bool writable = true) = 0;
  // Creates name empty in the directory itself, never through a link; throws
  // SystemError with EEXIST when anything of that name is already there.
  virtual std::unique_ptr<File> Create(const std::string& name) = 0;
  // Removes a file (one created by a start that failed half-way, or a repair's
  // stale temporary); false when it could not be removed.
  virtual bool Remove(const std::string& name) = 0;
  // Makes the files created so far part of the directory on the disk.
  virtual void SyncDirectory() = 0;
  // Puts from in the place of to, replacing it in one step; durable on return.
  // Only the repair of a log needs it; a file system without it fails with ENOTSUP.
  virtual void Rename(const std::string& from, const std::string& to);
};

// Files in one directory (the current one by default). All failures throw SystemError.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::string directory = ".");
  std::unique_ptr<File> OpenExisting(const std::string& name, bool writable = true) override;
  std::unique_ptr<File> Create(const std::string& name) override;
  bool Remove(const std::string& name) override;
  void SyncDirectory() override;
  void Rename(const std::string& from, const std::string& to) override;

 private:
  std::string Path(const std::string& name) const;

  std::string directory_;
};

}  // namespace lunker
