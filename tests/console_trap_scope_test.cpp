/*
 * Checks that a TrapScope changes the listed traps of a console while it lives and, on leaving by
 * either a normal exit or an exception, puts back their key, handler and on/off state. Taker
 * presses a left arrow and tells which handler took it, and Note makes the handlers that record a
 * name.
 */
#include "console/trap_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/scripted_device.h"

namespace lunker {
namespace {

class TrapScopeTest : public ::testing::Test {
 protected:
  // Which handler takes a left arrow pressed on the separate cursor block now.
  std::string Taker(std::uint8_t shiftState = kShiftCursorBlock) {
    // Cleared first, so an empty result means that no trap took the key.
    taken.clear();
    device.Add(KeyPress{0, kScanLeft, shiftState});
    console.PollKey();
    return taken;
  }
  Console::TrapHandler Note(std::string name) {
    return [this, name] { taken = name; };
  }

  ScriptedDevice device;
  Console console{device};
  std::string taken;
};

TEST_F(TrapScopeTest, NestedScopesPutBackExactlyWhatWasThere) {
  console.DefineTrap(20, kShiftCursorBlock, kScanLeft);
  console.ArmTrap(20, Note("before"));
  console.TrapOn(20);
  {
    TrapScope outer(console, {{20, Note("outer")}});
    EXPECT_EQ(Taker(), "outer");
    {
      // Moves trap 20 to the Up key, so Left on the cursor block passes it by and reaches 21.
      TrapScope inner(console,
                      {{20, Note("inner"), true, TrapKeyDefinition{0, kScanUp}},
                       {21, Note("new"), true, TrapKeyDefinition{kShiftCursorBlock, kScanLeft}}});
      EXPECT_EQ(Taker(), "new");  // 20 now takes another key
      EXPECT_TRUE(console.TrapIsOn(21));
    }
    EXPECT_FALSE(console.TrapIsOn(21));
    EXPECT_EQ(console.SaveTrap(21).defined, false);
    EXPECT_EQ(Taker(), "outer");  // key and handler of 20 as the outer scope set them
    {
      // Put in place but turned off, trap 20 takes nothing.
      TrapScope off(console, {{20, Note("off"), false}});
      EXPECT_EQ(Taker(), "");
    }
  }
  EXPECT_EQ(Taker(), "before");
  EXPECT_TRUE(console.TrapIsOn(20));
}

TEST_F(TrapScopeTest, UnwindingPutsTheTrapsBack) {
  try {
    TrapScope scope(console, {{kTrapLeft, Note("scope")}});
    EXPECT_EQ(Taker(0), "scope");  // the keypad's Left
    throw std::runtime_error("unwind");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(console.TrapIsOn(kTrapLeft));
  EXPECT_EQ(Taker(0), "");
}

}  // namespace
}  // namespace lunker
