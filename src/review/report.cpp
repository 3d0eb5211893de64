#include "review/report.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/cp437.h"
#include "base/text.h"
#include "console/console.h"
#include "console/trap_scope.h"
#include "form/day_layout.h"
#include "form/formatting.h"
#include "layout/day_fields.h"

namespace lunker {

namespace {

constexpr int kPrinterColumns = 80;
constexpr char kFormFeed = '\x0C';

// Builds the report line by line and keeps the column of the next character,
// so that "blanks up to column n" can be followed exactly.
class ReportLines {
 public:
  void Text(std::string_view text) {
    for (char c : text) {
      // A control byte, which only a damaged log can hold, would move the
      // printer's head or end a line of its own; it prints as a blank.
      // A byte above ASCII is its code page 437 character in UTF-8, as the
      // screen shows it, never a raw byte a printer could take for a control.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127) {
        out_ += ' ';
      } else if (byte >= 128) {
        out_ += Cp437Glyph(byte);
      } else {
        out_ += c;
      }
      ++column_;
    }
    // Every field is cut to its width, so no line can pass the paper's edge.
    assert(column_ <= kPrinterColumns + 1);
  }
  void Blanks(int n) { Text(std::string(static_cast<std::size_t>(n), ' ')); }
  void BlanksTo(int column) {
    if (column_ > column) LineEnd();
    Blanks(column - column_);
  }
  void LineEnd() {
    out_ += "\r\n";
    column_ = 1;
  }
  void FormFeed() {
    out_ += kFormFeed;
    LineEnd();
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
  int column_ = 1;
};

// Text compares as unsigned bytes (char_traits<char> does), as the stored
// fields are compared with blanks.
bool SortsAboveBlanks(std::string_view field, std::size_t width) {
  return FitText(field, width) > std::string(width, ' ');
}

// A piece of a report line: its text, then the field's value in its printed
// form (nothing when the form leaves it out), or blanks up to a column.
struct Piece {
  const char* text = "";
  const char* field = nullptr;  // by its name in the field table
  int toColumn = 0;
  bool lineEnd = false;
};

void PrintPieces(ReportLines& lines, std::initializer_list<Piece> pieces, const DayRecord& day,
                 const DetailRecord& line) {
  for (const Piece& piece : pieces) {
    if (piece.toColumn != 0) lines.BlanksTo(piece.toColumn);
    lines.Text(piece.text);
    if (piece.field) {
      const DayField* field = FindField(piece.field);
      assert(field && "a report piece names a field of the table");
      if (const std::optional<std::string> value = ShownText(field->printed, *field, day, line)) {
        lines.Text(*value);
      }
    }
    if (piece.lineEnd) lines.LineEnd();
  }
}

void Banner(ReportLines& lines) {
  const std::string asterisks(16, '*');
  for (std::string_view text : {std::string_view(asterisks), std::string_view("* LUNKERLEDGER *"),
                                std::string_view(asterisks)}) {
    lines.BlanksTo(31);
    lines.Text(text);
    lines.LineEnd();
  }
  lines.LineEnd();
}

void Totals(ReportLines& lines, const std::vector<SpeciesTotal>& totals) {
  lines.Text("Total: ");
  for (const SpeciesTotal& species : totals) {
    lines.Text(FormatPicture("####", species.total));
    lines.Text(" ");
    lines.Text(species.name);
    lines.LineEnd();
  }
  lines.LineEnd();
}

void Conditions(ReportLines& lines, const DayRecord& day) {
  PrintPieces(lines,
              {
                  {"Sky- ", "sky"},
                  {"  Temp- ", "airTemp"},
                  {"   Wind- ", "windDirection"},
                  {"  ", "windVelocity", 0, true},
                  {"Barometer- ", "barometer"},
                  {" ", "baroTrend"},
                  {"               Moon- ", "moon", 0, true},
                  {"Water Level- ", "waterLevel"},
                  {"Ft ", "levelTrend"},
                  {"  Color- ", "waterColor"},
                  {"  Temp- ", "waterTemp", 0, true},
                  {"Solunar Times- Major Hi: ", "majorHi"},
                  {"Minor Hi:", "minorHi", 40, true},
                  {"Major Lo: ", "majorLo", 16},
                  {"Minor Lo: ", "minorLo", 40, true},
              },
              day, DetailRecord{});
}

void RuleOfAsterisks(ReportLines& lines) {
  lines.Text(std::string(kPrinterColumns, '*'));
  lines.LineEnd();
}

void DetailBlock(ReportLines& lines, const DetailRecord& detail) {
  RuleOfAsterisks(lines);
  PrintPieces(lines,
              {
                  {"", "time"},
                  {"", "area", 20, true},
                  {"", "quantity"},
                  {"  ", "species"},
                  {" (", "fishSize"},
                  {")", nullptr, 0, true},
                  {"", "method"},
                  {"  Using ", "lureSize"},
                  {" ", "lureColor"},
                  {" ", "lure", 0, true},
                  {"Tackle- ", "tackle", 0, true},
              },
              DayRecord{}, detail);
}

std::int32_t SaturatingAdd(std::int32_t total, std::int32_t quantity) {
  const std::int64_t sum = std::int64_t{total} + quantity;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The message line under the prompt: the reason, cut to leave room for the
// instruction, so the whole stays on one row.
std::string FailureMessage(std::string_view reason) {
  constexpr std::string_view kLead = " Not printed: ";
  constexpr std::string_view kTail = " - press a key ";
  const std::size_t room = kScreenColumns - kLead.size() - kTail.size();
  return std::string(kLead) + std::string(reason.substr(0, room)) + std::string(kTail);
}

void ShowPrintFailure(Session& session, std::string_view reason) {
  Console& console = session.console;
  const ColourPair colours = console.Colours();
  const int top = console.WindowTop(), bottom = console.WindowBottom();
  const int row = console.Row(), column = console.Column();
  const KeyCode key = console.currentKey;
  // The acknowledging key must not reach the day view's function-key handlers.
  std::vector<TrapUse> allOff;
  for (int n = 1; n <= Console::kTrapCount; ++n) allOff.push_back({n, nullptr, false});
  std::optional<TrapScope> traps(std::in_place, console, std::move(allOff));

  WriteAt(console, 24, 1, FailureMessage(reason), session.scheme.status);
  console.WaitForKey();
  WriteAt(console, 24, 1, std::string(kScreenColumns, ' '), session.scheme.normal);

  traps.reset();
  console.currentKey = key;
  console.SetPrintWindow(top, bottom);
  console.MoveTo(row, column);
  console.SetColours(colours);
}

}  // namespace

std::vector<SpeciesTotal> SpeciesTotals(const std::vector<DetailRecord>& details) {
  std::vector<SpeciesTotal> totals;
  std::unordered_map<std::string, std::size_t> slotOf;
  for (const DetailRecord& detail : details) {
    // Species are counted together by their ASCII capitals alone.
    std::string name = AsciiUpperCase(FitText(detail.species, kSpeciesWidth));
    // A blank species only ever fills a slot that the next species takes
    // over, so it never shows among the totals.
    if (!SortsAboveBlanks(name, kSpeciesWidth)) continue;
    const auto [slot, isNew] = slotOf.try_emplace(name, totals.size());
    if (isNew) {
      totals.push_back({std::move(name), detail.quantity});
    } else {
      SpeciesTotal& species = totals[slot->second];
      species.total = SaturatingAdd(species.total, detail.quantity);
    }
  }
  return totals;
}

std::string PrintDayReport(const DayRecord& day, const std::vector<DetailRecord>& details,
                           const std::vector<RemarksRecord>& remarks) {
  ReportLines lines;
  Banner(lines);
  PrintPieces(lines, {{"", "date"}, {"", "location", 10, true}}, day, DetailRecord{});
  Totals(lines, SpeciesTotals(details));
  Conditions(lines, day);
  for (const DetailRecord& detail : details) DetailBlock(lines, detail);
  RuleOfAsterisks(lines);
  for (const RemarksRecord& remark : remarks) {
    lines.Text(FitText(remark.text, kRemarksTextWidth));
    lines.LineEnd();
  }
  lines.FormFeed();
  return lines.Take();
}

std::string PrintDayReport(Log& log, const DayRecord& day) {
  std::vector<DetailRecord> details;
  for (auto& [number, detail] : log.DetailChain(day.firstDetail))
    details.push_back(std::move(detail));
  std::vector<RemarksRecord> remarks;
  for (auto& [number, remark] : log.RemarksChain(day.firstRemark))
    remarks.push_back(std::move(remark));
  return PrintDayReport(day, details, remarks);
}

void PrintDay(Session& session, const DayRecord& day) {
  const std::string report = PrintDayReport(session.log, day);
  if (const std::optional<std::string> failure = session.printer.Print(report)) {
    ShowPrintFailure(session, *failure);
  }
}

}  // namespace lunker
