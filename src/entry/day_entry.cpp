#include "entry/day_entry.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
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
#include "form/detail_line.h"
#include "form/field_editor.h"
#include "form/numeric.h"
#include "layout/day_fields.h"

namespace lunker {
namespace {

constexpr char kPlusMinus = '\xF1';  // code 241, the tendency prompt

// The row between the form and the key legend, where a failed commit is reported.
constexpr int kStatusRow = 24;

// The form's general section has its rule on row 6, its detail line on row 16.
constexpr int kGeneralTop = 6;
constexpr int kDetailTop = 16;

// The cursor keys in the shift states a keyboard reports them in, on the
// traps the day entry defines.
struct EntryTrap {
  int number;
  TrapKeyDefinition key;
};
constexpr int kTrapBlockLeft = kFirstDefinedTrap;
constexpr int kTrapBlockRight = 16;
constexpr int kTrapCapsBlockLeft = 17;
constexpr int kTrapCapsBlockRight = 18;
constexpr int kTrapBlockUp = 19;
constexpr int kTrapBlockDown = 20;
constexpr int kTrapCapsBlockUp = 21;
constexpr int kTrapCapsBlockDown = 22;
constexpr int kTrapUnshiftedLeft = 23;
constexpr int kTrapShiftedRight = 24;
constexpr int kTrapCapsLeft = kLastDefinedTrap;
constexpr EntryTrap kEntryTraps[] = {
    {kTrapBlockLeft, {kShiftCursorBlock, kScanLeft}},
    {kTrapBlockRight, {kShiftCursorBlock, kScanRight}},
    {kTrapCapsBlockLeft, {kShiftCursorBlock | kShiftCapsLock, kScanLeft}},
    {kTrapCapsBlockRight, {kShiftCursorBlock | kShiftCapsLock, kScanRight}},
    {kTrapBlockUp, {kShiftCursorBlock, kScanUp}},
    {kTrapBlockDown, {kShiftCursorBlock, kScanDown}},
    {kTrapCapsBlockUp, {kShiftCursorBlock | kShiftCapsLock, kScanUp}},
    {kTrapCapsBlockDown, {kShiftCursorBlock | kShiftCapsLock, kScanDown}},
    {kTrapUnshiftedLeft, {0, kScanLeft}},
    {kTrapShiftedRight, {kShiftBoth, kScanRight}},
    {kTrapCapsLeft, {kShiftCapsLock, kScanLeft}},
};

std::vector<TrapUse> DayEntryTraps(Console& console) {
  std::vector<TrapUse> uses;
  for (int number = kTrapUp; number <= kTrapDown; ++number) {
    uses.push_back({number, MarkTrappedKey(console)});
  }
  for (const EntryTrap& trap : kEntryTraps) {
    uses.push_back({trap.number, MarkTrappedKey(console), true, trap.key});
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
        // The Caps Lock Up and Down of the cursor block are swallowed while a
        // time is typed, as they always have been, rather than switch AM and PM.
        editor_(session.console, session.scheme, {kTrapCapsBlockUp, kTrapCapsBlockDown}),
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
    DrawGeneralCaptions(console_, kGeneralTop, scheme_.normal);
    WriteAt(console_, 6, 1, RuleRow("General", 37), scheme_.normal);
    WriteAt(console_, 15, 1, RuleRow("Detail", 37), scheme_.normal);
    WriteAt(console_, 21, 1, RuleRow("Remarks", 37), scheme_.normal);
    DrawDetailCaptions();
    lit_.assign(captions_.size(), false);
  }

  void DrawDetailCaptions() { lunker::DrawDetailCaptions(console_, kDetailTop, scheme_.normal); }

  // The general section's captions and headings, each lit with the fields it names.
  struct GeneralCaption {
    const char* text;
    Spot at;
    const DayField* field;   // a field's own caption
    const Heading* heading;  // else a heading
    bool section;            // the section's name, lit in the section colours
  };
  static std::vector<GeneralCaption> GeneralCaptions() {
    std::vector<GeneralCaption> captions;
    for (const DayField& field : GeneralFields()) {
      if (field.screen.caption) {
        captions.push_back({field.screen.caption, field.screen.captionAt, &field, nullptr, false});
      }
    }
    const std::span<const Heading> headings = GeneralHeadings();
    for (const Heading& heading : headings) {
      captions.push_back(
          {heading.caption, heading.at, nullptr, &heading, &heading == &headings.back()});
    }
    return captions;
  }

  // Writes again the captions of the general section whose state changes;
  // none is lit while the date is typed.
  void Highlight(const DayField* current) {
    for (std::size_t i = 0; i < captions_.size(); ++i) {
      const GeneralCaption& caption = captions_[i];
      bool lit = false;
      if (current) {
        lit = caption.field ? caption.field == &CaptionField(*current)
                            : HeadingLitWith(*caption.heading, *current);
      }
      if (lit == lit_[i]) continue;
      ColourPair colours = scheme_.normal;
      if (lit) colours = caption.section ? scheme_.SectionColours() : scheme_.highlight;
      WriteAt(console_, kGeneralTop + caption.at.row, caption.at.column, caption.text, colours);
      lit_[i] = lit;
    }
  }

  // The date and the seventeen general fields; false on Esc in the date.
  bool EnterGeneral(DayRecord& day) {
    const std::span<const DayField* const> order = GeneralTypingOrder();
    constexpr int kDate = -1;
    const int count = static_cast<int>(order.size());
    int field = kDate;
    while (field < count) {
      if (field == kDate) {
        Highlight(nullptr);
        const std::optional<std::string> date = DateField(console_, scheme_, session_.log.currentYear());
        if (!date) return false;
        day.date = *date;
        draft_.General(day);
        field = 0;
        continue;
      }
      const DayField& current = *order[static_cast<std::size_t>(field)];
      Highlight(&current);
      const std::optional<bool> forward = EnterGeneralField(current, day);
      if (!forward) continue;  // refused: the same field again
      draft_.General(day);
      field = *forward ? field + 1 : field - 1;
    }
    Highlight(nullptr);
    return true;
  }

  // true: go on; false: go back; nullopt: refused, enter the same field again.
  std::optional<bool> EnterGeneralField(const DayField& current, DayRecord& day) {
    const FieldScreen& screen = current.screen;
    const int row = kGeneralTop + screen.typedAt.row, column = screen.typedAt.column;
    if (screen.typingUnit)
      WriteAt(console_, row, screen.typingUnitColumn, screen.typingUnit, scheme_.highlight);

    if (current.kind == FieldKind::SolunarTime) {
      const TimeFieldResult time = editor_.EditTimeField(row, column);
      if (time.outcome == EditOutcome::BackTab) return false;
      // Esc is taken like Enter: whatever was typed stands.
      day.*current.dayText = time.hourText + time.minuteText;
      return true;
    }

    if (current.kind == FieldKind::Tendency) {
      WriteAt(console_, row, screen.promptColumn, std::string{kPlusMinus, ' '}, scheme_.highlight);
    }
    const TextFieldResult result = editor_.EditTextField(row, column, screen.typed);
    if (result.outcome == EditOutcome::BackTab) return false;
    const std::string& text = result.text;
    DetailRecord noLine;  // a general field touches no catch line

    switch (current.kind) {
      case FieldKind::Text:
        if (screen.typing == Typing::Capitals) {
          if (text.empty()) {
            console_.Beep();
            return std::nullopt;
          }
          day.*current.dayText = UpperCase(text.substr(0, current.width));
          return true;
        }
        day.*current.dayText = text;
        return true;
      case FieldKind::Hundredths: {
        // The barometer takes inches from 25 to 33, or nothing.
        const double inches = NumericValue(text);
        if (inches != 0 && (inches < 25 || inches > 33)) {
          console_.Beep();
          return std::nullopt;
        }
        [[fallthrough]];
      }
      case FieldKind::Whole:
        if (!TakeTyped(current, day, noLine, text)) {
          console_.Beep();
          return std::nullopt;
        }
        return true;
      case FieldKind::Tendency: {
        char mark = ' ';
        if (text.empty() || text == " ") {
          day.*current.dayTrend = ' ';
        } else if (text == "+" || text == "-") {
          day.*current.dayTrend = text[0];
          mark = TrendMark(text[0]);
        } else {
          console_.Beep();
          return std::nullopt;
        }
        WriteAt(console_, row, column, std::string(1, mark), scheme_.highlight);
        return true;
      }
      case FieldKind::Date:
      case FieldKind::SolunarTime:
      case FieldKind::LineTime:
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
      // The draft is told of each field as it is taken, and of a line dropped.
      const FieldTaken keep = [this, &lines](const DetailRecord* typed) {
        draft_.Lines(lines, typed);
      };
      if (!TypeDetailLine(console_, scheme_, editor_, kDetailTop, line, LineTyping::NewLine,
                          keep)) {
        return lines;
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
  const std::vector<GeneralCaption> captions_ = GeneralCaptions();
  std::vector<bool> lit_ = std::vector<bool>(captions_.size(), false);
};

}  // namespace

void DayEntry(Session& session) {
  SettleIndex(session);  // a stored day is inserted in the index's order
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
