#include "tools/stats/stats_codes.h"

#include <cstring>

#include "store/records.h"

namespace lunker {

namespace {

// FNV-1a over the bytes taken eight at a time: the stored fields are short, and
// only their codes outlive this.
std::uint64_t HashOf(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull ^ bytes.size();
  std::size_t k = 0;
  for (; k + 8 <= bytes.size(); k += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + k, 8);
    hash = (hash ^ word) * 0x100000001b3ull;
    hash ^= hash >> 29;
  }
  if (k < bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + k, bytes.size() - k);
    hash = (hash ^ word) * 0x100000001b3ull;
    hash ^= hash >> 29;
  }
  // Mixed to the low bits, which pick the slot.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return hash;
}

// The stored fields are a few words long: compared a word at a time here
// rather than through a call.
bool SameBytes(const char* a, const char* b, std::size_t n) {
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x != y) return false;
  }
  for (; k < n; ++k) {
    if (a[k] != b[k]) return false;
  }
  return true;
}

}  // namespace

StoredCodes::StoredCodes() : slots_(64) {}

std::uint32_t StoredCodes::Code(std::string_view bytes) {
  if (haveLast_ && lastLength_ == bytes.size() &&
      SameBytes(bytes_.data() + lastOffset_, bytes.data(), bytes.size())) {
    added_ = false;
    return lastCode_;
  }
  lastCode_ = Look(bytes);
  haveLast_ = true;
  return lastCode_;
}

std::uint32_t StoredCodes::Look(std::string_view bytes) {
  const std::uint64_t hash = HashOf(bytes);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
    Slot& slot = slots_[k];
    if (!slot.used) {
      slot = {hash, static_cast<std::uint32_t>(bytes_.size()),
              static_cast<std::uint32_t>(bytes.size()), count_++, true};
      bytes_.append(bytes);
      added_ = true;
      lastOffset_ = slot.offset;
      lastLength_ = slot.length;
      const std::uint32_t code = slot.code;
      if (++used_ * 2 > slots_.size()) Grow();
      return code;
    }
    if (slot.hash == hash && slot.length == bytes.size() &&
        SameBytes(bytes_.data() + slot.offset, bytes.data(), bytes.size())) {
      added_ = false;
      lastOffset_ = slot.offset;
      lastLength_ = slot.length;
      return slot.code;
    }
  }
}

std::uint32_t StoredCodes::Number(std::uint32_t number) {
  if (numbers_.empty()) numbers_.resize((kNoValue >> 8) + 1);
  std::unique_ptr<std::uint32_t[]>& page = numbers_[number >> 8];
  if (!page) page = std::make_unique<std::uint32_t[]>(256);  // zeroed
  std::uint32_t& entry = page[number & 0xFF];
  added_ = entry == 0;
  if (added_) entry = ++count_;
  return entry - 1;
}

void StoredCodes::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.used) continue;
    std::size_t k = slot.hash & mask;
    while (slots_[k].used) k = (k + 1) & mask;
    slots_[k] = slot;
  }
}

// The code of the stored value a field's group comes from, so that each
// distinct stored value is read, banded and looked up by name once, not once
// a row. scratch holds the bytes of a value made of several.
std::uint32_t CodeOf(const StatsField& field, const DayFacts& facts, const DetailRecord* line,
                         StoredCodes& codes, std::string& scratch) {
  const DayRecord& day = *facts.day;
  const auto number = [&codes](std::int16_t n) {
    return codes.Number(static_cast<std::uint16_t>(n));
  };
  if (field.ofLine && line == nullptr) return codes.Number(StoredCodes::kNoValue);  // no lines
  switch (field.derived) {
    // What the date gives, not the date: days would each be their own value.
    case Derived::Month:
      return codes.Number(static_cast<std::uint32_t>(facts.month.value_or(0)));
    case Derived::Year:
      return number(static_cast<std::int16_t>(facts.year.value_or(0)));
    case Derived::MoonPhase:
      return codes.Number(facts.phase ? static_cast<std::uint32_t>(*facts.phase) + 1 : 0);
    case Derived::Solunar:
      scratch.clear();
      scratch += static_cast<char>(line->time & 0xFF);
      scratch += static_cast<char>((line->time >> 8) & 0xFF);
      scratch += day.majorHi;
      scratch += day.majorLo;
      scratch += day.minorHi;
      scratch += day.minorLo;
      return codes.Code(scratch);
    case Derived::None:
      break;
  }
  const DayField& stored = *field.stored;
  if (stored.dayText != nullptr) return codes.Code(day.*stored.dayText);
  if (stored.dayNumber != nullptr) return number(day.*stored.dayNumber);
  if (stored.dayTrend != nullptr)
    return codes.Number(static_cast<unsigned char>(day.*stored.dayTrend));
  if (stored.lineText != nullptr) return codes.Code(line->*stored.lineText);
  return number(line->*stored.lineNumber);
}

}  // namespace lunker
