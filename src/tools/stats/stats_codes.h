#pragma once
// Stored values as small integer codes, taken straight from a record's bytes:
// each distinct value (its bytes as the record holds them) is numbered once,
// in the order first seen, so a table bands and counts a value by its code,
// works out what the value means once per distinct value, and never decodes
// a row into strings to count it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/day_fields.h"
#include "store/records.h"

namespace lunker {

// Values of a fixed width (1 to 32 bytes) to codes 0, 1, 2, ...
class ByteCodes {
 public:
  static constexpr std::size_t kMostWidth = 32;
  explicit ByteCodes(std::size_t width);

  // The code of the width bytes at bytes; a new one when they were never
  // seen. Reads Reach(width) bytes, the ones past width not part of the
  // value: a field of a record image always has them within the image.
  std::uint32_t Code(const std::uint8_t* bytes);
  // The code of a value of up to 8 bytes made by hand (width at most 8).
  std::uint32_t Code(std::uint64_t word);

  // How many bytes Code reads for a value of width bytes.
  static constexpr std::size_t Reach(std::size_t width) {
    return width <= 2 ? width : (width + 7) / 8 * 8;
  }

  std::uint32_t size() const { return count_; }

 private:
  std::uint32_t Look(const std::uint64_t* key);
  std::uint32_t Small(std::uint32_t value);
  void Grow();

  std::size_t width_, words_;
  std::uint64_t lastMask_;            // the bytes of the last word that are the value's
  std::vector<std::uint64_t> keys_;   // words_ words a code
  std::vector<std::uint32_t> slots_;  // code + 1; 0 empty
  int shift_;                         // a hash's top bits pick its slot
  // Values of one or two bytes: code + 1 by the value itself, in pages of
  // 256 made when first used.
  std::vector<std::unique_ptr<std::uint32_t[]>> pages_;
  std::uint32_t count_ = 0;
  std::uint32_t last_ = 0;  // rows next to each other often repeat a value
};

// Where a field's bytes lie in its record's image (the day's or a catch
// line's), with Code's reach inside the image.
struct ImagePlace {
  std::size_t offset = 0, width = 0;
};
ImagePlace ImagePlaceOf(const DayField& field);

}  // namespace lunker
