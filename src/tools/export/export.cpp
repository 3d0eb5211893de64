#include "tools/export/export.h"

#include "layout/day_fields.h"
#include "store/day_reader.h"
#include "store/records.h"
#include "tools/exchange/day_rows.h"
#include "tools/exchange/day_writer.h"

namespace lunker {

namespace {

// What the reader leaves out of a day, held until the day's own lines are
// told, so each day's lines come in the order the day is written.
class HeldDrops : public DropReporter {
 public:
  void Dropped(const LogDrop& drop) override { held_.push_back(drop.Sentence()); }
  void MoveInto(std::vector<std::string>& skipped) {
    for (std::string& line : held_) skipped.push_back(std::move(line));
    held_.clear();
  }

 private:
  std::vector<std::string> held_;
};

// Text is handed to out in pieces of about this size.
constexpr std::size_t kChunk = 1 << 16;

}  // namespace

void ExportLog(LogFiles& log, ExportFormat format, int currentYear, std::ostream& out,
               std::vector<std::string>& skipped) {
  HeldDrops drops;
  DayReader reader(log, drops);
  drops.MoveInto(skipped);
  DayWriter writer(currentYear);
  TextBuffer text;
  const auto pass = [&] {
    out.write(text.View().data(), static_cast<std::streamsize>(text.size()));
    text.Clear();
  };
  if (format == ExportFormat::Json) {
    text.Append("[");
  } else {
    std::string header;
    AppendCsvHeader(header);
    text.Append(header);
  }
  DayImages day;
  bool first = true;
  // Each day is written as it is read; an output that fails ends the export.
  while (out && reader.Next(day)) {
    if (format == ExportFormat::Json) {
      text.Append(first ? "\n" : ",\n");
      writer.AppendJson(text, day, skipped);
    } else {
      writer.AppendCsv(text, day, skipped);
    }
    drops.MoveInto(skipped);
    first = false;
    if (text.size() >= kChunk) pass();
  }
  drops.MoveInto(skipped);
  if (format == ExportFormat::Json) text.Append(first ? "]\n" : "\n]\n");
  pass();
}

}  // namespace lunker
