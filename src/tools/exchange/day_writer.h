#pragma once
// A day written for other programs straight from its records' bytes: the
// export's CSV rows and JSON object, each field formatted from where the
// records hold it into the output, with no string or value per field between.
// What it writes is what ValuesOf and AppendCsvDay make of the same day, and
// the JSON as the JSON library would lay out those values with an indent of 2.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/day_reader.h"

namespace lunker {

struct DayField;

// Text made at its end: room asked for first, then written through a pointer.
class TextBuffer {
 public:
  // At least n bytes of room after the text.
  char* Room(std::size_t n) {
    if (bytes_.size() - used_ < n) Grow(n);
    return bytes_.data() + used_;
  }
  // The text now ends at end, within the room last asked for.
  void EndAt(char* end) { used_ = static_cast<std::size_t>(end - bytes_.data()); }
  void Append(std::string_view text);
  std::string_view View() const { return {bytes_.data(), used_}; }
  std::size_t size() const { return used_; }
  void Clear() { used_ = 0; }

 private:
  void Grow(std::size_t n);

  std::string bytes_;
  std::size_t used_ = 0;
};

class DayWriter {
 public:
  // Years in the century window of currentYear.
  explicit DayWriter(int currentYear);

  // The day's CSV rows; a value given but unreadable is left empty and named
  // in skipped, in the order ValuesOf names them.
  void AppendCsv(TextBuffer& out, const DayImages& day, std::vector<std::string>& skipped);
  // The day as an element of the JSON document's array, from its "  {" to its
  // "  }" (what comes between the elements is the caller's).
  void AppendJson(TextBuffer& out, const DayImages& day, std::vector<std::string>& skipped);

  // A short constant text kept in a fixed width, written whole and then
  // ended at its size: one copy of the same length for every member.
  struct Piece {
    std::array<char, 48> bytes{};
    std::uint8_t size = 0;
  };

  // How one column is taken from its record's bytes.
  enum class Form : std::uint8_t { Text, Whole, Hundredths, Date, SolunarTime, LineTime };
  struct Column {
    const DayField* field;
    Form form;
    bool freeText;         // typed text: marked in the CSV when a formula
    bool alwaysEntered;    // a whole number whose 0 is a value too
    std::uint16_t offset;  // in its record's image
    std::uint16_t width;   // stored bytes of a text
    std::uint8_t vectors;  // 16-byte loads that take a text whole, or 0
    Piece jsonStart;       // its JSON member's line up to the value
    Piece jsonNull;        // the same with null
  };

 private:
  // The column's value for the CSV (empty when none) or JSON (null); where
  // and number name the record in a message about an unreadable value.
  char* CsvValue(char* p, const Column& column, const std::uint8_t* image, const char* where,
                 std::int32_t number, std::vector<std::string>& skipped);
  char* JsonMember(char* p, const Column& column, const std::uint8_t* image, bool last,
                   const char* where, std::int32_t number, std::vector<std::string>& skipped);
  // A date or a time in its written form at p, or none with its message.
  char* Converted(char* p, const Column& column, const std::uint8_t* image, const char* where,
                  std::int32_t number, std::vector<std::string>& skipped, bool& given);

  // The same for a value the quick forms do not take: a date of a year past
  // four digits, a blank one, or one that is unreadable and told.
  char* Unusual(char* p, const Column& column, const std::uint8_t* at, const char* where,
                std::int32_t number, std::vector<std::string>& skipped, bool& given);

  int currentYear_;
  char years_[100][4];  // each two-digit year's full year, when it has four digits
  bool yearFits_[100];
  std::vector<Column> general_, lines_;
  std::size_t remarkAt_;
  TextBuffer dayPart_;
  std::vector<std::size_t> remarkLengths_;
};

}  // namespace lunker
