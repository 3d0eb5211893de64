#include "review/report.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/cp437.h"
#include "console/console.h"
#include "form/formatting.h"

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

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string WithoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// Text compares as unsigned bytes (char_traits<char> does), as the stored
// fields are compared with blanks.
bool SortsAboveBlanks(std::string_view field, std::size_t width) {
  return FitText(field, width) > std::string(width, ' ');
}

// A minus sign or a blank, the digits, one blank.
std::string ListForm(int value) {
  const std::string digits = std::to_string(value < 0 ? -static_cast<long>(value) : value);
  return (value < 0 ? "-" : " ") + digits + " ";
}

// "hh:mm AM": eight characters from a four-character time text.
std::string TimeForm(std::string_view timeText) {
  const TwelveHourTime shown = TimeTo12Hour(timeText);
  return shown.text.substr(0, 2) + ":" + shown.text.substr(2, 2) + " " + shown.marker;
}

std::string_view TrendText(char trend, std::string_view otherwise) {
  if (trend == '+') return "(Rising)";
  if (trend == '-') return "(Falling)";
  return otherwise;
}

void SolunarTime(ReportLines& lines, std::string_view field) {
  if (SortsAboveBlanks(field, 4)) lines.Text(TimeForm(FitText(field, 4)));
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
  lines.Text("Sky- ");
  lines.Text(FitText(day.sky, 15));
  lines.Text("  Temp- ");
  lines.Text(ListForm(day.airTemp));
  lines.Text("   Wind- ");
  lines.Text(FitText(day.windDirection, 2));
  lines.Text("  ");
  if (SortsAboveBlanks(day.windVelocity, 2)) {
    lines.Text(FitText(day.windVelocity, 2));
    lines.Text(" mph");
  }
  lines.LineEnd();

  lines.Text("Barometer- ");
  if (day.barometer > 0) lines.Text(FormatBarometer(day.barometer));
  lines.Text(" ");
  lines.Text(TrendText(day.baroTrend, "(Steady)"));
  lines.Blanks(15);
  lines.Text("Moon- ");
  lines.Text(FitText(day.moon, 2));
  lines.LineEnd();

  lines.Text("Water Level- ");
  lines.Text(ListForm(day.waterLevel));
  lines.Text("Ft ");
  lines.Text(TrendText(day.levelTrend, ""));
  lines.Text("  Color- ");
  lines.Text(FitText(day.waterColor, 10));
  lines.Text("  Temp- ");
  lines.Text(FitText(day.waterTemp, 2));
  lines.LineEnd();

  lines.Text("Solunar Times- Major Hi: ");
  SolunarTime(lines, day.majorHi);
  lines.BlanksTo(40);
  lines.Text("Minor Hi:");
  SolunarTime(lines, day.minorHi);
  lines.LineEnd();
  lines.BlanksTo(16);
  lines.Text("Major Lo: ");
  SolunarTime(lines, day.majorLo);
  lines.BlanksTo(40);
  lines.Text("Minor Lo: ");
  SolunarTime(lines, day.minorLo);
  lines.LineEnd();
}

void RuleOfAsterisks(ReportLines& lines) {
  lines.Text(std::string(kPrinterColumns, '*'));
  lines.LineEnd();
}

void DetailBlock(ReportLines& lines, const DetailRecord& detail) {
  RuleOfAsterisks(lines);
  if (detail.time != 0) lines.Text(TimeForm(TimeNumberText(detail.time)));
  lines.BlanksTo(20);
  lines.Text(FitText(detail.area, 30));
  lines.LineEnd();

  lines.Text(FormatPicture("###", detail.quantity));
  lines.Text("  ");
  lines.Text(WithoutTrailingBlanks(FitText(detail.species, 10)));
  lines.Text(" (");
  lines.Text(WithoutTrailingBlanks(FitText(detail.fishSize, 5)));
  lines.Text(")");
  lines.LineEnd();

  lines.Text(WithoutTrailingBlanks(FitText(detail.method, 15)));
  lines.Text("  Using ");
  lines.Text(FitText(detail.lureSize, 5));
  lines.Text(" ");
  lines.Text(WithoutTrailingBlanks(FitText(detail.lureColor, 15)));
  lines.Text(" ");
  lines.Text(FitText(detail.lure, 15));
  lines.LineEnd();

  lines.Text("Tackle- ");
  lines.Text(FitText(detail.tackle, 15));
  lines.LineEnd();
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
  std::vector<Console::TrapKey> traps;
  for (int n = 1; n <= Console::kTrapCount; ++n) {
    traps.push_back(console.SaveTrap(n));
    console.TrapOff(n);
  }

  WriteAt(console, 24, 1, FailureMessage(reason), session.scheme.status);
  console.WaitForKey();
  WriteAt(console, 24, 1, std::string(kScreenColumns, ' '), session.scheme.normal);

  for (int n = 1; n <= Console::kTrapCount; ++n) {
    console.RestoreTrap(n, std::move(traps[static_cast<std::size_t>(n - 1)]));
  }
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
    std::string name = Upper(FitText(detail.species, 10));
    // A blank species only ever fills a slot that the next species takes
    // over, so it never shows among the totals.
    if (!SortsAboveBlanks(name, 10)) continue;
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
  lines.Text(DateDisplay(day.date));
  lines.BlanksTo(10);
  lines.Text(FitText(day.location, kLocationWidth));
  lines.LineEnd();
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
