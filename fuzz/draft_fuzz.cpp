// Any bytes read as a draft: never a crash, and a draft read whole is exactly
// what writing its day again at its own numbers gives, so nothing but a draft
// the program wrote is ever offered as a day. The first three bytes are the
// log's counts of days, detail and remarks records; the rest is the draft.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "store/draft.h"

using namespace lunker;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const DraftCounts counts{data[0], data[1], data[2]};
  const std::vector<std::uint8_t> bytes(data + 3, data + size);
  const DraftReading reading = DecodeDraft(bytes, counts);
  if (reading.state != DraftReading::State::Whole) {
    FUZZ_CHECK(!reading.reason.empty());
    return 0;
  }
  FUZZ_CHECK(reading.dayRecord <= counts.days + 1);
  const DraftCounts at{reading.dayRecord == 0 ? 0 : reading.dayRecord - 1,
                       reading.firstDetail == 0 ? 0 : reading.firstDetail - 1,
                       reading.firstRemark == 0 ? 0 : reading.firstRemark - 1};
  FUZZ_CHECK(EncodeDraft(reading.day, at) == bytes);
  return 0;
}
