#include "tools/import/import_source.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/system_error.h"

namespace lunker {

// A file read through its descriptor, so that a failing read is told apart
// from the end of the file instead of passing for it. With a copy, every
// byte read is written there too.
class ImportSource::Buffer : public std::streambuf {
 public:
  Buffer(int fd, int copy, const std::string& name, bool throws)
      : fd_(fd), copy_(copy), name_(name), throws_(throws) {}
  int error() const { return error_; }
  int copyError() const { return copyError_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error_ = errno;
        if (throws_) throw SystemError(name_, std::strerror(error_));
      }
      if (got <= 0) return traits_type::eof();
      if (copy_ >= 0 && copyError_ == 0) Copy(static_cast<std::size_t>(got));
      setg(buffer_, buffer_, buffer_ + got);
      return traits_type::to_int_type(*gptr());
    }
  }

 private:
  void Copy(std::size_t size) {
    for (std::size_t done = 0; done < size;) {
      const ssize_t put = ::write(copy_, buffer_ + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        copyError_ = put < 0 ? errno : EIO;
        return;
      }
      done += static_cast<std::size_t>(put);
    }
  }

  int fd_, copy_;
  const std::string& name_;
  bool throws_;
  int error_ = 0, copyError_ = 0;
  char buffer_[1 << 16];
};

namespace {

// The temporary directory: TMPDIR, as the shell and the system's tools take it.
std::string TemporaryDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return directory && *directory ? directory : "/tmp";
}

// An unnamed file in directory, gone with its descriptor.
int UnnamedCopy(const std::string& directory, int& error) {
  std::string pattern = (std::filesystem::path(directory) / "lunkerledger-import-XXXXXX").string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

ImportSource::ImportSource(int fd, std::string name, bool twice)
    : fd_(fd), name_(std::move(name)) {
  struct stat status {};
  if (twice && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
    start_ = ::lseek(fd_, 0, SEEK_CUR);
  }
  if (twice && start_ < 0) {
    int error = 0;
    const std::string directory = TemporaryDirectory();
    copy_ = UnnamedCopy(directory, error);
    if (copy_ < 0) {
      fault_ = name_ + ": no copy can be kept to read it twice (" + directory + ": " +
               std::strerror(error) + ")";
    }
  }
}

ImportSource::~ImportSource() {
  stream_.reset();
  buffer_.reset();
  if (copy_ >= 0) ::close(copy_);
}

std::istream& ImportSource::First() {
  buffer_ = std::make_unique<Buffer>(fd_, copy_, name_, false);
  stream_ = std::make_unique<std::istream>(buffer_.get());
  return *stream_;
}

std::string ImportSource::fault() const {
  if (!fault_.empty() || !buffer_) return fault_;
  if (buffer_->error() != 0) return name_ + ": " + std::strerror(buffer_->error());
  if (buffer_->copyError() != 0) {
    return name_ + ": no copy can be kept to read it twice (" +
           std::strerror(buffer_->copyError()) + ")";
  }
  return "";
}

std::istream& ImportSource::Second() {
  if (const std::string why = fault(); !why.empty())
    throw SystemError(name_, why.substr(name_.size() + 2));
  const int fd = copy_ >= 0 ? copy_ : fd_;
  if (::lseek(fd, copy_ >= 0 ? 0 : start_, SEEK_SET) < 0)
    throw SystemError(name_, errno, "read it again");
  buffer_ = std::make_unique<Buffer>(fd, -1, name_, true);
  stream_ = std::make_unique<std::istream>(buffer_.get());
  // A read that fails inside the stream's own reads comes through as well.
  stream_->exceptions(std::ios::badbit);
  return *stream_;
}

}  // namespace lunker
