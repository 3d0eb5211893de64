#pragma once
// The days a first reading found sound, kept in their stored form in an
// unnamed file in the temporary directory until they are written (a piece of
// 1 MiB at a time; fewer days never leave memory): the second pass reads them
// back instead of parsing the file again, and memory stays that of a piece
// of days whatever the file's size.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/log_files.h"

namespace lunker {

class DaySpool {
 public:
  // Makes the unnamed file (in TMPDIR, else /tmp); throws SystemError when it
  // cannot be made. name is what messages call the imported file.
  explicit DaySpool(std::string name);
  ~DaySpool();
  DaySpool(const DaySpool&) = delete;
  DaySpool& operator=(const DaySpool&) = delete;

  // Keeps a day; throws SystemError when it cannot be written.
  void Put(const NewDay& day);
  // Every day kept, in order, as it was put; throws SystemError when they
  // cannot be read back.
  void ForEach(const std::function<void(const NewDay&)>& take);
  // The same days as their records' bytes, as they were put.
  void ForEachStored(const std::function<void(const NewDayImages&)>& take);

 private:
  void Flush();

  std::string name_, directory_;
  int fd_ = -1;
  std::vector<std::uint8_t> pending_;  // days not yet written to the file
  bool written_ = false;
};

}  // namespace lunker
