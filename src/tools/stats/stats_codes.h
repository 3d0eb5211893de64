#pragma once
// Stored values as small integer codes, taken straight from a record's bytes:
// each distinct value (its bytes as the record holds them) is numbered once,
// in the order first seen, so a table bands and counts a value by its code,
// works out what the value means once per distinct value, and never decodes
// a row into strings to count it.

#include <cstddef>
#include <cstdint>
#include <cstring>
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
  [[gnu::always_inline]] std::uint32_t Code(const std::uint8_t* bytes) {
    if (width_ <= 2) return Small(width_ == 1 ? bytes[0] : bytes[0] | (bytes[1] << 8u));
    std::uint64_t key[kMostWidth / 8];
    Load(key, bytes);
    // The value of the last row first: compared, not hashed.
    if (count_ > 0 && Same(keys_.data() + last_ * words_, key)) return last_;
    return last_ = Look(key);
  }
  // The code of a value of up to 8 bytes made by hand (width at most 8).
  [[gnu::always_inline]] std::uint32_t Code(std::uint64_t word) {
    if (width_ <= 2) return Small(static_cast<std::uint32_t>(word & lastMask_));
    std::uint64_t key[kMostWidth / 8] = {word & lastMask_};
    if (count_ > 0 && keys_[last_ * words_] == key[0]) return last_;
    return last_ = Look(key);
  }

  // How many bytes Code reads for a value of width bytes.
  static constexpr std::size_t Reach(std::size_t width) {
    return width <= 2 ? width : (width + 7) / 8 * 8;
  }

  std::uint32_t size() const { return count_; }

 private:
  std::uint32_t Look(const std::uint64_t* key);
  std::uint32_t Small(std::uint32_t value) {
    std::uint32_t* page = pages_[value >> 8].get();
    if (page != nullptr && page[value & 0xFF] != 0) return page[value & 0xFF] - 1;
    return NewSmall(value);
  }
  std::uint32_t NewSmall(std::uint32_t value);
  // The words of a value, the bytes past its width cleared; a word count
  // the compiler knows copies without a call.
  void Load(std::uint64_t* key, const std::uint8_t* bytes) const {
    switch (words_) {
      case 1:
        std::memcpy(key, bytes, 8);
        break;
      case 2:
        std::memcpy(key, bytes, 16);
        break;
      case 3:
        std::memcpy(key, bytes, 24);
        break;
      default:
        std::memcpy(key, bytes, 32);
    }
    key[words_ - 1] &= lastMask_;
  }
  bool Same(const std::uint64_t* a, const std::uint64_t* b) const {
    for (std::size_t k = 0; k < words_; ++k) {
      if (a[k] != b[k]) return false;
    }
    return true;
  }
  void Grow();

  std::size_t width_, words_;
  std::uint64_t lastMask_;           // the bytes of the last word that are the value's
  std::vector<std::uint64_t> keys_;  // words_ words a code
  // A value's first word beside its code, so that a value of one word is
  // found in one look.
  struct Slot {
    std::uint64_t first = 0;
    std::uint32_t code = 0;  // code + 1; 0 empty
  };
  std::vector<Slot> slots_;
  int shift_;  // a hash's top bits pick its slot
  // Values of one or two bytes: code + 1 by the value itself, in pages of
  // 256 made when first used.
  std::vector<std::unique_ptr<std::uint32_t[]>> pages_;
  std::uint32_t count_ = 0;
  std::uint32_t last_ = 0;  // rows next to each other often repeat a value
};

// Where a field's bytes lie in its record's image, checked to lie with
// Code's reach inside the image.
ImagePlace CodedPlaceOf(const DayField& field);

}  // namespace lunker
