#pragma once
// Thrown by the key reads when the device says the keyboard is gone for good;
// main ends the program through its one error path.

namespace lunker {

struct InputClosed {};

}  // namespace lunker
