/*
 * Feeds an import from a file descriptor through a std::istream and keeps the reason when a read
 * fails. The stream sees a failed read as an ordinary end, so fault() has to be asked after the
 * reading.
 */
#include "tools/import/import_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lunker {

class ImportSource::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) {}
  int error() const { return error_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
      // A signal came before any data; the read is tried again, not taken for a failure.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error_ = errno;
      if (got <= 0) return traits_type::eof();
      setg(buffer_, buffer_, buffer_ + got);
      return traits_type::to_int_type(*gptr());
    }
  }

 private:
  int fd_;
  int error_ = 0;
  char buffer_[1 << 16];
};

ImportSource::ImportSource(int fd, std::string name)
    : name_(std::move(name)),
      buffer_(std::make_unique<Buffer>(fd)),
      stream_(std::make_unique<std::istream>(buffer_.get())) {}

ImportSource::~ImportSource() = default;

std::string ImportSource::fault() const {
  if (buffer_->error() == 0) return "";
  return name_ + ": " + std::strerror(buffer_->error());
}

}  // namespace lunker
