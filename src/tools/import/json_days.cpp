#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/import/import_readers.h"

namespace lunker {

namespace {

using Json = nlohmann::json;

// Walks the document for the parser and leaves behind how far it has read, so
// that every value can be given the line it is on.
class TrackedIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedIterator(const char* at, const char** reached) : at_(at), reached_(reached) {}
  reference operator*() const { return *at_; }
  TrackedIterator& operator++() {
    ++at_;
    if (reached_) *reached_ = at_;
    return *this;
  }
  TrackedIterator operator++(int) {
    TrackedIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** reached_;
};

// The line of a byte of the document, counted on from the last one asked for.
class LineCounter {
 public:
  explicit LineCounter(const std::string& text) : text_(text) {}
  long LineAt(std::size_t offset) {
    offset = std::min(offset, text_.size());
    if (offset < counted_) {
      counted_ = 0;
      line_ = 1;
    }
    line_ += std::count(text_.begin() + counted_, text_.begin() + offset, '\n');
    counted_ = offset;
    return line_;
  }

 private:
  const std::string& text_;
  std::size_t counted_ = 0;
  long line_ = 1;
};

// The export's document: an array of day objects, each with its fields, a
// "lines" array of catch-line objects and a "remarks" array of strings. The
// nesting is never deeper than that, so anything deeper stops the reading.
class DaysHandler {
 public:
  DaysHandler(DayCollector& days, const std::string& text, const char** reached)
      : days_(days), text_(text), lines_(text), reached_(reached) {}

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
    const bool known = context == Context::Day
                           ? (name == "day" || name == "lines" || name == "remarks" ||
                              (FindField(name) && FindField(name)->of == FieldOf::Day))
                           : (FindField(name) && FindField(name)->of == FieldOf::Line);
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
    days_.Fault(lines_.LineAt(position == 0 ? 0 : position - 1), "", "not JSON: " + why);
    return false;
  }

 private:
  enum class Context { Days, Day, Lines, Line, Remarks, Skip };
  static constexpr std::size_t kMaxDepth = 4;

  long Line(bool number = false) {
    // A number is only ended by the character after it, which is read too.
    std::size_t offset = static_cast<std::size_t>(*reached_ - text_.data());
    if (number && offset > 0) --offset;
    return lines_.LineAt(offset);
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
        days_.DayValue(*FindField(key_), text ? *text : "", Line(number));
        return !days_.Stopped();
      case Context::Line:
        days_.LineValue(*FindField(key_), text ? *text : "", Line(number));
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
        days_.Reached(static_cast<std::uint64_t>(*reached_ - text_.data()));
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
  const std::string& text_;
  LineCounter lines_;
  const char** reached_;
  std::vector<Context> stack_;
  std::string key_;
  bool skipValue_ = false;
};

}  // namespace

void ReadJsonDays(std::istream& in, DayCollector& days) {
  // Read whole, but never more than the limit, so the size is known before parsing.
  std::string text;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (text.size() + static_cast<std::size_t>(in.gcount()) > kMaxJsonBytes) {
      return days.Fault(1, "", "larger than " + std::to_string(kMaxJsonBytes >> 20) + " MiB");
    }
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  const char* reached = text.data();
  DaysHandler handler(days, text, &reached);
  const bool read = Json::sax_parse(TrackedIterator(text.data(), &reached),
                                    TrackedIterator(text.data() + text.size(), nullptr), &handler);
  if (read) {
    days.EndDay();
  } else {
    days.Abandon();
  }
}

}  // namespace lunker
