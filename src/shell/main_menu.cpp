#include "shell/main_menu.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_code.h"
#include "console/trap_scope.h"
#include "form/read_only.h"
#include "store/records.h"

namespace lunker {

namespace {

constexpr std::array<std::string_view, 5> kItems = {
    "1. Add Another Day's Fishin'", "2. Look-up by Locations", "3. Look-up by Month",
    "4. Look-up Locations by Month", "5. Exit (Return to DOS)"};

constexpr auto kWarningPause = std::chrono::milliseconds(1000);
constexpr std::string_view kWarning = " Must ADD Records first!";
constexpr std::string_view kFooter = "To leave: press 5, then Enter";

// The menu's traps: the keypad's arrows in any shift state (built in), and the
// separate cursor block's arrows without and with Caps Lock.
struct DefinedTrap {
  int number;
  std::uint8_t shiftState;
  std::uint8_t scanCode;
  bool up;
};
constexpr int kTrapBlockUp = kFirstDefinedTrap;
constexpr int kTrapBlockDown = 16;
constexpr int kTrapCapsBlockUp = 17;
constexpr int kTrapCapsBlockDown = 18;
constexpr std::array<DefinedTrap, 4> kDefinedTraps = {{
    {kTrapBlockUp, kShiftCursorBlock, kScanUp, true},
    {kTrapBlockDown, kShiftCursorBlock, kScanDown, false},
    {kTrapCapsBlockUp, kShiftCursorBlock | kShiftCapsLock, kScanUp, true},
    {kTrapCapsBlockDown, kShiftCursorBlock | kShiftCapsLock, kScanDown, false},
}};

class Menu {
 public:
  Menu(Session& session, const MenuActions& actions)
      : session_(session), console_(session.console), scheme_(session.scheme), actions_(actions) {}
  // The handlers point at this menu: none may stay on once it is gone, even
  // when an error unwinds it.
  ~Menu() { DisarmTraps(); }
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  void Run() {
    ArmTraps();
    Draw();
    for (;;) {
      const KeyCode key = console_.WaitForKey();
      // A refusal's notice stays until the next key.
      if (noticeShown_) {
        WriteAt(console_, 24, 1, std::string(kScreenColumns, ' '), scheme_.normal);
        console_.SetColours(scheme_.normal);
        noticeShown_ = false;
      }
      if (key.Is(kEnter)) {
        if (!RunChoice()) return;
      } else if (key.present && key.ch >= '1' && key.ch <= '5') {
        MoveBarTo(2 * (key.ch - '0') + 8);
      }
      // Anything else leaves the bar where it is.
    }
  }

 private:
  void ArmTraps() {
    std::vector<TrapUse> uses{{kTrapUp, [this] { BarUp(); }}, {kTrapDown, [this] { BarDown(); }}};
    for (const DefinedTrap& trap : kDefinedTraps) {
      Console::TrapHandler handler = trap.up ? Console::TrapHandler([this] { BarUp(); })
                                             : Console::TrapHandler([this] { BarDown(); });
      uses.push_back({trap.number, std::move(handler), true,
                      TrapKeyDefinition{trap.shiftState, trap.scanCode}});
    }
    traps_.emplace(console_, std::move(uses));
  }

  void DisarmTraps() { traps_.reset(); }

  void Draw() {
    console_.SetPrintWindow(4, 23);
    console_.SetColours(scheme_.normal);
    console_.ClearWindow();
    DrawBox(console_, 7, 15, 20, 64);
    DrawItems();
  }

  // From the item texts on; the warning comes back here, leaving the frame alone.
  void DrawItems() {
    console_.SetColours(scheme_.highlight);
    console_.MoveTo(8, 38);
    console_.Write("MENU");
    for (std::size_t i = 0; i < kItems.size(); ++i) {
      console_.MoveTo(kMenuFirstRow + 2 * static_cast<int>(i), kMenuTextColumn);
      console_.Write(kItems[i]);
    }
    console_.MoveTo(21, 14);
    console_.Write("Use ");
    console_.WriteChar(24);
    console_.Write(" ");
    console_.WriteChar(25);
    console_.Write(" arrows to Move Bar or Select by #;  ");
    console_.WriteChar(17);
    console_.WriteChar(217);
    console_.Write("to Run");

    console_.SetColours(scheme_.normal);
    console_.MoveTo(25, 1);
    console_.Write(FitText(kFooter, 30));
    console_.WriteBlanks(50);

    console_.SetPrintWindow(4, 23);
    console_.SetColours(scheme_.status);
    menuRow_ = kMenuFirstRow;
    DrawSelectedItem();
  }

  // The number of the item under the bar, 1 to 5.
  int menuChoice() const { return (menuRow_ - 8) / 2; }

  // The item under menuRow in the colours that are set, then back to normal.
  void DrawSelectedItem() {
    console_.MoveTo(menuRow_, kMenuTextColumn);
    console_.Write(kItems[menuChoice() - 1]);
    console_.SetColours(scheme_.normal);
  }

  void MoveBarTo(int row) {
    console_.SetColours(scheme_.highlight);
    DrawSelectedItem();
    menuRow_ = row;
    console_.SetColours(scheme_.status);
    DrawSelectedItem();
  }

  // The bar stops on the first and on the last item; it never wraps.
  void BarUp() { MoveBarTo(menuRow_ - 2 < kMenuFirstRow ? kMenuFirstRow : menuRow_ - 2); }
  void BarDown() { MoveBarTo(menuRow_ + 2 > kMenuLastRow + 1 ? kMenuLastRow : menuRow_ + 2); }

  void ShowWarning() {
    console_.MoveTo(5, 29);
    console_.SetColours(scheme_.status);
    console_.Beep();
    console_.WriteLine(kWarning);
    console_.Pause(kWarningPause);
    console_.MoveTo(5, 29);
    console_.SetColours(scheme_.normal);
    console_.WriteLine(std::string(30, ' '));
  }

  // False once the exit has run.
  bool RunChoice() {
    const int choice = menuChoice();
    if (choice >= 2 && choice <= 4 && session_.log.indexCount() == 0) {
      ShowWarning();
      DrawItems();
      return true;
    }
    if (choice == 1 && session_.log.readOnly()) {
      RefuseChange(console_, scheme_);
      noticeShown_ = true;
      return true;
    }
    DisarmTraps();
    if (choice == 5) {
      Exit();
      return false;
    }
    if (choice == 1) {
      if (actions_.dayEntry) actions_.dayEntry();
    } else if (actions_.lookUp) {
      actions_.lookUp(choice);
    }
    ArmTraps();
    Draw();
    return true;
  }

  void Exit() {
    if (actions_.closeFiles) actions_.closeFiles();
    console_.SetColours(7, 0);
    console_.SetPrintWindow();
    console_.ClearWindow();
    console_.Present();
  }

  Session& session_;
  Console& console_;
  const ColourScheme& scheme_;
  const MenuActions& actions_;
  int menuRow_ = kMenuFirstRow;
  bool noticeShown_ = false;
  // The bar's keys, held only while the menu itself waits for a key.
  std::optional<TrapScope> traps_;
};

}  // namespace

void MainMenu(Session& session, const MenuActions& actions) {
  Menu menu(session, actions);
  menu.Run();
}

}  // namespace lunker
