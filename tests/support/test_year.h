#pragma once
// The year the tests take as today's, for everything that places a two-digit
// year in its century: never the machine's clock, so a test means the same in
// any year.

namespace lunker {

inline constexpr int kTestYear = 2026;

}  // namespace lunker
