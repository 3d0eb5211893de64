// The import of arbitrary bytes as CSV or JSON (the first byte chooses). It
// never lists more than its hundred faults; what it takes in stores as a sound
// log whose export imports again to the same export.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "store/log.h"
#include "support/faulty_file_system.h"
#include "tools/export/export.h"
#include "tools/import/day_collector.h"
#include "tools/import/import.h"

using namespace lunker;

namespace {

constexpr int kYear = 2026;

std::string ExportOf(FaultyFileSystem& disk, ExportFormat format) {
  LogFiles reader = LogFiles::OpenExisting(disk, LogAccess::ReadOnly);
  std::ostringstream out;
  std::vector<std::string> skipped;
  ExportLog(reader, format, kYear, out, skipped);
  return out.str();
}

// Imports text into a new log and returns its export; false when refused.
bool ImportAndExport(const std::string& text, bool json, std::string& exported) {
  const ImportFormat format = json ? ImportFormat::Json : ImportFormat::Csv;
  DayCollector days("fuzz", kYear);
  DaySpool spool("fuzz");
  std::istringstream in(text);
  CheckImport(in, format, days, &spool);
  FUZZ_CHECK(days.faults().size() <= DayCollector::kMaxFaults);
  if (!days.faults().empty()) return false;
  FaultyFileSystem disk;
  {
    Log log(disk, kYear);
    StoreImportedDays(log, spool, days);
  }
  exported = ExportOf(disk, json ? ExportFormat::Json : ExportFormat::Csv);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const bool json = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string first, second;
  if (!ImportAndExport(text, json, first)) return 0;
  FUZZ_CHECK(ImportAndExport(first, json, second));
  FUZZ_CHECK(first == second);
  return 0;
}
