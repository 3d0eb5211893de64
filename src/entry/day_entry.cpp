#include "entry/day_entry.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_error.h"
#include "base/text.h"
#include "console/trap_scope.h"
#include "entry/date_field.h"
#include "entry/draft_keeper.h"
#include "entry/remarks_editor.h"
#include "form/day_layout.h"
#include "form/field_editor.h"
#include "store/numeric.h"

namespace lunker {
namespace {

constexpr char kPlusMinus = '\xF1';  // code 241, the tendency prompt

// The row between the form and the key legend, where a failed commit is reported.
constexpr int kStatusRow = 24;

// The form's general section has its rule on row 6, its detail line on row 16.
constexpr int kGeneralTop = 6;
constexpr int kDetailTop = 16;

using CaptionSet = std::uint32_t;
constexpr CaptionSet Lit(GeneralCaption caption) { return CaptionSet{1} << caption; }

enum class FieldKind { Location, Number, Text, Barometer, Trend, Time };

struct GeneralField {
  FieldKind kind;
  CaptionSet lit;  // its label, its group headings and the section heading
  int row, column, width;
  std::string DayRecord::*text = nullptr;     // Location, Text, Time
  std::int16_t DayRecord::*number = nullptr;  // Number, Barometer
  char DayRecord::*trend = nullptr;           // Trend
  const char* unit = nullptr;                 // written beside the field when entered
  int unitColumn = 0;
  int promptColumn = 0;  // Trend: where the tendency mark goes
};

constexpr CaptionSet kGeneral = Lit(kGeneralHeading);
constexpr CaptionSet kWeather = kGeneral | Lit(kWeatherHeading);
constexpr CaptionSet kWind = kWeather | Lit(kWindHeading);
constexpr CaptionSet kWater = kGeneral | Lit(kWaterHeading);
constexpr CaptionSet kMajor = kGeneral | Lit(kSolunarHeading) | Lit(kMajorHeading);
constexpr CaptionSet kMinor = kGeneral | Lit(kSolunarHeading) | Lit(kMinorHeading);

// The general section in the order of entry; Shift-Tab leads to the field
// before, and from the location to a fresh date.
const GeneralField kGeneralFields[] = {
    {FieldKind::Location, Lit(kLocationCaption), 5, 30, 30, &DayRecord::location},
    {FieldKind::Number, kWeather | Lit(kAirTempCaption), 8, 13, 3, nullptr, &DayRecord::airTemp},
    {FieldKind::Text, kWeather | Lit(kSkyCaption), 9, 8, 15, &DayRecord::sky},
    {FieldKind::Text, kWind | Lit(kDirectionCaption), 11, 17, 2, &DayRecord::windDirection},
    {FieldKind::Text, kWind | Lit(kVelocityCaption), 12, 16, 2, &DayRecord::windVelocity, nullptr,
     nullptr, "MPH", 19},
    {FieldKind::Barometer, kWeather | Lit(kBarometerCaption), 13, 14, 5, nullptr,
     &DayRecord::barometer},
    {FieldKind::Trend, kWeather | Lit(kBarometerCaption), 13, 22, 1, nullptr, nullptr,
     &DayRecord::baroTrend, nullptr, 0, 20},
    {FieldKind::Text, kWater | Lit(kTemperatureCaption), 8, 46, 2, &DayRecord::waterTemp},
    {FieldKind::Number, kWater | Lit(kLevelCaption), 9, 40, 5, nullptr, &DayRecord::waterLevel,
     nullptr, "ft", 46},
    {FieldKind::Trend, kWater | Lit(kLevelCaption), 9, 51, 1, nullptr, nullptr,
     &DayRecord::levelTrend, nullptr, 0, 49},
    {FieldKind::Text, kWater | Lit(kColorCaption), 10, 40, 10, &DayRecord::waterColor},
    {FieldKind::Text, kGeneral | Lit(kMoonCaption), 12, 39, 2, &DayRecord::moon},
    {FieldKind::Time, kMajor | Lit(kMajorHiCaption), 9, 70, 0, &DayRecord::majorHi},
    {FieldKind::Time, kMajor | Lit(kMajorLoCaption), 10, 70, 0, &DayRecord::majorLo},
    {FieldKind::Time, kMinor | Lit(kMinorHiCaption), 12, 70, 0, &DayRecord::minorHi},
    {FieldKind::Time, kMinor | Lit(kMinorLoCaption), 13, 70, 0, &DayRecord::minorLo},
    {FieldKind::Text, kGeneral | Lit(kCommentCaption), 14, 10, kCommentWidth, &DayRecord::comment},
};
constexpr int kGeneralFieldCount = static_cast<int>(std::size(kGeneralFields));

// Traps 15-25: the cursor keys in the shift states a keyboard reports them in.
constexpr int kFirstDefinedTrap = 15;
constexpr TrapKeyDefinition kTrapKeys[] = {
    {kShiftCursorBlock, kScanLeft},
    {kShiftCursorBlock, kScanRight},
    {kShiftCursorBlock | kShiftCapsLock, kScanLeft},
    {kShiftCursorBlock | kShiftCapsLock, kScanRight},
    {kShiftCursorBlock, kScanUp},
    {kShiftCursorBlock, kScanDown},
    {kShiftCursorBlock | kShiftCapsLock, kScanUp},
    {kShiftCursorBlock | kShiftCapsLock, kScanDown},
    {0, kScanLeft},
    {kShiftBoth, kScanRight},
    {kShiftCapsLock, kScanLeft},
};

std::vector<TrapUse> DayEntryTraps(Console& console) {
  std::vector<TrapUse> uses;
  for (int number = kTrapUp; number <= kTrapDown; ++number) {
    uses.push_back({number, MarkTrappedKey(console)});
  }
  for (int k = 0; k < static_cast<int>(std::size(kTrapKeys)); ++k) {
    uses.push_back({kFirstDefinedTrap + k, MarkTrappedKey(console), true, kTrapKeys[k]});
  }
  return uses;
}

// The cursor keys leave the trapped-key mark while the day entry runs; on
// every way out they are given back and the screen handed back whole.
class DayEntryKeyboard {
 public:
  DayEntryKeyboard(Console& console, const ColourScheme& scheme)
      : console_(console), scheme_(scheme), traps_(console, DayEntryTraps(console)) {}
  ~DayEntryKeyboard() {
    console_.SetPrintWindow();
    console_.SetColours(scheme_.normal);
  }
  DayEntryKeyboard(const DayEntryKeyboard&) = delete;
  DayEntryKeyboard& operator=(const DayEntryKeyboard&) = delete;

