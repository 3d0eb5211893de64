#pragma once
// A field as the page names it: in words from the day screen's captions
// ("Barometer tendency", "Water temperature"), with the unit of its numbers
// and the plural a long list's last bar uses ("42 other locations").

#include <string>
#include <string_view>

namespace lunker {

// The heading of a field of the statistics ("waterTemp": "Water temperature").
std::string FieldWords(std::string_view name);
// The unit its values are in ("degrees", "inches", "ft", "mph"), "" if none.
std::string_view FieldUnit(std::string_view name);
// What many of its values are called: "locations", "lures and baits", "values".
std::string_view FieldPlural(std::string_view name);

}  // namespace lunker
