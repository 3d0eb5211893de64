#pragma once
// A day as the export writes it for other programs, and as the deletion sets
// the days it takes out beside the log: one JSON object per day (its fields,
// its "lines" and its "remarks"), and the CSV rows made from it (one per catch
// line), so that both say every field alike and the import reads either back.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "store/records.h"

namespace lunker {

using DayJson = nlohmann::ordered_json;

// Day d with its catch lines (each with its record number, for what skipped
// names) and its remarks lines as stored, its years in the century window of
// currentYear. A value given but unreadable is left empty and named in skipped.
DayJson DayDocument(std::int32_t d, const DayRecord& day,
                    const std::vector<std::pair<std::int32_t, DetailRecord>>& lines,
                    const std::vector<std::string>& remarks, int currentYear,
                    std::vector<std::string>& skipped);

// The CSV's header row, and a day's rows (a day without lines is one row with
// the line fields empty; the remarks lines one field, joined by line feeds).
// RFC 4180, UTF-8, lines ended by CR LF.
void WriteCsvHeader(std::ostream& out);
void WriteCsvDay(std::ostream& out, const DayJson& day);

}  // namespace lunker
