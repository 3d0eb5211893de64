/*
 * Makes a uniquely named directory, copies files into it and deletes it with the object.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace lunker {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lunker-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so path_ is set only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Removal fails in a directory its owner cannot write; the error codes keep the destructor from
  // throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::CopyFrom(const std::filesystem::path& from) const {
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    auto target = path_ / entry.path().filename();
    std::filesystem::copy_file(entry.path(), target,
                               std::filesystem::copy_options::overwrite_existing);
    // copy_file carries over the source's mode, so a read-only original would give a read-only
    // copy.
    std::filesystem::permissions(
        target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
}

}  // namespace lunker
