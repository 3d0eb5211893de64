#include "store/output_guard.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "store/draft.h"
#include "store/log_files.h"

namespace lunker {

namespace {

// The print file is the one the program writes when no printer takes a report.
constexpr const char* kOwned[] = {kDayFileName,   kDetailFileName, kRemarksFileName,
                                  kIndexFileName, kDraftFileName,  kIndexBackupName,
                                  kPrintFileName};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<std::string> OwnedFileLike(const std::string& logDirectory, const struct stat& file) {
  for (const char* name : kOwned) {
    struct stat owned {};
    if (::stat((std::filesystem::path(logDirectory) / name).c_str(), &owned) == 0 &&
        SameFile(owned, file)) {
      return std::string(name);
    }
  }
  return std::nullopt;
}

}  // namespace

std::span<const char* const> LogOwnedFileNames() { return kOwned; }

std::optional<std::string> LogFileReachedBy(const std::string& logDirectory,
                                            const std::string& path) {
  namespace fs = std::filesystem;
  struct stat file {};
  if (::stat(path.c_str(), &file) == 0) return OwnedFileLike(logDirectory, file);
  // Not there yet: the name a write would create, once the links that lead to
  // it are followed (a link may point at a log file not made yet).
  fs::path at(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link {};
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(at.c_str(), target, sizeof target - 1);
    if (length <= 0) break;
    const fs::path next(std::string(target, static_cast<std::size_t>(length)));
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  const fs::path parent = at.parent_path().empty() ? fs::path(".") : at.parent_path();
  struct stat directory {
  }, logDir{};
  if (::stat(parent.c_str(), &directory) != 0 || ::stat(logDirectory.c_str(), &logDir) != 0 ||
      !SameFile(directory, logDir)) {
    return std::nullopt;
  }
  const std::string name = at.filename().string();
  for (const char* owned : kOwned) {
    if (name == owned) return name;
  }
  return std::nullopt;
}

std::optional<std::string> LogFileOpenAs(const std::string& logDirectory, int fd) {
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
  return OwnedFileLike(logDirectory, file);
}

}  // namespace lunker
