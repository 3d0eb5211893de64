#pragma once
// Turns the bytes a terminal sends into the key presses a PC keyboard would
// report. Pure and incremental: bytes may arrive in any split.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/device.h"

namespace lunker {

class KeyDecoder {
 public:
  // utf8Letters: the terminal sends UTF-8 (its locale says so), and a character
  // code page 437 has beyond ASCII becomes a key press of that byte. Otherwise,
  // and for any character it lacks, a non-ASCII character is one press of 255.
  explicit KeyDecoder(bool utf8Letters = false) : utf8Letters_(utf8Letters) {}

  void Feed(std::string_view bytes);
  // The next complete key press, if one has arrived.
  std::optional<KeyPress> Next();
  // True while the bytes held so far are only the start of a sequence, so the
  // caller knows to wait briefly for the rest (the Esc timeout).
  bool Incomplete();
  // No more bytes came in time: a lone ESC becomes the Esc key (ESC [ and ESC O
  // the Esc key and that character), a cut-off UTF-8 character one press of
  // code 255, any other fragment is dropped.
  void Expire();
  // Drops every byte and key held.
  void Clear();

 private:
  enum class Step { kKey, kDropped, kIncomplete };
  // Decodes one unit from the front of pending_; on kKey fills key.
  Step DecodeFront(KeyPress& key, std::size_t& used) const;
  void Decode();

  bool utf8Letters_;
  std::string pending_;
  std::deque<KeyPress> keys_;
};

}  // namespace lunker
