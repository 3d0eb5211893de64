#pragma once
// Stored values as small integer codes: each distinct stored value (its bytes
// as the record holds them) is interned once and numbered in the order first
// seen, so a table bands and counts a value by its code, not by its text, and
// works out what the value means once per distinct value, not once per row.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/query/fields.h"

namespace lunker {

// Bytes to codes 0, 1, 2, ...: an open-addressed table over the bytes kept
// once in one buffer. Numbers (a stored 16-bit value, a month) take Number,
// which needs no hashing at all.
class StoredCodes {
 public:
  StoredCodes();

  // The code of these bytes; a new one when they were never seen.
  std::uint32_t Code(std::string_view bytes);
  // The code of a small number (0 to 65535 and kNoValue).
  std::uint32_t Number(std::uint32_t number);
  // A code for "no value at all" (a line field of a day without lines).
  static constexpr std::uint32_t kNoValue = 65536;

  // How many codes there are: every code is below it.
  std::uint32_t size() const { return count_; }
  // Whether the last Code or Number handed out a new code.
  bool added() const { return added_; }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0, length = 0, code = 0;
    bool used = false;
  };
  // The code of bytes from the table, the value last looked up set to them.
  std::uint32_t Look(std::string_view bytes);
  void Grow();

  std::vector<Slot> slots_;
  std::string bytes_;
  // number -> code + 1 (0 = none yet), in pages of 256 made when first used:
  // a field's numbers mostly share a few high bytes.
  std::vector<std::unique_ptr<std::uint32_t[]>> numbers_;
  std::uint32_t count_ = 0;
  std::uint32_t used_ = 0;
  // The value last looked up: rows next to each other often repeat it.
  std::uint32_t lastOffset_ = 0, lastLength_ = 0, lastCode_ = 0;
  bool haveLast_ = false;
  bool added_ = false;
};

// The code in codes of the stored value field's group comes from: the
// stored bytes, the number, or for a derived field what it is derived from
// (the month, not the date). line is none for a day without lines; scratch
// holds the bytes of a value made of several.
std::uint32_t CodeOf(const StatsField& field, const DayFacts& facts, const DetailRecord* line,
                     StoredCodes& codes, std::string& scratch);

}  // namespace lunker
