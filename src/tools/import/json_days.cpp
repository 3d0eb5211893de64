#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/import/csv_reader.h"
#include "tools/import/import_readers.h"

namespace lunker {

namespace {

using Json = nlohmann::json;

// How far the parser has read the stream: bytes and lines, and whether it
// was stopped at the size limit.
struct ReadState {
  std::streambuf* in = nullptr;
  std::uint64_t bytes = 0;
  long lines = 1;
  bool lastWasLineEnd = false;
  // The parser holds one value at a time (a text as long as its bytes): a
  // value that never ends stops the reading too.
  std::uint64_t valueStart = 0;
  bool tooLarge = false, tooLong = false;

  bool AtEnd() {
    const bool more = in->sgetc() != std::char_traits<char>::eof();
    if (more && bytes >= kMaxJsonBytes) tooLarge = true;
    if (more && bytes - valueStart > CsvReader::kMaxFieldBytes) tooLong = true;
    return tooLarge || tooLong || !more;
  }
};

// Where the reading was stopped by a limit, and which.
void SizeFault(const ReadState& read, DayCollector& days) {
  if (read.tooLarge) {
    days.Fault(1, "", "larger than " + std::to_string(kMaxJsonBytes >> 20) + " MiB");
  } else {
    days.Fault(read.lines, "",
               "more than " + std::to_string(CsvReader::kMaxFieldBytes >> 10) +
                   " KiB without a value ending");
  }
}

// Walks the stream for the parser a byte at a time, never holding more than
// the stream's own buffer, and ends it at the size limit: a pipe or a device
// without end is refused there, in bounded memory.
class StreamIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  explicit StreamIterator(ReadState* state = nullptr) : state_(state) {}
  char operator*() const { return std::char_traits<char>::to_char_type(state_->in->sgetc()); }
  StreamIterator& operator++() {
    const int c = state_->in->sbumpc();
    ++state_->bytes;
    state_->lastWasLineEnd = c == '\n';
    if (c == '\n') ++state_->lines;
    return *this;
  }
  StreamIterator operator++(int) {
    StreamIterator before = *this;
    ++*this;
    return before;
  }
  // Only ever compared with the end.
  bool operator==(const StreamIterator& other) const { return AtEnd() == other.AtEnd(); }

 private:
  bool AtEnd() const { return state_ == nullptr || state_->AtEnd(); }
  ReadState* state_;
};

// FindField for the keys of every day: the names with their lengths known,
// taken in the same order, so a key is not measured against each name again.
const DayField* FieldNamed(std::string_view name) {
  static const std::vector<std::pair<std::string_view, const DayField*>> kNames = [] {
    std::vector<std::pair<std::string_view, const DayField*>> names;
    for (std::span<const DayField> fields : {GeneralFields(), LineFields()}) {
      for (const DayField& field : fields) names.emplace_back(field.name, &field);
    }
    return names;
  }();
  for (const auto& [known, field] : kNames) {
    if (known == name) return field;
  }
  return nullptr;
}

// The export's document: an array of day objects, each with its fields, a
// "lines" array of catch-line objects and a "remarks" array of strings. The
// nesting is never deeper than that, so anything deeper stops the reading.
class DaysHandler {
 public:
  DaysHandler(DayCollector& days, ReadState& read) : days_(days), read_(read) {}

  bool null() { return Mark(), Scalar(nullptr, false); }
  bool boolean(bool) { return Mark(), Fault("", "true or false is no value of a field"); }
  bool number_integer(Json::number_integer_t value) {
    return Mark(), Number(std::to_string(value));
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    return Mark(), Number(std::to_string(value));
  }
  bool number_float(Json::number_float_t, const std::string& text) { return Mark(), Number(text); }
  bool string(std::string& text) { return Mark(), Scalar(&text, false); }
  bool binary(Json::binary_t&) { return Mark(), Fault("", "not JSON text"); }
  bool key(std::string& name) {
    Mark();
    key_ = name;
    skipValue_ = false;
    const Context context = stack_.back();
    // Keys inside a value being passed over are not the export's to check.
    if (context != Context::Day && context != Context::Line) return true;
    keyField_ = FieldNamed(name);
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
  bool start_object(std::size_t) { return Mark(), Open(true); }
  bool start_array(std::size_t) { return Mark(), Open(false); }
  bool end_object() { return Mark(), Close(); }
  bool end_array() { return Mark(), Close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) {
    // The parser's message without its own prefix and position.
    std::string why = error.what();
    const std::size_t column = why.find("column ");
    const std::size_t colon = column == std::string::npos ? why.find("] ") : why.find(": ", column);
    if (colon != std::string::npos) why = why.substr(colon + 2);
    if (read_.tooLarge || read_.tooLong) {
      SizeFault(read_, days_);
    } else {
      days_.Fault(position == 0 ? 1 : Line(true), "", "not JSON: " + why);
    }
    return false;
  }

 private:
  enum class Context { Days, Day, Lines, Line, Remarks, Skip };
  static constexpr std::size_t kMaxDepth = 4;

  // A value ends here: the parser holds nothing of what came before.
  void Mark() { read_.valueStart = read_.bytes; }

  long Line(bool number = false) {
    // A number is only ended by the character after it, which is read too.
    return read_.lines - (number && read_.lastWasLineEnd ? 1 : 0);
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
        days_.Reached(read_.bytes);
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
  ReadState& read_;
  std::vector<Context> stack_;
  std::string key_;
  const DayField* keyField_ = nullptr;  // the field key_ names, looked up once
  bool skipValue_ = false;
};

}  // namespace

void ReadJsonDays(std::istream& in, DayCollector& days) {
  ReadState read;
  read.in = in.rdbuf();
  DaysHandler handler(days, read);
  const bool whole = Json::sax_parse(StreamIterator(&read), StreamIterator(), &handler);
  if (whole && (read.tooLarge || read.tooLong)) {
    SizeFault(read, days);
    days.Abandon();
  } else if (whole) {
    days.EndDay();
  } else {
    days.Abandon();
  }
}

}  // namespace lunker
