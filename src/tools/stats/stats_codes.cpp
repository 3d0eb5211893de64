#include "tools/stats/stats_codes.h"

#include <cstring>

namespace lunker {

namespace {

// FNV-1a over the bytes, eight at a time: the stored fields are short, and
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
  for (; k < bytes.size(); ++k)
    hash = (hash ^ static_cast<unsigned char>(bytes[k])) * 0x100000001b3ull;
  return hash ^ (hash >> 32);
}

}  // namespace

StoredCodes::StoredCodes() : slots_(64) {}

std::uint32_t StoredCodes::Code(std::string_view bytes) {
  const std::uint64_t hash = HashOf(bytes);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
    Slot& slot = slots_[k];
    if (!slot.used) {
      slot = {hash, static_cast<std::uint32_t>(bytes_.size()),
              static_cast<std::uint32_t>(bytes.size()), count_++, true};
      bytes_.append(bytes);
      added_ = true;
      const std::uint32_t code = slot.code;
      if (++used_ * 2 > slots_.size()) Grow();
      return code;
    }
    if (slot.hash == hash && slot.length == bytes.size() &&
        std::memcmp(bytes_.data() + slot.offset, bytes.data(), bytes.size()) == 0) {
      added_ = false;
      return slot.code;
    }
  }
}

std::uint32_t StoredCodes::Number(std::uint32_t number) {
  if (numbers_.empty()) numbers_.assign(kNoValue + 1, 0);
  std::uint32_t& entry = numbers_[number];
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

}  // namespace lunker
