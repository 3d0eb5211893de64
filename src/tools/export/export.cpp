#include "tools/export/export.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "layout/day_fields.h"
#include "store/day_reader.h"
#include "store/records.h"
#include "tools/common/threads.h"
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
// About what a day of three catch lines and two remarks lines takes in JSON.
constexpr std::size_t kDayBytes = 1536;

// One day in its form, after what comes between the days; first: the first
// day written.
void AppendDay(DayWriter& writer, ExportFormat format, TextBuffer& text, const DayImages& day,
               bool first, std::vector<std::string>& skipped) {
  if (format == ExportFormat::Json) {
    text.Append(first ? "\n" : ",\n");
    writer.AppendJson(text, day, skipped);
  } else {
    writer.AppendCsv(text, day, skipped);
  }
}

// The days in parts, each written by whichever thread is free into a text
// of its own, with its lines; this thread hands the parts to out in their
// order. Only a few parts are ahead of out at a time, so memory stays that
// of a few parts whatever the log's size.
class PartsWriter {
 public:
  PartsWriter(LogFiles& log, ExportFormat format, int currentYear, const ExportThreads& threads)
      : log_(log),
        format_(format),
        currentYear_(currentYear),
        partDays_(std::max<std::int32_t>(threads.partDays, 1)),
        count_(static_cast<std::size_t>((log.dayCount() + partDays_ - 1) / partDays_)),
        ahead_(static_cast<std::size_t>(threads.threads) + 2),
        parts_(std::min(ahead_, count_)) {
    for (auto& part : parts_) part = std::make_unique<Part>();
    try {
      for (int t = 0; t < threads.threads; ++t) helpers_.emplace_back([this] { Write(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the parts are written by those there are.
    }
  }
  ~PartsWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }

  bool Threaded() const { return !helpers_.empty(); }

  // Every part to out in order; false when no day was written. Stops at an
  // output that fails and after a part whose day file ended.
  bool HandTo(std::ostream& out, std::vector<std::string>& skipped) {
    bool wrote = false;
    for (std::size_t k = 0; k < count_; ++k) {
      Part& part = *parts_[k % parts_.size()];
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return part.done == k + 1; });
      }
      if (part.failure) std::rethrow_exception(part.failure);
      out.write(part.text.View().data(), static_cast<std::streamsize>(part.text.size()));
      for (std::string& line : part.skipped) skipped.push_back(std::move(line));
      wrote |= part.days > 0;
      if (!part.whole || !out) break;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        handed_ = k + 1;
      }
      changed_.notify_all();
    }
    return wrote;
  }

 private:
  struct Part {
    TextBuffer text;
    std::vector<std::string> skipped;
    std::int32_t days = 0;  // written
    bool whole = true;      // every day of it read
    std::exception_ptr failure;
    std::size_t done = 0;  // the part's number + 1 once written
  };

  // On a helper: parts taken in order, as far ahead of out as there is room.
  void Write() {
    GrowOwnHeap();
    HeldDrops drops;
    DayReader reader(log_, drops, false);  // the first reader told the partial records
    DayWriter writer(currentYear_);
    DayImages day;
    for (;;) {
      std::size_t k;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < handed_ + ahead_; });
        if (stop_ || next_ >= count_) return;
        k = next_++;
      }
      Part& part = *parts_[k % parts_.size()];
      part.text.Clear();
      // Room for a part of plain days at once, not grown by halves.
      part.text.Room(static_cast<std::size_t>(partDays_) * kDayBytes);
      part.skipped.clear();
      part.days = 0;
      part.whole = true;
      try {
        const auto first = static_cast<std::int32_t>(static_cast<std::int64_t>(k) * partDays_ + 1);
        const std::int32_t last =
            static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{first} + partDays_ - 1, log_.dayCount()));
        reader.StartAt(first);
        for (std::int32_t n = first; n <= last; ++n) {
          if (!reader.Next(day)) {
            part.whole = false;
            break;
          }
          AppendDay(writer, format_, part.text, day, n == 1, part.skipped);
          drops.MoveInto(part.skipped);
          ++part.days;
        }
        drops.MoveInto(part.skipped);
      } catch (...) {
        part.failure = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        part.done = k + 1;
      }
      changed_.notify_all();
    }
  }

  LogFiles& log_;
  ExportFormat format_;
  int currentYear_;
  std::int32_t partDays_;
  std::size_t count_, ahead_;
  std::vector<std::unique_ptr<Part>> parts_;  // part k at k % their number
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;    // the next part to write
  std::size_t handed_ = 0;  // parts handed to out
  bool stop_ = false;
  std::vector<std::jthread> helpers_;  // joined first, once told to stop
};

}  // namespace

void ExportLog(LogFiles& log, ExportFormat format, int currentYear, std::ostream& out,
               std::vector<std::string>& skipped, const ExportThreads& threads) {
  HeldDrops drops;
  DayReader reader(log, drops);
  drops.MoveInto(skipped);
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
  bool first = true;
  std::unique_ptr<PartsWriter> parts;
  if (threads.threads > 1 && log.dayCount() >= std::max<std::int32_t>(threads.leastDays, 1)) {
    parts = std::make_unique<PartsWriter>(log, format, currentYear, threads);
    if (!parts->Threaded()) parts.reset();
  }
  if (parts) {
    pass();
    first = !parts->HandTo(out, skipped);
  } else {
    DayWriter writer(currentYear);
    DayImages day;
    // Each day is written as it is read; an output that fails ends the export.
    while (out && reader.Next(day)) {
      AppendDay(writer, format, text, day, first, skipped);
      drops.MoveInto(skipped);
      first = false;
      if (text.size() >= kChunk) pass();
    }
    drops.MoveInto(skipped);
  }
  if (format == ExportFormat::Json) text.Append(first ? "]\n" : "\n]\n");
  pass();
}

}  // namespace lunker
