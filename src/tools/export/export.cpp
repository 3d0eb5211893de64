#include "tools/export/export.h"

#include <cstdio>

#include "layout/day_fields.h"
#include "store/day_reader.h"
#include "store/records.h"
#include "tools/exchange/day_rows.h"

namespace lunker {

namespace {

// What the reader leaves out of a day, held until the day's own lines are
// told, so each day's lines come in the order the day is written.
class HeldDrops : public DropReporter {
 public:
  void Dropped(const LogDrop& drop) override { held_.push_back(drop.Sentence()); }
  void MoveInto(std::vector<std::string>& skipped) {
    for (std::string& line : held_) skipped.push_back(std::move(line));
    held_.clear();
  }

 private:
  std::vector<std::string> held_;
};

// JSON strings escaped as the JSON library escapes them (its default: UTF-8
// kept as it is, controls as \b \f \n \r \t or \u00XX).
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t k = 0; k < text.size(); ++k) {
    // What needs no escape goes in a run at a time.
    std::size_t run = k;
    while (run < text.size() && text[run] != '"' && text[run] != '\\' &&
           static_cast<unsigned char>(text[run]) >= 0x20)
      ++run;
    out.append(text.data() + k, run - k);
    if (run == text.size()) break;
    k = run;
    const char c = text[k];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendJsonValue(std::string& out, const ExportValue& value) {
  switch (value.kind) {
    case ExportValue::Kind::None:
      out += "null";
      return;
    case ExportValue::Kind::Text:
      AppendJsonString(out, value.text);
      return;
    case ExportValue::Kind::Number:
      out += value.text;
      return;
  }
}

// The start of each member's line, '    "name": ', made once per field, and
// the same with null after it.
struct MemberStarts {
  std::vector<std::string> starts, nulls;

  MemberStarts(std::string_view indent, const char* first, std::span<const DayField> fields) {
    const auto add = [&](const char* name) {
      std::string start(indent);
      AppendJsonString(start, name);
      start += ": ";
      starts.push_back(start);
      nulls.push_back(start + "null");
    };
    if (first != nullptr) add(first);
    for (const DayField& field : fields) add(field.name);
  }
};

// An object's members, one a line, as the JSON library prints them with an
// indent of 2; more says a member follows them.
void AppendJsonMembers(std::string& out, const MemberStarts& members,
                       const std::vector<ExportValue>& values, bool more) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (values[k].kind == ExportValue::Kind::None) {
      out += members.nulls[k];
    } else {
      out += members.starts[k];
      AppendJsonValue(out, values[k]);
    }
    out += k + 1 < values.size() || more ? ",\n" : "\n";
  }
}

// One day as an element of the document's array.
void AppendJsonDay(std::string& out, const DayValues& values, const LoggedDay& logged) {
  static const MemberStarts dayStarts("    ", "day", GeneralFields());
  static const MemberStarts lineStarts("        ", nullptr, LineFields());
  out += "  {\n";
  AppendJsonMembers(out, dayStarts, values.day, true);
  if (values.lineCount == 0) {
    out += "    \"lines\": [],\n";
  } else {
    out += "    \"lines\": [\n";
    for (std::size_t n = 0; n < values.lineCount; ++n) {
      out += "      {\n";
      AppendJsonMembers(out, lineStarts, values.lines[n], false);
      out += n + 1 < values.lineCount ? "      },\n" : "      }\n";
    }
    out += "    ],\n";
  }
  if (logged.remarks.empty()) {
    out += "    \"remarks\": []\n";
  } else {
    out += "    \"remarks\": [\n";
    for (std::size_t k = 0; k < logged.remarks.size(); ++k) {
      out += "      ";
      AppendJsonString(out, logged.remarks[k]);
      out += k + 1 < logged.remarks.size() ? ",\n" : "\n";
    }
    out += "    ]\n";
  }
  out += "  }";
}

// Text is handed to out in pieces of about this size.
constexpr std::size_t kChunk = 1 << 16;

}  // namespace

void ExportLog(LogFiles& log, ExportFormat format, int currentYear, std::ostream& out,
               std::vector<std::string>& skipped) {
  HeldDrops drops;
  DayReader reader(log, drops);
  drops.MoveInto(skipped);
  std::string text, dayPart;
  text.reserve(2 * kChunk);
  const auto pass = [&] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  };
  if (format == ExportFormat::Json) {
    text += '[';
  } else {
    AppendCsvHeader(text);
  }
  LoggedDay logged;
  DayValues values;
  bool first = true;
  // Each day is written as it is read; an output that fails ends the export.
  while (out && reader.Next(logged)) {
    ValuesOf(logged, currentYear, values, skipped);
    drops.MoveInto(skipped);
    if (format == ExportFormat::Json) {
      text += first ? "\n" : ",\n";
      AppendJsonDay(text, values, logged);
    } else {
      AppendCsvDay(text, values, logged, dayPart);
    }
    first = false;
    if (text.size() >= kChunk) pass();
  }
  drops.MoveInto(skipped);
  if (format == ExportFormat::Json) text += first ? "]\n" : "\n]\n";
  pass();
}

}  // namespace lunker
