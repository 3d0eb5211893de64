// Placeholder until start-up lands: opens the log and exits.
#include "store/file_io.h"
#include "store/log_files.h"

int main() {
  lunker::PosixFileSystem fs;
  lunker::LocationIndex index;
  auto files = lunker::OpenLogFiles(fs, index);
  return 0;
}
