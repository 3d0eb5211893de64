#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/spool_printer.h"
#include "store/log_files.h"
#include "support/temp_dir.h"

namespace lunker {
namespace {

using std::chrono::milliseconds;

const std::string kFirst = "FIRST REPORT\r\n\f\r\n";
const std::string kSecond = "SECOND REPORT\r\n\f\r\n";

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stand-in print commands: PATH holds only a folder of small scripts, so the
// machine's own lp and lpstat are never reached, and the printer's variables
// are cleared; all of it is put back afterwards.
class SpoolPrinterTest : public testing::Test {
 protected:
  SpoolPrinterTest() {
    for (const char* name : {"PATH", "LPDEST", "PRINTER"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    setenv("PATH", bin.str().c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
  }
  ~SpoolPrinterTest() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  void Script(const std::string& name, const std::string& body) const {
    const std::filesystem::path path = bin.path() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }
  // An lp that keeps its arguments and its standard input.
  void RecordingLp() const {
    Script("lp", "printf '%s\\n' \"$@\" > '" + Kept("args") + "'\n/bin/cat > '" + Kept("stdin") +
                     "'\necho 'request id is office-1' ");
  }
  std::string Kept(const std::string& name) const { return (bin.path() / name).string(); }

  SpoolPrinter Printer(milliseconds bound = milliseconds(5000)) const {
    return SpoolPrinter(printFile.string(), bound);
  }

  TempDir bin, work;
  std::filesystem::path printFile = work.path() / kPrintFileName;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct NoDestinationCase {
  const char* name;
  const char* lpstat;  // script body, or nullptr for no lpstat at all
};

class NoDestinationTest : public SpoolPrinterTest,
                          public testing::WithParamInterface<NoDestinationCase> {};

TEST_P(NoDestinationTest, ReportsAreAppendedToThePrintFileInOrder) {
  if (GetParam().lpstat) Script("lpstat", GetParam().lpstat);
  RecordingLp();  // there, but must not be used
  SpoolPrinter printer = Printer();
  EXPECT_EQ(printer.Print(kFirst), std::nullopt);
  EXPECT_EQ(printer.Print(kSecond), std::nullopt);
  EXPECT_EQ(Contents(printFile), kFirst + kSecond);
  EXPECT_FALSE(std::filesystem::exists(Kept("stdin")));
  struct stat info {};
  ASSERT_EQ(stat(printFile.c_str(), &info), 0);
  EXPECT_EQ(
      info.st_mode & 0777, 0644u & ~[] {
        const mode_t mask = umask(0);
        umask(mask);
        return mask;
      }());
}

INSTANTIATE_TEST_SUITE_P(
    PrintSystems, NoDestinationTest,
    testing::Values(NoDestinationCase{"NoLpstat", nullptr},
                    NoDestinationCase{"NoDefault", "echo 'no system default destination'"},
                    NoDestinationCase{"NoScheduler",
                                      "echo 'lpstat: No destinations added.' >&2\nexit 1"},
                    NoDestinationCase{"EmptyName", "echo 'system default destination: '"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DestinationCase {
  const char* name;
  const char* variable;  // set to "office", or nullptr
  const char* lpstat;    // script body, or nullptr
};

class DestinationTest : public SpoolPrinterTest,
                        public testing::WithParamInterface<DestinationCase> {};

TEST_P(DestinationTest, ReportGoesToLpOnItsStandardInput) {
  if (GetParam().variable) setenv(GetParam().variable, "office", 1);
  if (GetParam().lpstat) Script("lpstat", GetParam().lpstat);
  RecordingLp();
  const std::string report = kFirst + std::string(200000, 'x') + kSecond;
  EXPECT_EQ(Printer().Print(report), std::nullopt);
  EXPECT_EQ(Contents(Kept("stdin")), report);
  EXPECT_EQ(Contents(Kept("args")), "-s\n");
  EXPECT_FALSE(std::filesystem::exists(printFile));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, DestinationTest,
    testing::Values(DestinationCase{"SystemDefault", nullptr,
                                    "echo 'system default destination: office'"},
                    DestinationCase{"Lpdest", "LPDEST", nullptr},
                    DestinationCase{"Printer", "PRINTER", "echo 'no system default destination'"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LpFailureCase {
  const char* name;
  const char* lp;  // script body, or nullptr for no lp at all
  const char* reason;
};

class LpFailureTest : public SpoolPrinterTest, public testing::WithParamInterface<LpFailureCase> {};

TEST_P(LpFailureTest, NamesTheReasonAndWritesNoFile) {
  setenv("LPDEST", "office", 1);
  if (GetParam().lp) Script("lp", GetParam().lp);
  // Large enough that an lp which stops reading cannot take it all.
  const std::string report = std::string(1 << 20, 'x') + kFirst;
  EXPECT_EQ(Printer().Print(report), std::optional<std::string>(GetParam().reason));
  EXPECT_FALSE(std::filesystem::exists(printFile));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LpFailureTest,
    testing::Values(
        LpFailureCase{"Missing", nullptr, "the print command lp was not found"},
        LpFailureCase{"ExitsOne", "exit 1", "lp ended with exit status 1"},
        LpFailureCase{"Complains",
                      "/bin/cat > /dev/null\nprintf '\\nlp: Error - unknown\\tprinter\\n' >&2\n"
                      "echo 'second line' >&2\nexit 1",
                      "lp: Error - unknown?printer"},
        LpFailureCase{"StopsReading", "exit 0", "lp stopped before reading the whole report"},
        LpFailureCase{"Killed", "kill -9 $$", "lp was ended by signal 9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpoolPrinterTest, SilentCommandsAreStoppedAtTheBound) {
  Script("lpstat", "/bin/sleep 30");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Printer(milliseconds(300)).Print(kFirst),
            std::optional<std::string>("lpstat did not answer within 300 ms"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  Script("lpstat", "echo 'system default destination: office'");
  // A child of lp that holds the pipes open is stopped with it.
  Script("lp", "/bin/sleep 30 &\nwait");
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(Printer(milliseconds(1000)).Print(kFirst),
            std::optional<std::string>("lp did not answer within 1 s"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(std::filesystem::exists(printFile));
}

// A PATH directory the user may not search (kept by su or runuser from the
// account before) hides no print system: one found after it is used, and
// none at all means the print file, as when there is no such directory.
TEST_F(SpoolPrinterTest, AnUnsearchableDirectoryOnPathIsPassedOver) {
  namespace fs = std::filesystem;
  TempDir locked;
  fs::permissions(locked.path(), fs::perms::none);
  fs::permissions(bin.path(), fs::perms::all);
  fs::permissions(work.path(), fs::perms::all);
  setenv("PATH", (locked.str() + ":" + bin.str()).c_str(), 1);
  // Permissions do not bind root: the report is printed as nobody there.
  const auto printAsUser = [this](const std::string& report) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      _exit(3);
    }
    if (const std::optional<std::string> failure = Printer().Print(report)) {
      std::fprintf(stderr, "%s\n", failure->c_str());
      _exit(1);
    }
    _exit(0);
  };
  EXPECT_EXIT(printAsUser(kFirst), testing::ExitedWithCode(0), "");
  EXPECT_EQ(Contents(printFile), kFirst);

  Script("lpstat", "echo 'system default destination: office'");
  RecordingLp();
  EXPECT_EXIT(printAsUser(kSecond), testing::ExitedWithCode(0), "");
  EXPECT_EQ(Contents(Kept("stdin")), kSecond);
  EXPECT_EQ(Contents(printFile), kFirst);
  fs::permissions(locked.path(), fs::perms::owner_all);
}

TEST_F(SpoolPrinterTest, UnwritablePrintFileIsAFailure) {
  std::filesystem::create_directory(printFile);
  EXPECT_EQ(Printer().Print(kFirst), printFile.string() + ": Is a directory");
  std::filesystem::remove(printFile);

  // A link in its place is not followed, so the report cannot be steered elsewhere.
  const std::filesystem::path target = work.path() / "elsewhere";
  std::ofstream(target) << "KEEP";
  std::filesystem::create_symlink(target, printFile);
  EXPECT_EQ(Printer().Print(kFirst),
            printFile.string() + " is a symbolic link and is not followed");
  EXPECT_EQ(Contents(target), "KEEP");
  std::filesystem::remove(printFile);
  // Nor is a link to nothing: no file appears where it points.
  std::filesystem::create_symlink(work.path() / "nowhere", printFile);
  EXPECT_EQ(Printer().Print(kFirst),
            printFile.string() + " is a symbolic link and is not followed");
  EXPECT_FALSE(std::filesystem::exists(work.path() / "nowhere"));
  std::filesystem::remove(printFile);

  // A FIFO nobody reads must not hang the program.
  ASSERT_EQ(mkfifo(printFile.c_str(), 0644), 0);
  EXPECT_EQ(Printer().Print(kFirst), printFile.string() + ": No such device or address");
}

TEST_F(SpoolPrinterTest, ReportCutOffByAFullFileIsTakenBack) {
  ASSERT_EQ(Printer().Print(kFirst), std::nullopt);
  // A file size limit stands in for a full disk: the second report fits only in part.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit{}, before{};
  getrlimit(RLIMIT_FSIZE, &before);
  limit = before;
  limit.rlim_cur = kFirst.size() + 4;
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::optional<std::string> reason = Printer().Print(kSecond);
  setrlimit(RLIMIT_FSIZE, &before);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(reason, printFile.string() + ": File too large");
  EXPECT_EQ(Contents(printFile), kFirst);
}

}  // namespace
}  // namespace lunker
