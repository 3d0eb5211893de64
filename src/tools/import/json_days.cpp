#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/import/import_readers.h"

namespace lunker {

namespace {

using Json = nlohmann::json;

// The document as the parser reads it, a byte at a time straight from the
// stream, never more than the limit: how far it has read, and the line of
// any byte among the last few read, for the faults.
class JsonReading {
 public:
  explicit JsonReading(std::streambuf* in) : in_(in) {}

  bool AtEnd() {
    if (in_->sgetc() == std::char_traits<char>::eof()) return true;
    if (consumed_ < kMaxJsonBytes) return false;
    tooLarge_ = true;
    return true;
  }
  char Current() { return std::char_traits<char>::to_char_type(in_->sgetc()); }
  void Advance() {
    const char c = std::char_traits<char>::to_char_type(in_->sbumpc());
    last_[consumed_ % kKept] = c;
    ++consumed_;
    if (c == '\n') ++newlines_;
  }

  std::uint64_t consumed() const { return consumed_; }
  bool tooLarge() const { return tooLarge_; }
  // The line of the byte at offset (from 1), for an offset at most a few
  // bytes behind what has been read.
  long LineAt(std::uint64_t offset) const {
    long line = 1 + newlines_;
    for (std::uint64_t k = std::max(offset, consumed_ >= kKept ? consumed_ - kKept : 0);
         k < consumed_; ++k) {
      if (last_[k % kKept] == '\n') --line;
    }
    return line;
  }

 private:
  static constexpr std::uint64_t kKept = 8;
  std::streambuf* in_;
  std::uint64_t consumed_ = 0;
  long newlines_ = 0;
  char last_[kKept] = {};
  bool tooLarge_ = false;
};

// The parser's way through a JsonReading.
class ReadingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  explicit ReadingIterator(JsonReading* reading = nullptr) : reading_(reading) {}
  char operator*() const { return reading_->Current(); }
  ReadingIterator& operator++() {
    reading_->Advance();
    return *this;
  }
  bool operator==(const ReadingIterator& other) const { return AtEnd() == other.AtEnd(); }

 private:
  bool AtEnd() const { return !reading_ || reading_->AtEnd(); }
  JsonReading* reading_;
};

// The export's document: an array of day objects, each with its fields, a
// "lines" array of catch-line objects and a "remarks" array of strings. The
// nesting is never deeper than that, so anything deeper stops the reading.
class DaysHandler {
 public:
  DaysHandler(DayCollector& days, JsonReading& reading) : days_(days), reading_(reading) {}

