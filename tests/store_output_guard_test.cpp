// Every name and link by which a tool's output could reach one of the log's
// files is found, and nothing else is.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/spool_printer.h"
#include "store/draft.h"
#include "store/log_files.h"
#include "store/output_guard.h"
#include "support/temp_dir.h"

namespace lunker {
namespace {

namespace fs = std::filesystem;

TEST(StoreOutputGuard, EveryNameOrLinkOfALogFileIsFound) {
  TempDir root;
  const fs::path log = root.path() / "log";
  fs::create_directories(log / "sub");
  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName})
    std::ofstream(log / name) << "x";
  std::ofstream(log / kIndexBackupName) << "x";
  fs::create_hard_link(log / kDayFileName, root.path() / "hard.html");
  fs::create_symlink(log / kIndexFileName, root.path() / "soft.html");
  fs::create_directory_symlink(log, root.path() / "through");
  // Links to files not there yet: writing through them would make the draft or the print file.
  fs::create_symlink(kDraftFileName, log / "draft.html");
  fs::create_symlink(log / "hop.html", root.path() / "first.html");
  fs::create_symlink(std::string("../") + kPrintFileName, log / "sub" / "hop.html");
  fs::create_symlink(kPrintFileName, log / "hop.html");
  std::ofstream(root.path() / "page.html") << "x";

  const std::string dir = log.string();
  const std::pair<fs::path, const char*> cases[] = {
      {log / kDayFileName, kDayFileName},
      {log / "." / kIndexFileName, kIndexFileName},
      {log / "sub" / ".." / kDetailFileName, kDetailFileName},
      {root.path() / "through" / kRemarksFileName, kRemarksFileName},
      {root.path() / "hard.html", kDayFileName},
      {root.path() / "soft.html", kIndexFileName},
      {log / kIndexBackupName, kIndexBackupName},
      {log / kDraftFileName, kDraftFileName},  // not there yet
      {log / "sub" / ".." / kPrintFileName, kPrintFileName},
      {log / "draft.html", kDraftFileName},
      {root.path() / "first.html", kPrintFileName},
      {root.path() / "page.html", nullptr},
      {root.path() / "new.html", nullptr},
      {root.path() / kDayFileName, nullptr},  // another directory's, not this log's
      {log / "LUNKLDG.HDR.html", nullptr},
  };
  for (const auto& [path, owned] : cases) {
    const std::optional<std::string> found = LogFileReachedBy(dir, path.string());
    if (owned) {
      EXPECT_EQ(found, std::optional<std::string>(owned)) << path;
    } else {
      EXPECT_EQ(found, std::nullopt) << path;
    }
  }
  // The names are found from the directory the log is named by, however it is named.
  const fs::path cwd = fs::current_path();
  fs::current_path(log);
  EXPECT_EQ(LogFileReachedBy(".", kDayFileName), std::optional<std::string>(kDayFileName));
  EXPECT_EQ(LogFileReachedBy("../log", "./" + std::string(kDraftFileName)),
            std::optional<std::string>(kDraftFileName));
  fs::current_path(cwd);

  const int fd = ::open((log / kDayFileName).c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(LogFileOpenAs(dir, fd), std::optional<std::string>(kDayFileName));
  ::close(fd);
  const int other = ::open((root.path() / "page.html").c_str(), O_WRONLY);
  EXPECT_EQ(LogFileOpenAs(dir, other), std::nullopt);
  ::close(other);
}

TEST(StoreOutputGuard, KeepsThePrintFileThePrinterWrites) {
  const auto names = LogOwnedFileNames();
  EXPECT_NE(std::find(names.begin(), names.end(), std::string_view(kPrintFileName)), names.end());
}

}  // namespace
}  // namespace lunker
