/*
 * Turns the names of fields into words for people: a heading, a unit and a plural. FieldWords
 * answers a few names itself and builds the rest from the field's caption on the screen, while
 * FieldUnit and FieldPlural are plain lookups with a fallback for other names.
 */
#include "tools/stats/stats_words.h"

#include <cctype>

#include "layout/day_fields.h"

namespace lunker {

namespace {

std::string Lowered(std::string text) {
  // The cast matters because tolower is undefined for a negative char, as bytes above 127 can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The caption without its colon, its abbreviations spelt out.
std::string CaptionWords(const DayField& field) {
  // A field without a caption goes by its name.
  std::string caption = field.screen.caption != nullptr ? field.screen.caption : field.name;
  if (!caption.empty() && caption.back() == ':') caption.pop_back();
  if (caption == "Air Temp") return "Air temperature";
  if (caption == "Lure/Bait") return "Lure or bait";
  return caption;
}

}  // namespace

std::string FieldWords(std::string_view name) {
  // These names are settled before FindField is asked, so a field of the same name would not
  // change their words.
  if (name == "month") return "Month of the year";
  if (name == "year") return "Year";
  if (name == "moonPhase") return "Moon phase";
  if (name == "solunar") return "Solunar period of the catch";
  if (name == "moon") return "Moon (as entered)";
  if (name == "time") return "Hour of the catch";
  if (name == "fishSize") return "Fish size";
  const DayField* field = FindField(name);
  // An unknown name comes back as it was given.
  if (field == nullptr) return std::string(name);
  if (field->kind == FieldKind::Tendency)
    return FieldWords(CaptionField(*field).name) + " tendency";
  const std::string caption = CaptionWords(*field);
  std::string prefix;
  switch (field->screen.group) {
    case CaptionGroup::Water:
      prefix = "Water ";
      break;
    case CaptionGroup::Wind:
      prefix = "Wind ";
      break;
    case CaptionGroup::Major:
    case CaptionGroup::Minor:
      // Here the caption tells only high from low: "Hi" in the major group gives "Major solunar
      // time, high", and any other caption counts as low.
      return std::string(field->screen.group == CaptionGroup::Major ? "Major" : "Minor") +
             " solunar time, " + (caption == "Hi" ? "high" : "low");
    default:
      break;
  }
  // A lure's colour and size share their captions with other fields.
  if (name == "lureColor" || name == "lureSize") prefix = "Lure ";
  // The caption is lowered only after a prefix, so the result has one capital at its start:
  // "Depth" in the water group would read "Water depth".
  return prefix.empty() ? caption : prefix + Lowered(caption);
}

// The views returned here point at string literals, so they stay valid after the call.
std::string_view FieldUnit(std::string_view name) {
  if (name == "waterTemp" || name == "airTemp") return "degrees";
  if (name == "barometer") return "inches";
  if (name == "depth" || name == "waterLevel") return "ft";
  if (name == "windVelocity") return "mph";
  if (name == "time" || name == "majorHi" || name == "majorLo" || name == "minorHi" ||
      name == "minorLo")
    return "hour of the day";
  if (name == "quantity") return "fish on the line";
  return "";
}

std::string_view FieldPlural(std::string_view name) {
  struct Plural {
    std::string_view name, plural;
  };
  static constexpr Plural kPlurals[] = {
      {"location", "locations"},    {"species", "species"},      {"lure", "lures and baits"},
      {"area", "areas"},            {"tackle", "tackles"},       {"method", "methods"},
      {"sky", "skies"},             {"windDirection", "directions"},
      {"waterColor", "water colors"}, {"lureColor", "lure colors"}, {"lureSize", "lure sizes"},
      {"fishSize", "sizes"},        {"moon", "entries"},         {"log", "logs"},
  };
  for (const Plural& p : kPlurals) {
    if (p.name == name) return p.plural;
  }
  return "values";
}

}  // namespace lunker