 private:
  Console& console_;
  const ColourScheme& scheme_;
  TrapScope traps_;
};

class DayEntryScreen {
 public:
  explicit DayEntryScreen(Session& session)
      : session_(session),
        console_(session.console),
        scheme_(session.scheme),
        editor_(session.console, session.scheme),
        draft_(session) {}

  // One day from its date to the question; false when the user leaves.
  bool EnterDay() {
    DrawScreen();
    draft_.Begin();
    NewDay newDay;
    if (!EnterGeneral(newDay.day)) {
      draft_.Drop();  // given up
      return false;
    }
    newDay.details = EnterDetails();
    WriteAt(console_, 15, 38, "Detail", scheme_.normal);
    WriteAt(console_, 21, 38, "Remarks", scheme_.SectionColours());
    RemarksEditor remarks(console_, scheme_);
    newDay.remarks = remarks.EnterRemarks(
        [this](const std::vector<std::string>& lines) { draft_.Remarks(lines); });
    // The whole day goes to the log in one ordered commit, so that an entry
    // interrupted at any earlier point leaves nothing behind.
    StoreDay(newDay);
    return AskForMore();
  }

  void ShowLogFull() {
    console_.SetPrintWindow(4, 23);
    console_.SetColours(scheme_.normal);
    console_.ClearWindow();
    static constexpr std::string_view kMessage = " The log is full: no more days can be stored. ";
    console_.SetColours(scheme_.status);
    console_.MoveTo(12, 1 + (kScreenColumns - static_cast<int>(kMessage.size())) / 2);
    console_.Write(kMessage);
    console_.Pause(std::chrono::milliseconds(2000));
  }

