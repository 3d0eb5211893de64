/*
 * Carries out the store's file operations with POSIX calls inside one directory, reporting most
 * failures as a SystemError with the name and the action. PosixFileSystem obtains a descriptor,
 * WrapRegular accepts it only for a plain file, and the resulting PosixFile owns it until
 * destroyed. Reads and writes give their own offset, so calls share no file position. Syncing a
 * file covers its contents; a new or renamed entry needs its directory synced as well.
 */
#include "store/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/system_error.h"

namespace lunker {

namespace {

class PosixFile : public File {
 public:
  PosixFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
  // A copy would close the same descriptor a second time, perhaps after its number had gone to
  // another file.
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  const std::string& Name() const override { return name_; }

  std::uint64_t Size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw SystemError(name_, errno, "measure");
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    // pread may return less than asked before the end. If 100 bytes are wanted and 60 arrive, the
    // next call asks for 40 at offset + 60.
    while (done < out.size()) {
      ssize_t n =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw SystemError(name_, errno, "read");
      }
      if (n == 0) break;  // end of file
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t n =
          ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw SystemError(name_, errno, "write");
      }
      // A write that makes no progress would loop for ever; the disk is full.
      if (n == 0) throw SystemError(name_, ENOSPC, "write");
      done += static_cast<std::size_t>(n);
    }
  }

  void Sync() override {
    // fdatasync also writes the metadata needed to read the data back, such as a changed size, but
    // may skip the timestamps.
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) throw SystemError(name_, errno, "sync");
    }
  }

  void LockExclusive() override {
    // LOCK_NB makes a held lock fail at once instead of waiting. The lock goes with the open file,
    // so closing the descriptor in the destructor releases it.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) {
        throw SystemError(name_, "the log is in use by another LUNKERLEDGER");
      }
      throw SystemError(name_, errno, "lock");
    }
  }

  std::optional<std::int64_t> ModifiedTime() override {
    struct stat st {};
    // An unknown time is a valid answer here, so failure gives none instead of throwing.
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtime);
  }

  void Truncate(std::uint64_t size) override {
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) throw SystemError(name_, errno, "truncate");
    }
  }

 private:
  std::string name_;
  int fd_;
};

// A log file must be a plain file: a folder or a device in its place is reported.
std::unique_ptr<File> WrapRegular(const std::string& name, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may overwrite errno.
    int error = errno;
    ::close(fd);
    throw SystemError(name, error, "open");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw SystemError(name, "not a regular file");
  }
  return std::make_unique<PosixFile>(name, fd);
}

// The mode matters only with O_CREAT, and the process's umask still narrows it. The caller reads
// errno straight after a negative result.
int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

void File::Truncate(std::uint64_t) { throw SystemError(Name(), ENOTSUP, "truncate"); }

void FileSystem::Rename(const std::string& from, const std::string& to) {
  throw SystemError(from, ENOTSUP, "rename to " + to);
}

PosixFileSystem::PosixFileSystem(std::string directory) : directory_(std::move(directory)) {}

std::string PosixFileSystem::Path(const std::string& name) const {
  // Without the test an empty directory would give "/name", in the root folder.
  return directory_.empty() ? name : directory_ + "/" + name;
}

std::unique_ptr<File> PosixFileSystem::OpenExisting(const std::string& name, bool writable) {
  // An existing file may be a link (a log kept on another disk).
  int fd = OpenRetrying(Path(name), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A missing folder is not a missing file.
    struct stat st {};
    // stat may change errno, so the saved error is used. ENOENT counts as a missing file only if
    // the folder itself can be found.
    if (error == ENOENT && (directory_.empty() || ::stat(directory_.c_str(), &st) == 0)) {
      return nullptr;
    }
    throw SystemError(name, error, "open");
  }
  return WrapRegular(name, fd);
}

std::unique_ptr<File> PosixFileSystem::Create(const std::string& name) {
  // Never through a link: a new file goes only into the log's own folder.
  int fd = OpenRetrying(Path(name), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
  // An existing name arrives as EEXIST, which WriteDraft tells apart from other failures.
  if (fd < 0) throw SystemError(name, errno, "create");
  return WrapRegular(name, fd);
}

// A file that was not there also gives false, like one that could not be removed.
bool PosixFileSystem::Remove(const std::string& name) { return ::unlink(Path(name).c_str()) == 0; }

void PosixFileSystem::SyncDirectory() {
  // Opening an empty path fails, so the current directory is named outright.
  const std::string path = directory_.empty() ? "." : directory_;
  int fd = OpenRetrying(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw SystemError(path, errno, "sync");
  while (::fsync(fd) != 0) {
    if (errno != EINTR) {
      int error = errno;
      ::close(fd);
      throw SystemError(path, error, "sync");
    }
  }
  ::close(fd);
}

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  // rename replaces an existing target in one step: another process opening that name finds the
  // old file or the new one.
  if (::rename(Path(from).c_str(), Path(to).c_str()) != 0) {
    throw SystemError(from, errno, "rename to " + to);
  }
  // The new name is durable only once the directory itself is synced.
  SyncDirectory();
}

}  // namespace lunker
