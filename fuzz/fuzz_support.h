#pragma once
// Shared by the fuzz targets: a check that stops the run with its condition,
// and a log of four files cut from the fuzzer's bytes into an in-memory disk.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "store/log_files.h"
#include "support/faulty_file_system.h"

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace lunker {

// The bytes as a log: three little-endian 16-bit lengths for the day, detail
// and remarks files, then those files' bytes one after the other, and the rest
// as the index file. Lengths beyond the input are cut to what is there.
struct FuzzLog {
  FaultyFileSystem fs;
  std::size_t dayBytes = 0, detailBytes = 0, remarksBytes = 0, indexBytes = 0;
};

inline FuzzLog LogFromBytes(const std::uint8_t* data, std::size_t size) {
  FuzzLog log;
  const std::size_t header = std::min<std::size_t>(size, 6);
  std::size_t lengths[3] = {};
  for (std::size_t k = 0; k + 1 < header; k += 2) {
    lengths[k / 2] = static_cast<std::size_t>(data[k] | data[k + 1] << 8);
  }
  std::size_t at = header;
  auto cut = [&](std::size_t wanted) {
    std::size_t n = std::min(wanted, size - at);
    std::vector<std::uint8_t> bytes(data + at, data + at + n);
    at += n;
    return bytes;
  };
  auto put = [&](const char* name, std::vector<std::uint8_t> bytes, std::size_t& length) {
    length = bytes.size();
    log.fs.Put(name, std::move(bytes));
  };
  put(kDayFileName, cut(lengths[0]), log.dayBytes);
  put(kDetailFileName, cut(lengths[1]), log.detailBytes);
  put(kRemarksFileName, cut(lengths[2]), log.remarksBytes);
  put(kIndexFileName, cut(size - at), log.indexBytes);
  return log;
}

}  // namespace lunker