 private:
  void DrawScreen() {
    console_.SetPrintWindow(4, 25);
    console_.SetColours(scheme_.normal);
    console_.ClearWindow();
    WriteAt(console_, 25, 1, "Esc = Quit   Shift-TAB or Ctl-T = Tab Back", scheme_.status);
    console_.PadToColumn(kScreenColumns);
    console_.SetPrintWindow(4, 23);
    // Every general caption; the section heading is drawn again within its rule.
    for (const Caption& caption : kGeneralCaptions) {
      WriteAt(console_, kGeneralTop + caption.row, caption.column, caption.text, scheme_.normal);
    }
    WriteAt(console_, 6, 1, RuleRow("General", 37), scheme_.normal);
    WriteAt(console_, 15, 1, RuleRow("Detail", 37), scheme_.normal);
    WriteAt(console_, 21, 1, RuleRow("Remarks", 37), scheme_.normal);
    DrawDetailCaptions();
    lit_ = 0;
  }

  void DrawDetailCaptions() { lunker::DrawDetailCaptions(console_, kDetailTop, scheme_.normal); }

  // Writes again the captions of the general section whose state changes.
  void Highlight(CaptionSet lit) {
    for (int i = 0; i < kGeneralCaptionCount; ++i) {
      const CaptionSet bit = CaptionSet{1} << i;
      if ((lit & bit) == (lit_ & bit)) continue;
      const Caption& caption = kGeneralCaptions[i];
      ColourPair colours = scheme_.normal;
      if (lit & bit) colours = i == kGeneralHeading ? scheme_.SectionColours() : scheme_.highlight;
      WriteAt(console_, kGeneralTop + caption.row, caption.column, caption.text, colours);
    }
    lit_ = lit;
  }

  // The date and the seventeen general fields; false on Esc in the date.
  bool EnterGeneral(DayRecord& day) {
    constexpr int kDate = -1;
    int field = kDate;
    while (field < kGeneralFieldCount) {
      if (field == kDate) {
        Highlight(0);
        const std::optional<std::string> date = DateField(console_, scheme_);
        if (!date) return false;
        day.date = *date;
        draft_.General(day);
        field = 0;
        continue;
      }
      const GeneralField& current = kGeneralFields[field];
      Highlight(current.lit);
      const std::optional<bool> forward = EnterGeneralField(current, day);
      if (!forward) continue;  // refused: the same field again
      draft_.General(day);
      field = *forward ? field + 1 : field - 1;
    }
    Highlight(0);
    return true;
  }

  // true: go on; false: go back; nullopt: refused, enter the same field again.
  std::optional<bool> EnterGeneralField(const GeneralField& current, DayRecord& day) {
    if (current.unit)
      WriteAt(console_, current.row, current.unitColumn, current.unit, scheme_.highlight);

    if (current.kind == FieldKind::Time) {
      const TimeFieldResult time = editor_.EditTimeField(current.row, current.column);
      if (time.outcome == EditOutcome::BackTab) return false;
      // Esc is taken like Enter: whatever was typed stands.
      day.*current.text = time.hourText + time.minuteText;
      return true;
    }

    if (current.kind == FieldKind::Trend) {
      WriteAt(console_, current.row, current.promptColumn, std::string{kPlusMinus, ' '},
              scheme_.highlight);
    }
    const TextFieldResult result =
        editor_.EditTextField(current.row, current.column, current.width);
    if (result.outcome == EditOutcome::BackTab) return false;
    const std::string& text = result.text;

    switch (current.kind) {
      case FieldKind::Location:
        if (text.empty()) {
          console_.Beep();
          return std::nullopt;
        }
        day.location = UpperCase(text.substr(0, kLocationWidth));
        return true;
      case FieldKind::Text:
        day.*current.text = text;
        return true;
      case FieldKind::Number: {
        const std::optional<std::int16_t> value = NumberValue(text);
        if (!value) {
          console_.Beep();
          return std::nullopt;
        }
        day.*current.number = *value;
        return true;
      }
      case FieldKind::Barometer: {
        const double inches = NumericValue(text);
        const std::optional<std::int16_t> value = NumberValue(text, 100.0);
        if ((inches != 0 && (inches < 25 || inches > 33)) || !value) {
          console_.Beep();
          return std::nullopt;
        }
        day.*current.number = *value;
        return true;
      }
      case FieldKind::Trend: {
        char mark = ' ';
        if (text.empty() || text == " ") {
          day.*current.trend = ' ';
        } else if (text == "+" || text == "-") {
          day.*current.trend = text[0];
          mark = TrendMark(text[0]);
        } else {
          console_.Beep();
          return std::nullopt;
        }
        WriteAt(console_, current.row, current.column, std::string(1, mark), scheme_.highlight);
        return true;
      }
      case FieldKind::Time:
        break;
    }
    return true;
  }