  bool null() { return Scalar(nullptr, false); }
  bool boolean(bool) { return Fault("", "true or false is no value of a field"); }
  bool number_integer(Json::number_integer_t value) { return Number(std::to_string(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Number(std::to_string(value)); }
  bool number_float(Json::number_float_t, const std::string& text) { return Number(text); }
  bool string(std::string& text) { return Scalar(&text, false); }
  bool binary(Json::binary_t&) { return Fault("", "not JSON text"); }
  bool key(std::string& name) {
    key_ = name;
    skipValue_ = false;
    const Context context = stack_.back();
    // Keys inside a value being passed over are not the export's to check.
    if (context != Context::Day && context != Context::Line) return true;
    keyField_ = FindField(name);
    const bool known = context == Context::Day
                           ? (name == "day" || name == "lines" || name == "remarks" ||
                              (keyField_ && keyField_->of == FieldOf::Day))
                           : (keyField_ && keyField_->of == FieldOf::Line);
    if (!known) {
      skipValue_ = true;
      return Fault(
          name, context == Context::Day ? "not a field of a day" : "not a field of a catch line");
    }
    return true;
  }
  bool start_object(std::size_t) { return Open(true); }
  bool start_array(std::size_t) { return Open(false); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) {
    // The parser's message without its own prefix and position.
    std::string why = error.what();
    const std::size_t column = why.find("column ");
    const std::size_t colon = column == std::string::npos ? why.find("] ") : why.find(": ", column);
    if (colon != std::string::npos) why = why.substr(colon + 2);
    // A document cut off at the limit is refused for its size alone.
    if (reading_.tooLarge()) {
      days_.Fault(1, "", "larger than " + std::to_string(kMaxJsonBytes >> 20) + " MiB");
      return false;
    }
    days_.Fault(reading_.LineAt(position == 0 ? 0 : position - 1), "", "not JSON: " + why);
    return false;
  }

 private:
  enum class Context { Days, Day, Lines, Line, Remarks, Skip };
  static constexpr std::size_t kMaxDepth = 4;

  long Line(bool number = false) {
    // A number is only ended by the character after it, which is read too.
    std::uint64_t offset = reading_.consumed();
    if (number && offset > 0) --offset;
    return reading_.LineAt(offset);
  }

  bool Fault(std::string_view what, std::string_view why, bool number = false) {
    days_.Fault(Line(number), what, why);
    return !days_.Stopped();
  }

  bool Number(const std::string& text) { return Scalar(&text, true); }

  // A value that is not an array or an object: text, a number or null.
  bool Scalar(const std::string* text, bool number) {
    if (stack_.empty()) return Fault("", "not an array of days", number) && false;
    const Context context = stack_.back();
    if (context == Context::Skip) return true;
    if (skipValue_) {
      skipValue_ = false;
      return true;
    }
    switch (context) {
      case Context::Days:
        return Fault("", "a day must be an object", number);
      case Context::Lines:
        return Fault("lines", "a catch line must be an object", number);
      case Context::Remarks:
        if (!text || number) return Fault("remarks", "a remarks line must be text", number);
        days_.Remark(*text, Line());
        return !days_.Stopped();
      case Context::Day:
        if (key_ == "day") return true;
        if (key_ == "lines" || key_ == "remarks") {
          return text ? Fault(key_, "must be an array", number) : true;
        }
        days_.DayValue(*keyField_, text ? *text : "", Line(number));
        return !days_.Stopped();
      case Context::Line:
        days_.LineValue(*keyField_, text ? *text : "", Line(number));
        return !days_.Stopped();
      case Context::Skip:
        break;
    }
    return true;
  }

  bool Open(bool object) {
    if (stack_.size() >= kMaxDepth) {
      days_.Fault(Line(), "", "nested deeper than the export writes");
      return false;
    }
    Context next = Context::Skip;
    if (stack_.empty()) {
      if (object) return Fault("", "not an array of days") && false;
      next = Context::Days;
    } else if (stack_.back() == Context::Skip || skipValue_) {
      next = Context::Skip;
    } else {
      const Context context = stack_.back();
      if (context == Context::Days && object) {
        days_.Reached(reading_.consumed());
        days_.BeginDay(Line());
        next = Context::Day;
      } else if (context == Context::Days) {
        Fault("", "a day must be an object");
      } else if (context == Context::Day && !object && key_ == "lines") {
        next = Context::Lines;
      } else if (context == Context::Day && !object && key_ == "remarks") {
        next = Context::Remarks;
      } else if (context == Context::Lines && object) {
        days_.BeginLine();
        next = Context::Line;
      } else if (context == Context::Lines) {
        Fault("lines", "a catch line must be an object");
      } else if (context == Context::Remarks) {
        Fault("remarks", "a remarks line must be text");
      } else {
        Fault(key_, key_ == "lines" || key_ == "remarks" ? "must be an array"
                                                         : "not a value of this field");
      }
    }
    skipValue_ = false;
    stack_.push_back(next);
    return !days_.Stopped();
  }

  bool Close() {
    if (stack_.empty()) return false;
    if (stack_.back() == Context::Day) days_.EndDay();
    stack_.pop_back();
    skipValue_ = false;
    return !days_.Stopped();
  }

  DayCollector& days_;
  JsonReading& reading_;
  std::vector<Context> stack_;
  std::string key_;
  const DayField* keyField_ = nullptr;  // the field key_ names, looked up once
  bool skipValue_ = false;
};

}  // namespace

void ReadJsonDays(std::istream& in, DayCollector& days) {
  // Parsed as it is read: memory stays that of a day whatever the document's size.
  JsonReading reading(in.rdbuf());
  DaysHandler handler(days, reading);
  const bool read = Json::sax_parse(ReadingIterator(&reading), ReadingIterator(), &handler);
  if (read) {
    days.EndDay();
  } else {
    days.Abandon();
  }
}

}  // namespace lunker
