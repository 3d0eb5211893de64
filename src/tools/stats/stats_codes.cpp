/*
 * Numbers distinct byte values 0, 1, 2 and so on as they first appear. Values of one or two bytes
 * index pages directly; wider ones are hashed into an open-addressed table whose slots lead back
 * to the full words in keys_. Both paths draw on count_, and a code, once given, stays the same
 * when the table grows.
 */
#include "tools/stats/stats_codes.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace lunker {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// Its top bits pick a slot: a multiply mixes the low bits up to them.
std::uint64_t HashOf(const std::uint64_t* key, std::size_t words) {
  std::uint64_t hash = key[0] * kGolden;
  for (std::size_t k = 1; k < words; ++k) hash = ((hash ^ (hash >> 29)) + key[k]) * kGolden;
  return hash;
}

}  // namespace

ByteCodes::ByteCodes(std::size_t width)
    : width_(width),
      words_((width + 7) / 8),
      lastMask_(width % 8 == 0 ? ~0ull : (1ull << (8 * (width % 8))) - 1),
      slots_(64),
      shift_(64 - 6) {
  if (width == 0 || width > kMostWidth) throw std::logic_error("ByteCodes: width 1 to 32");
  // A two-byte value 0x1234 is entry 0x34 of page 0x12.
  if (width_ <= 2) pages_.resize(width_ == 1 ? 1 : 256);
}

std::uint32_t ByteCodes::NewSmall(std::uint32_t value) {
  std::unique_ptr<std::uint32_t[]>& page = pages_[value >> 8];
  if (!page) page = std::make_unique<std::uint32_t[]>(256);  // zeroed
  std::uint32_t& entry = page[value & 0xFF];
  if (entry == 0) entry = ++count_;
  return entry - 1;
}

std::uint32_t ByteCodes::Look(const std::uint64_t* key) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(HashOf(key, words_) >> shift_);;
       at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    if (slot.code == 0) {
      const std::uint32_t code = count_++;
      slots_[at] = {key[0], code + 1};
      // Appended in code order, so code c starts at word c * words_.
      keys_.insert(keys_.end(), key, key + words_);
      // Keeps at least half the slots empty, so that probing ends: with 64 slots, the 33rd value
      // doubles them.
      if (count_ * 2 > slots_.size()) Grow();
      return code;
    }
    if (slot.first == key[0] && (words_ == 1 || Same(keys_.data() + (slot.code - 1) * words_, key)))
      return slot.code - 1;
  }
}

void ByteCodes::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  // Twice the slots need one more hash bit: 64 take a shift of 58, 128 take 57.
  --shift_;
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.code == 0) continue;
    const std::uint64_t* key = keys_.data() + (slot.code - 1) * words_;
    std::size_t at = static_cast<std::size_t>(HashOf(key, words_) >> shift_);
    while (slots_[at].code != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

ImagePlace CodedPlaceOf(const DayField& field) {
  const ImagePlace place = ImagePlaceOf(field);
  const std::size_t length = field.of == FieldOf::Day ? kDayRecordLength : kDetailRecordLength;
  // A five-byte field needs eight bytes before the record's end, since Code loads whole words.
  if (place.width == 0 || place.width > ByteCodes::kMostWidth ||
      place.offset + ByteCodes::Reach(place.width) > length)
    throw std::logic_error(std::string("no stored place for ") + field.name);
  return place;
}

}  // namespace lunker
