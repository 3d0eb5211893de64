// Any bytes decode as each record kind; encoding what was decoded and decoding
// again changes nothing, and the index key built straight from an entry's bytes
// is the one built from its decoded fields.
#include <algorithm>
#include <array>
#include <cstdint>

#include "fuzz_support.h"
#include "store/records.h"

using namespace lunker;

namespace {

template <std::size_t Length, typename Decode>
void RoundTrip(const std::array<std::uint8_t, kDayRecordLength>& bytes, Decode decode) {
  std::span<const std::uint8_t, Length> image(bytes.data(), Length);
  auto once = Encode(decode(image));
  auto twice = Encode(decode(std::span<const std::uint8_t, Length>(once)));
  FUZZ_CHECK(once == twice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, kDayRecordLength> bytes{};  // the longest record
  std::copy_n(data, std::min(size, bytes.size()), bytes.begin());

  RoundTrip<kDayRecordLength>(bytes, DecodeDayRecord);
  RoundTrip<kDetailRecordLength>(bytes, DecodeDetailRecord);
  RoundTrip<kRemarksRecordLength>(bytes, DecodeRemarksRecord);
  RoundTrip<kIndexEntryLength>(bytes, DecodeIndexEntry);

  std::span<const std::uint8_t, kIndexEntryLength> entry(bytes.data(), kIndexEntryLength);
  FUZZ_CHECK(KeyFromIndexImage(entry) == KeyFromFileEntry(DecodeIndexEntry(entry)));
  return 0;
}