  // Detail lines until Esc in a time field; a line left before its last field is dropped.
  std::vector<DetailRecord> EnterDetails() {
    WriteAt(console_, 15, 38, "Detail", scheme_.SectionColours());
    std::vector<DetailRecord> lines;
    for (;;) {
      DetailRecord line;
      int field = -1;  // the time
      while (field < kDetailFieldCount) {
        if (field < 0) {
          const Caption& caption = kDetailCaptions[0];
          WriteAt(console_, kDetailTop + caption.row, caption.column, caption.text,
                  scheme_.highlight);
          const TimeFieldResult time = editor_.EditTimeField(kDetailTop, kDetailTimeColumn);
          WriteAt(console_, kDetailTop + caption.row, caption.column, caption.text, scheme_.normal);
          if (time.outcome == EditOutcome::Escape) {
            draft_.Lines(lines, nullptr);  // the line begun is dropped
            return lines;
          }
          if (time.outcome == EditOutcome::BackTab) continue;
          line.time = RoundToInt16(NumericValue(time.hourText + time.minuteText)).value;
          draft_.Lines(lines, &line);
          field = 0;
          continue;
        }
        const DetailField& current = kDetailFields[field];
        const Caption& caption = kDetailCaptions[current.caption];
        WriteAt(console_, kDetailTop + caption.row, caption.column, caption.text,
                scheme_.highlight);
        const TextFieldResult result =
            editor_.EditTextField(kDetailTop + current.row, current.column, current.width);
        WriteAt(console_, kDetailTop + caption.row, caption.column, caption.text, scheme_.normal);
        if (result.outcome == EditOutcome::BackTab) {
          --field;
          continue;
        }
        if (!TakeDetailField(line, current, result.text)) {
          console_.Beep();
          continue;
        }
        draft_.Lines(lines, &line);
        ++field;
      }
      lines.push_back(line);
      console_.SetPrintWindow(16, 20);
      console_.SetColours(scheme_.normal);
      console_.ClearWindow();
      console_.SetPrintWindow(4, 23);
      DrawDetailCaptions();
    }
  }

  // A commit that fails (a full disk, an I/O error) keeps the day as typed:
  // any key tries again, at the log's next free numbers; Esc gives it up.
  // Either way the question follows, as after a stored day.
  void StoreDay(const NewDay& newDay) {
    for (;;) {
      try {
        session_.log.StoreNewDay(newDay);
        draft_.Drop();  // only after the synced commit
        return;
      } catch (const SystemError& error) {
        ShowStoreFailure(error);
        const KeyCode key = console_.WaitForKey();
        WriteAt(console_, kStatusRow, 1, std::string(kScreenColumns, ' '), scheme_.normal);
        // Given up: the draft stays, and the next start offers the day again.
        if (key.Is(kEscape)) return;
      }
    }
  }

  void ShowStoreFailure(const SystemError& error) {
    static constexpr std::string_view kLead = " Not stored: ";
    static constexpr std::string_view kKeys = "  Any key: retry  Esc: give up ";
    std::string reason = error.what();
    if (error.error() != 0) reason = error.file() + ": " + std::strerror(error.error());
    const std::size_t room = kScreenColumns - kLead.size() - kKeys.size();
    std::string text = std::string(kLead) + FitText(reason, room) + std::string(kKeys);
    WriteAt(console_, kStatusRow, 1, text, scheme_.status);
  }

  bool AskForMore() {
    console_.SetPrintWindow(4, 23);
    console_.SetColours(scheme_.normal);
    console_.ClearWindow();
    WriteAt(console_, 12, 35, "MORE Y/N? ", scheme_.highlight);
    return Trimmed(console_.ReadLine()) == "Y";
  }

  Session& session_;
  Console& console_;
  const ColourScheme& scheme_;
  FieldEditor editor_;
  DraftKeeper draft_;
  CaptionSet lit_ = 0;
};

}  // namespace

void DayEntry(Session& session) {
  DayEntryKeyboard keyboard(session.console, session.scheme);
  DayEntryScreen screen(session);
  for (;;) {
    if (session.log.Full()) {
      screen.ShowLogFull();
      return;
    }
    if (!screen.EnterDay()) return;
  }
}

}  // namespace lunker
