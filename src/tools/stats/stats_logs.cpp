#include "tools/stats/stats_logs.h"

#include "layout/day_fields.h"

namespace lunker {

namespace {

// Each value closed by a byte no stored text holds, so "AB" + "C" differs from "A" + "BC".
void Put(std::string& key, const DayField& field, const DayRecord& day, const DetailRecord& line) {
  if (StoredAsText(field)) {
    key += StoredText(field, day, line);
  } else {
    const std::int16_t n = StoredNumber(field, day, line);
    key += static_cast<char>(n & 0xFF);
    key += static_cast<char>((n >> 8) & 0xFF);
  }
  key += '\0';
}

}  // namespace

bool SeenDays::Add(const LoggedDay& day) {
  static const DetailRecord noLine;
  key_.clear();
  for (const DayField& field : GeneralFields()) Put(key_, field, day.day, noLine);
  for (const DetailRecord& line : day.lines) {
    key_ += '\1';
    for (const DayField& field : LineFields()) Put(key_, field, day.day, line);
  }
  for (const std::string& remark : day.remarks) {
    key_ += '\2';
    key_ += remark;
    key_ += '\0';
  }
  return seen_.insert(key_).second;
}

}  // namespace lunker
